/*
 * Tests a channel list of fixed capacity that keeps a level and flags for each key and hands out
 * the keys in use in ascending order. A key is channel * 256 + attribute. The list tells keys it
 * knows (uCntChans) from keys in use (uCntUsed): registering a key only makes it known, setting a
 * level also puts it in use, and clearing takes keys out of use without forgetting them. Make owns
 * a list for the length of a test, and Walk and Keys rewind it and read it to its end. One long
 * random run compares the list with standard containers.
 */
#include "alq/store/chan_list.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// FreeChans takes the address of the list pointer and sets it to null. Here that is the deleter's
// own parameter, which is enough because unique_ptr drops its copy itself.
struct ChansDeleter {
    void operator()(T_Chans* list) const { FreeChans(&list); }
};
using ChansPtr = std::unique_ptr<T_Chans, ChansDeleter>;

// Holds null when CreateChans refuses the capacity.
ChansPtr Make(uint16_t capacity) {
    return ChansPtr(CreateChans(capacity));
}

// Reads a list from its start to its end. RewindChans has to come first: it restarts the walk and
// returns the number of keys in use, which must match the records then delivered. The check is an
// EXPECT because ASSERT needs a function that returns void.
std::vector<T_ChanRec> Walk(T_Chans* list) {
    std::vector<T_ChanRec> recs;
    const uint16_t count = RewindChans(list);
    T_ChanRec rec{};
    while (GetNextChanRec(list, &rec)) recs.push_back(rec);
    EXPECT_EQ(recs.size(), count);
    return recs;
}

std::vector<uint32_t> Keys(T_Chans* list) {
    std::vector<uint32_t> keys;
    for (const T_ChanRec& rec : Walk(list)) keys.push_back(rec.Num);
    return keys;
}

TEST(ChanList, WalksInAscendingKeyOrder) {
    ChansPtr list = Make(10);
    // The keys are attribute 1 of channels 2, 1 and 3, since 513 = 2 * 256 + 1, so the walk has to
    // reorder them.
    for (uint32_t key : {513u, 257u, 769u}) ASSERT_TRUE(SetChan(list.get(), key, 1, 0));
    EXPECT_EQ(Keys(list.get()), (std::vector<uint32_t>{257, 513, 769}));
}

TEST(ChanList, RegisteredKeyIsKnownButNotInUse) {
    ChansPtr list = Make(10);
    ASSERT_TRUE(SetChan(list.get(), 513, 50, CHAN_INTENSITY));
    ASSERT_TRUE(RegisterChanKey(list.get(), 257));
    ASSERT_TRUE(RegisterChanKey(list.get(), 513)); // a key in use stays in use
    EXPECT_EQ(Keys(list.get()), (std::vector<uint32_t>{513}));
    // Both keys are known, but only 513 has a level, so 257 stays out of the walk until one is
    // set.
    EXPECT_EQ(list->uCntChans, 2);
    EXPECT_EQ(list->uCntUsed, 1);
    EXPECT_FALSE(RegisterChanKey(list.get(), 10000 * 256 + 1));
    // A later level of the registered key puts it in use.
    ASSERT_TRUE(SetChan(list.get(), 257, 10, CHAN_INTENSITY));
    EXPECT_EQ(Keys(list.get()), (std::vector<uint32_t>{257, 513}));
}

TEST(ChanList, SecondSetKeepsLastLevelAndFlags) {
    ChansPtr list = Make(10);
    ASSERT_TRUE(SetChan(list.get(), 257, 10, CHAN_INTENSITY));
    ASSERT_TRUE(SetChan(list.get(), 257, 20, CHAN_BLOCKED));
    const std::vector<T_ChanRec> recs = Walk(list.get());
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Level, 20);
    // The flags of the second call replace those of the first instead of joining them. CHAN_USED
    // is added by the list itself.
    EXPECT_EQ(recs[0].Flags, CHAN_BLOCKED | CHAN_USED);
}

