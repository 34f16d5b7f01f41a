/*
 * Tests the tracking of the last level seen for each key, from which the separator before a level
 * is chosen. GetSeparator and SameAsPrevious both compare a level with the one held for the key
 * and then hold the new one, so the order of calls matters. The store is shared by all tests,
 * which is why each begins by clearing it.
 */
#include "alq/store/level_tracking.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelTracking, SeparatorFollowsTheLastLevel) {
    ClearChanLevelStore();
    const struct {
        uint32_t key;
        uint16_t level;
        char separator;
    } steps[] = {
        {257, 50, '/'}, // new key, not 0
        {257, 50, ' '}, // unchanged
        {257, 30, '>'}, // lower
        {257, 255, '/'},
        {513, 0, ' '}, // new key at 0
        {513, 0, ' '},
        {257, 256, '>'}, // compared as one byte: 256 is 0
        // channels beyond 9999 track the same way
        {10000 * 256 + 1, 40, '/'},
        {10000 * 256 + 1, 40, ' '},
        {10000 * 256 + 1, 20, '>'},
    };
    // The steps build on each other: 255 gives '/' because it is higher than the 30 held before
    // it.
    for (const auto& step : steps)
        EXPECT_EQ(GetSeparator(step.key, step.level), step.separator)
            << step.key << " " << step.level;
}

TEST(LevelTracking, SameAsPreviousCountsNewKeysAsZero) {
    ClearChanLevelStore();
    EXPECT_EQ(SameAsPrevious(513, 0), 1);
    // This call also stores the 10, so the next one finds it unchanged.
    EXPECT_EQ(SameAsPrevious(513, 10), 0);
    EXPECT_EQ(SameAsPrevious(513, 10), 1);
    EXPECT_EQ(SameAsPrevious(769, 5), 0);
}

TEST(LevelTracking, ClearingForgetsLevels) {
    ClearChanLevelStore();
    GetSeparator(257, 80);
    GetSeparator(20000 * 256 + 1, 80);
    ClearChanLevelStore();
    EXPECT_EQ(TrackedKeyCount(), 0);
    // A level still held would give ' ' here, as 80 would be unchanged.
    EXPECT_EQ(GetSeparator(257, 80), '/');
    EXPECT_EQ(GetSeparator(20000 * 256 + 1, 80), '/');
}

TEST(LevelTracking, KeysInDescendingOrderAreFoundAgain) {
    ClearChanLevelStore();
    for (uint32_t channel = 3000; channel >= 1; --channel)
        GetSeparator(channel * 256 + 1, static_cast<uint16_t>(channel % 200 + 1));
    ASSERT_EQ(TrackedKeyCount(), 3000);
    // The levels run from 1 to 200 and are never 0, so a lost key would count as new and return 0.
    for (uint32_t channel = 1; channel <= 3000; ++channel)
        ASSERT_EQ(SameAsPrevious(channel * 256 + 1, static_cast<uint16_t>(channel % 200 + 1)), 1)
            << channel;
    EXPECT_EQ(TrackedKeyCount(), 3000);
}

TEST(LevelTracking, FullTableRefusesNewKeys) {
    ClearChanLevelStore();
    for (uint32_t i = 0; i < CHAN_LEVEL_STORE_SIZE; ++i) SameAsPrevious(256 + i, 1);
    quillary::test::CapturedReports reports;
    EXPECT_EQ(SameAsPrevious(0xFFFFFF00, 1), -1);
    // A key without a place cannot be compared and gets '/'.
    EXPECT_EQ(GetSeparator(0xFFFFFF00, 1), '/');
    EXPECT_EQ(SameAsPrevious(5000 * 256 + 1, 1), -1);
    EXPECT_EQ(SameAsPrevious(5000 * 256 + 1, 1), -1); // still not held
    EXPECT_EQ(TrackedKeyCount(), CHAN_LEVEL_STORE_SIZE);
    ASSERT_EQ(reports.lines.size(), 4u);
    EXPECT_NE(reports.lines[0].find("ASSERT"), std::string::npos);
    // Known keys still track.
    EXPECT_EQ(SameAsPrevious(256, 1), 1);
    EXPECT_EQ(GetSeparator(256, 0), '>');
}

} // namespace
