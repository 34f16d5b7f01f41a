// The reading bridge's callbacks driven directly with console records, the
// items checked through the store.
#include "bridge_test_support.h"

namespace quillary::test {
namespace {

// The store knows the same two values, so stored fields are compared with them too. They are not
// interchangeable: for a cue's up time manual stays manual, while not given becomes TIME_NONE.
constexpr std::uint32_t kManual = LC_TIME_MANUAL;
constexpr std::uint32_t kNotGiven = LC_TIME_NOT_GIVEN;

// The handle packs cue and part as cue * 256 + part, so cue 12 part 1 is 3073. A callback refuses
// a record whose handle does not match its number arguments, so it must be set here. The other
// fields keep the presets of lcInitCue.
LC_CUE CueRec(std::uint32_t cue, std::uint16_t part) {
    LC_CUE c{};
    lcInitCue(&c);
    c.hStruct = cue * 256 + part;
    return c;
}

// DwellTime stays at its manual preset, which the dwell test below relies on. A test that wants a
// fixed dwell has to set it.
LC_FXLIST FxRec(std::uint32_t effect, std::uint32_t step, std::uint32_t fadeIn) {
    LC_FXLIST fx{};
    lcInitFxList(&fx);
    fx.hStruct = effect;
    fx.StepTime = step;
    fx.IntInTime = fadeIn;
    return fx;
}

// In the store an effect's number takes the place of the page and the step that of the key, with 0
// for the head. The check is not fatal, so the test goes on after a failed lookup.
T_FxHead HeadAt(std::uint32_t effect) {
    T_FxHead head{};
    EXPECT_EQ(GetFxHeadStore(static_cast<std::uint16_t>(effect), 0, &head), RC_OK);
    return head;
}

TEST_F(BridgeTest, InitialisersPresetTheRecords) {
    LC_CUE cue;
    // The 0xAA fill shows which bytes an initialiser writes: a cleared field reads 0, a 16-bit one
    // left alone reads 0xAAAA.
    std::memset(&cue, 0xAA, sizeof cue);
    lcInitCue(&cue);
    EXPECT_EQ(V(cue.Ctrl), 0x6010);
    EXPECT_EQ(V(cue.AssType), 5);
    EXPECT_EQ(V(cue.IntLev), 255);
    EXPECT_EQ(V(cue.AttLev), 255);
    EXPECT_EQ(V(cue.Time), kManual);
    EXPECT_EQ(V(cue.IntUpTime), 0u);
    EXPECT_EQ(V(cue.hStruct), 0u);

    LC_SMPAGE page;
    LC_SMCFG cfg;
    std::memset(&page, 0xAA, sizeof page);
    std::memset(&cfg, 0xAA, sizeof cfg);
    lcInitSub(&page, &cfg);
    EXPECT_EQ(V(page.Ctrl), 0x6000);
    EXPECT_EQ(V(page.IntScale), 256);
    EXPECT_EQ(V(page.AttScale), 256);
    EXPECT_EQ(V(page.IntUpTime), 0u);
    // Only the first five User words are preset, the sixth keeps its fill. memcpy reads the words
    // whatever the alignment of the member in the record.
    std::uint16_t user[6];
    std::memcpy(user, reinterpret_cast<const std::uint8_t*>(&cfg) + offsetof(LC_SMCFG, User),
                sizeof user);
    EXPECT_EQ(std::vector<std::uint16_t>(user, user + 6),
              (std::vector<std::uint16_t>{0, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xAAAA}));
    EXPECT_EQ(V(cfg.Ctrl), 0xAAAA); // the configuration is not cleared

    LC_FXLIST fx;
    std::memset(&fx, 0xAA, sizeof fx);
    lcInitFxList(&fx);
    EXPECT_EQ(V(fx.Type), 1);
    EXPECT_EQ(V(fx.Dirn), 1);
    EXPECT_EQ(V(fx.LType), 0x11);
    EXPECT_EQ(V(fx.MasMode), 2);
    EXPECT_EQ(V(fx.IntHiMs), 255);
    EXPECT_EQ(V(fx.IntLoMs), 0);
    EXPECT_EQ(V(fx.DwellTime), kManual);
    EXPECT_EQ(V(fx.Mode), 1);
    EXPECT_EQ(V(fx.User), 1);
    // A step time of 0xFFFF means manual and is widened to the 32-bit value, while the 400 of the
    // next call is taken as it is.
    lcInitFxType(2, 3, 0xFFFF, &fx);
    EXPECT_EQ(V(fx.Type), 2);
    EXPECT_EQ(V(fx.Dirn), 3);
    EXPECT_EQ(V(fx.StepTime), kManual);
    lcInitFxType(0, 0, 400, &fx);
    EXPECT_EQ(V(fx.StepTime), 400u);
    EXPECT_EQ(V(fx.LType), 0x11); // nothing else changes

    LC_FXSTEP step;
    LC_GROUP_NORM g;
    std::memset(&step, 0xAA, sizeof step);
    std::memset(&g, 0xAA, sizeof g);
    lcInitFxStep(&step, &g);
    // A fresh step gives no time or level of its own, so a record filled in part overrides the
    // effect only in those fields.
    for (std::uint32_t t :
         {step.StepTime, step.IntInTime, step.AttInTime, step.DwellTime, step.IntOutTime})
        EXPECT_EQ(t, kNotGiven);
    EXPECT_EQ(V(step.IntHiMs), 0xFFFE);
    EXPECT_EQ(V(step.IntLoMs), 0xFFFE);
    EXPECT_EQ(V(step.Ctrl), 0x6000);
    EXPECT_EQ(V(g.Ctrl), 0x6000);
    EXPECT_EQ(V(g.IntLev), 255);
    EXPECT_EQ(V(g.Used[0]), 0);
    EXPECT_EQ(V(g.Val[7999]), 0);
}

TEST_F(BridgeTest, CuePartTiming) {
    struct Case {
        const char* name;
        std::uint16_t ctrl;
        std::uint32_t time, up, down, upDelay, link;
        std::uint32_t followOn, timeUp, timeDown, timeUpDelay;
        T_PartStat stat;
        std::uint16_t uLink;
    };
    // Records count in 5 ms units and the store in tenths, so 20 units make one tenth and the rest
    // is dropped: 219 gives 10, 2001 gives 100, 19 gives 0. A manual wait becomes TIME_NONE for
    // the follow-on, though a manual up time stays manual. The link handle 12 * 256 names cue 12,
    // and 0xFFFFFFFF means no link, stored as 0.
    const Case cases[] = {
        {"manual wait is no follow-on", 0x6C10, kManual, kManual, 60, 0, 0, TIME_NONE, kManual, 3,
         0, E_partNone, 0},
        {"5 ms units truncate to tenths", 0x6C10, 219, 2001, 19, 20, 12 * 256, 10, 100, 0, 1,
         E_partNone, 12},
        {"a time not given is none", 0x6C10, kNotGiven, kNotGiven, 0, 0, 0, TIME_NONE, TIME_NONE, 0,
         0, E_partNone, 0},
        {"first of several parts", 0x0510, 0, 0, 0, 0, 0, 0, 0, 0, 0, E_partFirst, 0},
        {"a later part", 0x0110, 0, 0, 0, 0, 0, 0, 0, 0, 0, E_partOther, 0},
        {"a link to no cue", 0x6C10, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, E_partNone, 0},
    };
    // Each case gets a cue number of its own, since a record for a part already stored would build
    // on it.
    std::uint32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LC_CUE rec = CueRec(number, 1);
        rec.Ctrl = c.ctrl;
        rec.Time = c.time;
        rec.IntUpTime = c.up;
        rec.IntDnTime = c.down;
        rec.IntUpDelay = c.upDelay;
        rec.hLoopCue = c.link;
        rec.LoopCount = 4;
        // Only the low 16 bits of the law handle become the profile number, so 0x00010007 gives 7.
        rec.hIntUpLaw = 0x00010007;
        rec.hIntDnLaw = 9;
        rec.AttUpTime = 400; // attribute times are not carried
        ASSERT_EQ(lcPutCue(1, number, 1, &rec), 0);
        const T_Cue cue = CueAt(static_cast<std::uint16_t>(number));
        EXPECT_EQ(V(cue.ePartStat), c.stat);
        EXPECT_EQ(V(cue.timeFollowOn), c.followOn);
        EXPECT_EQ(V(cue.timeUp), c.timeUp);
        EXPECT_EQ(V(cue.timeDown), c.timeDown);
        EXPECT_EQ(V(cue.timeUpDelay), c.timeUpDelay);
        EXPECT_EQ(V(cue.uLink), c.uLink);
        EXPECT_EQ(V(cue.uLoops), 4);
        EXPECT_EQ(V(cue.uProfileUp), 7);
        EXPECT_EQ(V(cue.uProfileDown), 9);
        EXPECT_EQ(V(cue.uProfileAttr), 0);
        EXPECT_EQ(V(cue.uEffect), U16_NONE);
        ++number;
    }
    EXPECT_EQ(Asserts(), 0);
}

TEST_F(BridgeTest, TwoPartsOfOneCueKeepTheirOwnTimingAndLevels) {
    LC_CUE one = CueRec(12, 1);
    one.Ctrl = 0x0510;
    one.IntUpTime = 100;
    LC_CUE two = CueRec(12, 2);
    two.Ctrl = 0x0110;
    two.IntUpTime = 200;
    // The first number of an entry is its place in the level list. In these tests place 0 is
    // channel 10, place 1 channel 20, place 2 channel 30 and place 3 attribute 2 of channel 30.
    LC_GROUP_NORM g1 = Group(12 * 256 + 1, {{0, 10}});
    LC_GROUP_NORM g2 = Group(12 * 256 + 2, {{1, 20}});
    ASSERT_EQ(lcPutCue(1, 12, 1, &one), 0);
    ASSERT_EQ(lcPutCueGroup(1, 12, 1, 16, &g1), 0);
    ASSERT_EQ(lcPutCue(1, 12, 2, &two), 0);
    ASSERT_EQ(lcPutCueGroup(1, 12, 2, 16, &g2), 0);

    // CueAt also loads the part's levels into ControlBlock.pChans, so LevelsOf must follow before
    // another CueAt replaces them. The second part holds channel 20 alone: nothing of part 1 leaks
    // into it.
    T_Cue p1 = CueAt(12, 1);
    EXPECT_EQ(V(p1.uPart), 1);
    EXPECT_EQ(V(p1.timeUp), 5u);
    EXPECT_EQ(V(p1.ePartStat), E_partFirst);
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(10), {10, 0x03}}}));
    T_Cue p2 = CueAt(12, 2);
    EXPECT_EQ(V(p2.uPart), 2);
    EXPECT_EQ(V(p2.timeUp), 10u);
    EXPECT_EQ(V(p2.ePartStat), E_partOther);
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(20), {20, 0x03}}}));
}