TEST(ChanList, ClearKeepsKeysAndDropsLevels) {
    ChansPtr list = Make(10);
    for (uint32_t key : {257u, 513u, 769u}) ASSERT_TRUE(SetChan(list.get(), key, 9, 0));
    ClearChans(list.get());
    EXPECT_EQ(RewindChans(list.get()), 0);
    T_ChanRec rec{};
    EXPECT_FALSE(GetNextChanRec(list.get(), &rec));
    ASSERT_TRUE(SetChan(list.get(), 513, 7, 0));
    // Setting 513 again takes up the place it kept, so the count stays at 3, and the walk shows
    // neither 257 nor 769.
    EXPECT_EQ(list->uCntChans, 3);
    const std::vector<T_ChanRec> recs = Walk(list.get());
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Num, 513u);
    EXPECT_EQ(recs[0].Level, 7);
}

TEST(ChanList, FullListStillUpdatesKnownKeys) {
    ChansPtr list = Make(2);
    EXPECT_TRUE(SetChan(list.get(), 257, 1, 0));
    EXPECT_TRUE(SetChan(list.get(), 513, 2, 0));
    EXPECT_FALSE(SetChan(list.get(), 769, 3, 0));
    EXPECT_FALSE(SetChan(list.get(), 256, 3, 0)); // would go first: no place either
    // A known key already has its place, so a full list can still change its level.
    EXPECT_TRUE(SetChan(list.get(), 257, 99, 0));
    const std::vector<T_ChanRec> recs = Walk(list.get());
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].Level, 99);
    EXPECT_EQ(recs[1].Num, 513u);
}

TEST(ChanList, KeyLimits) {
    const struct {
        uint32_t key;
        bool accepted;
    } cases[] = {
        {0, false},
        {255, false},             // channel 0
        {256, true},              // channel 1, attribute 0
        {9999 * 256 + 255, true}, // channel 9999, last attribute
        {10000 * 256 + 1, false}, // channel 10000
        {0xFFFFFFFF, false},
    };
    // A fresh list for each key lets the count after the call be 1 or 0 for that key alone. The
    // accepted keys run from 256 to 9999 * 256 + 255 = 2559999.
    for (const auto& c : cases) {
        ChansPtr list = Make(4);
        EXPECT_EQ(SetChan(list.get(), c.key, 1, 0), c.accepted) << c.key;
        EXPECT_EQ(RewindChans(list.get()), c.accepted ? 1 : 0) << c.key;
    }
}

TEST(ChanList, SetDuringWalkRestartsIt) {
    ChansPtr list = Make(10);
    for (uint32_t key : {257u, 513u}) ASSERT_TRUE(SetChan(list.get(), key, 1, 0));
    RewindChans(list.get());
    T_ChanRec rec{};
    ASSERT_TRUE(GetNextChanRec(list.get(), &rec));
    ASSERT_TRUE(SetChan(list.get(), 769, 1, 0));
    // Setting a key ends the walk under way, although 513 was still to come. Reading goes on only
    // after a rewind, which Keys makes.
    EXPECT_FALSE(GetNextChanRec(list.get(), &rec));
    EXPECT_EQ(Keys(list.get()), (std::vector<uint32_t>{257, 513, 769}));
}

TEST(ChanList, ManyKeysInReverseOrderStaySorted) {
    ChansPtr list = Make(4000);
    // Each new key is lower than all those before it. The unsigned counter ends the loop on
    // reaching 0, before it could wrap.
    for (uint32_t channel = 4000; channel >= 1; --channel)
        ASSERT_TRUE(
            SetChan(list.get(), channel * 256 + 1, static_cast<uint16_t>(channel % 256), 0));
    const std::vector<uint32_t> keys = Keys(list.get());
    ASSERT_EQ(keys.size(), 4000u);
    for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(keys[i], (i + 1) * 256 + 1);
    // Channel 4001 is within the key limits; it is refused because all 4000 places are taken.
    EXPECT_FALSE(SetChan(list.get(), 4001 * 256 + 1, 1, 0));
}

