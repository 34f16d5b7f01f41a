// Cue keywords: opening, parts, times, references and flags.
#include "alq/store/typed_access.h"
#include "alq_read_harness.h"

namespace quillary::test {
namespace {

// Feeds short cue listings through a complete read, then checks what lands in the store and which
// codes were reported. ReadCues puts the maker's setup in front and ENDDATA behind, so a test
// writes just its cue records and gets the parts of page 1 back in key order. Codes() leaves out
// the closing ErrDONE that Reports() also holds, so a listing without faults compares as empty.
// Tests that run several listings call StoClearAll after each, or the cue of one case would still
// be stored in the next.
class CueTest : public AlqReadTest {
  protected:
    // Reads the cue records after the maker's setup and ENDDATA; returns the
    // stored cue parts of page 1.
    std::vector<Stored> ReadCues(const std::string& records) {
        // EXPECT rather than ASSERT: a fatal assertion needs a function that returns void, and
        // this one returns the parts.
        EXPECT_EQ(Read(std::string(MAKERS) + records + "ENDDATA\n"), 0);
        return All(E_itemCue, 1);
    }
};

// Times are held in tenths of a second, so UP 3 gives 30, and the down time, which has no record
// here, takes the same value. Level 50 is a percentage of 255: 127.5, rounded to 128. A cue
// without PART records is stored as part 1 with E_partNone.
TEST_F(CueTest, SimpleCue) {
    auto cues = ReadCues("CUE 5\nUP 3\nCHAN 1 50\n");
    EXPECT_TRUE(Codes().empty());
    ASSERT_EQ(cues.size(), 1u);
    const T_Cue& q = cues[0].item.Cue;
    EXPECT_EQ(cues[0].key, CueKey(50, 1));
    EXPECT_EQ(Val(q.eItem), E_itemCue);
    EXPECT_EQ(Val(q.uNumber), 50);
    EXPECT_EQ(Val(q.uPage), 1);
    EXPECT_EQ(Val(q.uPart), 1);
    EXPECT_EQ(Val(q.timeUp), 30u);
    EXPECT_EQ(Val(q.timeDown), 30u);
    EXPECT_EQ(Val(q.timeUpDelay), 0u);
    EXPECT_EQ(Val(q.timeFollowOn), TIME_NONE);
    EXPECT_EQ(Val(q.uEffect), U16_NONE);
    EXPECT_EQ(Val(q.uMacro), U16_NONE);
    EXPECT_EQ(Val(q.ePartStat), E_partNone);
    EXPECT_EQ(Val(q.eQMode), E_QTracking);
    EXPECT_EQ(cues[0].levels, (std::vector<Level>{{Key(1), 128, 0x11}}));
}

// Cue numbers are held in tenths, so 12.5 becomes 125 and 999.9 becomes 9999. CUE 6554 would be
// 65540 tenths, which wraps to 4 in 16 bits and would pass as cue 0.4; it has to be refused just
// as 1000 is. The second field is the page: 1 is accepted, while 2 and the hex H1 are refused.
TEST_F(CueTest, CueNumbers) {
    const struct {
        const char* record;
        int code; // -1: accepted
        uint16_t number;
    } cases[] = {
        {"CUE 999.9", -1, 9999},        {"CUE 0.5", -1, 5},
        {"CUE 12.5 1", -1, 125},        {"CUE 0", ErrINV_QG_NUM, 0},
        {"CUE 1000", ErrINV_QG_NUM, 0}, {"CUE 6554", ErrINV_QG_NUM, 0},
        {"CUE 5 2", ErrPAGE, 0},        {"CUE 5 H1", ErrPAGE, 0},
        {"CUE X", ErrNO_CUENUM, 0},     {"CUE", ErrNO_CUENUM, 0},
    };
    for (const auto& c : cases) {
        // The UP and CHAN records show that a refused cue takes its followers with it: they store
        // nothing and add no code.
        auto cues = ReadCues(std::string(c.record) + "\nUP 1\nCHAN 1 10\n");
        if (c.code < 0) {
            EXPECT_TRUE(Codes().empty()) << c.record;
            ASSERT_EQ(cues.size(), 1u) << c.record;
            EXPECT_EQ(Val(cues[0].item.Cue.uNumber), c.number) << c.record;
        } else {
            EXPECT_EQ(Codes(), std::vector<int>{c.code}) << c.record;
            EXPECT_TRUE(cues.empty()) << c.record;
        }
        StoClearAll();
    }
}

// Each part starts with its own times. DOWN 4 alone gives part 2 a 40 in both directions, although
// part 1 had set 30 for its up time.
TEST_F(CueTest, Parts) {
    auto cues = ReadCues("CUE 5\nPART 1\nUP 3\nCHAN 1 100\nPART 2\nDOWN 4\nCHAN 2 50\n");
    EXPECT_TRUE(Codes().empty());
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].key, CueKey(50, 1));
    EXPECT_EQ(Val(cues[0].item.Cue.ePartStat), E_partFirst);
    EXPECT_EQ(Val(cues[0].item.Cue.timeUp), 30u);
    EXPECT_EQ(Val(cues[0].item.Cue.timeDown), 30u);
    EXPECT_EQ(cues[0].levels, (std::vector<Level>{{Key(1), 255, 0x11}}));
    EXPECT_EQ(cues[1].key, CueKey(50, 2));
    EXPECT_EQ(Val(cues[1].item.Cue.ePartStat), E_partOther);
    EXPECT_EQ(Val(cues[1].item.Cue.uPart), 2);
    EXPECT_EQ(Val(cues[1].item.Cue.timeDown), 40u);
    EXPECT_EQ(Val(cues[1].item.Cue.timeUp), 40u);
    EXPECT_EQ(Val(cues[1].item.Cue.eQMode), E_QTracking);
    EXPECT_EQ(cues[1].levels, (std::vector<Level>{{Key(2), 128, 0x11}}));
}

