// Whole shows read end to end.
#include "alq/core/utilities.h"
#include "alq/store/typed_access.h"
#include "alq_read_harness.h"

namespace quillary::test {
namespace {

using ShowTest = AlqReadTest;

// Converts through the same function as the code base, so that the expected values follow its
// rounding, and narrows the result to the type of the stored levels.
uint16_t Pc(unsigned percent) {
    return static_cast<uint16_t>(Percent2Level(percent));
}

TEST_F(ShowTest, StudioShowWithCrLfLineEnds) {
    // Nothing below means much if the reading failed, hence ASSERT here and before each indexed
    // access to a list.
    ASSERT_EQ(ReadPath(QUILLARY_FIXTURES "/alq/studio_show.alq"), 0);
    EXPECT_TRUE(Codes().empty()) << reports.All();

    EXPECT_EQ(ControlBlock.eManufact, E_ManufactKelmar);
    EXPECT_EQ(ControlBlock.eConsole, E_consoleQL);
    EXPECT_STREQ(ControlBlock.sTitle, "Studio show");
    EXPECT_EQ(ControlBlock.MaxChanNum, 512u);

    auto dimmers = Dimmers(1);
    ASSERT_EQ(dimmers.size(), 14u);
    EXPECT_EQ(dimmers[10].uDimNum, 11);
    EXPECT_EQ(dimmers[10].Level, 80);
    EXPECT_EQ(dimmers[10].uProfNum, 1);
    // The second argument is the attribute: dimmers 12 and 13 in this list drive attributes 2 and
    // 3 of channel 20.
    EXPECT_EQ(dimmers[12].ChanNum, Key(20, 2));
    EXPECT_EQ(dimmers[12].uFixture, 1);
    EXPECT_EQ(dimmers[12].Flags, 0x05);
    EXPECT_EQ(dimmers[13].ChanNum, Key(20, 3));
    EXPECT_TRUE(Dimmers(2).empty());

    auto profiles = All(E_itemProfile, 1);
    ASSERT_EQ(profiles.size(), 1u);
    const T_Profile& p = profiles[0].item.Profile;
    EXPECT_EQ(Val(p.aiCurve[0]), 0);
    // Curve points are given in percent, but both the index and the value are on the 0..255 scale.
    EXPECT_EQ(Val(p.aiCurve[Pc(25)]), Pc(10));
    EXPECT_EQ(Val(p.aiCurve[Pc(50)]), Pc(35));
    EXPECT_EQ(Val(p.aiCurve[Pc(75)]), Pc(70));
    EXPECT_EQ(Val(p.aiCurve[255]), 255);
    // Input 1 has no point of its own. The 0xFF here is filler, while the 255 at the curve's end
    // is a real value; the profile's Used bits tell them apart.
    EXPECT_EQ(Val(p.aiCurve[1]), 0xFF);

    auto macros = All(E_itemMacro, 1);
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_STREQ(macros[0].item.Macro.sText, "GO 5 THEN RELEASE SUB 2");

    auto fx = All(E_itemEffect, 1);
    // One effect yields several entries: the head comes first, then its three steps. The union
    // member to read therefore depends on the position.
    ASSERT_EQ(fx.size(), 4u);
    const T_FxHead& head = fx[0].item.FxHead;
    EXPECT_STREQ(head.sText, "Storm chase");
    EXPECT_EQ(Val(head.timeStep), 5u);
    EXPECT_EQ(Val(head.timeFadeIn), 0u);
    EXPECT_EQ(Val(head.timeDwell), 2u);
    EXPECT_EQ(Val(head.timeFadeOut), 3u);
    // Flags 0x01 mark the step's control channels, in contrast to the ordinary levels with 0x11 in
    // the last step.
    EXPECT_EQ(
        fx[1].levels,
        (std::vector<Level>{
            {Key(1), 255, 0x01}, {Key(2), 255, 0x01}, {Key(3), 255, 0x01}, {Key(4), 255, 0x01}}));
    // A manual dwell is a reserved value, not a number of tenths.
    EXPECT_EQ(Val(fx[3].item.FxStep.timeDwell), TIME_MANUAL);
    EXPECT_EQ(fx[3].levels, (std::vector<Level>{{Key(9), 255, 0x11}, {Key(10), 255, 0x11}}));

    auto groups = All(E_itemGroup, 1);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].key, 10u);
    EXPECT_STREQ(groups[0].item.Group.sText, "Front wash");
    EXPECT_EQ(groups[0].levels.size(), 4u);
    EXPECT_EQ(groups[0].levels[0], (Level{Key(1), Pc(80), 0x11}));

