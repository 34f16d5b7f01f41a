// The CSV reader: a set read back into the store, bad rows with their codes
// and lines, missing files, long rows, line ends, and cue parts.
#include "alq/csv/csv_reader.h"

#include "alq/core/diagnostics.h"
#include "alq/csv/csv_writer.h"
#include "csv_test_support.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace quillary::test {
namespace {

namespace fs = std::filesystem;

// A set is a directory; the tests reach its files by adding "/cuelist.csv" and the like, or
// through CsvFilePath.
const std::string FirstNight = std::string(QUILLARY_FIXTURES) + "/csv/first_night.csv";

using LevelList = std::vector<std::pair<uint32_t, uint16_t>>; // key, level
using FlagList = std::vector<std::pair<uint32_t, uint8_t>>;   // key, flags

// The helpers build small sets on disk and look into the store after a reading. CueAt loads a
// cue's levels into ControlBlock.pChans, and LevelsOf or FlagsOf then lists them, so the lists
// must be taken before the next item is loaded there.
class CsvReaderTest : public CsvTest {
  protected:
    // A set whose files hold their header and the rows given.
    std::string MakeSet(const std::map<T_CsvFile, std::vector<std::string>>& rows,
                        const char* eol = "\r\n", const std::string& name = "in.csv") {
        const std::string set = work.File(name);
        fs::create_directories(set);
        for (int f = 0; f < CSV_FILE_COUNT; ++f) {
            const auto file = static_cast<T_CsvFile>(f);
            std::string content = std::string(CsvHeader(file)) + eol;
            if (auto it = rows.find(file); it != rows.end())
                for (const std::string& row : it->second) content += row + eol;
            WriteFile(CsvFilePath(set, file), content);
        }
        return set;
    }
    static LevelList LevelsOf(T_Chans* pChans) {
        LevelList out;
        // GetNextChanRec goes on from the list's current position, so without the rewind a list
        // that was already walked would come out short or empty.
        RewindChans(pChans);
        T_ChanRec rec{};
        while (GetNextChanRec(pChans, &rec)) out.emplace_back(rec.Num, rec.Level);
        return out;
    }
    static FlagList FlagsOf(T_Chans* pChans) {
        FlagList out;
        RewindChans(pChans);
        T_ChanRec rec{};
        while (GetNextChanRec(pChans, &rec)) out.emplace_back(rec.Num, rec.Flags);
        return out;
    }
    static T_Cue CueAt(uint16_t number, uint16_t part) {
        T_Cue cue{};
        // The part goes in through the record, as GetCueStore has only the cue number as a
        // parameter. If the part does not exist the EXPECT records it and the caller goes on with
        // the record as it stands.
        cue.uPart = part;
        EXPECT_EQ(GetCueStore(1, number, &cue, ControlBlock.pChans), RC_OK);
        return cue;
    }
    // Looks the key up without loading anything, so unlike CueAt it can ask for a cue that should
    // not exist without failing the test.
    static bool HasCue(uint16_t number, uint16_t part) {
        return StoFind(E_itemCue, 1, CueKey(number, part)) == RC_OK;
    }
    std::vector<std::string> SetFiles(const std::string& set) const {
        std::vector<std::string> contents;
        for (int f = 0; f < CSV_FILE_COUNT; ++f)
            contents.push_back(ReadFile(CsvFilePath(set, static_cast<T_CsvFile>(f))));
        return contents;
    }
    // Counts exceptions of warning severity only; other kinds of report, such as those that name a
    // file, do not disturb a check for 0.
    int Warnings() const {
        int n = 0;
        for (const T_Report& r : reports.reports)
            if (r.eKind == E_reportException && r.eSeverity == E_sevWarning) ++n;
        return n;
    }
};

TEST_F(CsvReaderTest, ReadsEveryFieldOfTheSet) {
    ASSERT_EQ(ShReadCsvFile(FirstNight.c_str()), 0);
    EXPECT_EQ(Warnings(), 0) << reports.All();

    T_Cue cue = CueAt(20, 1);
    EXPECT_STREQ(cue.sText, "Sunrise, first part");
    // Times are stored in tenths: 125 is 12.5 in the file.
    EXPECT_EQ(V(cue.timeUp), 125u);
    EXPECT_EQ(V(cue.timeUpDelay), 0u);
    EXPECT_EQ(V(cue.timeDown), 80u);
    EXPECT_EQ(V(cue.timeDownDelay), 15u);
    EXPECT_EQ(V(cue.timeFollowOn), TIME_MANUAL);
    EXPECT_EQ(V(cue.uProfileUp), 1);
    EXPECT_EQ(V(cue.uProfileDown), 2);
    EXPECT_EQ(V(cue.uEffect), 4);
    EXPECT_EQ(V(cue.uMacro), U16_NONE);
    EXPECT_EQ(V(cue.bSplitFader), 1);
    EXPECT_EQ(V(cue.ePartStat), E_partFirst);
    // CSV keeps the raw level. The same cue comes back as 199 after a trip through ALQ.
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelList{{3 * 256 + 1, 200}}));

    cue = CueAt(20, 2);
    EXPECT_EQ(V(cue.ePartStat), E_partOther);
    EXPECT_EQ(V(cue.timeDown), TIME_NONE);
    EXPECT_EQ(V(cue.timeDownDelay), TIME_NONE) << "a delay without its fade time reads as -2";
    EXPECT_EQ(LevelsOf(ControlBlock.pChans),
              (LevelList{{4 * 256 + 1, 180}, {12 * 256 + 1, 255}, {12 * 256 + 3, 64}}));

    cue = CueAt(10, 1);
    EXPECT_STREQ(cue.sText, "Act 1: 'Morning'");
    EXPECT_EQ(V(cue.ePartStat), E_partNone);
    // 257 is channel 1, attribute 1 (1 * 256 + 1). Comparing whole flag bytes also catches a flag
    // set that should not be.
    EXPECT_EQ(FlagsOf(ControlBlock.pChans),
              (FlagList{{257, CHAN_USED | CHAN_BLOCKED}, {12 * 256 + 5, CHAN_USED | CHAN_PRESET}}));

    cue = CueAt(75, 1);
    // Cue numbers count in tenths, so 10 is cue 1 and the remote number 125 stands for 12.5.
    EXPECT_EQ(V(cue.uLink), 10);
    EXPECT_EQ(V(cue.uLoops), 2);
    EXPECT_EQ(V(cue.uRemote), 125);
    EXPECT_EQ(V(cue.uMacro), 3);

    T_Group group{};
    ASSERT_EQ(GetGroupStore(1, 25, &group, ControlBlock.pChans), RC_OK);
    EXPECT_STREQ(group.sText, "Specials");
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelList{{40 * 256 + 1, 128}}));
    ASSERT_EQ(StoFind(E_itemGroup, 1, 90), RC_OK) << "a group with a text and no levels";

    T_Sub sub{};
    // The page comes first and the number second: this is submaster 3.6.
    ASSERT_EQ(GetSubStore(6, 3, &sub, ControlBlock.pChans), RC_OK);
    EXPECT_STREQ(sub.sText, "Rain");
    EXPECT_EQ(V(sub.timeUp), 10u);
    EXPECT_EQ(V(sub.timeDown), 25u);
    EXPECT_EQ(V(sub.eBumpMode), E_BumpQuickLoad);
    EXPECT_EQ(V(sub.bOverRange), 1);
    EXPECT_EQ(V(sub.uEffect), 4);
    EXPECT_EQ(V(sub.uGroup), 25);
    EXPECT_EQ(V(sub.bInhibit), 1);
    EXPECT_EQ(FlagsOf(ControlBlock.pChans), (FlagList{{12 * 256 + 5, CHAN_USED | CHAN_PRESET}}));

    T_FxHead head{};
    ASSERT_EQ(GetFxHeadStore(4, 0, &head), RC_OK);
    EXPECT_EQ(V(head.eItem), E_itemFxHead);
    EXPECT_STREQ(head.sText, "Rain chase");
    EXPECT_EQ(V(head.eFxLevel), E_FxLevelNormInv);
    EXPECT_EQ(V(head.eFxType), E_FxTypeChase);
    EXPECT_EQ(V(head.eFxDir), E_FxDirBounce);
    // Two different markers must survive in one head: no time of its own here, and manual for the
    // dwell below.
    EXPECT_EQ(V(head.timeStep), TIME_FX_NONE);
    EXPECT_EQ(V(head.timeFadeIn), 10u);
    EXPECT_EQ(V(head.timeDwell), TIME_MANUAL);
    EXPECT_EQ(V(head.uLow), U16_NONE);
    EXPECT_EQ(V(head.uHigh), 100);
    T_FxStep step{};
    ASSERT_EQ(GetFxStepStore(4, 1, &step, ControlBlock.pChans), RC_OK);
    EXPECT_EQ(V(step.timeStep), 5u);
    EXPECT_EQ(V(step.timeFadeIn), TIME_FX_NONE);
    // A step's limits read as U16_NOT_GIVEN, while the low limit of the head above reads as
    // U16_NONE; the two markers must not be mixed up.
    EXPECT_EQ(V(step.uLow), U16_NOT_GIVEN);
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelList{{21 * 256 + 1, 255}}));

    // Dimmers hang in linked lists, and the test walks the first list in order. The ASSERTs guard
    // the steps through pNext, so a short list ends the test instead of crashing it.
    const T_Dimmer* d = ControlBlock.pDimmers[0];
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->pNext, nullptr);
    EXPECT_EQ(d->pNext->ChanNum, 0u) << "channel 0 is an unpatched dimmer";
    const T_Dimmer* d40 = d->pNext->pNext;
    ASSERT_NE(d40, nullptr);
    EXPECT_EQ(d40->uDimNum, 40);
    EXPECT_EQ(d40->ChanNum, 12u * 256 + 3);
    EXPECT_EQ(d40->MinLevel, 5);
    EXPECT_EQ(d40->Level, 80);
    EXPECT_EQ(d40->uProfNum, 2);
    EXPECT_EQ(d40->uFixture, 3);
    EXPECT_EQ(d40->Threshold, 4);
    EXPECT_EQ(d40->Steps, 5);
    // The whole flag word is compared, so a flag too many fails just like a missing one.
    EXPECT_EQ(d40->Flags, DIM_USED | DIM_6K | DIM_SWAP_PAN_TILT | DIM_INVERT_PAN | DIM_FIRST);
    ASSERT_NE(ControlBlock.pDimmers[1], nullptr);
    EXPECT_EQ(ControlBlock.pDimmers[1]->uDimNum, 512);
    EXPECT_EQ(ControlBlock.pDimmers[1]->Flags, DIM_USED | DIM_MUX | DIM_INVERT_TILT | DIM_LAST);

    // The limits rose to the highest numbers met.
    EXPECT_EQ(ControlBlock.MaxChanNum, 100u);
    EXPECT_EQ(ControlBlock.uMaxDimNum, 512);
}

