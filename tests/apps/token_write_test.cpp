/*
 * Sets up the shared work area SdRdWr, saves a token table through SaveTokens and compares the
 * result with bytes worked out by hand or by a simpler method. Fields at their defaults are left
 * out, while the lists tested here are written even when empty, as a token and its end. Each test
 * therefore starts from eusSetTokDefaults or cleared arrays, or leftovers would add bytes.
 */
#include "apps/disk_io.h"
#include "apps/token_tables.h"
#include "apps/token_write.h"
#include "drvs/crc16.h"
#include "ksf_test_file.h"
#include "lc/group_bits.h"
#include "lc/work_area.h"
#include "token_test_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;
using ksftest::SaveTokens;

// Besides the defaults, the arrays behind the three lists are cleared, so a test's expected bytes
// hold only what it sets itself.
void ResetLevelGroup() {
    eusSetTokDefaults(eusGpNHTok, 9);
    LC_GROUP_NORM& g = SdRdWr.TempNormHalf;
    std::memset(g.Used, 0, sizeof g.Used);
    std::memset(g.PresetUsed, 0, sizeof g.PresetUsed);
    std::memset(g.Val, 0, sizeof g.Val);
    std::memset(&SdRdWr.TempNormPF, 0, sizeof SdRdWr.TempNormPF);
}

TEST(TokenWrite, LevelGroupRunsAndListEnds) {
    ResetLevelGroup();
    // Five equal levels are one more than a run can hold, as two bits count at most 3 further
    // positions. Indexes 2..6 become a run for positions 3..6 and a single element for 7.
    const std::uint8_t levels[8] = {0, 0, 128, 128, 128, 128, 128, 7};
    std::memcpy(SdRdWr.TempNormHalf.Val, levels, 8);
    const Bytes expected = {
        0x06, 0x98,                                               // row 6: size 3, list
        0x03, 0xC0, 128, 0x07, 0x00, 128, 0x08, 0x00, 7, 0, 0, 0, // (3|3<<14), (7), (8), end
        0x08, 0x90, 0,   0,                                       // row 8: no channel used
        0x09, 0xA0, 0,   0,    0,    0,                           // row 9: no preset
    };
    EXPECT_EQ(SaveTokens(eusGpNHTok, 9), expected);
}

TEST(TokenWrite, UsedRunOfFourThenAFifth) {
    ResetLevelGroup();
    for (int i = 0; i < 5; ++i) quillary::SetUsed(SdRdWr.TempNormHalf, i);
    quillary::SetUsed(SdRdWr.TempNormHalf, 7999);               // the last position
    const Bytes expected = {0x06, 0x98, 0,    0,    0,          // no levels
                            0x08, 0x90, 0x01, 0xC0, 0x05, 0x00, // 1..4, then 5
                            0x40, 0x1F, 0,    0,                // 8000
                            0x09, 0xA0, 0,    0,    0,    0};
    EXPECT_EQ(SaveTokens(eusGpNHTok, 9), expected);
}

// Runs of used positions of every length, across byte boundaries and up to
// the last position, against runs taken one position at a time.
TEST(TokenWrite, UsedRunsMatchARunTakenPositionByPosition) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 60; ++trial) {
        ResetLevelGroup();
        LC_GROUP_NORM& g = SdRdWr.TempNormHalf;
        // Clusters of used positions, some at the very end.
        for (int c = 0; c < 40; ++c) {
            // The first cluster starts at index 7994..7999, so every trial has a chance of a run
            // that is cut off by the last channel.
            const int from = c == 0 ? LC_CHANNELS - 1 - static_cast<int>(rng() % 6)
                                    : static_cast<int>(rng() % LC_CHANNELS);
            const int length = 1 + static_cast<int>(rng() % 9);
            for (int i = from; i < from + length && i < LC_CHANNELS; ++i)
                if (rng() % 5 != 0) quillary::SetUsed(g, i);
        }
        // The expected list is built by asking IsUsed for one channel at a time, which makes it
        // independent of how the writer finds its runs.
        Bytes runs;
        for (int i = 0; i < LC_CHANNELS;) {
            if (!quillary::IsUsed(g, i)) {
                ++i;
                continue;
            }
            int n = 1;
            while (n < 4 && i + n < LC_CHANNELS && quillary::IsUsed(g, i + n)) ++n;
            // Indexes 4..7 in use give 5 | 3 << 14 = 0xC005, stored as 05 C0. The largest
            // position, 8000, stays below bit 14, so the two parts never overlap.
            const int word = (i + 1) | (n - 1) << 14;
            runs.push_back(static_cast<std::uint8_t>(word));
            runs.push_back(static_cast<std::uint8_t>(word >> 8));
            i += n;
        }
        runs.insert(runs.end(), {0, 0});
        Bytes expected = {0x06, 0x98, 0, 0, 0, 0x08, 0x90}; // no levels; the used list
        expected.insert(expected.end(), runs.begin(), runs.end());
        expected.insert(expected.end(), {0x09, 0xA0, 0, 0, 0, 0});
        ASSERT_EQ(SaveTokens(eusGpNHTok, 9), expected) << "trial " << trial;
    }
}

