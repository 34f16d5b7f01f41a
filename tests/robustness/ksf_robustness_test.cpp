// The show-file header and token readers on damaged bytes: every input
// returns, a damaged header region is refused with nothing kept from it, and
// nothing is read beyond a section's end.
#include "apps/eus_result.h"
#include "apps/ksf_headers.h"
#include "lc/work_area.h"
#include "mutator.h"
#include "reader_inputs.h"
#include "robust_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace quillary::test {
namespace {

using robust::RunHeaders;
using robust::RunTokens;

// Headers and Tokens hand back the reader's own result through Run, so a test can compare it with
// one exact code.
class KsfRobustTest : public RobustTest {
  protected:
    void SetUp() override {
        RobustTest::SetUp();
        robust::InitReaders();
    }
    int Headers(const std::string& what, const std::string& input) {
        return Run(what, [&] { return RunHeaders(input, work.Path()); });
    }
    int Tokens(const std::string& what, const std::string& input) {
        return Run(what, [&] { return RunTokens(input, work.Path()); });
    }
};

// The work area's header fields, to see whether a refused region left any.
std::vector<std::uint8_t> HeaderState() {
    // The snapshot copies raw bytes, so it stays as it was when the work area changes later. A
    // header field has to be added here before the tests notice a refused region altering it.
    std::vector<std::uint8_t> s;
    auto add = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        s.insert(s.end(), b, b + n);
    };
    add(&SdRdWr.eusFHdr, sizeof SdRdWr.eusFHdr);
    add(SdRdWr.eusSectionData, sizeof SdRdWr.eusSectionData);
    add(&SdRdWr.bChanPatOnDisk, sizeof SdRdWr.bChanPatOnDisk);
    add(SdRdWr.eusdStb.uConfig.ConfigData, sizeof SdRdWr.eusdStb.uConfig.ConfigData);
    return s;
}

// Known junk makes a change visible: fields already zero would look untouched after a reader that
// clears them on failure. The 7 differs from the 1 a valid region leaves in bChanPatOnDisk.
void SpoilHeaderState() {
    std::memset(&SdRdWr.eusFHdr, 0xA5, sizeof SdRdWr.eusFHdr);
    std::memset(SdRdWr.eusSectionData, 0xA5, sizeof SdRdWr.eusSectionData);
    SdRdWr.bChanPatOnDisk = 7;
    SdRdWr.eusdStb.uConfig.ConfigData[0] = 0xA5A5;
}

TEST_F(KsfRobustTest, ValidHeaderRegionLoads) {
    EXPECT_EQ(Headers("valid", robust::ValidHeaders()), EUS_OK);
    // EXPECT_EQ takes its arguments by reference, which cannot bind to a packed member, hence the
    // local copy. ValidHeaders gives slot 0 the start 1000 + 10 * 0.
    const std::uint32_t start = SdRdWr.eusSectionData[0].StartAddr; // a packed field
    EXPECT_EQ(start, 1000u);
    EXPECT_EQ(SdRdWr.bChanPatOnDisk, 1);
}

TEST_F(KsfRobustTest, EveryChangedByteIsRefusedAndNothingKept) {
    const std::string valid = robust::ValidHeaders();
    // Index 0 is the mode byte, not part of the file. It stays 0, so RunHeaders repairs neither
    // check and the damage meets the stored ones.
    for (std::size_t at = 1; at < valid.size(); ++at) {
        // Every byte with its lowest bit changed, every fourth with all bits.
        for (unsigned char x : {0x01, 0xFF}) {
            if (x == 0xFF && at % 4 != 0) continue;
            std::string damaged = valid;
            damaged[at] = static_cast<char>(damaged[at] ^ x);
            std::vector<std::uint8_t> before;
            const std::string what = "byte " + std::to_string(at - 1) + " ^ " + std::to_string(x);
            const int rc = Run(what, [&] {
                // Spoiling and taking the snapshot inside the closure puts them right before the
                // reading, so nothing Run does beforehand can come between.
                SpoilHeaderState();
                before = HeaderState();
                return RunHeaders(damaged, work.Path());
            });
            EXPECT_NE(rc, EUS_OK) << what;
            EXPECT_EQ(HeaderState(), before) << what << ": a refused header region was kept";
        }
    }
}

TEST_F(KsfRobustTest, EveryTruncationIsRefused) {
    const std::string valid = robust::ValidHeaders();
    // n counts the mode byte too: n = 1 is an empty file, and the last n lacks just the final byte
    // of the CRC.
    for (std::size_t n = 1; n < valid.size(); ++n) {
        const std::string what = "cut at " + std::to_string(n - 1);
        EXPECT_EQ(Headers(what, valid.substr(0, n)), EUS_ERR_TRUNCATED) << what;
    }
}

