// Groups, submasters, macros and dimmer profiles; what every item opening
// starts from.
#include "alq/core/utilities.h"
#include "alq/store/typed_access.h"
#include "alq_read_harness.h"

#include <algorithm>

namespace quillary::test {
namespace {

class ItemTest : public AlqReadTest {
  protected:
    // Puts the maker records in front and ENDDATA behind, so the records passed in must end with a
    // line end. The read has to return 0 even when records are refused: faults show up in the
    // reports, not in the result.
    std::vector<Stored> ReadItems(const std::string& records, T_Item eFile, uint16_t uPage) {
        EXPECT_EQ(Read(std::string(MAKERS) + records + "ENDDATA\n"), 0);
        return All(eFile, uPage);
    }
};

// A table row: records, the reports they give, and how many records of the
// kind are stored on the page.
struct OpeningCase {
    const char* records;
    T_Item eFile;
    uint16_t page;
    // The codes of the opening record alone. An empty list means that the opening is accepted.
    std::vector<int> codes;
    std::size_t stored;
};

TEST_F(ItemTest, Openings) {
    // The pairs mark the limits: group 1000, submaster 201, macro 1000 and profile 1000 are the
    // first numbers too high. 0 is refused for groups, submasters and profiles but is a valid
    // macro. Submaster page 7 is refused, and the lookup on page 7 shows that nothing was stored
    // there either.
    const OpeningCase cases[] = {
        {"GROUP 3", E_itemGroup, 1, {}, 1},
        {"GROUP 3.5 1", E_itemGroup, 1, {}, 1},
        {"GROUP 3.5 2", E_itemGroup, 1, {ErrPAGE}, 0},
        {"GROUP X", E_itemGroup, 1, {ErrINV_QG_NUM}, 0},
        {"GROUP 0", E_itemGroup, 1, {ErrINV_QG_NUM}, 0},
        {"GROUP 1000", E_itemGroup, 1, {ErrINV_QG_NUM}, 0},
        {"SUB 12 6", E_itemSub, 6, {}, 1},
        {"SUB 200", E_itemSub, 1, {}, 1},
        {"SUB 201", E_itemSub, 1, {ErrVALUE}, 0},
        {"SUB 0", E_itemSub, 1, {ErrVALUE}, 0},
        {"SUB 12 7", E_itemSub, 7, {ErrPAGE}, 0},
        {"SUB X", E_itemSub, 1, {ErrARG}, 0},
        {"$MACRO 0", E_itemMacro, 1, {}, 1},
        {"$MACRO 999", E_itemMacro, 1, {}, 1},
        {"$MACRO 1000", E_itemMacro, 1, {ErrMACRO}, 0},
        {"$MACRO H5", E_itemMacro, 1, {ErrMACRO}, 0},
        {"$PROFILE 1", E_itemProfile, 1, {}, 1},
        {"$PROFILE 0", E_itemProfile, 1, {ErrPROFILE}, 0},
        {"$PROFILE 1000", E_itemProfile, 1, {ErrPROFILE}, 0},
    };
    for (const OpeningCase& c : cases) {
        // The item's secondary records are skipped silently after a refusal.
        auto items = ReadItems(std::string(c.records) + "\nCHAN 1 50\nTEXT x\n$$CURVE 0 0\n"
                                                        "UP 5\n",
                               c.eFile, c.page);
        std::vector<int> codes = Codes();
        // Keep only the opening's reports: the probe records above give
        // wrong-key reports in kinds that do not take them.
        if (!c.codes.empty()) {
            // The whole list must equal the code of the opening, so the four records after a
            // refused item may not add a report.
            EXPECT_EQ(codes, c.codes) << c.records;
        } else {
            // For an accepted item each report must be ErrSECONDARY. A group, for example, takes
            // CHAN and TEXT but not $$CURVE or UP.
            EXPECT_EQ(std::count(codes.begin(), codes.end(), ErrSECONDARY), codes.size())
                << c.records;
        }
        EXPECT_EQ(items.size(), c.stored) << c.records;
        StoClearAll();
    }
}

// Every item opens on a record of start values, whatever the item before it
// left in the reader's buffer: an item that gives nothing but its number is
// stored byte for byte as it is when it stands alone in a show.
TEST_F(ItemTest, OpeningLeavesNoByteOfTheItemBefore) {
    const struct {
        const char* before; // a busy item of the same kind
        const char* item;   // then item 3 with its number only
        T_Item eFile;
        uint16_t page;
        // Cues and groups are kept in tenths, so cue 3 has CueKey(30, 1) and group 3 has 30, while
        // submaster, macro and profile 3 have 3. An effect's number is its page, and its head has
        // key 0.
        uint32_t key;
        std::size_t size; // bytes of the stored record
    } cases[] = {
        {"CUE 2\nUP 5 1\nDOWN 4 2\nFOLLOWON 3\nLINK 7\n$$REMOTE 8\nTEXT old\n$$MACRO 4\n"
         "$$PROFILE 5 6\n$$LOOPCOUNT 2\n$$BLOCKED\n$$SPLITFADER\n",
         "CUE 3\n", E_itemCue, 1, CueKey(30, 1), sizeof(T_Cue)},
        {"CUE 2\nPART 2\n$$EFFECT 4\nTEXT old\n", "CUE 3\n", E_itemCue, 1, CueKey(30, 1),
         sizeof(T_Cue)},
        {"GROUP 2\nTEXT old\n", "GROUP 3\n", E_itemGroup, 1, 30, sizeof(T_Group)},
        {"SUB 2\nUP 5\nDOWN 6\nTEXT old\n$$INHIBIT\n$$OVERRANGE\n$$NOBUMP\n$$LOADEFFECT 4\n"
         "$$LOADGROUP 2\n$$MACRO 5\n",
         "SUB 3\n", E_itemSub, 1, 3, sizeof(T_Sub)},
        {"$MACRO 2\nTEXT old\n", "$MACRO 3\n", E_itemMacro, 1, 3, sizeof(T_Macro)},
        {"$PROFILE 2\n$$CURVE 0 50 H10 H20\n", "$PROFILE 3\n", E_itemProfile, 1, 3,
         sizeof(T_Profile)},
        {"$EFFECT 2\n$$NEGATIVE\n$$BUILD\n$$BOUNCE\n$$HIGH 50\n$$LOW 10\n$$INDWELLOUT 2 3 4\n"
         "$$STEPTIME 5\nTEXT old\n",
         "$EFFECT 3\n", E_itemEffect, 3, 0, sizeof(T_FxHead)},
    };
    // The stored record of the case's item as bytes; empty when it is missing.
    const auto stored = [&](const auto& c, const std::string& records) {
        const auto items = ReadItems(records, c.eFile, c.page);
        // A misspelt record in the busy item would be reported and change nothing, and the
        // comparison would then prove less than it seems to. So no report is allowed.
        EXPECT_TRUE(Codes().empty()) << records;
        StoClearAll();
        // The page also holds the busy item, so the right one is found by its key. The items are
        // copies and remain after the store was cleared.
        for (const Stored& s : items)
            if (s.key == c.key) return std::string(reinterpret_cast<const char*>(&s.item), c.size);
        // The empty string fails the size checks below, which name the case.
        return std::string();
    };
    for (const auto& c : cases) {
        const std::string alone = stored(c, c.item);
        const std::string after = stored(c, std::string(c.before) + c.item);
        ASSERT_EQ(alone.size(), c.size) << c.item;
        // Both sizes must be right before std::mismatch runs, because it is given no end for the
        // second range and would read past a shorter one.
        ASSERT_EQ(after.size(), c.size) << c.before << c.item;
        const auto differ = std::mismatch(after.begin(), after.end(), alone.begin());
        // The offset counts from the start of the kind's record, so it can be matched to a field
        // of that struct.
        EXPECT_EQ(differ.first, after.end())
            << c.before << c.item << "first byte left over at offset "
            << (differ.first - after.begin());
    }
}

TEST_F(ItemTest, Group) {
    auto groups = ReadItems("GROUP 3\nTEXT Front wash\nCHAN 1 100 2 100\nGROUP 4\nCHAN 1>4\n",
                            E_itemGroup, 1);
    EXPECT_TRUE(Codes().empty());
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].key, 30u);
    // Group 3 is stored as 30, in tenths, which leaves room for numbers such as 2.5.
    EXPECT_EQ(Val(groups[0].item.Group.uNumber), 30);
    EXPECT_EQ(Val(groups[0].item.Group.uPage), 1);
    EXPECT_STREQ(groups[0].item.Group.sText, "Front wash");
    EXPECT_EQ(groups[0].levels, (std::vector<Level>{{Key(1), 255, 0x11}, {Key(2), 255, 0x11}}));
    // ">" only separates fields: channel 1 at 4 %.
    EXPECT_EQ(groups[1].levels, (std::vector<Level>{{Key(1), 10, 0x11}}));
}