TEST(TokenWrite, PresetRunsCarryTheirNumberAndBankZeroIsNoReference) {
    ResetLevelGroup();
    LC_GROUP_NORM& pf = SdRdWr.TempNormPF;
    // Channels share a run only if their preset number is the same: positions 1 and 2 go out as
    // one element with 267, position 3 as its own with 3.
    quillary::SetPreset(pf, 0, 267);
    quillary::SetPreset(pf, 1, 267);
    quillary::SetPreset(pf, 2, 3);
    pf.Val[5] = 9; // bank code 0: a plain level, not a reference
    const Bytes expected = {0x06, 0x98, 0,    0,    0,    0x08, 0x90, 0,
                            0,    0x09, 0xA0, 0x01, 0x40, 0x0B, 0x01, // (1|1<<14), 267
                            0x03, 0x00, 0x03, 0x00, 0,    0,    0,    0};
    EXPECT_EQ(SaveTokens(eusGpNHTok, 9), expected);
}

// Rows of two fields are written whatever their values.
const Bytes kCuePairsAtZero = {
    0x0A, 0xA2, 0, 0, 0, 0, 0, 0, 0, 0, 0x0C, 0xA2, 0, 0, 0, 0, 0, 0, 0, 0,
    0x0F, 0xA2, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0xA2, 0, 0, 0, 0, 0, 0, 0, 0,
};

TEST(TokenWrite, DelayAndTimeGoTimeFirstAndTheRecordKeepsItsOrder) {
    eusSetTokDefaults(eusCueTok, 19);
    SdRdWr.eusdStb.uCue.Cue.IntUpTime = 600;
    Bytes expected = kCuePairsAtZero;
    expected[2] = 0x58; // row 10: the up time 600 first, then the delay 0
    expected[3] = 0x02;
    EXPECT_EQ(SaveTokens(eusCueTok, 19), expected);
    // Saving must not disturb the record. If the two fields stayed exchanged, the save below would
    // write the 0 first and the 600 after it.
    EXPECT_EQ(+SdRdWr.eusdStb.uCue.Cue.IntUpDelay, 0u);
    EXPECT_EQ(+SdRdWr.eusdStb.uCue.Cue.IntUpTime, 600u);
    // A second pass writes the same bytes.
    EXPECT_EQ(SaveTokens(eusCueTok, 19), expected);
}

TEST(TokenWrite, FieldsAtTheirDefaultsAreLeftOut) {
    eusSetTokDefaults(eusCueTok, 19);
    EXPECT_EQ(SaveTokens(eusCueTok, 19), kCuePairsAtZero);
    SdRdWr.eusdStb.uCue.Cue.hStruct = 12;
    SdRdWr.TempPart = 3;
    SdRdWr.eusdStb.uCue.Cue.AssType = 0; // differs from its default of 5
    // Rows go out in rising order, here 2, 4, the four pairs and then 19 (0x13), which takes its
    // value from TempPart outside the cue record. AssType is written although it is 0, because the
    // comparison is with the default and not with zero.
    Bytes expected = {0x02, 0xA1, 12, 0, 0, 0, 0x04, 0x89, 0};
    expected.insert(expected.end(), kCuePairsAtZero.begin(), kCuePairsAtZero.end());
    expected.insert(expected.end(), {0x13, 0x91, 3, 0});
    EXPECT_EQ(SaveTokens(eusCueTok, 19), expected);
}

