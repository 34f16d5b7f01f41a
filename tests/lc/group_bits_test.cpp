/*
 * Checks how a channel group packs its flags, bank codes and preset numbers into bytes, and the
 * fast searches that skip fields of zero. The packing tests set a few values and compare the raw
 * bytes with patterns worked out by hand. The search tests fill byte rows at random and compare
 * each answer with a slow search that reads one bit at a time. Their generators have fixed seeds,
 * so a failing case comes up again on the next run.
 */
#include "lc/group_bits.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace quillary;

// Index i sits in byte i / 8 at bit i % 8, counted from the lowest. So 13 is bit 5 of byte 1,
// which is 0x20, and 7999 is the top bit of byte 999.
TEST(GroupBits, UsedBitOfIndexIsBitIOfByteK) {
    auto g = std::make_unique<LC_GROUP_NORM>();
    SetUsed(*g, 0);
    SetUsed(*g, 13);
    SetUsed(*g, 7999);
    EXPECT_EQ(g->Used[0], 0x01);
    EXPECT_EQ(g->Used[1], 0x20);
    EXPECT_EQ(g->Used[999], 0x80);
    EXPECT_TRUE(IsUsed(*g, 13));
    EXPECT_FALSE(IsUsed(*g, 12));
}

// A bank code takes two bits, four codes to a byte, with the lowest index in the lowest bits. Byte
// 1 holds indices 4 to 7, so the literal reads from the right as 3 for index 4, 2 for 5, 0 for the
// untouched 6 and 1 for 7.
TEST(GroupBits, BankCodesShareAByteWithoutDisturbingNeighbours) {
    auto g = std::make_unique<LC_GROUP_NORM>();
    SetBankCode(*g, 4, 3);
    SetBankCode(*g, 5, 2);
    SetBankCode(*g, 7, 1);
    EXPECT_EQ(g->PresetUsed[1], 0b01'00'10'11);
    // Writing 0 over a 2 shows that the old bits are cleared first; merely OR-ing the new code in
    // would leave them set.
    SetBankCode(*g, 5, 0);
    EXPECT_EQ(g->PresetUsed[1], 0b01'00'00'11);
    EXPECT_EQ(BankCode(*g, 4), 3);
    EXPECT_EQ(BankCode(*g, 7), 1);
}

// The number read back has its own field because it is not always the number set: one out of range
// comes back as 0.
struct PresetCase {
    std::uint16_t number;
    std::uint8_t bank;
    std::uint8_t val;
    std::uint16_t readBack;
};

// Each bank holds 250 presets, counted from 1. For 267, (267 - 1) / 250 + 1 gives bank 2 and (267
// - 1) % 250 + 1 gives Val 17. The rows sit on both sides of each change of bank.
const PresetCase kPresets[] = {
    {1, 1, 1, 1},     {250, 1, 250, 250}, {251, 2, 1, 251}, {267, 2, 17, 267}, {500, 2, 250, 500},
    {501, 3, 1, 501}, {750, 3, 250, 750}, {0, 1, 0, 0}, // bank 1 with Val 0: no reference
    {751, 0, 0, 0},                                     // beyond bank 3: cleared
};

TEST(GroupBits, PresetNumbersToBankAndValAndBack) {
    auto g = std::make_unique<LC_GROUP_NORM>();
    for (const auto& c : kPresets) {
        // Leaves an old reference in place first, bank 2 with Val 99. The rows that expect zeros
        // then show that SetPreset overwrites both parts.
        SetBankCode(*g, 9, 2);
        g->Val[9] = 99;
        SetPreset(*g, 9, c.number);
        EXPECT_EQ(BankCode(*g, 9), c.bank) << c.number;
        EXPECT_EQ(g->Val[9], c.val) << c.number;
        EXPECT_EQ(PresetNumber(*g, 9), c.readBack) << c.number;
    }
}

// With bank code 0, Val is an ordinary level and not part of a preset number, however large it is.
TEST(GroupBits, PlainLevelIsNoPreset) {
    auto g = std::make_unique<LC_GROUP_NORM>();
    g->Val[3] = 200;
    EXPECT_EQ(PresetNumber(*g, 3), 0);
}

// The field of Width bits at Index, read one bit at a time.
unsigned FieldAt(const std::vector<std::uint8_t>& Bytes, int Width, int Index) {
    // Fields are packed without gaps, lowest bit first. With Width 2, field 5 is made of bits 10
    // and 11, and bit 10 is its low bit.
    unsigned value = 0;
    for (int b = 0; b < Width; ++b)
        value |= static_cast<unsigned>(TestBit(Bytes.data(), Index * Width + b)) << b;
    return value;
}

TEST(GroupBits, NextNonZeroFindsWhatAFieldByFieldSearchFinds) {
    // Sparse and dense fields, counts that end inside a word and inside a
    // byte, and padding bits past the last field that must not be found.
    std::mt19937 rng(7);
    for (const int width : {1, 2, 8, 16}) {
        for (const int count : {1, 7, 13, 64, 65, 200, 8000}) {
            for (const int perMille : {0, 3, 100, 900}) {
                // Rounds the fields up to whole bytes and adds one more, which holds a set bit
                // that the search must not report.
                std::vector<std::uint8_t> bytes((count * width + 7) / 8 + 1, 0);
                for (int i = 0; i < count; ++i)
                    if (static_cast<int>(rng() % 1000) < perMille)
                        for (int b = 0; b < width; ++b)
                            if (rng() % 2 == 0 || b == width - 1)
                                SetBit(bytes.data(), i * width + b);
                // The last bit of the byte after the fields, and of the
                // fields' last byte where they end inside it, is set.
                SetBit(bytes.data(), static_cast<int>(bytes.size()) * 8 - 1);
                // For 7 fields of one bit this sets bit 7, just past the last field. A search that
                // tests whole bytes without masking the end would return it.
                if (count * width % 8 != 0) SetBit(bytes.data(), (count * width + 7) / 8 * 8 - 1);
                int expected = count;
                // Going downwards, expected already holds the nearest non-zero field at or after
                // from, so one pass serves all starting points. It begins at count + 1 to check
                // that a start past the end gives count.
                for (int from = count + 1; from >= 0; --from) {
                    if (from < count && FieldAt(bytes, width, from) != 0) expected = from;
                    ASSERT_EQ(NextNonZero(bytes.data(), count, width, from), expected)
                        << "width " << width << " count " << count << " from " << from;
                }
            }
        }
    }
}

TEST(GroupBits, NonZeroWalkVisitsWhereAnyRowHoldsAField) {
    // Rows of 1, 2, 8 and 16 bits side by side, sparse, dense and empty,
    // against a field-by-field test of every index.
    std::mt19937 rng(11);
    const int widths[] = {1, 2, 8, 16};
    for (const int count : {1, 13, 64, 200, 8000}) {
        for (int trial = 0; trial < 12; ++trial) {
            std::vector<std::vector<std::uint8_t>> rows;
            std::vector<NonZeroWalk::Row> walkRows;
            // One to three rows, by the trial number, each with a width drawn at random.
            for (int r = 0; r < 1 + trial % 3; ++r) {
                const int width = widths[rng() % 4];
                // Four trials each at 2, 80 and 950 fields per thousand, so that long gaps and
                // nearly full rows both occur.
                const int perMille = trial < 4 ? 2 : trial < 8 ? 80 : 950;
                // Unlike the test above, there is no spare byte, so each row ends with the last
                // byte its fields need.
                std::vector<std::uint8_t> bytes((count * width + 7) / 8, 0);
                for (int i = 0; i < count; ++i)
                    if (static_cast<int>(rng() % 1000) < perMille)
                        SetBit(bytes.data(), i * width + static_cast<int>(rng() % width));
                // A bit past the last field, in its last byte, is no field.
                if (count * width % 8 != 0)
                    SetBit(bytes.data(), static_cast<int>(bytes.size()) * 8 - 1);
                rows.push_back(std::move(bytes));
                walkRows.push_back({nullptr, width});
            }
            // The pointers are filled in only when all rows are stored, so none is taken while the
            // outer vector can still grow.
            for (std::size_t r = 0; r < rows.size(); ++r) walkRows[r].Fields = rows[r].data();
            std::vector<int> expected;
            for (int i = 0; i < count; ++i)
                for (std::size_t r = 0; r < rows.size(); ++r)
                    if (FieldAt(rows[r], walkRows[r].Width, i) != 0) {
                        expected.push_back(i);
                        // An index counts once, even when several rows hold a field there.
                        break;
                    }
            // The rows are passed as a braced list, whose length is fixed in the source, so each
            // number of rows needs its own call.
            NonZeroWalk walk = rows.size() == 1 ? NonZeroWalk(count, {walkRows[0]})
                               : rows.size() == 2
                                   ? NonZeroWalk(count, {walkRows[0], walkRows[1]})
                                   : NonZeroWalk(count, {walkRows[0], walkRows[1], walkRows[2]});
            std::vector<int> visited;
            for (int i = walk.Next(); i < count; i = walk.Next()) visited.push_back(i);
            // The loop has already received count once. Asking again must give count again, not
            // start over or run on.
            EXPECT_EQ(walk.Next(), count);
            ASSERT_EQ(visited, expected) << "count " << count << " trial " << trial;
        }
    }
}

TEST(GroupBits, NonZeroBytesMarksEachByteThatIsNotZero) {
    std::mt19937_64 rng(5);
    for (int trial = 0; trial < 2000; ++trial) {
        // Bytes of 0, 1, 0x80 and anything, in every mix.
        std::uint8_t bytes[8];
        for (std::uint8_t& b : bytes) {
            const std::uint8_t kinds[] = {0, 1, 0x80, static_cast<std::uint8_t>(rng())};
            b = kinds[rng() % 4];
        }
        // Bit k of the result stands for byte k, so bytes 0 and 3 alone being non-zero gives 0x09.
        std::uint8_t expected = 0;
        for (int k = 0; k < 8; ++k)
            if (bytes[k] != 0) expected = static_cast<std::uint8_t>(expected | 1u << k);
        EXPECT_EQ(NonZeroBytes(EightBytes(bytes)), expected) << trial;
    }
}

TEST(GroupBits, NextIndexOfEachPartOfAGroup) {
    auto g = std::make_unique<LC_GROUP_NORM>();
    // An empty group has no index to return, so each search answers LC_CHANNELS, one past the last
    // channel.
    EXPECT_EQ(NextLevelIndex(*g, 0), LC_CHANNELS);
    EXPECT_EQ(NextUsedIndex(*g, 0), LC_CHANNELS);
    EXPECT_EQ(NextPresetIndex(*g, 0), LC_CHANNELS);
    g->Val[4321] = 1;
    SetUsed(*g, 77);
    SetBankCode(*g, 7999, 3);
    // One entry is set in each part at a different index, so a search that looked at the wrong
    // part would give a wrong number. The starting index itself is included: from 77 the answer is
    // 77, and from 78 there is none.
    EXPECT_EQ(NextLevelIndex(*g, 0), 4321);
    EXPECT_EQ(NextLevelIndex(*g, 4322), LC_CHANNELS);
    EXPECT_EQ(NextUsedIndex(*g, 77), 77);
    EXPECT_EQ(NextUsedIndex(*g, 78), LC_CHANNELS);
    EXPECT_EQ(NextPresetIndex(*g, 0), 7999);
    std::vector<int> visited;
    ForEachPresetIndex(*g, [&](int i) {
        visited.push_back(i);
        return true;
    });
    EXPECT_EQ(visited, std::vector<int>{7999});
}

} // namespace