// Each record of a part starts from the part as stored, also when the level
// list or the store was changed between two records of the same part.
TEST_F(BridgeTest, RecordsOfAPartBuildOnWhatIsStored) {
    LC_CUE timing = CueRec(12, 1);
    timing.IntUpTime = 100;
    LC_GROUP_NORM levels = Group(12 * 256 + 1, {{0, 10}});
    ASSERT_EQ(lcCuePut(1, 12, 1, 16, &timing, &levels, nullptr, nullptr), 0);
    // The list now holds other levels than the part's.
    ClearChans(ControlBlock.pChans);
    // If the bridge stored the shared list as it stands, the text record would give the part
    // channel 99 and lose channel 10. The part has to be read back from the store first.
    ASSERT_TRUE(SetChan(ControlBlock.pChans, Ch(99), 5, CHAN_INTENSITY));
    LC_CMTSTR text = Text(12 * 256 + 1, "after the list changed");
    ASSERT_EQ(lcCuePut(1, 12, 1, 16, nullptr, nullptr, nullptr, &text), 0);
    T_Cue part = CueAt(12);
    EXPECT_EQ(V(part.timeUp), 5u);
    EXPECT_EQ(std::string(part.sText), "after the list changed");
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(10), {10, 0x03}}}));

    // The store forgets the cue list: the next record starts a new part.
    LC_CUE other = CueRec(13, 1);
    other.IntUpTime = 100;
    ASSERT_EQ(lcCuePut(1, 13, 1, 16, &other, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(StoClear(E_itemCue, 1), RC_OK);
    text = Text(13 * 256 + 1, "after the store changed");
    ASSERT_EQ(lcCuePut(1, 13, 1, 16, nullptr, nullptr, nullptr, &text), 0);
    part = CueAt(13);
    // A copy kept from the earlier record would still have an up time of 5 tenths. The default
    // shows that the part was built anew.
    EXPECT_EQ(V(part.timeUp), DefCue.timeUp);
    EXPECT_EQ(std::string(part.sText), "after the store changed");
}

TEST_F(BridgeTest, TrackedAndRecordedChannelsOfCueParts) {
    // Cue 1: channel 10 recorded at 100, channel 20 carried at 50.
    LC_GROUP_NORM first = Group(1 * 256 + 1, {{0, 100}, {1, 50, false}, {2, 0, false}});
    // Here the recorded level is stored with 0x03 and the carried one with 0x01. Channel 30,
    // carried at 0, is not stored at all.
    ASSERT_EQ(lcPutCueGroup(1, 1, 1, 16, &first), 0);
    EXPECT_EQ((CueAt(1), LevelsOf(ControlBlock.pChans)),
              (LevelMap{{Ch(10), {100, 0x03}}, {Ch(20), {50, 0x01}}}));

    // Cue 2: channel 10 carried at the same level, channel 20 carried at a
    // new one, a preset reference carried, an attribute recorded.
    LC_GROUP_NORM second =
        Group(2 * 256 + 1, {{0, 100, false}, {1, 60, false}, {2, 17, false, 2}, {3, 0, true}});
    // Being carried does not decide the flags alone: channel 10 repeats the 100 of cue 1 and gets
    // 0x03, while channel 20 moved from 50 to 60 and gets 0x01. The recorded attribute is kept
    // although its level is 0.
    ASSERT_EQ(lcPutCueGroup(1, 2, 1, 16, &second), 0);
    EXPECT_EQ((CueAt(2), LevelsOf(ControlBlock.pChans)), (LevelMap{{Ch(10), {100, 0x03}},
                                                                   {Ch(20), {60, 0x01}},
                                                                   {Ch(30), {267, 0x41}},
                                                                   {Ch(30, 2), {0, 0x03}}}));

    // Cue 3: the preset stays the same and is still not blocked.
    LC_GROUP_NORM third = Group(3 * 256 + 1, {{2, 17, false, 2}});
    // Channels 10 and 20 are absent from this record and so from cue 3: their levels are not
    // copied on from cue 2.
    ASSERT_EQ(lcPutCueGroup(1, 3, 1, 16, &third), 0);
    EXPECT_EQ((CueAt(3), LevelsOf(ControlBlock.pChans)), (LevelMap{{Ch(30), {267, 0x41}}}));
    EXPECT_EQ(ControlBlock.MaxChanNum, 30u);
}

TEST_F(BridgeTest, PresetReferencesBecomePresetNumbers) {
    struct Case {
        std::uint8_t bank;
        std::uint16_t val;
        std::uint16_t preset;
    };
    // The preset number is (bank - 1) * 250 + value: bank 2 value 17 gives 267 and bank 3 value
    // 250 gives 750. Value 0 is an exception and stays 0, whatever the formula gives for bank 2.
    for (const Case c : {Case{1, 1, 1}, Case{2, 17, 267}, Case{3, 250, 750}, Case{2, 0, 0}}) {
        SCOPED_TRACE(c.preset);
        ClearChans(ControlBlock.pChans);
        LC_GROUP_NORM g = Group(5, {{0, c.val, true, c.bank}});
        ASSERT_EQ(lcGroupPut(1, 5, 16, 0x6000, &g, nullptr), 0);
        T_Group group{};
        ASSERT_EQ(GetGroupStore(1, 5, &group, ControlBlock.pChans), RC_OK);
        EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(10), {c.preset, 0x41}}}));
    }
}