TEST(TokenWrite, TextsStopAtTheirNulOrAtTwentySix) {
    eusSetTokDefaults(eusTextTok, 5);
    std::memset(SdRdWr.TempText.Str, 0, LC_TEXT_LEN);
    std::memcpy(SdRdWr.TempText.Str, "Act 1", 5);
    Bytes expected = {0x04, 0x88, 'A', 'c', 't', ' ', '1', 0};
    EXPECT_EQ(SaveTokens(eusTextTok, 5), expected);

    std::memset(SdRdWr.TempText.Str, 'x', LC_TEXT_LEN); // no NUL in the field
    expected = {0x04, 0x88};
    // A full field has no NUL of its own, so the writer stops after 26 characters and adds the
    // zero that ends the list.
    expected.insert(expected.end(), LC_TEXT_LEN, 'x');
    expected.push_back(0);
    EXPECT_EQ(SaveTokens(eusTextTok, 5), expected);
}

TEST(TokenWrite, ProfileWritesAllPointsAndItsSetPoints) {
    eusSetTokDefaults(eusLawTok, 6);
    DSB_LAW& law = SdRdWr.eusdStb.uLaw;
    std::memset(law.Law.Used, 0, sizeof law.Law.Used);
    for (int i = 0; i < LC_LAW_POINTS; ++i) law.Law.Pnt[i] = static_cast<std::uint8_t>(i);
    quillary::SetBit(law.Law.Used, 0);
    quillary::SetBit(law.Law.Used, 255);
    const Bytes b = SaveTokens(eusLawTok, 6);
    // That is a token with 256 points and no end element, then a token with three 2-byte elements:
    // two set points and the end. PntCount is at its default and so not written.
    ASSERT_EQ(b.size(), 2u + 256 + 2 + 6);
    EXPECT_EQ(b[0], 0x05);
    EXPECT_EQ(b[1], 0x88);
    EXPECT_EQ(b[2 + 200], 200);
    const Bytes tail(b.end() - 8, b.end());
    // Bits 0 and 255 are written as points 1 and 256, and 256 needs the second byte.
    EXPECT_EQ(tail, (Bytes{0x06, 0x90, 0x01, 0x00, 0x00, 0x01, 0, 0}));
}

TEST(TokenWrite, ChannelPatchEndsWithAZeroHandleEvenWhenFull) {
    std::memset(SdRdWr.eushUChan, 0, sizeof SdRdWr.eushUChan);
    SdRdWr.eushUChan[0] = 0x101;
    SdRdWr.eushUChan[1] = 0x202;
    EXPECT_EQ(SaveTokens(eusChanPatTok, 0),
              (Bytes{0x00, 0xA0, 0x01, 0x01, 0, 0, 0x02, 0x02, 0, 0, 0, 0, 0, 0}));
    for (int i = 0; i < LC_CHANNELS; ++i) SdRdWr.eushUChan[i] = (i + 1) * 256 + 1;
    const Bytes full = SaveTokens(eusChanPatTok, 0);
    // All 8000 handles are followed by a zero one, so the file has one element more than the
    // table.
    ASSERT_EQ(full.size(), 2u + 4 * 8001);
    EXPECT_EQ(Bytes(full.end() - 4, full.end()), (Bytes{0, 0, 0, 0}));
}

TEST(TokenWrite, CountingPassMeasuresWhatTheWritePassWrites) {
    ResetLevelGroup();
    SdRdWr.TempNormHalf.Val[10] = 50;
    SdRdWr.TempNormHalf.hStruct = 77;
    std::uint16_t crc = 0x5555;
    std::uint32_t size = 0;
    // The 0 asks for counting only: no save file is open here, the CRC keeps its 0x5555, and size
    // alone moves on.
    ASSERT_EQ(eusSaveTokData(eusGpNHTok, 9, 0, &crc, &size), EUS_OK);
    EXPECT_EQ(crc, 0x5555);
    EXPECT_EQ(size, SaveTokens(eusGpNHTok, 9).size());
}

TEST(TokenWrite, ListRowsThisSystemNeverWritesAreRefused) {
    int rc = EUS_OK;
    // The refusal comes before the token itself is written, so the file stays empty.
    EXPECT_TRUE(SaveTokens(eusNotesTok, 0, &rc).empty());
    EXPECT_EQ(rc, EUS_ERR_NO_LIST_WRITER);
}

} // namespace