TEST_F(KsfRobustTest, CountsAndSizesPastTheFileAreRefused) {
    // Checksums are made right, so only the counts and sizes are wrong.
    struct Case {
        const char* what;
        std::size_t at; // offset in the file
        std::vector<std::uint8_t> bytes;
        int rc;
    };
    // Offsets follow the layout ValidHeaders writes: 32 is the section count, 64 the first config
    // word, 68 the word of token 5, and 79 the NUL ending the string of token 6, whose text starts
    // at 74.
    const Case cases[] = {
        {"65535 directory entries", 32, {0xFF, 0xFF, 0, 0}, EUS_ERR_TRUNCATED},
        {"2^32 - 1 sections", 32, {0xFF, 0xFF, 0xFF, 0xFF}, EUS_ERR_TRUNCATED},
        {"no directory entries", 32, {0, 0, 0, 0}, EUS_ERR_HEADER_CRC_WORD},
        {"config token of 7 x 7 bytes", 68, {0x05, 0xBF}, EUS_ERR_HEADER_CRC_WORD},
        {"config string never ended", 79, {'X'}, EUS_ERR_HEADER_CRC_WORD},
        {"config token 0 of size 4", 64, {0x00, 0xA1}, EUS_ERR_CONFIG_DATA},
        {"config word not a data token", 64, {0x00, 0x40}, EUS_ERR_CONFIG_TOKEN},
    };
    for (const Case& c : cases) {
        std::string input = robust::ValidHeaders();
        input[0] = 3; // right checksum and CRC
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            input[1 + c.at + i] = static_cast<char>(c.bytes[i]);
        const int rc = Headers(c.what, input);
        // In this table EUS_ERR_HEADER_CRC_WORD accepts any failure; the other codes must match
        // exactly.
        if (c.rc == EUS_ERR_HEADER_CRC_WORD)
            EXPECT_NE(rc, EUS_OK) << c.what;
        else
            EXPECT_EQ(rc, c.rc) << c.what;
    }
}

TEST_F(KsfRobustTest, SeededDamagePastTheChecksIsSurvived) {
    const std::string valid = robust::ValidHeaders();
    for (std::uint32_t seed = 1; seed <= 600; ++seed) {
        Mutator m(seed);
        // The mode byte is taken off first and drawn anew afterwards, so inserted or deleted bytes
        // cannot shift it. Its four values ask for neither, one or both checks to be made right.
        std::string input = m.Mutate(valid.substr(1), 1 + m.Below(8));
        input.insert(input.begin(), static_cast<char>(m.Below(4)));
        Headers("headers seed " + std::to_string(seed), input);
    }
}

TEST_F(KsfRobustTest, ValuesPastTheSectionEndAreRefused) {
    struct Case {
        const char* what;
        std::string input; // struct, version, tokens
    };
    // Explicit lengths keep the NUL bytes that would end a plain literal. The cue text is two
    // literals because a, b and c are hex digits and would join the 0x88 escape before them.
    const Case cases[] = {
        {"fixed value 7 x 7 with 3 bytes left", std::string("\0\3\x05\xBF\1\2\3", 7)},
        {"cue text never ended", std::string("\x12\3\x04\x88"
                                             "abc",
                                             7)},
        {"level list never ended", std::string("\x0E\3\x06\x98\1\0\x05", 7)},
        {"unknown list never ended", std::string("\0\3\x40\x90\1\0", 6)},
        {"token word cut", std::string("\0\3\x06", 3)},
        {"profile points past the end", std::string("\x05\3\x02\x88\1\2", 6)},
    };
    for (const Case& c : cases) {
        const int rc = Tokens(c.what, c.input);
        EXPECT_TRUE(rc == EUS_ERR_PAST_SECTION) << c.what << ": " << rc;
    }
}

TEST_F(KsfRobustTest, RandomTokenRunsOfEveryStructureAreSurvived) {
    for (std::uint32_t seed = 1; seed <= 1200; ++seed) {
        Mutator m(seed);
        std::string input;
        // Seeds step through the structure types in turn, so 1200 runs give each of the 33 types
        // at least 36.
        input += static_cast<char>(seed % EUS_STRUCT_TYPES);
        input += static_cast<char>(m.Below(4));
        for (std::uint32_t t = 1 + m.Below(12); t > 0; --t) {
            // A data token: row, then size and count in the high byte.
            input += static_cast<char>(m.OneIn(2) ? m.Below(24) : m.Below(256));
            input += static_cast<char>(0x80 | m.Below(64));
            // The value length, 0 to 23 bytes, is drawn without regard to the size and count in
            // the token word, so value bytes can end up read as token words and the other way
            // round.
            for (std::uint32_t n = m.Below(24); n > 0; --n)
                input += static_cast<char>(m.OneIn(3) ? 0 : m.Below(256));
        }
        Tokens("tokens seed " + std::to_string(seed) + ": " + Shown(input), input);
    }
}

TEST_F(KsfRobustTest, RegressionHeaderInputsAreSurvived) {
    const auto files = RegressionFiles("ksf-headers");
    for (const auto& file : files) Headers(file.filename().string(), ReadFile(file.string()));
}

TEST_F(KsfRobustTest, RegressionTokenInputsAreSurvived) {
    const auto files = RegressionFiles("ksf-tokens");
    for (const auto& file : files) Tokens(file.filename().string(), ReadFile(file.string()));
}

} // namespace
} // namespace quillary::test