TEST_F(BridgeTest, LevelsRecordedInBlockingModeMakeABlockingCue) {
    // Besides the cue, the two records differ only in bit 0x0004 of the control word. No cue
    // record comes with them, so the levels alone create the cue and set its mode.
    LC_GROUP_NORM blocking = Group(4 * 256 + 1, {{0, 200}}, 0x6004);
    LC_GROUP_NORM tracking = Group(5 * 256 + 1, {{0, 200}}, 0x6000);
    ASSERT_EQ(lcPutCueGroup(1, 4, 1, 16, &blocking), 0);
    ASSERT_EQ(lcPutCueGroup(1, 5, 1, 16, &tracking), 0);
    EXPECT_EQ(V(CueAt(4).eQMode), E_QBlocking);
    EXPECT_EQ(V(CueAt(5).eQMode), E_QTracking);
}

TEST_F(BridgeTest, CueCommandsRunAMacroOrStartAnEffect) {
    struct Case {
        std::uint16_t type;
        std::uint16_t result;
        std::uint16_t macro;
        std::uint16_t effect;
    };
    // Type 1 stores the handle as the macro, types 2 and 3 as the effect. Type 4 is refused with
    // one assert and makes no cue, so the last two numbers of its row are not looked at.
    const Case cases[] = {
        {1, 0, 7, U16_NONE}, {2, 0, U16_NONE, 7}, {3, 0, U16_NONE, 7}, {4, LC_FAILED, 0, 0}};
    std::uint32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ELC_CMDSTR cmd{};
        cmd.hStruct = number * 256 + 1;
        cmd.Type = c.type;
        cmd.Han = 7;
        EXPECT_EQ(lcPutCueCmd(1, number, 1, 16, &cmd), c.result);
        if (c.result == 0) {
            const T_Cue cue = CueAt(static_cast<std::uint16_t>(number));
            EXPECT_EQ(V(cue.uMacro), c.macro);
            EXPECT_EQ(V(cue.uEffect), c.effect);
        } else {
            EXPECT_FALSE(HasCue(static_cast<std::uint16_t>(number)));
            EXPECT_EQ(Asserts(), 1);
        }
        ++number;
    }
    EXPECT_EQ(lcDelCueCmd(1, 1, 1, 0), 0);
    EXPECT_EQ(V(CueAt(1).uMacro), 7); // a request to drop a command keeps it
}

