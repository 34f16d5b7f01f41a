// A conversion interrupted while it writes its output: the previous output
// stays under its name exactly as it was, and nothing half-written is left.
#include "alq/alqwrite/alq_writer.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/driver/driver.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "support/show_generator.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace quillary::test {
namespace {

namespace fs = std::filesystem;

// The text in what becomes the suffix of the generated test name, so it has to be unique among the
// cases. The name in output is created beside show.alq in the work directory and must differ from
// it.
struct InterruptCase {
    const char* what;
    E_SH_FORMAT format;
    const char* output;
};

class InterruptedWriteTest : public ::testing::TestWithParam<InterruptCase> {
  protected:
    void SetUp() override {
        // The store gets a temporary directory of its own, so its files never show up in
        // Entries(), which lists only the work directory.
        fs::create_directory(store.Path() + "/s");
        setenv("ALQTMP", (store.Path() + "/s").c_str(), 1);
        bGlobalBreak = 0;
        // A large show as ALQ text: its writing takes many items.
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 9999, 8192));
        GenerateShow(&ControlBlock, 1500, 7);
        ControlBlock.sTitle[0] = '\0';
        ASSERT_EQ(ShWriteAlqFile(work.File("show.alq").c_str(), OPT_ALL), 0);
    }
    void TearDown() override {
        bGlobalBreak = 0;
        ShFreeControlBlock(&ControlBlock);
        StoClearAll();
        unsetenv("ALQTMP");
    }
    // Lists the top level only: a set of CSV files counts as one name, its directory.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(work.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }
    TempDir work;
    TempDir store;
};

TEST_P(InterruptedWriteTest, PreviousOutputStaysAndNothingHalfWrittenIsLeft) {
    const InterruptCase& c = GetParam();
    const std::string out = work.File(c.output);
    // A CSV output is a directory of files, so the previous output has to be one too.
    if (c.format == SH_FORMAT_CSV) {
        fs::create_directory(out);
        WriteFile(out + "/cuelist.csv", "previous set");
    } else {
        WriteFile(out, "previous file");
    }

    // The break comes with the first progress line of the writing, while the
    // staged output stands beside the previous one.
    const std::string writing = ShGetMessage("Writing");
    bool stagedWhenBroken = false;
    ReportSink old = SetReportSink({[](const T_Report&) {},
                                    [&](const char* text) {
                                        // With position 0, rfind gives 0 only when the text starts
                                        // with the writing message and npos otherwise, so every
                                        // other progress line returns here. Once the break is set,
                                        // later lines return as well and cannot change
                                        // stagedWhenBroken.
                                        if (bGlobalBreak || std::string(text).rfind(writing, 0))
                                            return;
                                        // Three entries are show.alq, the previous output and the
                                        // staged one.
                                        stagedWhenBroken = Entries().size() == 3;
                                        bGlobalBreak = 1;
                                    }});
    const int rc = ShConvertFile(work.File("show.alq").c_str(), out.c_str(), OPT_ALL, c.format);
    // The sink's lambda refers to locals of this test, so the old sink goes back before an ASSERT
    // can leave the function.
    SetReportSink(old);

    // An interrupted conversion returns the same result as a finished one, so the checks on the
    // flag and the files have to tell them apart.
    EXPECT_EQ(rc, SH_RESULT_OK);
    ASSERT_TRUE(bGlobalBreak) << "the writing was not interrupted";
    EXPECT_TRUE(stagedWhenBroken) << "the break came before the writing began";
    EXPECT_EQ(Entries(), (std::set<std::string>{"show.alq", c.output}));
    if (c.format == SH_FORMAT_CSV) {
        EXPECT_EQ(ReadFile(out + "/cuelist.csv"), "previous set");
        // Exactly one entry means that no file of the new set was added to the previous one.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    } else {
        EXPECT_EQ(ReadFile(out), "previous file");
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, InterruptedWriteTest,
                         ::testing::Values(InterruptCase{"alq", SH_FORMAT_ALQ, "out.alq"},
                                           InterruptCase{"csv", SH_FORMAT_CSV, "out.csv"},
                                           InterruptCase{"ksf", SH_FORMAT_KSF, "out.ksf"}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace quillary::test