TEST_F(ItemTest, GroupFaultsAndDuplicates) {
    // The time is reported and group 3 stays open. The second "GROUP 3" is reported as a duplicate
    // but replaces the first, so one group with the later text is left. The report gives the
    // number in tenths, "Group 30".
    auto groups = ReadItems("GROUP 3\nUP 5\nGROUP 3\nTEXT again\n", E_itemGroup, 1);
    EXPECT_EQ(Codes(), (std::vector<int>{ErrSECONDARY, ErrDUPLICATE}));
    EXPECT_TRUE(Reported(ErrDUPLICATE, "Group 30"));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_STREQ(groups[0].item.Group.sText, "again");
}

TEST_F(ItemTest, Submaster) {
    auto subs = ReadItems(
        "SUB 1\nTEXT House\nCHAN 11 100\n$$INHIBIT\n$$OVERRANGE\n$$BUMPOUT\n"
        "$$LOADEFFECT 3\n$$LOADGROUP 2.5\nSUB 2\nDOWN 5\nSUB 3\nUP 2\nDOWN 5\n"
        "SUB 4\n$$NOBUMP\nSUB 5\n$$BUMPQUICKLOAD\nSUB 6\n$$BUMPOUT\n$$BUMPIND\n$$MACRO 7\n",
        E_itemSub, 1);
    EXPECT_TRUE(Codes().empty());
    ASSERT_EQ(subs.size(), 6u);
    const T_Sub& a = subs[0].item.Sub;
    EXPECT_EQ(subs[0].key, 1u);
    EXPECT_STREQ(a.sText, "House");
    EXPECT_EQ(Val(a.bInhibit), 1);
    EXPECT_EQ(Val(a.bOverRange), 1);
    EXPECT_EQ(Val(a.eBumpMode), E_BumpOut);
    EXPECT_EQ(Val(a.uEffect), 3);
    // The group number is in tenths, 2.5 as 25, while the effect number above is stored as
    // written.
    EXPECT_EQ(Val(a.uGroup), 25);
    EXPECT_EQ(Val(a.uMacro), U16_NONE);
    // Submaster 1 gives neither UP nor DOWN, so its times stay unset and are not 0.
    EXPECT_EQ(Val(a.timeUp), TIME_NONE);
    EXPECT_EQ(subs[0].levels, (std::vector<Level>{{Key(11), 255, 0x11}}));
    // Submaster 2 gives only "DOWN 5", and the up time takes the same value. Submaster 3 gives
    // both, and there each keeps its own.
    EXPECT_EQ(Val(subs[1].item.Sub.timeUp), 50u);
    EXPECT_EQ(Val(subs[1].item.Sub.timeDown), 50u);
    // E_BumpInd is the start value, as submaster 2 has no bump record.
    EXPECT_EQ(Val(subs[1].item.Sub.eBumpMode), E_BumpInd);
    EXPECT_EQ(Val(subs[1].item.Sub.uEffect), U16_NONE);
    EXPECT_EQ(Val(subs[2].item.Sub.timeUp), 20u);
    EXPECT_EQ(Val(subs[2].item.Sub.timeDown), 50u);
    EXPECT_EQ(Val(subs[3].item.Sub.eBumpMode), E_BumpNone);
    EXPECT_EQ(Val(subs[4].item.Sub.eBumpMode), E_BumpQuickLoad);
    // The later of two bump records counts: $$BUMPIND replaces the $$BUMPOUT before it.
    EXPECT_EQ(Val(subs[5].item.Sub.eBumpMode), E_BumpInd);
    EXPECT_EQ(Val(subs[5].item.Sub.uMacro), 7);
}