TEST_F(BridgeTest, TextsAreCopiedAndCueZeroNamesTheShow) {
    // The text fills all 26 places, so the copy has to stop at the field's length instead of
    // searching for an end.
    LC_CMTSTR full = Text(3 * 256 + 1, std::string(26, 'x')); // no NUL in the record
    ASSERT_EQ(lcCuePut(1, 3, 1, 16, nullptr, nullptr, nullptr, &full), 0);
    EXPECT_EQ(std::string(CueAt(3).sText), std::string(26, 'x'));

    // Handle 1 is cue 0 part 1. Its text goes to the show title and no cue is stored.
    LC_CMTSTR title = Text(1, "Cue list title");
    ASSERT_EQ(lcCuePut(1, 0, 1, 16, nullptr, nullptr, nullptr, &title), 0);
    EXPECT_STREQ(ControlBlock.sTitle, "Cue list title");
    EXPECT_FALSE(HasCue(0));

    // The show details' title wins over cue 0's.
    std::memset(ControlBlock.sTitle, 0, sizeof ControlBlock.sTitle);
    ASSERT_EQ(lcShowDetailsPut(1, "First Night", "A. Writer", nullptr, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(lcCuePut(1, 0, 1, 16, nullptr, nullptr, nullptr, &title), 0);
    EXPECT_STREQ(ControlBlock.sTitle, "First Night");

    const std::string longTitle(100, 't');
    ASSERT_EQ(lcShowDetailsPut(1, longTitle.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(std::string(ControlBlock.sTitle), std::string(69, 't'));
}

TEST_F(BridgeTest, RecordsOfAnotherItemAreRefusedAndStoreNothing) {
    LC_CUE cue = CueRec(8, 1);
    LC_GROUP_NORM group = Group(6, {{0, 1}});
    LC_CMTSTR text = Text(6, "Six");
    LC_SMPAGE page{};
    lcInitSub(&page, nullptr);
    page.hStruct = 4;
    LC_FXLIST fx{};
    lcInitFxList(&fx);
    fx.hStruct = 12;
    LC_FXSTEP step{};
    lcInitFxStep(&step, nullptr);
    step.hStruct = 1203;
    LC_LAW law{};
    law.hStruct = 2;
    ELC_CMDSTR cmd{};
    cmd.hStruct = 8 * 256 + 1;
    cmd.Type = 1;

    struct Case {
        const char* name;
        std::uint16_t result;
        T_Item kind;
        std::uint16_t page;
        std::uint32_t key;
    };
    // The calls run while the table is built, in the order of its rows, so all of them are done
    // before the first check. The last three columns name the place where the item would have been
    // stored: handle 1204 would be effect 12 step 4.
    const Case cases[] = {
        {"cue record of cue 8 given as cue 9", lcPutCue(1, 9, 1, &cue), E_itemCue, 1, CueKey(9, 1)},
        {"command of cue 8 beside cue 9's text",
         lcCuePut(1, 9, 1, 16, nullptr, nullptr, &cmd, &text), E_itemCue, 1, CueKey(9, 1)},
        {"group 6 levels given as group 7", lcGroupPut(1, 7, 16, 0x6000, &group, nullptr),
         E_itemGroup, 1, 7},
        {"group 6 text given as group 7", lcGroupPut(1, 7, 16, 0x6000, nullptr, &text), E_itemGroup,
         1, 7},
        {"submaster 4 given as 5", lcPutSub(1, 0, 5, 16, &page), E_itemSub, 1, 5},
        {"effect 12 given as 13", lcPutFxList(1, 13, 16, &fx, nullptr), E_itemEffect, 13, 0},
        {"step 1203 given as 1204", lcPutFxStep(1, 1204, 16, &step, nullptr), E_itemEffect, 12, 4},
        {"profile 2 given as 3", lcLawPut(1, 3, 0, &law, nullptr), E_itemProfile, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, LC_FAILED);
        EXPECT_EQ(StoFind(c.kind, c.page, c.key), RC_NOMORE);
    }
    EXPECT_EQ(Asserts(), static_cast<int>(std::size(cases)));
}

TEST_F(BridgeTest, GroupsTakeRecordedLevelsAndText) {
    // Place 1 is not recorded. A cue would keep it as a carried level, a group drops it.
    LC_GROUP_NORM g = Group(30, {{0, 128}, {1, 77, false}});
    LC_CMTSTR t = Text(30, "Front wash");
    ASSERT_EQ(lcGroupPut(1, 30, 16, 0x6000, &g, &t), 0);
    T_Group group{};
    ASSERT_EQ(GetGroupStore(1, 30, &group, ControlBlock.pChans), RC_OK);
    EXPECT_STREQ(group.sText, "Front wash");
    // Only recorded channels, and never blocked outside cues.
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(10), {128, 0x01}}}));
}

