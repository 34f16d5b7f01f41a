// The reader's state machine: how records flow through it, what ends a
// reading, and what the driver's entry returns.
#include "alq/core/utilities.h"
#include "alq/store/typed_access.h"
#include "alq_read_harness.h"

#include <filesystem>

namespace quillary::test {
namespace {

using FlowTest = AlqReadTest;

// A match needs the whole text of the closing report, line feed included; Reports() carries this
// report along with the faults, while tests with a complete file find Codes() empty, so the two
// lists are checked separately.
bool DoneLogged(const std::vector<Report>& reports) {
    for (const Report& r : reports)
        if (r.text == "ErrDONE\n") return true;
    return false;
}

TEST_F(FlowTest, EmptyFileEndsCleanly) {
    EXPECT_EQ(Read(""), 0);
    // A missing ENDDATA is reported but is no failure: the return stays 0 and the closing report
    // still comes.
    EXPECT_EQ(Codes(), std::vector<int>{ErrNO_ENDATA});
    EXPECT_TRUE(DoneLogged(Reports()));
    EXPECT_TRUE(All(E_itemCue, 1).empty());
}

// NONSENSE would be reported as a bad keyword and CUE 1 would be stored if the reader went on, so
// the empty code list and the empty store together prove that it stopped.
TEST_F(FlowTest, NothingAfterEnddataIsRead) {
    EXPECT_EQ(Read("ENDDATA\nCUE 1\nNONSENSE\n"), 0);
    EXPECT_TRUE(Codes().empty());
    EXPECT_TRUE(DoneLogged(Reports()));
    EXPECT_TRUE(All(E_itemCue, 1).empty());
    EXPECT_EQ(ControlBlock.uSourceLine, 0); // later reports carry no line
}

// GROUP closes the cue and ENDDATA closes the group. CHAN comes after GROUP, so its level must
// land in the group and leave the cue's list empty.
TEST_F(FlowTest, ItemsAreStoredWhenTheNextPrimaryOrEnddataArrives) {
    EXPECT_EQ(Read("CUE 1\nUP 5\nGROUP 2\nCHAN 3 100\nENDDATA\n"), 0);
    EXPECT_TRUE(Codes().empty());
    auto cues = All(E_itemCue, 1);
    ASSERT_EQ(cues.size(), 1u);
    // Times are stored in tenths of a second: "UP 5" becomes 50.
    EXPECT_EQ(Val(cues[0].item.Cue.timeUp), 50u);
    EXPECT_TRUE(cues[0].levels.empty());
    auto groups = All(E_itemGroup, 1);
    ASSERT_EQ(groups.size(), 1u);
    // Group and cue numbers are kept times ten, so GROUP 2 has key 20. Its level of 100 percent
    // becomes 255 on the stored scale.
    EXPECT_EQ(groups[0].key, 20u);
    EXPECT_EQ(groups[0].levels, (std::vector<Level>{{Key(3), 255, 0x11}}));
}

TEST_F(FlowTest, EndOfFileClosesTheOpenItem) {
    EXPECT_EQ(Read("CUE 1\nUP 5\n"), 0);
    EXPECT_EQ(Codes(), std::vector<int>{ErrNO_ENDATA});
    EXPECT_EQ(All(E_itemCue, 1).size(), 1u);
}

TEST_F(FlowTest, ReportsNameTheirLine) {
    EXPECT_EQ(Read("UP 5\nCUE 1\n\n! note\nUP X\ncues\nENDDATA\n"), 0);
    auto r = Reports();
    // At least three, not exactly three, because the closing report is in this list as well.
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[0].code, ErrSECONDARY); // a secondary record before any item
    EXPECT_EQ(r[0].detail, "UP");
    EXPECT_EQ(r[0].line, 1);
    EXPECT_EQ(r[1].code, ErrTIME);
    EXPECT_EQ(r[1].line, 5);
    EXPECT_EQ(r[2].code, ErrSECONDARY); // an option word as a record's keyword
    EXPECT_EQ(r[2].detail, "cues");
    EXPECT_EQ(r[2].line, 6);
}

TEST_F(FlowTest, LineNumbersGoBeyondSixteenBits) {
    std::string text;
    for (int i = 0; i < 70000; ++i) text += "! comment\n";
    EXPECT_EQ(Read(text + "CUE 1\nUP X\nENDDATA\n"), 0);
    auto r = Reports();
    ASSERT_GE(r.size(), 1u);
    EXPECT_EQ(r[0].code, ErrTIME);
    EXPECT_EQ(r[0].line, 70002);
}

// Each refused keyword costs one report and nothing else. The cue stays open, so the CHAN between
// them still applies, and the fields they would have set keep their starting values.
TEST_F(FlowTest, MakersSecondaryKeywordsNeedAConsole) {
    EXPECT_EQ(Read("CUE 1\n$$BLOCKED\nCHAN 1 50\n$$LOOPCOUNT 2\nENDDATA\n"), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{ErrMAN_IGNORED, ErrMAN_IGNORED}));
    auto cues = All(E_itemCue, 1);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(Val(cues[0].item.Cue.eQMode), E_QTracking);
    EXPECT_EQ(Val(cues[0].item.Cue.uLoops), 0);
    EXPECT_EQ(cues[0].levels, (std::vector<Level>{{Key(1), 128, 0x11}}));
}