TEST_F(ItemTest, SubmasterFaults) {
    const struct {
        const char* record;
        int code;
    } cases[] = {
        {"$$MACRO 0", ErrVALUE},          {"UP X", ErrTIME},
        {"$$LOADEFFECT 0", ErrVALUE},     {"$$LOADEFFECT X", ErrINTEGER},
        {"$$LOADGROUP 0", ErrINV_QG_NUM}, {"$$LOADGROUP 1000", ErrINV_QG_NUM},
        {"PART 1", ErrSECONDARY},
    };
    // A refused value must leave its field at the start value, and the submaster itself must still
    // be stored. Page 2 is used so that the page of the opening is covered as well.
    for (const auto& c : cases) {
        auto subs = ReadItems(std::string("SUB 1 2\n") + c.record + "\n", E_itemSub, 2);
        EXPECT_EQ(Codes(), std::vector<int>{c.code}) << c.record;
        ASSERT_EQ(subs.size(), 1u);
        EXPECT_EQ(Val(subs[0].item.Sub.uEffect), U16_NONE) << c.record;
        // The start value is 0 here and not U16_NONE as for the effect. It cannot be mistaken for
        // a group, since "$$LOADGROUP 0" is refused.
        EXPECT_EQ(Val(subs[0].item.Sub.uGroup), 0) << c.record;
        EXPECT_EQ(Val(subs[0].item.Sub.timeUp), TIME_NONE) << c.record;
        StoClearAll();
    }
    auto subs = ReadItems("SUB 7 3\nSUB 7 3\n", E_itemSub, 3);
    EXPECT_TRUE(Reported(ErrDUPLICATE, "Sub 7"));
    // The control block takes over the page given in the SUB records.
    EXPECT_EQ(ControlBlock.uSubPage, 3);
}