    auto subs = All(E_itemSub, 1);
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(Val(subs[0].item.Sub.timeUp), 30u);
    EXPECT_EQ(Val(subs[0].item.Sub.timeDown), 50u);
    EXPECT_EQ(Val(subs[1].item.Sub.uEffect), 1);
    EXPECT_EQ(Val(subs[1].item.Sub.eBumpMode), E_BumpOut);

    auto cues = All(E_itemCue, 1);
    std::vector<uint32_t> keys;
    for (const Stored& s : cues) keys.push_back(s.key);
    // Keys combine the tenfold cue number with the part, so cue 3 appears twice and its parts
    // follow each other.
    EXPECT_EQ(keys, (std::vector<uint32_t>{CueKey(10, 1), CueKey(20, 1), CueKey(30, 1),
                                           CueKey(30, 2), CueKey(40, 1), CueKey(50, 1)}));
    ASSERT_EQ(cues.size(), 6u);
    EXPECT_EQ(Val(cues[2].item.Cue.ePartStat), E_partFirst);
    EXPECT_STREQ(cues[2].item.Cue.sText, "Act one, dawn");
    const T_Cue& part2 = cues[3].item.Cue;
    EXPECT_EQ(Val(part2.ePartStat), E_partOther);
    EXPECT_EQ(Val(part2.timeUp), 150u);
    EXPECT_EQ(Val(part2.timeUpDelay), 20u);
    // Levels come sorted by channel and then attribute. Plain channels carry flags 0x11, the
    // attributes above 1 carry 0x21.
    EXPECT_EQ(cues[3].levels, (std::vector<Level>{{Key(5), Pc(60), 0x11},
                                                  {Key(6), Pc(60), 0x11},
                                                  {Key(20), 255, 0x11},
                                                  {Key(20, 2), 128, 0x21},
                                                  {Key(20, 3), 64, 0x21}}));
    EXPECT_EQ(Val(cues[4].item.Cue.uEffect), 1);
    EXPECT_EQ(Val(cues[4].item.Cue.timeFollowOn), 100u);
    EXPECT_EQ(Val(cues[5].item.Cue.uMacro), 1);
    // The link is a cue number and is also stored times ten: 10 stands for cue 1.
    EXPECT_EQ(Val(cues[5].item.Cue.uLink), 10);
    EXPECT_EQ(Val(cues[5].item.Cue.timeDown), 30u);
}

// Checks for presence, not content, so the example can be edited freely as long as it reads
// without reports and keeps at least one item of each kind listed here.
TEST_F(ShowTest, BundledExampleReadsWithoutReports) {
    ASSERT_EQ(ReadPath(QUILLARY_SOURCE_DIR "/examples/first-night.alq"), 0);
    EXPECT_TRUE(Codes().empty()) << reports.All();
    EXPECT_FALSE(All(E_itemCue, 1).empty());
    EXPECT_FALSE(All(E_itemGroup, 1).empty());
    EXPECT_FALSE(All(E_itemEffect, 1).empty());
    EXPECT_FALSE(All(E_itemMacro, 1).empty());
    EXPECT_FALSE(All(E_itemProfile, 1).empty());
    EXPECT_FALSE(Dimmers(1).empty());
}

} // namespace
} // namespace quillary::test
