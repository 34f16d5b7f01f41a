// Effect keywords: head and steps, their store layout and faults.
#include "alq_read_harness.h"

namespace quillary::test {
namespace {

// Checks how an effect is laid out in the store: its number is the page, the head has key 0 and
// each step has its own number as key. ReadEffect does a complete read and returns that page in
// key order, so fx[0] is the head and the steps follow. Keywords before the first $$STEP set the
// head, later ones the current step. Loops over several listings clear the store between cases,
// since they may reuse a page.
class EffectTest : public AlqReadTest {
  protected:
    // Reads the records after the maker's setup; returns the records of the
    // effect's store page.
    std::vector<Stored> ReadEffect(const std::string& records, uint16_t uEffect) {
        EXPECT_EQ(Read(std::string(MAKERS) + records + "ENDDATA\n"), 0);
        return All(E_itemEffect, uEffect);
    }
};

// Builds the levels expected from a $$CONTROL range, both ends included. They carry 0x01, where
// levels from CHAN records carry 0x11.
std::vector<Level> Full(uint32_t a, uint32_t b) {
    std::vector<Level> out;
    for (uint32_t n = a; n <= b; ++n) out.push_back({Key(n), 255, 0x01});
    return out;
}

// "1>4@100" is a range with a level, and "5>8" without one also ends up at full, 255. The steps
// keep the not-given marks for level and time; the head's 80 and 10 are not copied into them.
TEST_F(EffectTest, HeadAndSteps) {
    auto fx = ReadEffect("$EFFECT 2\n$$HIGH 80\n$$STEPTIME 1\n$$STEP 1\n$$CONTROL 1>4@100\n"
                         "$$STEP 2\n$$CONTROL 5>8\n",
                         2);
    EXPECT_TRUE(Codes().empty());
    ASSERT_EQ(fx.size(), 3u);
    EXPECT_EQ(fx[0].key, 0u);
    const T_FxHead& h = fx[0].item.FxHead;
    EXPECT_EQ(Val(h.eItem), E_itemFxHead);
    EXPECT_EQ(Val(h.uNumber), 2);
    EXPECT_EQ(Val(h.uHigh), 80);
    EXPECT_EQ(Val(h.uLow), 0);
    EXPECT_EQ(Val(h.timeStep), 10u);
    EXPECT_EQ(Val(h.timeFadeIn), 1u);
    EXPECT_EQ(Val(h.eFxMAS), E_FxMASFader);
    EXPECT_EQ(Val(h.eFxUser), E_FxUserAuto);
    EXPECT_TRUE(fx[0].levels.empty());
    // fx[0] is the head, so the index s is also the step number and the expected key.
    for (int s = 1; s <= 2; ++s) {
        EXPECT_EQ(fx[s].key, static_cast<uint32_t>(s));
        const T_FxStep& step = fx[s].item.FxStep;
        EXPECT_EQ(Val(step.eItem), E_itemFxStep);
        EXPECT_EQ(Val(step.uStep), s);
        EXPECT_EQ(Val(step.uHigh), U16_NOT_GIVEN);
        EXPECT_EQ(Val(step.timeStep), TIME_FX_NONE);
    }
    EXPECT_EQ(fx[1].levels, Full(1, 4));
    EXPECT_EQ(fx[2].levels, Full(5, 8));
}

// An effect without steps is still stored. The values are the head's defaults; times are in
// tenths, so 1 is a tenth of a second.
TEST_F(EffectTest, HeadOnly) {
    auto fx = ReadEffect("$EFFECT 2\n", 2);
    ASSERT_EQ(fx.size(), 1u);
    const T_FxHead& h = fx[0].item.FxHead;
    EXPECT_EQ(Val(h.uHigh), 100);
    EXPECT_EQ(Val(h.uLow), 0);
    EXPECT_EQ(Val(h.timeStep), 1u);
    EXPECT_EQ(Val(h.timeFadeIn), 1u);
    EXPECT_EQ(Val(h.timeDwell), 1u);
    EXPECT_EQ(Val(h.timeFadeOut), 1u);
    EXPECT_EQ(Val(h.eFxLevel), E_FxLevelNorm);
    EXPECT_EQ(Val(h.eFxDir), E_FxDirForward);
    EXPECT_EQ(Val(h.eFxType), E_FxTypeChase);
}

// 0 is a valid effect number and 999 is accepted, 1000 is not. For a refused number the page it
// would have used is looked at, to show that nothing was stored there.
TEST_F(EffectTest, EffectNumbers) {
    const struct {
        const char* record;
        int code;
        uint16_t page;
    } cases[] = {
        {"$EFFECT 0", -1, 0},
        {"$EFFECT 999", -1, 999},
        {"$EFFECT 1000", ErrEFFECT, 1000},
        {"$EFFECT X", ErrARG, 0},
    };
    for (const auto& c : cases) {
        auto fx = ReadEffect(std::string(c.record) + "\n$$HIGH 50\n", c.page);
        if (c.code < 0) {
            EXPECT_TRUE(Codes().empty()) << c.record;
            EXPECT_EQ(fx.size(), 1u) << c.record;
        } else {
            EXPECT_EQ(Codes(), std::vector<int>{c.code}) << c.record;
            EXPECT_TRUE(fx.empty()) << c.record;
        }
        StoClearAll();
    }
}

// The same keyword goes to the head or to the step depending on whether a $$STEP has been read:
// $$LOW 10 stays in the head while step 1 gets 20. $$INDWELLOUT sets three times at once, and
// $$TIME sets the head's step time, 3 becoming 30.
TEST_F(EffectTest, ValueKeywordsOnHeadAndStep) {
    auto fx = ReadEffect("$EFFECT 4\n$$LOW 10\n$$INDWELLOUT 1 Man 2\n$$TIME 3\n"
                         "$$STEP 1\n$$HIGH 90\n$$LOW 20\n$$IN 0.5\n$$DWELL Man\n$$OUT 1:00\n"
                         "$$STEPTIME 4\n",
                         4);
    EXPECT_TRUE(Codes().empty());
    ASSERT_EQ(fx.size(), 2u);
    const T_FxHead& h = fx[0].item.FxHead;
    EXPECT_EQ(Val(h.uLow), 10);
    EXPECT_EQ(Val(h.timeFadeIn), 10u);
    EXPECT_EQ(Val(h.timeDwell), TIME_MANUAL);
    EXPECT_EQ(Val(h.timeFadeOut), 20u);
    EXPECT_EQ(Val(h.timeStep), 30u);
    const T_FxStep& s = fx[1].item.FxStep;
    EXPECT_EQ(Val(s.uHigh), 90);
    EXPECT_EQ(Val(s.uLow), 20);
    EXPECT_EQ(Val(s.timeFadeIn), 5u);
    EXPECT_EQ(Val(s.timeDwell), TIME_MANUAL);
    EXPECT_EQ(Val(s.timeFadeOut), 600u);
    EXPECT_EQ(Val(s.timeStep), 40u);
}

// $$NEGATIVE and $$ALTERNATE depend on their order. $$ALTERNATE after $$NEGATIVE gives the
// inverted-first form, but $$NEGATIVE after $$ALTERNATE replaces it with plain inverted.
TEST_F(EffectTest, HeadSettings) {
    const struct {
        const char* record;
        T_FxLevel level;
        T_FxType type;
        T_FxDir dir;
    } cases[] = {
        {"$$NEGATIVE", E_FxLevelInv, E_FxTypeChase, E_FxDirForward},
        {"$$ALTERNATE", E_FxLevelNormInv, E_FxTypeChase, E_FxDirForward},
        {"$$NEGATIVE\n$$ALTERNATE", E_FxLevelInvNorm, E_FxTypeChase, E_FxDirForward},
        {"$$ALTERNATE\n$$NEGATIVE", E_FxLevelInv, E_FxTypeChase, E_FxDirForward},
        {"$$LEVRANDOM", E_FxLevelRnd, E_FxTypeChase, E_FxDirForward},
        {"$$BUILD", E_FxLevelNorm, E_FxTypeBuild, E_FxDirForward},
        {"$$REVERSE", E_FxLevelNorm, E_FxTypeChase, E_FxDirReverse},
        {"$$BOUNCE", E_FxLevelNorm, E_FxTypeChase, E_FxDirBounce},
        {"$$RANDOM", E_FxLevelNorm, E_FxTypeChase, E_FxDirRandom},
    };
    for (const auto& c : cases) {
        auto fx = ReadEffect(std::string("$EFFECT 1\nTEXT Lightning\n") + c.record + "\n", 1);
        ASSERT_EQ(fx.size(), 1u);
        const T_FxHead& h = fx[0].item.FxHead;
        EXPECT_EQ(Val(h.eFxLevel), c.level) << c.record;
        EXPECT_EQ(Val(h.eFxType), c.type) << c.record;
        EXPECT_EQ(Val(h.eFxDir), c.dir) << c.record;
        EXPECT_STREQ(h.sText, "Lightning");
        StoClearAll();
    }
}

// The stored head keeps the values it had when $$STEP 1 was read.
TEST_F(EffectTest, HeadSettingAfterTheFirstStepDoesNotReachTheStoredHead) {
    auto fx = ReadEffect("$EFFECT 1\n$$STEP 1\n$$NEGATIVE\nTEXT late\n", 1);
    ASSERT_EQ(fx.size(), 2u);
    EXPECT_EQ(Val(fx[0].item.FxHead.eFxLevel), E_FxLevelNorm);
    EXPECT_STREQ(fx[0].item.FxHead.sText, "");
}

// $$IN 2 comes first so that the head holds a 20 that differs from the default 1; both a reset and
// a partial change would show. "$$INDWELLOUT 1 2" lacks its third time and must change none of the
// three, so fade-in stays 20 and does not become 10. UP and PART are cue keywords, hence
// ErrSECONDARY.
TEST_F(EffectTest, Faults) {
    const struct {
        const char* record;
        int code;
    } cases[] = {
        {"$$HIGH 120", ErrLEVEL},      {"$$HIGH H50", ErrLEVEL},      {"$$LOW", ErrLEVEL},
        {"$$INDWELLOUT 1 2", ErrTIME}, {"$$IN X", ErrTIME},           {"$$STEP 0", ErrVALUE},
        {"$$STEP 100", ErrVALUE},      {"$$STEP X", ErrINTEGER},      {"UP 5", ErrSECONDARY},
        {"PART 1", ErrSECONDARY},      {"$$CURVE 1 1", ErrSECONDARY},
    };
    for (const auto& c : cases) {
        auto fx = ReadEffect(std::string("$EFFECT 1\n$$IN 2\n") + c.record + "\n", 1);
        EXPECT_EQ(Codes(), std::vector<int>{c.code}) << c.record;
        ASSERT_FALSE(fx.empty()) << c.record;
        EXPECT_EQ(Val(fx[0].item.FxHead.timeFadeIn), 20u) << c.record; // nothing else changed
        EXPECT_EQ(Val(fx[0].item.FxHead.uHigh), 100) << c.record;
        StoClearAll();
    }
}

// Channel 9 comes before a step exists and channel 2 follows a refused one. Both are dropped
// without a code of their own, so ErrVALUE for $$STEP 0 stands alone, and step 2 starts with an
// empty list.
TEST_F(EffectTest, ChannelsBeforeTheFirstStepAndOfARefusedStepAreDropped) {
    auto fx = ReadEffect("$EFFECT 3\nCHAN 9 100\n$$STEP 1\nCHAN 1 100\n$$STEP 0\nCHAN 2 100\n"
                         "$$STEP 2\nCHAN 3 100\n",
                         3);
    EXPECT_EQ(Codes(), std::vector<int>{ErrVALUE});
    ASSERT_EQ(fx.size(), 3u);
    EXPECT_TRUE(fx[0].levels.empty());
    EXPECT_EQ(fx[1].levels, (std::vector<Level>{{Key(1), 255, 0x11}}));
    EXPECT_EQ(fx[2].key, 2u);
    EXPECT_EQ(fx[2].levels, (std::vector<Level>{{Key(3), 255, 0x11}}));
}

// The later step replaces the earlier one whole: channel 1 is gone, not merged with channel 2. The
// report names the effect, not the step.
TEST_F(EffectTest, DuplicateStep) {
    auto fx = ReadEffect("$EFFECT 2\n$$STEP 1\nCHAN 1 50\n$$STEP 1\nCHAN 2 50\n", 2);
    EXPECT_EQ(Codes(), std::vector<int>{ErrDUPLICATE});
    EXPECT_TRUE(Reported(ErrDUPLICATE, "Fx 2"));
    ASSERT_EQ(fx.size(), 2u);
    EXPECT_EQ(fx[1].levels, (std::vector<Level>{{Key(2), 128, 0x11}}));
}

// The step and channel under the refused effect are skipped silently until the next $EFFECT, which
// is read as usual: head and one step.
TEST_F(EffectTest, RefusedEffectSkipsItsRecords) {
    auto fx = ReadEffect("$EFFECT 1000\n$$STEP 1\nCHAN 1 50\n$EFFECT 5\n$$STEP 1\n", 5);
    EXPECT_EQ(Codes(), std::vector<int>{ErrEFFECT});
    EXPECT_EQ(fx.size(), 2u);
}

} // namespace
} // namespace quillary::test