TEST_F(ItemTest, MacroKeepsItsFirstText) {
    auto macros = ReadItems("$MACRO 7\nTEXT GO 5\nTEXT GO 6\nCHAN 1 50\n$MACRO 7\nTEXT GO 8\n",
                            E_itemMacro, 1);
    // In file order: the second TEXT of the first macro, its CHAN, then the second "$MACRO 7".
    EXPECT_EQ(Codes(), (std::vector<int>{ErrMACROTEXT, ErrSECONDARY, ErrDUPLICATE}));
    EXPECT_TRUE(Reported(ErrDUPLICATE, "Macro 7"));
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].key, 7u);
    // The duplicate replaces the whole macro. Its TEXT is accepted without a report, so the rule
    // of one text starts afresh with each opening.
    EXPECT_STREQ(macros[0].item.Macro.sText, "GO 8");
    EXPECT_TRUE(macros[0].levels.empty());
}

TEST_F(ItemTest, ProfileCurve) {
    // The points come first in percent and then in hex. H80 is index 128, the same as 50 percent,
    // and H40 is 64, the same as 25 percent. The prefix and the digits may be in either case.
    auto profiles = ReadItems("$PROFILE 4\n$$CURVE 0@0 50@25 100@100\n$$CURVE H80 H40 hff h00\n",
                              E_itemProfile, 1);
    EXPECT_TRUE(Codes().empty());
    ASSERT_EQ(profiles.size(), 1u);
    const T_Profile& p = profiles[0].item.Profile;
    EXPECT_EQ(Val(p.uNumber), 4);
    EXPECT_EQ(Val(p.aiCurve[0]), 0);
    EXPECT_EQ(Val(p.aiCurve[128]), 64); // 50 % twice: the later point replaces the earlier
    // "100@100" first put 255 here, then "hff h00" replaced it with 0.
    EXPECT_EQ(Val(p.aiCurve[255]), 0);
    // Entries without a point hold 0xFF. As 255 is also a valid level, only the Used bits tell
    // whether a point was given.
    EXPECT_EQ(Val(p.aiCurve[1]), 0xFF);
    // Used has one bit for each curve index, 16 to a word, lowest bit first. Index 0 is bit 0 of
    // word 0, 128 is bit 0 of word 8, and 255 is bit 15 of word 15, which is 0x8000.
    EXPECT_EQ(Val(p.Used[0]), 0x0001);
    EXPECT_EQ(Val(p.Used[8]), 0x0001);
    EXPECT_EQ(Val(p.Used[15]), 0x8000);
    for (int w : {1, 2, 7, 9, 14}) EXPECT_EQ(Val(p.Used[w]), 0) << w;
}

TEST_F(ItemTest, ProfileCurveFaults) {
    const struct {
        const char* record;
        int code;
        // The detail is the field at fault. With "$$CURVE 50" the level is missing, so the record
        // is named instead. H100 is 256, one more than the highest index.
        const char* detail;
    } cases[] = {
        {"$$CURVE 50", ErrNO_ARG, "Curve"},  {"$$CURVE 101@0", ErrVALUE, "101"},
        {"$$CURVE 50@101", ErrLEVEL, "101"}, {"$$CURVE H100 0", ErrVALUE, "H100"},
        {"$$CURVE X 0", ErrINTEGER, "X"},    {"$$CURVE 0 X", ErrINTEGER, "X"},
    };
    for (const auto& c : cases) {
        // The good point and the faulty record are separate $$CURVE records, so this shows that a
        // fault does not undo an earlier record.
        auto profiles = ReadItems(std::string("$PROFILE 2\n$$CURVE 10 20\n") + c.record + "\n",
                                  E_itemProfile, 1);
        EXPECT_EQ(Codes(), std::vector<int>{c.code}) << c.record;
        EXPECT_TRUE(Reported(c.code, c.detail)) << c.record;
        ASSERT_EQ(profiles.size(), 1u);
        // The points before the fault stay.
        EXPECT_EQ(Val(profiles[0].item.Profile.aiCurve[Percent2Level(10)]), Percent2Level(20));
        StoClearAll();
    }
    // Here the fault is inside one record: both pairs ahead of X are kept, and X gives a single
    // report. The read then goes on with the profile still open, so TEXT is reported as a record
    // that profiles do not take.
    auto profiles =
        ReadItems("$PROFILE 2\n$$CURVE 10 20 30 40 X 1\nTEXT curve\n", E_itemProfile, 1);
    EXPECT_EQ(Codes(), (std::vector<int>{ErrINTEGER, ErrSECONDARY}));
    EXPECT_EQ(Val(profiles[0].item.Profile.aiCurve[Percent2Level(30)]), Percent2Level(40));
}

} // namespace
} // namespace quillary::test
