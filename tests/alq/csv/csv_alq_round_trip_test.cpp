// A show through both text formats: CSV -> ALQ -> CSV and ALQ -> CSV -> ALQ.
// Within the ALQ format's limits (levels on the percent grid, cues read back
// blocking, the multiplexed dimmers it does not write) and the set's own (no
// title, macros, profiles or cue mode), a show keeps its data, and after one
// pass through both formats further passes change nothing.
#include "alq/alqread/alq_reader.h"
#include "alq/alqread/key_codes.h"
#include "alq/alqwrite/alq_writer.h"
#include "alq/core/diagnostics.h"
#include "alq/core/utilities.h"
#include "alq/csv/csv_reader.h"
#include "alq/csv/csv_writer.h"
#include "csv_test_support.h"

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace quillary::test {
namespace {

using LevelList = std::vector<std::pair<uint32_t, uint16_t>>; // key, level

// The set is a directory whose name ends in .csv; CsvFilePath gives the path of one of its files.
const std::string FirstNight = std::string(QUILLARY_FIXTURES) + "/csv/first_night.csv";

// The helpers pass a show along through global state: a read leaves it in the store and
// ControlBlock, and the next write takes it from there, so the order of calls is the conversion.
// They return void because ASSERT_EQ needs that, and a failed ASSERT_EQ leaves only the helper:
// the calling test runs on and will fail again at its own checks.
class CsvAlqRoundTripTest : public CsvTest {
  protected:
    void SetUp() override {
        CsvTest::SetUp();
        SortKeyTable(&ktKeyWords);
    }
    // The contents stand in T_CsvFile order, so a T_CsvFile value indexes the result, and two sets
    // can be compared whole with ==.
    std::vector<std::string> SetFiles(const std::string& set) const {
        std::vector<std::string> contents;
        for (int f = 0; f < CSV_FILE_COUNT; ++f)
            contents.push_back(ReadFile(CsvFilePath(set, static_cast<T_CsvFile>(f))));
        return contents;
    }
    // CSV set in, CSV set out through an ALQ file.
    void CsvThroughAlq(const std::string& in, const std::string& alq, const std::string& out) {
        ASSERT_EQ(ShReadCsvFile(in.c_str()), 0);
        ASSERT_EQ(ShWriteAlqFile(alq.c_str(), 0x3F), 0);
        // Without this read the CSV writer would take the show the first read left, and the ALQ
        // file would have no part in the result.
        ASSERT_EQ(ShReadAlqFile(alq.c_str()), 0);
        ASSERT_EQ(ShWriteCsvFile(out.c_str(), 0x3F), 0);
    }
    // ALQ file in, ALQ file out through a CSV set.
    void AlqThroughCsv(const std::string& in, const std::string& set, const std::string& out) {
        ASSERT_EQ(ShReadAlqFile(in.c_str()), 0);
        ASSERT_EQ(ShWriteCsvFile(set.c_str(), 0x3F), 0);
        // Reading the set back makes the ALQ output depend on the CSV files and not on what the
        // first read left in the store.
        ASSERT_EQ(ShReadCsvFile(set.c_str()), 0);
        ASSERT_EQ(ShWriteAlqFile(out.c_str(), 0x3F), 0);
    }
    // An ALQ file read and written again without the CSV set in between.
    void AlqThroughAlq(const std::string& in, const std::string& out) {
        ASSERT_EQ(ShReadAlqFile(in.c_str()), 0);
        ASSERT_EQ(ShWriteAlqFile(out.c_str(), 0x3F), 0);
    }
    // Returns the part's channel keys and levels in list order and fills stat and text.
    // ControlBlock.pChans serves as the buffer, so its former contents are lost. The EXPECTs do
    // not stop the function: a part that is not there shows up as failures and the test goes on.
    static LevelList PartLevels(uint16_t number, uint16_t part, T_PartStat& stat,
                                std::string& text) {
        T_Cue cue{};
        // GetCueStore is given only the cue number, so the part wanted has to be in the record
        // before the call.
        cue.uPart = part;
        EXPECT_EQ(StoFind(E_itemCue, 1, CueKey(number, part)), RC_OK) << number << "/" << part;
        EXPECT_EQ(GetCueStore(1, number, &cue, ControlBlock.pChans), RC_OK);
        stat = cue.ePartStat;
        text = cue.sText;
        LevelList out;
        RewindChans(ControlBlock.pChans);
        T_ChanRec rec{};
        while (GetNextChanRec(ControlBlock.pChans, &rec)) out.emplace_back(rec.Num, rec.Level);
        return out;
    }
};

// A show of some size, every kind and encoding, intensities on the percent
// grid; no dimmer above 8192, whose number the set folds.
void StoreGeneratedShow(unsigned cues) {
    // The remainders of c mix the variants at different periods, so that they meet in many
    // combinations. Every seventh cue has three parts: 214 of 1500 cues, which makes 1928 stored
    // parts.
    for (unsigned c = 1; c <= cues; ++c) {
        const unsigned parts = c % 7 == 0 ? 3 : 1;
        for (unsigned p = 1; p <= parts; ++p) {
            const std::string text = StrPrintf("Cue %u, part %u \"lit\"", c, p);
            // Cue numbers are in tenths, and odd cues get a half: c = 1 gives 15 (cue 1.5), c = 2
            // gives 20, c = 3 gives 35. The highest, 15000, fits 16 bits.
            T_Cue cue = Cue(static_cast<uint16_t>(c * 10 + c % 2 * 5), static_cast<uint16_t>(p),
                            text.c_str());
            cue.timeUp = c * 7 % 600;
            cue.timeUpDelay = c % 3 * 5;
            // Every fourth cue has no down time, and its down delay is then 0: c = 4 gives
            // TIME_NONE and 0, c = 6 gives 18 and 1.
            cue.timeDown = c % 4 == 0 ? TIME_NONE : c * 3 % 600;
            cue.timeDownDelay = c % 4 == 0 ? 0 : c % 5;
            cue.timeFollowOn = c % 5 == 0 ? TIME_MANUAL : c % 5 == 1 ? 25 : TIME_NONE;
            cue.uLink = c % 11 == 0 ? static_cast<uint16_t>(c * 10 + 10) : 0;
            cue.uLoops = c % 11 == 0 ? 2 : 0;
            // c % 25 + 1 stays within 1 to 25, the effects stored further down; c = 13 names
            // effect 14.
            cue.uEffect = c % 13 == 0 ? static_cast<uint16_t>(c % 25 + 1) : U16_NONE;
            cue.bSplitFader = c % 17 == 0;
            // The channel list is shared by all the items stored here; without clearing it, the
            // levels of the part before would be stored with this one too.
            ClearChans(ControlBlock.pChans);
            for (unsigned i = 0; i < 10; ++i) {
                // Channels run from 1 to 500. The step of 7 is wider than the three parts, so no
                // two parts of a cue share an intensity channel: for c = 7 the first channels of
                // parts 1, 2 and 3 are 93, 94 and 95.
                const uint32_t channel = (c * 13 + i * 7 + p) % 500 + 1;
                SetChan(ControlBlock.pChans, channel * 256 + 1,
                        static_cast<uint16_t>(Percent2Level((c + i) * 9 % 101)), 0);
            }
            // Attribute 3 gets a raw 64 without Percent2Level, since only intensities (attribute
            // 1) are kept to the percent grid.
            if (c % 4 == 0) SetChan(ControlBlock.pChans, (c % 500 + 1) * 256 + 3, 64, 0);
            ASSERT_EQ(StoreCue(&cue, &ControlBlock), RC_OK);
        }
    }
    for (unsigned g = 1; g <= 60; ++g) {
        T_Group group = DefGroup;
        group.uNumber = static_cast<uint16_t>(g * 10);
        Text(group.sText, StrPrintf("Group %u", g).c_str());
        ClearChans(ControlBlock.pChans);
        for (unsigned i = 0; i < 8; ++i)
            SetChan(ControlBlock.pChans, ((g * 5 + i) % 500 + 1) * 256 + 1,
                    static_cast<uint16_t>(Percent2Level(50 + i * 5)), 0);
        ASSERT_EQ(StoreGroup(&group, &ControlBlock), RC_OK);
    }
    for (unsigned s = 1; s <= 36; ++s) {
        T_Sub sub = DefSub;
        // The 36 submasters fill six numbers by six pages without a repeat: s = 6 is number 1 page
        // 6, s = 7 is number 2 page 1.
        sub.uNumber = static_cast<uint16_t>((s - 1) / 6 + 1);
        sub.uPage = static_cast<uint16_t>((s - 1) % 6 + 1);
        Text(sub.sText, StrPrintf("Sub %u", s).c_str());
        sub.timeUp = s % 2 == 0 ? 20 : TIME_NONE;
        sub.eBumpMode = static_cast<T_BumpMode>(s % 4);
        // Group numbers are in tenths as well: s = 3 names group 30, and the highest, 360, is
        // still among the 60 groups stored above.
        sub.uGroup = s % 3 == 0 ? static_cast<uint16_t>(s * 10) : 0;
        ClearChans(ControlBlock.pChans);
        SetChan(ControlBlock.pChans, (s + 1) * 256 + 1, 255, 0);
        ASSERT_EQ(StoreSub(&sub, &ControlBlock), RC_OK);
    }
    for (unsigned e = 1; e <= 25; ++e) {
        T_FxHead head = DefFxHead;
        head.uNumber = static_cast<uint16_t>(e);
        Text(head.sText, StrPrintf("Effect %u", e).c_str());
        head.eFxLevel = static_cast<T_FxLevel>(e % 5);
        head.eFxType = static_cast<T_FxType>(e % 2);
        head.eFxDir = static_cast<T_FxDir>(e % 4);
        head.timeStep = 5;
        head.timeFadeIn = 10;
        head.timeDwell = e % 3 == 0 ? TIME_MANUAL : 20;
        head.timeFadeOut = 10;
        head.uLow = 0;
        head.uHigh = 100;
        ASSERT_EQ(StoreFxHead(&head, &ControlBlock), RC_OK);
        for (unsigned st = 1; st <= 6; ++st) {
            T_FxStep step = DefStep;
            step.uStep = static_cast<uint16_t>(st);
            step.timeStep = st * 5;
            ClearChans(ControlBlock.pChans);
            // e * 6 + st differs for every step of the 25 effects, so each step has a channel of
            // its own, from 8 to 157, and a mix-up between steps would show.
            SetChan(ControlBlock.pChans, ((e * 6 + st) % 500 + 1) * 256 + 1, 255, 0);
            ASSERT_EQ(StoreFxStep(static_cast<uint16_t>(e), &step, &ControlBlock), RC_OK);
        }
    }
    for (unsigned d = 1; d <= 300; ++d)
        ASSERT_TRUE(SetDimmer(&ControlBlock.pDimmers[0], static_cast<uint16_t>(d),
                              (d % 500 + 1) * 256 + 1, static_cast<uint16_t>(d % 2 ? 100 : 80),
                              U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN,
                              U16_NOT_GIVEN, d % 10 == 0 ? DIM_6K : 0));
    ClearChans(ControlBlock.pChans);
    // The limits match the numbers used above: % 500 + 1 gives at most channel 500, and the last
    // dimmer is 300.
    ControlBlock.MaxChanNum = 500;
    ControlBlock.uMaxDimNum = 300;
}

TEST_F(CsvAlqRoundTripTest, TwoPartCueKeepsBothPartsThroughAlq) {
    CsvThroughAlq(FirstNight, work.File("a.alq"), work.File("b.csv"));
    ASSERT_EQ(ShReadCsvFile(work.File("b.csv").c_str()), 0);
    T_PartStat stat{};
    std::string text;
    // The set holds 200 here. That is 78.4 percent of 255, and 78 percent makes 199; in part 2,
    // 180 becomes 71 percent and so 181. Full level and the 64 of attribute 3 stay as they were.
    EXPECT_EQ(PartLevels(20, 1, stat, text), (LevelList{{3 * 256 + 1, 199}}));
    EXPECT_EQ(stat, E_partFirst);
    EXPECT_EQ(text, "Sunrise, first part");
    EXPECT_EQ(PartLevels(20, 2, stat, text),
              (LevelList{{4 * 256 + 1, 181}, {12 * 256 + 1, 255}, {12 * 256 + 3, 64}}));
    EXPECT_EQ(stat, E_partOther);
    EXPECT_EQ(text, "Sunrise, second part");

    // The kinds ALQ text carries whole come back unchanged.
    const std::vector<std::string> original = SetFiles(FirstNight);
    const std::vector<std::string> once = SetFiles(work.File("b.csv"));
    for (T_CsvFile f : {CSV_GRPLEV, CSV_GRPLIST, CSV_SUBLIST, CSV_SUBLEV, CSV_FXSTEP, CSV_FXLEV})
        EXPECT_EQ(once[f], original[f]) << CsvFileName(f);
}

TEST_F(CsvAlqRoundTripTest, ExampleShowIsStableAfterOnePassThroughBoth) {
    CsvThroughAlq(FirstNight, work.File("a.alq"), work.File("b.csv"));
    CsvThroughAlq(work.File("b.csv"), work.File("b.alq"), work.File("c.csv"));
    // The comparison is with the set after the first pass, not with the fixture, because the first
    // pass may move levels to the percent grid (200 to 199).
    EXPECT_EQ(SetFiles(work.File("c.csv")), SetFiles(work.File("b.csv")));
    AlqThroughCsv(work.File("b.alq"), work.File("d.csv"), work.File("c.alq"));
    AlqThroughCsv(work.File("c.alq"), work.File("e.csv"), work.File("d.alq"));
    EXPECT_EQ(ReadFile(work.File("d.alq")), ReadFile(work.File("c.alq")));
    // The set in between loses nothing the ALQ file held.
    AlqThroughAlq(work.File("c.alq"), work.File("direct.alq"));
    EXPECT_EQ(ReadFile(work.File("d.alq")), ReadFile(work.File("direct.alq")));
}

TEST_F(CsvAlqRoundTripTest, GeneratedShowKeepsItsDataThroughBothFormats) {
    // The time is printed at the end and never checked, so a slow machine cannot fail the test. It
    // includes building the show.
    const auto start = std::chrono::steady_clock::now();
    StoreGeneratedShow(1500);
    ASSERT_EQ(ShWriteCsvFile(work.File("a.csv").c_str(), 0x3F), 0);
    // CSV -> CSV keeps every field.
    ASSERT_EQ(ShReadCsvFile(work.File("a.csv").c_str()), 0);
    ASSERT_EQ(ShWriteCsvFile(work.File("b.csv").c_str(), 0x3F), 0);
    EXPECT_EQ(SetFiles(work.File("b.csv")), SetFiles(work.File("a.csv")));

    CsvThroughAlq(work.File("b.csv"), work.File("b.alq"), work.File("c.csv"));
    CsvThroughAlq(work.File("c.csv"), work.File("c.alq"), work.File("d.csv"));
    // d.csv is held against c.csv and not b.csv: the first trip through ALQ may still change the
    // show, the second may not.
    EXPECT_EQ(SetFiles(work.File("d.csv")), SetFiles(work.File("c.csv")));
    AlqThroughCsv(work.File("c.alq"), work.File("e.csv"), work.File("d.alq"));
    AlqThroughAlq(work.File("c.alq"), work.File("direct.alq"));
    EXPECT_EQ(ReadFile(work.File("d.alq")), ReadFile(work.File("direct.alq")));
    EXPECT_EQ(CountReports(ErrUNUSED), 0) << reports.All();

    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::printf("generated show, 9 conversions: %lld ms\n", static_cast<long long>(ms));
}

} // namespace
} // namespace quillary::test