// E_partFirst goes to the part read first, here part 3, not to the lowest number. The results come
// back in key order, so part 1 is cues[0]. It gets the delay of 10 from part 3's "UP 2 1", unlike
// the times, which start afresh.
TEST_F(CueTest, PartsInAnyOrderWithDelaysCarriedOver) {
    auto cues = ReadCues("CUE 7\nPART 3\nUP 2 1\nPART 1\nDOWN 5\n");
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].key, CueKey(70, 1));
    EXPECT_EQ(Val(cues[0].item.Cue.ePartStat), E_partOther);
    EXPECT_EQ(Val(cues[0].item.Cue.timeUpDelay), 10u); // delays carry over to the next part
    EXPECT_EQ(cues[1].key, CueKey(70, 3));
    EXPECT_EQ(Val(cues[1].item.Cue.ePartStat), E_partFirst);
}

// Once UP has been read, the cue can no longer be split: both PART records are passed over with a
// single ErrNO_PART, and DOWN 4 goes to the cue itself.
TEST_F(CueTest, PartAfterOtherRecordsIsIgnored) {
    auto cues = ReadCues("CUE 5\nUP 3\nPART 2\nDOWN 4\nPART 3\n");
    EXPECT_EQ(Codes(), std::vector<int>{ErrNO_PART});
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].key, CueKey(50, 1));
    EXPECT_EQ(Val(cues[0].item.Cue.ePartStat), E_partIgnore);
    EXPECT_EQ(Val(cues[0].item.Cue.timeDown), 40u);
}

// PART 13 gives two codes, ErrVALUE for the number and ErrPART for the part. The records under it
// are skipped until PART 2, which must show no trace of DOWN 9, channel 3 or the text.
TEST_F(CueTest, RefusedPartIsDroppedWithItsValues) {
    auto cues = ReadCues("CUE 5\nPART 1\nUP 3\nPART 13\nDOWN 9\nCHAN 3 50\nTEXT lost\n"
                         "PART 2\nCHAN 4 50\n");
    EXPECT_EQ(Codes(), (std::vector<int>{ErrVALUE, ErrPART}));
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[1].key, CueKey(50, 2));
    EXPECT_EQ(Val(cues[1].item.Cue.timeDown), TIME_NONE);
    EXPECT_STREQ(cues[1].item.Cue.sText, "");
    EXPECT_EQ(cues[1].levels, (std::vector<Level>{{Key(4), 128, 0x11}}));
}

// With its one part refused the cue has nothing to store, and UP 3 does not turn it back into a
// cue without parts.
TEST_F(CueTest, RefusedFirstPart) {
    auto cues = ReadCues("CUE 5\nPART 13\nUP 3\n");
    EXPECT_EQ(Codes(), (std::vector<int>{ErrVALUE, ErrPART}));
    EXPECT_TRUE(cues.empty());
}

