// Store files damaged on disk: reading them back returns, stops, reports
// every failure and leaves no file behind.
#include "alq/store/store_files.h"
#include "mutator.h"
#include "reader_inputs.h"
#include "robust_fixture.h"

#include <filesystem>
#include <string>

namespace quillary::test {
namespace {

using robust::RunStore;

class StoreRobustTest : public RobustTest {
  protected:
    int Read(const std::string& what, const std::string& input) {
        const int rc = Run(what, [&] { return RunStore(input, work.Path()); });
        ExpectFailureExplained(rc, what);
        return rc;
    }

    // The file that RunStore damages, as the store writes it: three records,
    // the first without channels, for kind 0 (cues), 1 (submasters) or 2
    // (groups) and a page chosen by `page`.
    std::string Written(char kind, char page) {
        std::string file;
        StoHoldInMemory(0);
        T_Chans* chans = CreateChans(16);
        const T_Item kinds[] = {E_itemCue, E_itemSub, E_itemGroup};
        const T_Item k = kinds[static_cast<unsigned char>(kind) % 3];
        for (std::uint32_t key = 1; key <= 3; ++key) {
            T_EveryItem item{};
            item.eItem = k;
            ClearChans(chans);
            for (std::uint32_t c = 1; c < key; ++c) SetChan(chans, c * 256 + 1, 100, 0x11);
            EXPECT_EQ(StoPut(k, static_cast<std::uint16_t>(page % 3 + 1), key, &item,
                             key == 1 ? nullptr : chans),
                      RC_OK);
        }
        T_StoFile* f = nullptr;
        EXPECT_EQ(StoAccess(&f, E_StoClose, k, static_cast<std::uint16_t>(page % 3 + 1)), RC_OK);
        char name[32];
        StoFileName(name, sizeof name, k, static_cast<std::uint16_t>(page % 3 + 1));
        file = ReadFile(StoreDirectory() + "/" + name);
        FreeChans(&chans);
        EXPECT_EQ(StoClearAll(), RC_OK);
        StoHoldInMemory(STO_HELD_FILES_DEFAULT);
        return file;
    }
};

// Kinds 0, 1 and 2 of the store input are cues, submasters and groups.
const char kKinds[] = {0, 1, 2};

TEST_F(StoreRobustTest, UndamagedFileReadsBackWhole) {
    for (char kind : kKinds) {
        const std::string file = Written(kind, 0);
        EXPECT_EQ(Read("undamaged", std::string{kind, 0} + file), RC_OK);
        EXPECT_EQ(robust::storeRecordsRead, 3u);
        EXPECT_TRUE(reports.lines.empty()) << reports.All();
    }
}

TEST_F(StoreRobustTest, EveryTruncationIsRefusedWithAReport) {
    for (char kind : kKinds) {
        const std::string file = Written(kind, 1);
        // Every position of the cue file, every fifth of the others.
        for (std::size_t n = 0; n < file.size(); n += kind == 0 ? 1 : 5) {
            const std::string what =
                "kind " + std::to_string(kind) + " cut at " + std::to_string(n);
            EXPECT_NE(Read(what, std::string{kind, 1} + file.substr(0, n)), RC_OK) << what;
        }
    }
}

TEST_F(StoreRobustTest, SeededDamageIsSurvived) {
    for (char kind : kKinds) {
        const std::string file = Written(kind, 2);
        for (std::uint32_t seed = 1; seed <= 200; ++seed) {
            Mutator m(seed);
            const std::string damaged = m.Mutate(file, 1 + m.Below(6));
            Read("kind " + std::to_string(kind) + " seed " + std::to_string(seed),
                 std::string{kind, 2} + damaged);
        }
    }
}

TEST_F(StoreRobustTest, EveryStoreKindSurvivesRandomFiles) {
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        Mutator m(seed);
        std::string input{static_cast<char>(seed % 12), static_cast<char>(m.Below(3))};
        // A right file header, then random bytes.
        input += std::string("SH \0"
                             "10",
                             6);
        for (std::uint32_t n = m.Below(300); n > 0; --n) input += static_cast<char>(m.Below(256));
        Read("random file seed " + std::to_string(seed), input);
    }
}

TEST_F(StoreRobustTest, RegressionInputsAreSurvived) {
    const auto files = RegressionFiles("store");
    for (const auto& file : files) Read(file.filename().string(), ReadFile(file.string()));
}

} // namespace
} // namespace quillary::test
