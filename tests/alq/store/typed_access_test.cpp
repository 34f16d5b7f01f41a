/*
 * Runs the typed store and fetch calls against a live store, and checks that records come back as
 * stored and that a fetch which finds nothing still answers RC_OK with a default record. The
 * fixture adds a control block to the empty store of each test. Its pChans is both the source of
 * levels for the Store calls and the target of the Get calls, so what one call leaves in the list
 * is what the next one stores or replaces. The last test needs no store and covers starting and
 * releasing the control block itself.
 */
#include "alq/core/diagnostics.h"
#include "alq/core/utilities.h"
#include "alq/store/control_block.h"
#include "alq/store/typed_access.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quillary::test {
namespace {

class TypedAccess : public StoreTest {
  protected:
    // The base goes first, so that the store is empty and ALQTMP is set before a test can store
    // anything.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(ShInitControlBlock(&control, 9999, 8192));
    }
    // Releases in the reverse order of SetUp; the base then clears the store and checks that no
    // file is left.
    void TearDown() override {
        ShFreeControlBlock(&control);
        StoreTest::TearDown();
    }
    // Flattens the list into number, level, number, level: channel 257 at level 10 gives {257,
    // 10}. The flags of a channel are not in the result. It rewinds first, so an earlier reading
    // position doesn't matter, but it leaves the list read to its end.
    std::vector<uint32_t> Levels(T_Chans* list) {
        std::vector<uint32_t> got;
        RewindChans(list);
        T_ChanRec rec{};
        while (GetNextChanRec(list, &rec)) got.insert(got.end(), {rec.Num, rec.Level});
        return got;
    }
    // Must start zeroed: a start releases what the block already holds, so its pointers have to be
    // null or valid by then.
    T_Control control{};
};

TEST_F(TypedAccess, MissingSubmasterIsTheDefaultWithItsIdentity) {
    SetChan(control.pChans, 257, 10, 0); // left from an earlier item
    T_Sub sub{};
    ASSERT_EQ(GetSubStore(2, 7, &sub, control.pChans), RC_OK);
    // The plus passes a plain value instead of a reference to the field, and promotes small
    // integers so that a failure prints them as numbers.
    EXPECT_EQ(+sub.eItem, E_itemSub);
    EXPECT_EQ(+sub.uPage, 2);
    EXPECT_EQ(+sub.uNumber, 7);
    EXPECT_EQ(+sub.eBumpMode, E_BumpInd);
    EXPECT_EQ(+sub.uEffect, 0xFFFE);
    EXPECT_EQ(+sub.uMacro, 0xFFFE);
    EXPECT_EQ(+sub.uGroup, 0);
    EXPECT_EQ(+sub.timeUp, 0xFFFFFFFEu);
    EXPECT_EQ(+sub.timeDown, 0xFFFFFFFEu);
    EXPECT_EQ(+sub.sText[0], '\0');
    // Rewinding answers 0 for a list without channels. The level set at the top must be gone, or
    // it would pass for a level of submaster 7.
    EXPECT_EQ(RewindChans(control.pChans), 0);
}

TEST_F(TypedAccess, MissingEffectPartsHaveEffectTimesNotGiven) {
    T_FxStep step{};
    ASSERT_EQ(GetFxStepStore(12, 3, &step, control.pChans), RC_OK);
    EXPECT_EQ(+step.eItem, E_itemFxStep);
    EXPECT_EQ(+step.uStep, 3);
    EXPECT_EQ(+step.uHigh, 0xFFFE);
    EXPECT_EQ(+step.uLow, 0xFFFE);
    for (uint32_t time : {step.timeStep, step.timeFadeIn, step.timeDwell, step.timeFadeOut})
        EXPECT_EQ(time, TIME_FX_NONE);
    T_FxHead head{};
    ASSERT_EQ(GetFxHeadStore(12, 0, &head), RC_OK);
    EXPECT_EQ(+head.eItem, E_itemFxHead);
    EXPECT_EQ(+head.uNumber, 12);
    EXPECT_EQ(+head.bHeadDone, 1);
    for (uint32_t time : {head.timeStep, head.timeFadeIn, head.timeDwell, head.timeFadeOut})
        EXPECT_EQ(time, TIME_FX_NONE);
}