// A direction without a time takes the other's, but delays are not shared: "UP 2, 1" gives 20 for
// both times and a delay of 10 for up alone. A bad second field, as in "UP 2 X", costs just the
// delay; a bad first field leaves both times at TIME_NONE. "DOWN 1:30 5.5" is 90 seconds, so 900,
// with a delay of 55.
TEST_F(CueTest, Times) {
    const struct {
        const char* record;
        std::vector<int> codes;
        uint32_t up, down, upDelay, downDelay, follow;
    } cases[] = {
        {"UP 2, 1", {}, 20, 20, 10, 0, TIME_NONE},
        {"UP 2 X", {ErrTIME}, 20, 20, 0, 0, TIME_NONE},
        {"UP X", {ErrTIME}, TIME_NONE, TIME_NONE, 0, 0, TIME_NONE},
        {"DOWN 1:30 5.5", {}, 900, 900, 0, 55, TIME_NONE},
        {"UP 2\nDOWN 4", {}, 20, 40, 0, 0, TIME_NONE},
        {"UP Man", {}, TIME_MANUAL, TIME_MANUAL, 0, 0, TIME_NONE},
        {"FOLLOWON 12", {}, TIME_NONE, TIME_NONE, 0, 0, 120},
        {"FOLLOWON", {ErrTIME}, TIME_NONE, TIME_NONE, 0, 0, TIME_NONE},
    };
    for (const auto& c : cases) {
        auto cues = ReadCues(std::string("CUE 1\n") + c.record + "\n");
        EXPECT_EQ(Codes(), c.codes) << c.record;
        ASSERT_EQ(cues.size(), 1u);
        const T_Cue& q = cues[0].item.Cue;
        EXPECT_EQ(Val(q.timeUp), c.up) << c.record;
        EXPECT_EQ(Val(q.timeDown), c.down) << c.record;
        EXPECT_EQ(Val(q.timeUpDelay), c.upDelay) << c.record;
        EXPECT_EQ(Val(q.timeDownDelay), c.downDelay) << c.record;
        EXPECT_EQ(Val(q.timeFollowOn), c.follow) << c.record;
        StoClearAll();
    }
}

// LINK and $$REMOTE are held in tenths like cue numbers, so 3 becomes 30, while effect, macro,
// profile and loop numbers are whole. A single $$PROFILE number serves both directions. Cue 2 must
// not inherit the effect of cue 1.
TEST_F(CueTest, References) {
    auto cues = ReadCues("CUE 1\nLINK 12.5\n$$REMOTE 3\n$$EFFECT 3\n$$PROFILE 4 12\n"
                         "$$LOOPCOUNT 5\n$$SPLITFADER\nTEXT Blackout, house to half\n"
                         "CUE 2\n$$MACRO 4\n$$PROFILE 7\n");
    EXPECT_TRUE(Codes().empty());
    ASSERT_EQ(cues.size(), 2u);
    const T_Cue& a = cues[0].item.Cue;
    EXPECT_EQ(Val(a.uLink), 125);
    EXPECT_EQ(Val(a.uRemote), 30);
    EXPECT_EQ(Val(a.uEffect), 3);
    EXPECT_EQ(Val(a.uMacro), U16_NONE);
    EXPECT_EQ(Val(a.uProfileUp), 4);
    EXPECT_EQ(Val(a.uProfileDown), 12);
    EXPECT_EQ(Val(a.uProfileAttr), 0);
    EXPECT_EQ(Val(a.uLoops), 5);
    EXPECT_EQ(Val(a.bSplitFader), 1);
    EXPECT_STREQ(a.sText, "Blackout, house to half");
    const T_Cue& b = cues[1].item.Cue;
    EXPECT_EQ(Val(b.uMacro), 4);
    EXPECT_EQ(Val(b.uEffect), U16_NONE);
    EXPECT_EQ(Val(b.uProfileUp), 7);
    EXPECT_EQ(Val(b.uProfileDown), 7);
}

// One bad reference gives exactly one code. $$CURVE and $$STEP are known keywords that do not
// belong under a cue, hence ErrSECONDARY; the hex H3 is not taken as an effect number.
TEST_F(CueTest, BadReferences) {
    const struct {
        const char* record;
        int code;
    } cases[] = {
        {"LINK 0", ErrINV_QG_NUM},        {"LINK X", ErrNO_CUENUM},
        {"$$REMOTE 1000", ErrINV_QG_NUM}, {"$$EFFECT 0", ErrVALUE},
        {"$$EFFECT 1000", ErrVALUE},      {"$$EFFECT H3", ErrINTEGER},
        {"$$MACRO X", ErrINTEGER},        {"$$PROFILE 0", ErrVALUE},
        {"$$PROFILE 3 X", ErrINTEGER},    {"$$LOOPCOUNT 1000", ErrVALUE},
        {"$$CURVE 1 1", ErrSECONDARY},    {"$$STEP 1", ErrSECONDARY},
    };
    for (const auto& c : cases) {
        auto cues = ReadCues(std::string("CUE 1\n") + c.record + "\n");
        EXPECT_EQ(Codes(), std::vector<int>{c.code}) << c.record;
        ASSERT_EQ(cues.size(), 1u) << c.record; // the cue itself is kept
        StoClearAll();
    }
}