struct LineEndCase {
    const char* name;
    bool crlf;
};

// WithParamInterface only adds the parameter; the ::testing::Test base already comes with
// CsvReaderTest, and TestWithParam would bring in a second one.
class CsvRoundTripTest : public CsvReaderTest, public ::testing::WithParamInterface<LineEndCase> {};

// The fixture is what the writer makes of its own store, so a set read and
// written again comes out byte for byte, whatever line ends it was read with.
TEST_P(CsvRoundTripTest, SetReadAndWrittenAgainIsUnchanged) {
    std::string in = FirstNight;
    if (!GetParam().crlf) {
        in = work.File("lf.csv");
        fs::create_directories(in);
        for (const char* name : {"cuelist", "cuelev", "grplev", "grplist", "sublist", "sublev",
                                 "fxlist", "fxstep", "fxlev", "patch"}) {
            std::string content = ReadFile(FirstNight + "/" + name + ".csv");
            // Taking out the carriage returns turns the CRLF fixture into an LF set with the same
            // rows. The output is still compared with the CRLF original, as the writer's line ends
            // do not depend on the input.
            std::erase(content, '\r');
            WriteFile(in + "/" + std::string(name) + ".csv", content);
        }
    }
    ASSERT_EQ(ShReadCsvFile(in.c_str()), 0);
    const std::string out = work.File("out.csv");
    ASSERT_EQ(ShWriteCsvFile(out.c_str(), 0x3F), 0);
    const std::vector<std::string> original = SetFiles(FirstNight);
    const std::vector<std::string> written = SetFiles(out);
    // Comparing file by file lets a failure name the file that differs.
    for (int f = 0; f < CSV_FILE_COUNT; ++f)
        EXPECT_EQ(written[f], original[f]) << CsvFileName(static_cast<T_CsvFile>(f));
    EXPECT_EQ(Warnings(), 0) << reports.All();
    EXPECT_EQ(CountReports(ErrUNUSED), 0);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, CsvRoundTripTest,
                         ::testing::Values(LineEndCase{"CRLF", true}, LineEndCase{"LF", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CsvReaderTest, StoreWrittenAndReadBackKeepsEveryField) {
    StoreSmallShow();
    const std::string first = work.File("first.csv");
    ASSERT_EQ(ShWriteCsvFile(first.c_str(), 0x3F), 0);
    ASSERT_EQ(ShReadCsvFile(first.c_str()), 0);
    const std::string second = work.File("second.csv");
    ASSERT_EQ(ShWriteCsvFile(second.c_str(), 0x3F), 0);
    std::vector<std::string> a = SetFiles(first);
    std::vector<std::string> b = SetFiles(second);
    // Dimmer 8193 was written as Mux 1, so it reads back as dimmer 1 and
    // moves ahead of dimmer 8192: the same rows in another order.
    const auto rows = [](const std::string& file) {
        // Sorting makes the comparison blind to the order of rows but not to their content or
        // number, as repeated lines are kept.
        std::vector<std::string> lines;
        std::stringstream in(file);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(rows(b[CSV_PATCH]), rows(a[CSV_PATCH]));
    // Makes sure the order really differs; if it did not, the sorted comparison above would be
    // needless and the remark on dimmer 8193 untrue.
    EXPECT_NE(b[CSV_PATCH], a[CSV_PATCH]);
    // With the patch files blanked on both sides, the remaining files can be compared byte for
    // byte in one go.
    a[CSV_PATCH] = b[CSV_PATCH] = "";
    EXPECT_EQ(b, a);
    EXPECT_EQ(Warnings(), 0) << reports.All();
}

// One bad row with a good one for the same file. The good row is what shows that a warning comes
// from the bad row and not from the rows around it.
struct BadRowCase {
    T_CsvFile file;
    const char* good; // a row that reads
    const char* bad;
    uint16_t code;
};

class CsvBadRowTest : public CsvReaderTest, public ::testing::WithParamInterface<BadRowCase> {};

// The bad row is the file's third line: reported there with its file's code,
// skipped, and the reading goes on.
TEST_P(CsvBadRowTest, BadRowIsReportedWithItsCodeAndLine) {
    const BadRowCase& c = GetParam();
    const std::string set = MakeSet({{c.file, {c.good, c.bad, c.good}}});
    ASSERT_EQ(ShReadCsvFile(set.c_str()), 0);
    EXPECT_EQ(CountReports(c.code, 3), 1) << reports.All();
    // Exactly one warning in all: neither the good rows nor the repeat of the same item may add
    // one.
    EXPECT_EQ(Warnings(), 1) << reports.All();
}

// Complete rows that read without a warning. The bad rows below copy their layout and change a
// detail, so the refusal can be traced to that detail.
const char* const GoodCue = "1,1,\"x\",1,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2,\"no\"";
const char* const GoodSub = "1.1,\"s\",-2,-2,\"yes\",\"no\",\"no\",\"no\",\"no\",-2,0,-2,\"no\"";
const char* const GoodFx = "1,\"e\",\"Normal\",\"Chase\",\"Forward\",-3,-3,-3,-3,-2,-2";
const char* const GoodPatch =
    "1,1,1,0,100,0,\"no\",0,0,0,\"no\",\"no\",\"no\",\"no\",\"no\",\"no\"";

// An empty line counts as a bad row. The cue rows then fail on two decimals, a missing last field,
// "Yes" with a capital, yes without quotes, a field too many, 70000 where 16 bits must do, the
// time -25, which is no marker, and a negative cue number. Channel 10000 is refused by the reader
// although ChanAttrField accepts it. Group levels and group texts share ErrBAD_CSV_GR, whereas the
// cue, submaster and effect files each have a code of their own.
INSTANTIATE_TEST_SUITE_P(
    Rows, CsvBadRowTest,
    ::testing::Values(
        BadRowCase{CSV_CUELIST, GoodCue, "", ErrBAD_CSV_CL},
        BadRowCase{CSV_CUELIST, GoodCue, "2,1,\"x\",1.25,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2,\"no\"",
                   ErrBAD_CSV_CL},
        BadRowCase{CSV_CUELIST, GoodCue, "2,1,\"x\",1,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2",
                   ErrBAD_CSV_CL},
        BadRowCase{CSV_CUELIST, GoodCue, "2,1,\"x\",1,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2,\"Yes\"",
                   ErrBAD_CSV_CL},
        BadRowCase{CSV_CUELIST, GoodCue, "2,1,\"x\",1,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2,yes",
                   ErrBAD_CSV_CL},
        BadRowCase{CSV_CUELIST, GoodCue, "2,1,\"x\",1,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2,\"no\",9",
                   ErrBAD_CSV_CL},
        BadRowCase{CSV_CUELIST, GoodCue, "2,1,\"x\",1,0,1,0,-2,\"yes\",0,70000,0,0,0,-2,-2,\"no\"",
                   ErrBAD_CSV_CL},
        BadRowCase{CSV_CUELIST, GoodCue, "2,1,\"x\",-25,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2,\"no\"",
                   ErrBAD_CSV_CL},
        BadRowCase{CSV_CUELIST, GoodCue, "-1,1,\"x\",1,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2,\"no\"",
                   ErrBAD_CSV_CL},
        BadRowCase{CSV_CUELEV, "1,1,1,10,\"no\",\"no\"", "1,1,12.0,10,\"no\",\"no\"",
                   ErrBAD_CSV_CC},
        BadRowCase{CSV_CUELEV, "1,1,1,10,\"no\",\"no\"", "1,1,12.256,10,\"no\",\"no\"",
                   ErrBAD_CSV_CC},
        BadRowCase{CSV_CUELEV, "1,1,1,10,\"no\",\"no\"", "1,1,10000,10,\"no\",\"no\"",
                   ErrBAD_CSV_CC},
        BadRowCase{CSV_GRPLEV, "1,1,10,\"no\"", "1,1,\"no\"", ErrBAD_CSV_GR},
        BadRowCase{CSV_GRPLIST, "1,\"g\"", "2,g", ErrBAD_CSV_GR},
        BadRowCase{CSV_FXLIST, GoodFx, "2,\"e\",\"Chase\",\"Chase\",\"Forward\",-3,-3,-3,-3,-2,-2",
                   ErrBAD_CSV_EL},
        BadRowCase{CSV_FXSTEP, "1,1,1,1,1,1,0,100", "1,0,1,1,1,1,0,100", ErrBAD_CSV_ES},
        BadRowCase{CSV_FXSTEP, "1,1,1,1,1,1,0,100", "10000,1,1,1,1,1,0,100", ErrBAD_CSV_ES},
        BadRowCase{CSV_FXLEV, "1,1,1,10,\"no\"", "1,1,1,10,\"maybe\"", ErrBAD_CSV_EC},
        BadRowCase{CSV_SUBLIST, GoodSub,
                   "-3.1,\"s\",-2,-2,\"yes\",\"no\",\"no\",\"no\",\"no\",-2,0,-2,\"no\"",
                   ErrBAD_CSV_SL},
        BadRowCase{CSV_SUBLIST, GoodSub,
                   "3.7,\"s\",-2,-2,\"yes\",\"no\",\"no\",\"no\",\"no\",-2,0,-2,\"no\"",
                   ErrBAD_CSV_SL},
        BadRowCase{CSV_SUBLEV, "1.1,1,10,\"no\"", "1.1,1,-1,\"no\"", ErrBAD_CSV_SC},
        BadRowCase{CSV_PATCH, GoodPatch,
                   "3,1,1,0,100,0,\"no\",0,0,0,\"no\",\"no\",\"no\",\"no\",\"no\",\"no\"",
                   ErrBAD_CSV_PA},
        BadRowCase{CSV_PATCH, GoodPatch,
                   "0,1,1,0,100,0,\"no\",0,0,0,\"no\",\"no\",\"no\",\"no\",\"no\",\"no\"",
                   ErrBAD_CSV_PA},
        BadRowCase{CSV_PATCH, GoodPatch,
                   "1,0,1,0,100,0,\"no\",0,0,0,\"no\",\"no\",\"no\",\"no\",\"no\",\"no\"",
                   ErrBAD_CSV_PA}));

TEST_F(CsvReaderTest, PatchRowWhoseChannelIsRefusedStillEntersItsDimmer) {
    const std::string set = MakeSet(
        {{CSV_PATCH, {"1,7,10000,0,50,0,\"no\",0,0,0,\"no\",\"no\",\"no\",\"no\",\"no\",\"no\""}}});
    ASSERT_EQ(ShReadCsvFile(set.c_str()), 0);
    EXPECT_EQ(CountReports(ErrBAD_CSV_PA, 2), 1);
    ASSERT_NE(ControlBlock.pDimmers[0], nullptr);
    EXPECT_EQ(ControlBlock.pDimmers[0]->uDimNum, 7);
    EXPECT_EQ(ControlBlock.pDimmers[0]->Level, 50);
    EXPECT_EQ(ControlBlock.uMaxDimNum, 7);
}

// StoFind takes the page before the number: "3" must be found as page 0 of submaster 3, and "3.6"
// as page 6. Level rows alone are enough to create both, as the submaster list has no rows.
TEST_F(CsvReaderTest, SubmasterKeyWithoutPageIsPageZero) {
    const std::string set = MakeSet({{CSV_SUBLEV, {"3,1,10,\"no\"", "3.6,2,20,\"no\""}}});
    ASSERT_EQ(ShReadCsvFile(set.c_str()), 0);
    EXPECT_EQ(StoFind(E_itemSub, 0, 3), RC_OK);
    EXPECT_EQ(StoFind(E_itemSub, 6, 3), RC_OK);
}

TEST_F(CsvReaderTest, MissingGroupTextsStillConvert) {
    const std::string set = MakeSet({{CSV_GRPLEV, {"1,1,10,\"no\""}}, {CSV_PATCH, {GoodPatch}}});
    // The group texts are the one file whose absence does not end the reading: the result stays 0,
    // the path is reported and the group keeps an empty text. The other nine are tried in
    // CsvMissingFileTest.
    fs::remove(CsvFilePath(set, CSV_GRPLIST));
    ASSERT_EQ(ShReadCsvFile(set.c_str()), 0);
    EXPECT_TRUE(Reported("'" + CsvFilePath(set, CSV_GRPLIST) + "'"));
    T_Group group{};
    // Group 1 in the file is 10 in the store, since group numbers count in tenths.
    ASSERT_EQ(GetGroupStore(1, 10, &group, ControlBlock.pChans), RC_OK);
    EXPECT_STREQ(group.sText, "");
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelList{{257, 10}}));
    EXPECT_NE(ControlBlock.pDimmers[0], nullptr) << "the patch after the groups was read";
}

// Runs once for each of the nine files that must exist. CSV_GRPLIST is left out of the list
// because a set without it still converts.
class CsvMissingFileTest : public CsvReaderTest, public ::testing::WithParamInterface<int> {};

TEST_P(CsvMissingFileTest, MissingFileEndsTheReadingWithNoOpen) {
    // The parameter type is int, so the enumerator given to Values has to be cast back.
    const auto file = static_cast<T_CsvFile>(GetParam());
    const std::string set = MakeSet({{CSV_CUELIST, {GoodCue}}});
    fs::remove(CsvFilePath(set, file));
    EXPECT_EQ(ShReadCsvFile(set.c_str()), 1);
    EXPECT_TRUE(Reported("'" + CsvFilePath(set, file) + "'")) << reports.All();
}

INSTANTIATE_TEST_SUITE_P(Files, CsvMissingFileTest,
                         ::testing::Values(CSV_CUELIST, CSV_CUELEV, CSV_GRPLEV, CSV_SUBLIST,
                                           CSV_SUBLEV, CSV_FXLIST, CSV_FXSTEP, CSV_FXLEV,
                                           CSV_PATCH));

TEST_F(CsvReaderTest, FileThatCannotBeReadEndsTheReading) {
    // A set with headers only is enough, as the failure comes from the file itself and not from a
    // row. A directory put in the file's place has the right name but no readable content, which
    // tests a read error as opposed to a missing file.
    const std::string set = MakeSet({});
    fs::remove(CsvFilePath(set, CSV_SUBLIST));
    fs::create_directory(CsvFilePath(set, CSV_SUBLIST)); // opens, but reading fails
    EXPECT_EQ(ShReadCsvFile(set.c_str()), 1);
}

TEST_F(CsvReaderTest, RowLongerThanTheBufferIsReadAsTwoRows) {
    // The part before the x's has 10 characters, so the row has 300. The report must quote 25 x's
    // as the rest, which leaves 275 characters for the first piece. That piece still stores group
    // 5, number 50 in tenths, with its text.
    const std::string row = "5,\"short\"," + std::string(290, 'x');
    ASSERT_EQ(row.size(), 300u);
    const std::string set = MakeSet({{CSV_GRPLIST, {row}}});
    ASSERT_EQ(ShReadCsvFile(set.c_str()), 0);
    EXPECT_EQ(CountReports(ErrBAD_CSV_GR, 2), 1) << reports.All();
    EXPECT_TRUE(Reported("<" + std::string(25, 'x') + ">")) << "the rest of the row";
    T_Group group{};
    // Only the text matters here, so no channel list is passed to receive levels.
    ASSERT_EQ(GetGroupStore(1, 50, &group, nullptr), RC_OK);
    EXPECT_STREQ(group.sText, "short");
}

TEST_F(CsvReaderTest, TextsAreCutAt75Characters) {
    const std::string set = MakeSet({{CSV_GRPLIST, {"1,\"" + std::string(100, 't') + "\""}}});
    ASSERT_EQ(ShReadCsvFile(set.c_str()), 0);
    T_Group group{};
    ASSERT_EQ(GetGroupStore(1, 10, &group, nullptr), RC_OK);
    // Of the 100 characters the first 75 are kept; the row is not refused for its length.
    EXPECT_EQ(std::string(group.sText), std::string(75, 't'));
}

TEST_F(CsvReaderTest, BlanksAroundValuesAndCommasDecode) {
    // Blanks and tabs are allowed on both sides of a comma, at the start of the row and at its
    // end. The first yes or no of a cue level row is the blocked flag and the second the preset
    // flag.
    const std::string set = MakeSet({{CSV_CUELEV, {" 1 , 2 ,\t12.05 , 9 , \"yes\" , \"no\" "}}});
    ASSERT_EQ(ShReadCsvFile(set.c_str()), 0);
    EXPECT_EQ(Warnings(), 0) << reports.All();
    // Called for what it leaves behind: it loads the levels of cue 1, part 2 into
    // ControlBlock.pChans for the next line. The cue exists although the cue list has no row for
    // it, because its level row created it.
    CueAt(10, 2);
    EXPECT_EQ(FlagsOf(ControlBlock.pChans), (FlagList{{12 * 256 + 5, CHAN_USED | CHAN_BLOCKED}}));
}

TEST_F(CsvReaderTest, PartsGetTheirOwnLevelsAndTheirPlaceAmongTheParts) {
    // The level rows alternate between parts 1 and 2 of cue 1, so the reader has to come back to a
    // part it has already left and add to it: part 1 must end with both channel 1 and channel 3.
    const std::string set =
        MakeSet({{CSV_CUELIST,
                  {"1,1,\"one\",1,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2,\"no\"",
                   "1,2,\"two\",2,0,2,0,-2,\"yes\",0,0,0,0,0,-2,-2,\"no\"",
                   "2,1,\"single\",1,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2,\"no\"",
                   "3,3,\"only part 3\",1,0,1,0,-2,\"yes\",0,0,0,0,0,-2,-2,\"no\""}},
                 {CSV_CUELEV,
                  {"1,1,1,10,\"no\",\"no\"", "1,2,2,20,\"no\",\"no\"", "1,1,3,30,\"no\",\"no\"",
                   "1,2,4,40,\"no\",\"no\""}}});
    ASSERT_EQ(ShReadCsvFile(set.c_str()), 0);
    EXPECT_EQ(Warnings(), 0) << reports.All();

    // The place among the parts depends on which parts exist. Part 1 is E_partFirst when a part 2
    // follows and E_partNone when it stands alone, while a lone part 3 counts as E_partFirst.
    const struct {
        uint16_t number, part;
        T_PartStat stat;
        const char* text;
        uint32_t timeUp;
        LevelList levels;
    } expected[] = {
        {10, 1, E_partFirst, "one", 10, {{257, 10}, {3 * 256 + 1, 30}}},
        {10, 2, E_partOther, "two", 20, {{2 * 256 + 1, 20}, {4 * 256 + 1, 40}}},
        {20, 1, E_partNone, "single", 10, {}},
        {30, 3, E_partFirst, "only part 3", 10, {}},
    };
    for (const auto& e : expected) {
        const T_Cue cue = CueAt(e.number, e.part);
        EXPECT_EQ(V(cue.uPart), e.part);
        EXPECT_EQ(V(cue.ePartStat), e.stat) << e.text;
        EXPECT_STREQ(cue.sText, e.text);
        EXPECT_EQ(V(cue.timeUp), e.timeUp);
        EXPECT_EQ(LevelsOf(ControlBlock.pChans), e.levels) << e.text;
    }
    // The lone part 3 must not bring a part 1 into being.
    EXPECT_FALSE(HasCue(30, 1));
}

TEST_F(CsvReaderTest, LevelRowsOfANewItemStartFromItsDefaults) {
    // The only row in the set is an effect level, so step 2 of effect 9 has no row in the step
    // file and must be created by the level row.
    const std::string set = MakeSet({{CSV_FXLEV, {"9,2,5,50,\"yes\""}}});
    ASSERT_EQ(ShReadCsvFile(set.c_str()), 0);
    T_FxStep step{};
    ASSERT_EQ(GetFxStepStore(9, 2, &step, ControlBlock.pChans), RC_OK);
    EXPECT_EQ(V(step.uStep), 2);
    // Compared with DefStep and not with a number, so the test still holds if the default changes.
    EXPECT_EQ(V(step.timeStep), V(DefStep.timeStep));
    EXPECT_EQ(FlagsOf(ControlBlock.pChans), (FlagList{{5 * 256 + 1, CHAN_USED | CHAN_PRESET}}));
    // A level row raises the highest channel number by itself, here to 5.
    EXPECT_EQ(ControlBlock.MaxChanNum, 5u);
}

TEST_F(CsvReaderTest, MissingSetEndsWithResultOne) {
    EXPECT_EQ(ShReadCsvFile(work.File("none.csv").c_str()), 1);
    // One line only: reading ends at the first file that cannot be opened and does not report the
    // others one by one.
    EXPECT_EQ(reports.lines.size(), 1u) << reports.All();
}

} // namespace
} // namespace quillary::test