TEST_F(TypedAccess, MissingCuePartIsTheDefaultCueOfThatNumber) {
    T_Cue cue = DefCue;
    cue.uNumber = 10;
    cue.uPage = 3;
    cue.uPart = 1;
    std::strcpy(cue.sText, "part one");
    ASSERT_EQ(StoreCue(&cue, &control), RC_OK);
    T_Cue got{};
    // The wanted part goes in through the record itself, not as an argument, so uPart has to be
    // set before each fetch.
    got.uPart = 2;
    ASSERT_EQ(GetCueStore(3, 10, &got, control.pChans), RC_OK);
    EXPECT_EQ(+got.uNumber, 10);
    EXPECT_EQ(+got.uPage, 3);
    // The default comes back as part 1 although part 2 was asked for; the empty text below tells
    // it from the stored part 1.
    EXPECT_EQ(+got.uPart, 1);
    EXPECT_EQ(+got.sText[0], '\0');
    EXPECT_EQ(+got.timeUp, TIME_NONE);
    EXPECT_EQ(+got.uEffect, U16_NONE);
    got.uPart = 1;
    ASSERT_EQ(GetCueStore(3, 10, &got, control.pChans), RC_OK);
    EXPECT_STREQ(got.sText, "part one");
}

TEST_F(TypedAccess, CuePartsAboveThirteenKeepTheirOwnKeys) {
    // Cue 1 part 15 and cue 1.1 part 1 would share a key at 14 parts a cue.
    T_Cue a = DefCue;
    // uNumber counts tenths, so 10 is cue 1 and 11 is cue 1.1. With 14 parts a cue, 10 * 14 + 15
    // and 11 * 14 + 1 are both 155.
    a.uNumber = 10;
    a.uPart = 15;
    std::strcpy(a.sText, "1 part 15");
    T_Cue b = DefCue;
    b.uNumber = 11;
    b.uPart = 1;
    std::strcpy(b.sText, "1.1 part 1");
    T_Cue c = DefCue;
    c.uNumber = 10;
    c.uPart = 255;
    std::strcpy(c.sText, "1 part 255");
    // Stored out of order, so that the order read back can only come from the keys and not from
    // the order of storing.
    for (const T_Cue* cue : {&b, &c, &a}) ASSERT_EQ(StoreCue(cue, &control), RC_OK);
    EXPECT_EQ(ulStoreCount, 3u);
    std::vector<std::string> order;
    T_Cue got{};
    while (StoGetNext(E_itemCue, 1, &got, sizeof got, nullptr) == RC_OK)
        order.emplace_back(got.sText);
    EXPECT_EQ(order, (std::vector<std::string>{"1 part 15", "1 part 255", "1.1 part 1"}));
}

TEST_F(TypedAccess, StoringAgainReplacesSilently) {
    T_Group group = DefGroup;
    group.uNumber = 30;
    SetChan(control.pChans, 257, 100, 0);
    ASSERT_EQ(StoreGroup(&group, &control), RC_OK);
    // Without this the second store would hold channel 257 as well, and the check for replaced
    // levels would prove nothing.
    ClearChans(control.pChans);
    SetChan(control.pChans, 513, 200, 0);
    std::strcpy(group.sText, "second");
    ASSERT_EQ(StoreGroup(&group, &control), RC_OK);
    EXPECT_TRUE(reports.lines.empty()) << reports.All();
    T_Group got{};
    ASSERT_EQ(GetGroupStore(1, 30, &got, control.pChans), RC_OK);
    EXPECT_STREQ(got.sText, "second");
    // Channel 257 is gone: the second store replaces the levels of the first and does not merge
    // with them.
    EXPECT_EQ(Levels(control.pChans), (std::vector<uint32_t>{513, 200}));
    EXPECT_EQ(ulStoreCount, 1u);
}