TEST_F(BridgeTest, SubmasterOnItsPageWithTimesLevelsAndText) {
    LC_SMPAGE page{};
    lcInitSub(&page, nullptr);
    page.hStruct = 7;
    // Unlike a cue's down time, where 0 stays 0, an up time of 0 is stored here as TIME_NONE.
    page.IntUpTime = 0;  // no time
    page.IntDnTime = 40; // 0.2 s
    LC_GROUP_NORM g = Group(7, {{2, 17, true, 2}});
    LC_CMTSTR t = Text(7, "Specials");
    // The page argument counts from 0 and the store from 1, so 2 becomes page 3.
    ASSERT_EQ(lcSubPut(1, 2, 7, &page, &g, &t), 0);
    EXPECT_FALSE(HasSub(1, 7));
    const T_Sub sub = SubAt(3, 7);
    EXPECT_EQ(V(sub.timeUp), TIME_NONE);
    EXPECT_EQ(V(sub.timeDown), 2u);
    EXPECT_STREQ(sub.sText, "Specials");
    EXPECT_EQ(V(sub.eBumpMode), E_BumpInd);
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(30), {267, 0x41}}}));
}

TEST_F(BridgeTest, SubmasterExtrasGoToTheSubmasterOfTheirPage) {
    LC_SMPAGE page{};
    lcInitSub(&page, nullptr);
    page.hStruct = 5;
    ASSERT_EQ(lcPutSub(1, 2, 5, 16, &page), 0); // submaster 5 of page 3
    // lcCfgSM has no page argument. It finds the submaster through eusSubPage, which also counts
    // from 0, so this must match the page given to lcPutSub.
    SdRdWr.eusSubPage = 2;

    LC_SMCFG cfg{};
    ASSERT_EQ(lcGetCfg(1, LC_CFG_ENTRY_SUB, 5, &cfg), 0);
    EXPECT_EQ(V(cfg.hStruct), 5u);
    EXPECT_EQ(V(cfg.Ctrl), 0);
    const std::uint16_t user[6] = {0, 33, 1, 0xFFFF, 0xFFFF, 2};
    std::memcpy(reinterpret_cast<std::uint8_t*>(&cfg) + offsetof(LC_SMCFG, User), user,
                sizeof user);
    cfg.Ctrl = 10; // inhibited
    ASSERT_EQ(lcCfgSM(1, 5, &cfg), 0);
    T_Sub sub = SubAt(3, 5);
    EXPECT_EQ(V(sub.bInhibit), 1);
    EXPECT_EQ(V(sub.uMacro), 33);
    EXPECT_EQ(V(sub.uEffect), U16_NONE);
    EXPECT_FALSE(HasSub(1, 5)); // page 1 gets nothing

    // A submaster the store does not hold gets no extras and is not made.
    cfg.hStruct = 6;
    ASSERT_EQ(lcCfgSM(1, 6, &cfg), 0);
    EXPECT_FALSE(HasSub(3, 6));
    EXPECT_FALSE(HasSub(1, 6));

    // A configuration of another submaster than its key is refused.
    EXPECT_EQ(lcCfgSM(1, 5, &cfg), LC_FAILED);
}