TEST_F(FlowTest, MakersPrimaryAndBasicKeywordsNeedNoConsole) {
    EXPECT_EQ(Read("$$DIMMER6K 5\n$EFFECT 3\nENDDATA\n"), 0);
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(All(E_itemEffect, 3).size(), 1u);
    ASSERT_EQ(Dimmers(1).size(), 1u);
    EXPECT_EQ(Dimmers(1)[0].Flags, 0x03);
}

// The refusal of CUE 0 is the single report: its secondary records, PART among them, are passed
// over silently until the next primary keyword.
TEST_F(FlowTest, RefusedOpeningSkipsTheWholeItem) {
    EXPECT_EQ(Read("CUE 0\nUP 5\nCHAN 1 50\nTEXT lost\nPART 2\nCUE 2\nUP 3\nENDDATA\n"), 0);
    EXPECT_EQ(Codes(), std::vector<int>{ErrINV_QG_NUM});
    auto cues = All(E_itemCue, 1);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(Val(cues[0].item.Cue.uNumber), 20);
    EXPECT_EQ(Val(cues[0].item.Cue.timeUp), 30u);
    // The skipped "CHAN 1 50" must not leak into cue 2.
    EXPECT_TRUE(cues[0].levels.empty());
}

// CUE 5 closes cue 4, which is therefore in the store when CLEAR ALL empties it. Cue 5 is still
// open at that point, survives the clearing, takes UP 5 and is stored at ENDDATA.
TEST_F(FlowTest, SetupRecordsInsideAnItemDoNotCloseIt) {
    EXPECT_EQ(Read("CUE 4\nUP 1\nCUE 5\nCLEAR ALL\nUP 5\nENDDATA\n"), 0);
    EXPECT_TRUE(Codes().empty());
    auto cues = All(E_itemCue, 1);
    ASSERT_EQ(cues.size(), 1u); // cue 4 was cleared, cue 5 stored after
    EXPECT_EQ(Val(cues[0].item.Cue.uNumber), 50);
    EXPECT_EQ(Val(cues[0].item.Cue.timeUp), 50u);
}

TEST_F(FlowTest, SecondaryKeywordsCountFromThePrimaryWhateverTheClosingReturned) {
    // Cue 5's refused part makes its closing return a warning; cue 6 must
    // still take parts.
    EXPECT_EQ(Read("CUE 5\nPART 13\nUP 3\nCUE 6\nPART 1\nUP 2\nPART 2\nDOWN 4\nENDDATA\n"), 0);
    // The first code is the refusal of part 13, the second comes when cue 5 is closed. Cue 5 is
    // not stored, so both entries below are parts of cue 6.
    EXPECT_EQ(Codes(), (std::vector<int>{ErrVALUE, ErrPART}));
    auto cues = All(E_itemCue, 1);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].key, CueKey(60, 1));
    EXPECT_EQ(cues[1].key, CueKey(60, 2));
}