TEST_F(TypedAccess, EachKindRoundTrips) {
    T_Sub sub = DefSub;
    sub.uNumber = 4;
    sub.uPage = 6;
    sub.bInhibit = 1;
    SetChan(control.pChans, 258, 9, CHAN_ATTRIBUTE);
    ASSERT_EQ(StoreSub(&sub, &control), RC_OK);
    T_Profile profile = DefProfile;
    profile.uNumber = 2;
    // Bit 15 of word 15 is bit 15 * 16 + 15 = 255 counted in words of 16, the same index as the
    // curve entry set next.
    profile.Used[15] = 0x8000;
    profile.aiCurve[255] = 200;
    ASSERT_EQ(StoreProfile(&profile, &control), RC_OK);
    T_FxHead head = DefFxHead;
    head.uNumber = 999;
    head.timeDwell = TIME_MANUAL;
    ASSERT_EQ(StoreFxHead(&head, &control), RC_OK);
    T_FxStep step = DefStep;
    step.uStep = 99;
    step.uHigh = 100;
    // The effect number is passed beside the record; only the step number is set in it.
    ASSERT_EQ(StoreFxStep(999, &step, &control), RC_OK);

    T_Sub gotSub{};
    ASSERT_EQ(GetSubStore(6, 4, &gotSub, control.pChans), RC_OK);
    // Compares every byte of the record, padding included, so fields not named here are covered
    // too.
    EXPECT_EQ(std::memcmp(&gotSub, &sub, sizeof sub), 0);
    EXPECT_EQ(Levels(control.pChans), (std::vector<uint32_t>{258, 9}));
    T_Profile gotProfile{};
    ASSERT_EQ(GetProfileStore(1, 2, &gotProfile), RC_OK);
    EXPECT_EQ(std::memcmp(&gotProfile, &profile, sizeof profile), 0);
    T_FxHead gotHead{};
    ASSERT_EQ(GetFxHeadStore(999, 0, &gotHead), RC_OK);
    EXPECT_EQ(+gotHead.timeDwell, TIME_MANUAL);
    T_FxStep gotStep{};
    ASSERT_EQ(GetFxStepStore(999, 99, &gotStep, control.pChans), RC_OK);
    EXPECT_EQ(std::memcmp(&gotStep, &step, sizeof step), 0);
    EXPECT_EQ(RewindChans(control.pChans), 1); // the step was stored with the sub's level
}

TEST_F(TypedAccess, StoreFailureIsReportedOnce) {
    // A file that goes to disk at once, where no directory can be made.
    StoHoldInMemory(0);
    // The parent directory doesn't exist, so making the store's directory below it fails with
    // ENOENT, which StoreCue hands back as its result. TearDown undoes both settings.
    setenv("ALQTMP", (base.Path() + "/missing").c_str(), 1);
    T_Cue cue = DefCue;
    EXPECT_EQ(StoreCue(&cue, &control), static_cast<T_RC>(ENOENT));
    EXPECT_EQ(control.eError, ErrINTFILE);
    int exceptions = 0;
    // Only ErrINTFILE is counted; reports with other codes don't fail the test.
    for (const T_Report& r : reports.reports) exceptions += r.uCode == ErrINTFILE;
    EXPECT_EQ(exceptions, 1) << reports.All();
}

TEST(ControlBlock, StartsAConversionAndReleasesEverything) {
    T_Control control{};
    // A leftover value, to show that a start resets the plain fields too.
    control.uSourceLine = 77;
    ASSERT_TRUE(ShInitControlBlock(&control, 9999, 8192));
    EXPECT_EQ(control.uSourceLine, 0);
    EXPECT_EQ(control.eMainState, MS_BDS);
    EXPECT_EQ(control.uCuePage, 1);
    EXPECT_EQ(control.uGrpPage, 1);
    EXPECT_EQ(control.uSubPage, 1);
    EXPECT_EQ(control.uDimPage, 1);
    EXPECT_EQ(control.MaxChanNum, 9999u);
    EXPECT_EQ(control.uMaxDimNum, 8192);
    ASSERT_NE(control.pItem, nullptr);
    EXPECT_EQ(control.pItem->eItem, E_itemNone);
    EXPECT_EQ(control.uIBSize, sizeof(T_EveryItem));
    ASSERT_NE(control.pChans, nullptr);
    // The capacity of the list is a constant of its own and does not follow the 9999 passed as the
    // highest channel.
    EXPECT_EQ(control.pChans->uMaxChan, CHANS_CONVERSION_CAPACITY);
    ASSERT_TRUE(SetDimmer(&control.pDimmers[1], 12, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
                          0xFFFD, 0));
    // A second start releases what the first one held (the sanitizer build
    // would see a leak otherwise).
    ASSERT_TRUE(ShInitControlBlock(&control, 0, 0));
    EXPECT_EQ(control.pDimmers[1], nullptr);
    ShFreeControlBlock(&control);
    // Releasing twice must do no harm, which holds because the first release leaves the pointers
    // null.
    ShFreeControlBlock(&control);
    EXPECT_EQ(control.pItem, nullptr);
    EXPECT_EQ(control.pChans, nullptr);
}

} // namespace
} // namespace quillary::test