TEST_F(BridgeTest, EffectHeadFields) {
    struct Case {
        std::uint8_t lType, masMode, type, dirn;
        T_FxLevel level;
        T_FxMAS mas;
        T_FxType fxType;
        T_FxDir dir;
    };
    // Direction 9 falls back to random, the same result as 4.
    const Case cases[] = {
        {0x11, 1, 1, 1, E_FxLevelNorm, E_FxMASMan, E_FxTypeChase, E_FxDirForward},
        {0x12, 2, 2, 2, E_FxLevelInv, E_FxMASFader, E_FxTypeBuild, E_FxDirReverse},
        {0x03, 3, 1, 3, E_FxLevelRnd, E_FxMASCyc, E_FxTypeChase, E_FxDirBounce},
        {0x19, 4, 1, 4, E_FxLevelNormInv, E_FxMASTime, E_FxTypeChase, E_FxDirRandom},
        {0x1A, 5, 1, 9, E_FxLevelInvNorm, E_FxMASEndCyc, E_FxTypeChase, E_FxDirRandom},
    };
    std::uint32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(number);
        LC_FXLIST fx = FxRec(number, 400, 60);
        fx.LType = c.lType;
        fx.MasMode = c.masMode;
        fx.Type = c.type;
        fx.Dirn = c.dirn;
        // 128 of 255 is stored as 50 percent, and times go from 5 ms units to tenths: 400 to 20,
        // 60 to 3, 200 to 10. A fade-out not given passes through unchanged.
        fx.IntHiMs = 128;
        fx.IntLoMs = 0;
        fx.IntOutTime = kNotGiven;
        // A fixed dwell keeps the bridge from working one out from step time and fade-in.
        fx.DwellTime = 200;
        LC_CMTSTR t = Text(number, "Chase");
        ASSERT_EQ(lcPutFxList(1, number, 16, &fx, &t), 0);
        const T_FxHead head = HeadAt(number);
        EXPECT_EQ(V(head.eFxLevel), c.level);
        EXPECT_EQ(V(head.eFxMAS), c.mas);
        EXPECT_EQ(V(head.eFxType), c.fxType);
        EXPECT_EQ(V(head.eFxDir), c.dir);
        EXPECT_EQ(V(head.uHigh), 50);
        EXPECT_EQ(V(head.uLow), 0);
        EXPECT_EQ(V(head.timeStep), 20u);
        EXPECT_EQ(V(head.timeFadeIn), 3u);
        EXPECT_EQ(V(head.timeFadeOut), kNotGiven);
        EXPECT_EQ(V(head.timeDwell), 10u);
        EXPECT_EQ(V(head.eFxUser), E_FxUserManual);
        EXPECT_STREQ(head.sText, "Chase");
        ++number;
    }
}

TEST_F(BridgeTest, ManualDwellIsWhatTheStepLeavesAfterItsFadeIn) {
    struct Case {
        std::uint32_t step, fadeIn;
        std::uint32_t timeStep, dwell;
    };
    // The dwell is the step time less the fade-in: 1000 - 400 = 600 units or 30 tenths. With a
    // longer fade-in the unsigned difference would wrap round to a huge number, so the result has
    // to stop at 0.
    const Case cases[] = {
        {1000, 400, 50, 30},                  // 5 s step, 2 s fade-in: 3 s dwell
        {1000, 1200, 50, 0},                  // a fade-in longer than the step leaves nothing
        {1000, 1000, 50, 0},                  // nor does one as long
        {kNotGiven, 400, kNotGiven, kManual}, // no step time: the dwell stays manual
        {kManual, 400, kManual, kManual},
    };
    std::uint32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(number);
        LC_FXLIST fx = FxRec(number, c.step, c.fadeIn);
        ASSERT_EQ(V(fx.DwellTime), kManual);
        ASSERT_EQ(lcPutFxList(1, number, 16, &fx, nullptr), 0);
        const T_FxHead head = HeadAt(number);
        EXPECT_EQ(V(head.timeStep), c.timeStep);
        EXPECT_EQ(V(head.timeDwell), c.dwell);
        ++number;
    }
}

TEST_F(BridgeTest, EffectStepHandleNamesEffectAndStep) {
    LC_FXSTEP step{};
    lcInitFxStep(&step, nullptr);
    // An effect step handle is effect * 100 + step, unlike the factor 256 of cue parts: 1203 is
    // effect 12 step 3.
    step.hStruct = 1203;
    step.IntHiMs = 255;
    step.StepTime = 100;
    step.DwellTime = kManual;
    LC_GROUP_NORM g = Group(1203, {{1, 77}});
    ASSERT_EQ(lcPutFxStep(1, 1203, 16, &step, &g), 0);
    T_FxStep s{};
    ASSERT_EQ(GetFxStepStore(12, 3, &s, ControlBlock.pChans), RC_OK);
    EXPECT_EQ(V(s.uStep), 3);
    EXPECT_EQ(V(s.uHigh), 100);
    EXPECT_EQ(V(s.uLow), U16_NOT_GIVEN); // the effect's own level
    EXPECT_EQ(V(s.timeStep), 5u);
    EXPECT_EQ(V(s.timeFadeIn), kNotGiven);
    EXPECT_EQ(V(s.timeDwell), kManual);
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(20), {77, 0x01}}}));

    // Step 0 and effect 0 name no step.
    for (std::uint32_t bad : {1200u, 3u}) {
        // 1200 splits into effect 12 step 0, and 3 into effect 0 step 3. Accepting 1200 would
        // write to the place of the effect's head.
        step.hStruct = bad;
        EXPECT_EQ(lcPutFxStep(1, bad, 16, &step, nullptr), LC_FAILED);
    }
    EXPECT_EQ(StoFind(E_itemEffect, 12, 0), RC_NOMORE);
}

TEST_F(BridgeTest, ProfilePointsAndText) {
    LC_LAW law{};
    law.hStruct = 4;
    // The record marks used points in bytes, low bit first, the store in 16-bit words. Byte 2 bit
    // 7 is point 2 * 8 + 7 = 23, which is bit 7 of word 1 or 0x0080.
    law.Used[0] = 0x01;  // point 0
    law.Used[2] = 0x80;  // point 23
    law.Used[31] = 0x80; // point 255
    // The falling curve gives the two ends different values, so a reversed copy would show. Points
    // are kept as 0 to 255, not as percentages.
    for (int p = 0; p < LC_LAW_POINTS; ++p) law.Pnt[p] = static_cast<std::uint8_t>(255 - p);
    LC_CMTSTR t = Text(4, "Square");
    ASSERT_EQ(lcLawPut(1, 4, 0, &law, &t), 0);
    T_Profile p{};
    ASSERT_EQ(GetProfileStore(1, 4, &p), RC_OK);
    std::uint16_t used[16];
    std::memcpy(used, reinterpret_cast<const std::uint8_t*>(&p) + offsetof(T_Profile, Used),
                sizeof used);
    std::vector<std::uint16_t> expected(16, 0);
    expected[0] = 0x0001;
    expected[1] = 0x0080;
    expected[15] = 0x8000;
    EXPECT_EQ(std::vector<std::uint16_t>(used, used + 16), expected);
    EXPECT_EQ(V(p.aiCurve[0]), 255);
    EXPECT_EQ(V(p.aiCurve[255]), 0);
    EXPECT_STREQ(p.sText, "Square");
}