TEST_F(FlowTest, BreakClosesTheOpenItemAndReturnsZero) {
    // The break comes while cue 2 is open: cue 2 is kept, cue 3 never read.
    ReportSink old = SetReportSink({[&](const T_Report& r) {
                                        // The replacement sink still fills the fixture's list,
                                        // otherwise Reported() below would find nothing.
                                        reports.reports.push_back(r);
                                        // BOGUS is the trigger: its report raises the flag in the
                                        // middle of the reading, with cue 2 open.
                                        if (r.uCode == ErrKEYWORD) bGlobalBreak = 1;
                                    },
                                    nullptr});
    int rc = Read("CUE 1\nUP 5\nCUE 2\nBOGUS\nCUE 3\nENDDATA\n");
    // The sink is global and its lambda refers to this test object, so it has to be put back
    // before the test ends.
    SetReportSink(old);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(Reported(ErrINTERRUPT));
    // A break is told apart from a failure: it is reported as an interrupt, with neither an error
    // report nor a nonzero return.
    EXPECT_FALSE(Reported(ErrERROR));
    auto cues = All(E_itemCue, 1);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(Val(cues[1].item.Cue.uNumber), 20);
}

// The flag is up before the reading starts. The reader must respect it rather than clear it on
// entry, and must look at it before it takes the first record.
TEST_F(FlowTest, BreakBeforeTheFirstRecord) {
    bGlobalBreak = 1;
    EXPECT_EQ(Read("CUE 1\nENDDATA\n"), 0);
    EXPECT_TRUE(Reported(ErrINTERRUPT));
    EXPECT_TRUE(All(E_itemCue, 1).empty());
}

TEST_F(FlowTest, InputThatCannotBeOpenedFails) {
    EXPECT_EQ(ReadPath(dir.File("missing.alq")), 2);
    EXPECT_NE(reports.All().find("NoOpen '" + dir.File("missing.alq") + "'"), std::string::npos);
}

TEST_F(FlowTest, ReadErrorFailsTheReading) {
    // A directory opens but cannot be read.
    std::filesystem::create_directory(dir.File("folder.alq"));
    EXPECT_EQ(ReadPath(dir.File("folder.alq")), 2);
    EXPECT_EQ(Codes(), std::vector<int>{ErrFILE_ERR});
}

// The loops name 700 * 24 = 16800 keys. Attributes start at 2 because a plain CHAN already stands
// for attribute 1, and MAKERS comes first because "$$ATTR" is refused without a console.
TEST_F(FlowTest, ChannelListOverflowFailsTheReading) {
    // More channel keys than the conversion's list can hold: each level that
    // finds no room is a fatal report, and the reading fails as a whole.
    std::string text = std::string(MAKERS) + "CUE 1\nCHAN 1 50\n";
    for (int chan = 1; chan <= 700; ++chan)
        for (int attr = 2; attr <= 25; ++attr)
            text += "$$ATTR " + std::to_string(chan) + "." + std::to_string(attr) + " H80\n";
    text += "CUE 2\nENDDATA\n";
    EXPECT_EQ(Read(text), 2);
    std::vector<int> codes = Codes();
    ASSERT_FALSE(codes.empty());
    // Just the first code is compared, since the number of further reports depends on the list's
    // capacity.
    EXPECT_EQ(codes.front(), ErrMEMORY);
}

TEST_F(FlowTest, ProgressFollowsTheBytesRead) {
    bGlobShowProgress = 1;
    std::string text;
    for (int i = 1; i <= 50; ++i) text += "CUE " + std::to_string(i) + "\nUP 5\n";
    EXPECT_EQ(Read(text + "ENDDATA\n", "long.alq"), 0);
    // Switched off before the ASSERT below, which leaves the test at once on failure and would let
    // the global flag spill into later tests.
    bGlobShowProgress = 0;
    ASSERT_FALSE(reports.progress.empty());
    EXPECT_NE(reports.progress.front().find("Reading long.alq:"), std::string::npos);
    EXPECT_NE(reports.progress.back().find("100%"), std::string::npos);
}

TEST_F(FlowTest, KeywordCounters) {
    EXPECT_EQ(Read("IDENT 3:0\nCUE 1\nUP 5\nTEXT a\nGROUP 1\nCHAN 1 1\nENDDATA\n"), 0);
    EXPECT_EQ(ControlBlock.uBasKeys, 2); // IDENT, and ENDDATA closing the group
    EXPECT_EQ(ControlBlock.uPriKeys, 1); // GROUP closing the cue
    // CHAN alone: UP and TEXT belong to the cue before, and the count starts again at GROUP.
    EXPECT_EQ(ControlBlock.uSecKeys, 1);
}

} // namespace
} // namespace quillary::test
