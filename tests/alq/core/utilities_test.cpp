/*
 * Checks the conversion between levels and percentages, the linked list of dimmers, the progress
 * lines and the millisecond clock. SetDimmer either adds a dimmer in ascending order or updates
 * the one already there, working through a head pointer that the caller owns and FreeDimmerList
 * clears. The progress tests replace the clock with a variable they advance by hand, so the limit
 * on lines per second can be checked without waiting. StartProgress sets the total, and each
 * Progress call then adds to the amount done.
 */
#include "alq/core/utilities.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using quillary::test::CapturedReports;

namespace {

// The values agree with rounding to the nearest: level 1 is 0.39 percent and gives 0, level 2 is
// 0.78 and gives 1, and 1 percent is 2.55 and gives 3.
TEST(Levels, KnownValuesAndRoundTrip) {
    EXPECT_EQ(Level2Percent(255), 100);
    EXPECT_EQ(Level2Percent(128), 50);
    EXPECT_EQ(Level2Percent(1), 0);
    EXPECT_EQ(Level2Percent(2), 1);
    EXPECT_EQ(Percent2Level(100), 255);
    EXPECT_EQ(Percent2Level(50), 128);
    EXPECT_EQ(Percent2Level(1), 3);
    // Only this direction can round-trip: 256 levels share 101 percentages, so different levels
    // must give the same percentage.
    for (unsigned p = 0; p <= 100; ++p) EXPECT_EQ(Level2Percent(Percent2Level(p)), int(p)) << p;
}

// Stands for an argument that is not given: a new dimmer then takes its default, and an existing
// one keeps its value. It is not accepted as a dimmer number.
constexpr uint16_t K = U16_NOT_GIVEN;

TEST(DimmerList, OrderDefaultsAndPartialUpdates) {
    T_Dimmer* list = nullptr;
    ASSERT_TRUE(SetDimmer(&list, 5, K, K, K, K, K, K, K, K));
    // Dimmer 3 is added after 5 but must come before it, so this call also has to move the
    // caller's head pointer.
    ASSERT_TRUE(SetDimmer(&list, 3, K, K, K, K, K, K, K, 0x08));
    ASSERT_TRUE(list && list->pNext && !list->pNext->pNext);
    EXPECT_EQ(list->uDimNum, 3);
    EXPECT_EQ(list->pNext->uDimNum, 5);
    T_Dimmer* five = list->pNext;
    // The default channel is the dimmer's own number times 256, plus 1: for dimmer 5 that is 1281.
    EXPECT_EQ(five->ChanNum, 5u * 256 + 1);
    EXPECT_EQ(five->Level, 100);
    EXPECT_EQ(five->Flags, 0x01);

    ASSERT_TRUE(SetDimmer(&list, 5, K, 80, K, K, K, K, K, K));
    // The pointer taken before the update is still used here, so an update must change the node in
    // place rather than replace it.
    EXPECT_EQ(five->Level, 80);
    EXPECT_EQ(five->ChanNum, 5u * 256 + 1);
    EXPECT_EQ(five->uProfNum, 0);

    ASSERT_TRUE(SetDimmer(&list, 3, 12 * 256 + 2, K, 4, 5, 6, 7, 8, 0x10));
    EXPECT_EQ(list->ChanNum, 12u * 256 + 2);
    EXPECT_EQ(list->uProfNum, 4);
    EXPECT_EQ(list->Threshold, 5);
    EXPECT_EQ(list->MinLevel, 6);
    EXPECT_EQ(list->uFixture, 7);
    EXPECT_EQ(list->Steps, 8);
    // Flags are added to those already set, not replaced: 0x01 from creation, 0x08 from the first
    // call and 0x10 from this one make 0x19.
    EXPECT_EQ(list->Flags, 0x19);

    FreeDimmerList(&list);
    EXPECT_EQ(list, nullptr);
}

// Two lists filled at once, in ascending, descending and random order, with
// repeats, then freed and filled again: each list holds its own dimmers
// once, ascending, with the level set last.
TEST(DimmerList, InterleavedListsStaySortedAndSeparate) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 3; ++round) {
        T_Dimmer* lists[2] = {nullptr, nullptr};
        std::map<uint16_t, uint16_t> expected[2];
        for (int step = 0; step < 3000; ++step) {
            const int which = static_cast<int>(random() % 2);
            // The first round climbs from 1 to 1500 and the second falls from 3000 to 1501, with
            // each number drawn twice in a row; the third picks from 1 to 500. Either list may
            // receive each draw.
            const auto dimmer = static_cast<uint16_t>(round == 0   ? 1 + step / 2
                                                      : round == 1 ? 3000 - step / 2
                                                                   : 1 + random() % 500);
            const auto level = static_cast<uint16_t>(random() % 101);
            ASSERT_TRUE(SetDimmer(&lists[which], dimmer, K, level, K, K, K, K, K, K));
            expected[which][dimmer] = level;
        }
        for (int which = 0; which < 2; ++which) {
            std::map<uint16_t, uint16_t> held;
            uint16_t previous = 0;
            for (const T_Dimmer* d = lists[which]; d != nullptr; d = d->pNext) {
                // Strictly greater checks both order and uniqueness, since a dimmer held twice
                // would fail here. No dimmer is numbered 0, so 0 can serve as the starting value.
                ASSERT_GT(d->uDimNum, previous) << "round " << round;
                previous = d->uDimNum;
                held[d->uDimNum] = d->Level;
            }
            EXPECT_EQ(held, expected[which]) << "round " << round << " list " << which;
            FreeDimmerList(&lists[which]);
        }
    }
}