TEST_F(BridgeTest, LevelGroupsAreRefusedOnceAFailureIsMarked) {
    // The handles below match their numbers, so the refusals come from this mark alone.
    ShLcError = 1;
    LC_GROUP_NORM g = Group(1 * 256 + 1, {{0, 10}});
    LC_GROUP_NORM sg = Group(1, {{0, 10}});
    LC_GROUP_NORM fg = Group(101, {{0, 10}});
    EXPECT_EQ(lcPutCueGroup(1, 1, 1, 16, &g), LC_FAILED);
    EXPECT_EQ(lcGroupPut(1, 1, 16, 0x6000, &sg, nullptr), LC_FAILED);
    EXPECT_EQ(lcPutSubGroup(1, 0, 1, 16, &sg), LC_FAILED);
    EXPECT_EQ(lcPutFxStep(1, 101, 16, nullptr, &fg), LC_FAILED);
    EXPECT_FALSE(HasCue(1));
    EXPECT_EQ(StoFind(E_itemGroup, 1, 1), RC_NOMORE);
    EXPECT_FALSE(HasSub(1, 1));
    EXPECT_EQ(StoFind(E_itemEffect, 1, 1), RC_NOMORE);
    // Records without levels still go in.
    LC_CUE cue = CueRec(1, 1);
    EXPECT_EQ(lcPutCue(1, 1, 1, &cue), 0);
    EXPECT_TRUE(HasCue(1));
}

TEST_F(BridgeTest, ChannelLookupSearchesPastEmptyPlaces) {
    std::memset(SdRdWr.eushUChan, 0, sizeof SdRdWr.eushUChan);
    // Results count places from 1, so index 4 is found as 5 and 0 is free to mean not found.
    // Finding index 7999 shows that the search reaches the last place.
    SdRdWr.eushUChan[4] = Ch(5);
    SdRdWr.eushUChan[7999] = Ch(8000);
    EXPECT_EQ(lcFindHCH(1, Ch(5)), 5);
    EXPECT_EQ(lcFindHCH(1, Ch(8000)), 8000);
    EXPECT_EQ(lcFindHCH(1, Ch(6)), 0);
    EXPECT_EQ(lcFindHCH(1, 0), 0); // empty places are no channel
    // A handle held twice is found at its first place, in one block of
    // sixteen places or in two.
    SdRdWr.eushUChan[20] = SdRdWr.eushUChan[17] = Ch(9);
    SdRdWr.eushUChan[16] = SdRdWr.eushUChan[15] = Ch(10);
    EXPECT_EQ(lcFindHCH(1, Ch(9)), 18);
    EXPECT_EQ(lcFindHCH(1, Ch(10)), 16);
    EXPECT_EQ(lcGroupSpecialNewChanAddPrep(1), 0);
    EXPECT_EQ(lcGroupSpecialNewChanAdd(1), 0);
}

TEST_F(BridgeTest, RefusedRequestsAreReportedOncePerKindWithTheirCount) {
    // A refused request still returns 0 so that loading goes on. It is only counted, and nothing
    // is reported until ShLcReportRefused runs.
    for (std::uint32_t c = 1; c <= 3; ++c) EXPECT_EQ(lcAddChanQuick(1, Ch(c), 0), 0);
    EXPECT_EQ(lcPutMacro(1, 5, 0, nullptr, nullptr), 0);
    EXPECT_EQ(CountReports(ErrUNEX_CALL), 0);
    ShLcReportRefused();
    ASSERT_EQ(CountReports(ErrUNEX_CALL), 2);
    std::vector<std::string> details;
    for (const T_Report& r : reports.reports)
        if (r.uCode == ErrUNEX_CALL) details.push_back(r.sDetail);
    EXPECT_EQ(details, (std::vector<std::string>{"lcAddChanQuick (3)", "lcPutMacro"}));
    reports.Clear();
    ShLcReportRefused();
    EXPECT_EQ(CountReports(ErrUNEX_CALL), 0); // counted afresh
    EXPECT_EQ(lcFixturePut(1, 2, 16, nullptr, nullptr), 0);
    ShLcReportRefused();
    EXPECT_EQ(CountReports(ErrUNEX_CALL), 1);
}

LC_PA Patch(std::uint32_t dimmer, std::uint32_t hChan, std::uint8_t page = 1) {
    LC_PA pa{};
    lcInitPatch(&pa);
    pa.hStruct = dimmer;
    pa.hChan = hChan;
    pa.User1 = page;
    pa.Max = 255;
    return pa;
}