// Random levels, registrations, clearings and walks against a plain map: a
// walk returns exactly the keys set since the last clearing, in key order,
// with their last level and flags, and every key stays known.
TEST(ChanList, AgreesWithAMapUnderRandomUse) {
    // The fixed seed gives the same steps in each run, so a failing step number can be reproduced.
    std::mt19937 random(11);
    // Channels 1 to 60 with attributes 0 to 4 make 300 possible keys, exactly the capacity, so no
    // call may fail for want of room.
    ChansPtr list = Make(300);
    std::map<uint32_t, std::pair<uint16_t, uint8_t>> inUse;
    // Only grows, as the list does: a clearing empties inUse but leaves this set alone.
    std::set<uint32_t> known;
    for (int step = 0; step < 20000; ++step) {
        const uint32_t key = (1 + random() % 60) * 256 + random() % 5;
        const unsigned op = random() % 100;
        if (op < 70) {
            const auto level = static_cast<uint16_t>(random() % 300);
            const auto flags = static_cast<uint8_t>(random() % 2 ? CHAN_INTENSITY : CHAN_PRESET);
            ASSERT_TRUE(SetChan(list.get(), key, level, flags));
            inUse[key] = {level, static_cast<uint8_t>(flags | CHAN_USED)};
            known.insert(key);
        } else if (op < 85) {
            // The level in inUse is left as it is, so registering a key already in use must not
            // disturb its level or flags.
            ASSERT_TRUE(RegisterChanKey(list.get(), key));
            known.insert(key);
        } else if (op < 88) {
            ClearChans(list.get());
            inUse.clear();
        } else {
            const std::vector<T_ChanRec> recs = Walk(list.get());
            ASSERT_EQ(recs.size(), inUse.size()) << "step " << step;
            auto expected = inUse.begin();
            for (const T_ChanRec& rec : recs) {
                ASSERT_EQ(rec.Num, expected->first) << "step " << step;
                ASSERT_EQ(rec.Level, expected->second.first) << "step " << step;
                ASSERT_EQ(rec.Flags, expected->second.second) << "step " << step;
                ++expected;
            }
            // Equal counts also keep the comparison with pNums below within the places that are
            // filled.
            ASSERT_EQ(list->uCntChans, known.size());
            // Keys added since the list was last ordered wait after the
            // others, many of them over several walks when the list is not
            // ordered in between. Ordered, every key known stands in key
            // order, the order the show file's channel patch takes them in.
            if (random() % 4 == 0) {
                OrderChanKeys(list.get());
                ASSERT_TRUE(std::equal(known.begin(), known.end(), list->pNums)) << "step " << step;
            }
            // A place not in use holds neither a level nor a flag.
            for (uint16_t place = 0; place < list->uCntChans; ++place) {
                const bool used = inUse.count(list->pNums[place]) != 0;
                // The two values are combined so that the result is 0 only when both level and
                // flags are 0.
                const int held = list->pLvls[place] | list->pFlgs[place];
                ASSERT_TRUE(used || held == 0) << "step " << step << " place " << place;
            }
        }
    }
}

TEST(ChanList, MisuseIsReportedAsAssertion) {
    quillary::test::CapturedReports reports;
    // The limit itself is refused; one less, at the end of this test, is the largest capacity
    // accepted.
    EXPECT_EQ(CreateChans(CHANS_CAPACITY_LIMIT), nullptr);
    EXPECT_FALSE(SetChan(nullptr, 257, 1, 0));
    EXPECT_EQ(RewindChans(nullptr), 0);
    T_ChanRec rec{};
    EXPECT_FALSE(GetNextChanRec(nullptr, &rec));
    ClearChans(nullptr);
    FreeChans(nullptr);
    // One report for each of the six calls above. FreeChans(nullptr) counts among them because it
    // gets no pointer to clear, unlike the address of a null list in the next test.
    ASSERT_EQ(reports.lines.size(), 6u);
    for (const std::string& line : reports.lines) EXPECT_NE(line.find("ASSERT"), std::string::npos);
    EXPECT_NE(Make(CHANS_CAPACITY_LIMIT - 1), nullptr);
}

TEST(ChanList, FreeSetsPointerToNull) {
    T_Chans* list = CreateChans(3);
    ASSERT_NE(list, nullptr);
    FreeChans(&list);
    EXPECT_EQ(list, nullptr);
    FreeChans(&list); // a null list: nothing happens
}

} // namespace