// The one given first wins: $$MACRO 4 is refused while effect 3 is set. The new part clears that
// state, so the same macro is accepted in part 2.
TEST_F(CueTest, EffectAndMacroExcludeEachOtherWithinAPart) {
    auto cues = ReadCues("CUE 1\nPART 1\n$$EFFECT 3\n$$MACRO 4\nPART 2\n$$MACRO 4\n");
    EXPECT_EQ(Codes(), std::vector<int>{ErrCUEMACROFX});
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(Val(cues[0].item.Cue.uEffect), 3);
    EXPECT_EQ(Val(cues[0].item.Cue.uMacro), U16_NONE);
    EXPECT_EQ(Val(cues[1].item.Cue.uEffect), U16_NONE);
    EXPECT_EQ(Val(cues[1].item.Cue.uMacro), 4);
}

// The flag is put on a level as it is read. In cue 1 it comes before CHAN and gives 0x13; in cue 2
// it comes after, so the level stays 0x11 although the cue's mode ends as blocking. Cue 2 also
// shows that the mode of cue 1 is not carried over. In cue 3 $$TRACKING undoes $$BLOCKED before
// channel 2 is read.
TEST_F(CueTest, BlockedFlagAppliesToTheLevelsThatFollow) {
    auto cues = ReadCues("CUE 1\n$$BLOCKED\nCHAN 1 100\nCUE 2\nCHAN 1 100\n$$BLOCKED\n"
                         "CUE 3\n$$ATTR 1.2 50\n$$BLOCKED\n$$TRACKING\nCHAN 2 10\n");
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[0].levels, (std::vector<Level>{{Key(1), 255, 0x13}}));
    EXPECT_EQ(Val(cues[1].item.Cue.eQMode), E_QBlocking);
    EXPECT_EQ(cues[1].levels, (std::vector<Level>{{Key(1), 255, 0x11}}));
    EXPECT_EQ(Val(cues[2].item.Cue.eQMode), E_QTracking);
    EXPECT_EQ(cues[2].levels, (std::vector<Level>{{Key(1, 2), 128, 0x21}, {Key(2), 26, 0x11}}));
}

// With this setup cue levels get the 0x13 of a blocked level without any $$BLOCKED record, while
// the same level in a group keeps 0x11. Read is called directly because ReadCues would put MAKERS
// in front.
TEST_F(CueTest, BlockingConsoleMarksEveryLevel) {
    EXPECT_EQ(Read("MANUFACTURER KELMAR\nCONSOLE MIRANTEX\nCUE 1\nCHAN 1 100\nGROUP 1\n"
                   "CHAN 1 100\nENDDATA\n"),
              0);
    EXPECT_EQ(All(E_itemCue, 1).at(0).levels, (std::vector<Level>{{Key(1), 255, 0x13}}));
    EXPECT_EQ(All(E_itemGroup, 1).at(0).levels, (std::vector<Level>{{Key(1), 255, 0x11}}));
}

TEST_F(CueTest, DuplicateCueReplacesTheFirst) {
    auto cues = ReadCues("CUE 5\nTEXT first\nCUE 5\nTEXT second\n");
    ASSERT_EQ(Reports().size(), 2u); // the duplicate and ErrDONE
    EXPECT_TRUE(Reported(ErrDUPLICATE, "Cue 5.0"));
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_STREQ(cues[0].item.Cue.sText, "second");
}

// The record is 90 characters long and is first cut to 81, which leaves 76 of text after "TEXT ";
// the cue's text field then keeps 75.
TEST_F(CueTest, LongTextKeepsSeventyFiveCharacters) {
    std::string text(85, 't');
    auto cues = ReadCues("CUE 1\nTEXT " + text + "\n");
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(Val(std::string(cues[0].item.Cue.sText)), std::string(75, 't'));
}

} // namespace
} // namespace quillary::test