TEST_F(BridgeTest, PatchEntriesBecomeDimmersWithTheirFlags) {
    struct Case {
        std::uint16_t ctrl;
        std::uint8_t flags;
    };
    // Each row but the last sets a single control bit, to show that it turns on its own flag and
    // no other besides DIM_USED.
    const Case cases[] = {{0x0001, DIM_USED | DIM_6K},
                          {0x0040, DIM_USED | DIM_FIRST},
                          {0x0020, DIM_USED | DIM_LAST},
                          {0x0002, DIM_USED | DIM_SWAP_PAN_TILT},
                          {0x0004, DIM_USED | DIM_INVERT_PAN},
                          {0x0008, DIM_USED | DIM_INVERT_TILT},
                          {0x0000, DIM_USED}};
    std::uint32_t dimmer = 1;
    for (const Case& c : cases) {
        LC_PA pa = Patch(dimmer, Ch(dimmer + 100));
        pa.Ctrl = c.ctrl;
        ASSERT_EQ(lcPutPatch(1, dimmer, 16, &pa), 0);
        ++dimmer;
    }
    dimmer = 1;
    // The list must come out in the order of dimmer numbers, since the position selects the
    // expected row. ASSERT_LE stops before an extra dimmer would index past the table, and the
    // count after the loop catches one too few.
    for (const T_Dimmer* d = ControlBlock.pDimmers[0]; d != nullptr; d = d->pNext) {
        SCOPED_TRACE(dimmer);
        ASSERT_LE(dimmer, std::size(cases));
        EXPECT_EQ(d->uDimNum, dimmer);
        EXPECT_EQ(d->ChanNum, Ch(dimmer + 100));
        EXPECT_EQ(d->Flags, cases[dimmer - 1].flags);
        ++dimmer;
    }
    EXPECT_EQ(dimmer, std::size(cases) + 1);
}

TEST_F(BridgeTest, PatchEntryLevelsProfileFixtureAndLimits) {
    LC_PA pa = Patch(8195, Ch(12, 2), 2);
    // Levels go from a scale of 255 to percent and lose their fraction: 26 is 10.2 and becomes 10,
    // 128 is 50.2 and becomes 50. A maximum above 100 percent is kept.
    pa.Max = 510; // 200 %
    pa.Min = 26;
    pa.Thresh = 128;
    pa.hLaw = 3;
    pa.hFixture = 4 * 256 + 1;
    pa.Steps = 6;
    ASSERT_EQ(lcPutPatch(1, 8195, 16, &pa), 0);
    ASSERT_EQ(ControlBlock.pDimmers[0], nullptr);
    // The entry of patch page 2 is in the second list. It keeps its number 8195, while uMaxDimNum
    // holds the number within the page: 8195 - 8192 = 3.
    const T_Dimmer* d = ControlBlock.pDimmers[1];
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->uDimNum, 8195);
    EXPECT_EQ(d->ChanNum, Ch(12, 2));
    EXPECT_EQ(d->Level, 200);
    EXPECT_EQ(d->MinLevel, 10);
    EXPECT_EQ(d->Threshold, 50);
    EXPECT_EQ(d->uProfNum, 3);
    EXPECT_EQ(d->uFixture, 4);
    EXPECT_EQ(d->Steps, 6);
    EXPECT_EQ(ControlBlock.uMaxDimNum, 3);
    EXPECT_EQ(ControlBlock.MaxChanNum, 12u);
    // The patched channel's key is known to the list, with no level.
    EXPECT_EQ(ControlBlock.pChans->uCntChans, 1);
    EXPECT_EQ(RewindChans(ControlBlock.pChans), 0);
}

TEST_F(BridgeTest, PatchEntriesThatMakeNoDimmer) {
    struct Case {
        const char* name;
        LC_PA pa;
        std::uint16_t report; // 0: none
        bool dimmer;
    };
    // This entry must stay in the last row: the checks after the loop read the dimmer it leaves in
    // the list.
    LC_PA mux = Patch(3, Ch(40));
    mux.hMp = 256;
    // The rows lie just outside the limits: patch pages 1 and 2, channels up to 9999, dimmers 1 to
    // 16384, which is twice 8192. A handle of 5 is channel 0 with attribute 5. An output without a
    // channel is skipped silently, while the other refused entries give one report each.
    const Case cases[] = {
        {"unpatched output", Patch(1, 0), 0, false},
        {"patch page 3", Patch(2, Ch(5), 3), ErrPAGE, false},
        {"patch page 0", Patch(2, Ch(5), 0), ErrPAGE, false},
        {"channel 10000", Patch(2, Ch(10000)), ErrCHAN, false},
        {"channel 0 attribute 5", Patch(2, 5), ErrCHAN, false},
        {"dimmer 0", Patch(0, Ch(5)), ErrDIMMER, false},
        {"dimmer 16385", Patch(16385, Ch(5)), ErrDIMMER, false},
        {"mux input", mux, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.Clear();
        // A dimmer left from the row before would pass for one made by this entry.
        FreeDimmerList(&ControlBlock.pDimmers[0]);
        LC_PA pa = c.pa;
        EXPECT_EQ(lcPutPatch(1, pa.hStruct, 16, &pa), 0); // loading goes on
        EXPECT_EQ(ControlBlock.pDimmers[0] != nullptr, c.dimmer);
        if (c.report != 0)
            EXPECT_EQ(CountReports(c.report), 1);
        else
            EXPECT_TRUE(reports.reports.empty());
    }
    // The mux input is a mux dimmer and leaves the channel list alone.
    ASSERT_NE(ControlBlock.pDimmers[0], nullptr);
    EXPECT_EQ(ControlBlock.pDimmers[0]->Flags, DIM_USED | DIM_MUX);
    EXPECT_EQ(ControlBlock.pChans->uCntChans, 0);
}

} // namespace
} // namespace quillary::test