// A list handed on and its head emptied: the next dimmer starts a new list
// under that head instead of joining the one handed on.
TEST(DimmerList, EmptiedHeadStartsANewList) {
    T_Dimmer* list = nullptr;
    ASSERT_TRUE(SetDimmer(&list, 1, K, K, K, K, K, K, K, K));
    T_Dimmer* handedOn = list;
    // Nothing is freed here: handedOn now holds the only pointer to the first list, which is why
    // both lists are released separately at the end.
    list = nullptr;
    ASSERT_TRUE(SetDimmer(&list, 2, K, K, K, K, K, K, K, K));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->uDimNum, 2);
    EXPECT_EQ(list->pNext, nullptr);
    EXPECT_EQ(handedOn->pNext, nullptr);
    FreeDimmerList(&handedOn);
    FreeDimmerList(&list);
}

TEST(DimmerList, BadArgumentsAreRefusedWithADiagnostic) {
    CapturedReports reports;
    EXPECT_FALSE(SetDimmer(nullptr, 1, K, K, K, K, K, K, K, K));
    T_Dimmer* list = nullptr;
    EXPECT_FALSE(SetDimmer(&list, K, K, K, K, K, K, K, K, K));
    FreeDimmerList(nullptr);
    EXPECT_EQ(list, nullptr);
    // Each refused call leaves one report: the null list address, the dimmer number not given, and
    // the null passed to FreeDimmerList.
    ASSERT_EQ(reports.lines.size(), 3u);
    EXPECT_NE(reports.lines[0].find("ASSERT"), std::string::npos);
}

class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetMSClock([this] { return now; });
        bGlobShowProgress = 1;
    }
    void TearDown() override {
        // The installed clock refers to this fixture object, so it must be removed before the
        // object is destroyed.
        SetMSClock({});
        bGlobShowProgress = 0;
    }
    uint32_t now = 100000;
};

TEST_F(ProgressTest, AtMostFourLinesASecondButNinetyNineAtOnce) {
    CapturedReports reports;
    StartProgress("Reading", "show.alq", 100);
    Progress(1);
    now += 5;
    Progress(1);
    now += 5;
    Progress(1);
    ASSERT_EQ(reports.progress.size(), 1u);
    EXPECT_EQ(reports.progress[0], "Reading show.alq:   1% Complete");
    now += 250;
    Progress(1);
    ASSERT_EQ(reports.progress.size(), 2u);
    EXPECT_EQ(reports.progress[1], "Reading show.alq:   4% Complete");
    now += 1;
    Progress(95);
    // Only 1 ms has passed, but 4 + 95 reaches 99 percent, which is shown regardless of the time;
    // so is the final 100.
    ASSERT_EQ(reports.progress.size(), 3u);
    EXPECT_EQ(reports.progress[2], "Reading show.alq:  99% Complete");
    Progress(1);
    EXPECT_EQ(reports.progress.back(), "Reading show.alq: 100% Complete");
}

TEST_F(ProgressTest, NothingShownWhenSwitchedOffOrUnchanged) {
    CapturedReports reports;
    StartProgress("Writing", "x", 1000);
    // Adding nothing leaves the percentage at 0, so no line is due. The 500 after it would give
    // 50% if the switch were still on.
    Progress(0);
    bGlobShowProgress = 0;
    Progress(500);
    EXPECT_TRUE(reports.progress.empty());
}

TEST_F(ProgressTest, EmptyPhaseShowsComplete) {
    CapturedReports reports;
    // With a total of 0 there is no share to work out, so the first call reports the phase as
    // complete.
    StartProgress("Writing", "x", 0);
    Progress(0);
    ASSERT_EQ(reports.progress.size(), 1u);
    EXPECT_EQ(reports.progress[0], "Writing x: 100% Complete");
}

TEST(Clock, MSGoneIsZeroForThePast) {
    uint32_t now = MSNow();
    // MSGone takes a point in time and gives 0 once it has passed, and a positive number while it
    // lies ahead. The test on `now` keeps the unsigned subtraction from wrapping round to a time
    // far in the future.
    EXPECT_EQ(MSGone(now > 10 ? now - 10 : 0), 0u);
    EXPECT_GT(MSGone(now + 100000), 0u);
}

} // namespace
