#include "lc/group_bits.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace quillary;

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

TEST(GroupBits, BankCodesShareAByteWithoutDisturbingNeighbours) {
    auto g = std::make_unique<LC_GROUP_NORM>();
    SetBankCode(*g, 4, 3);
    SetBankCode(*g, 5, 2);
    SetBankCode(*g, 7, 1);
    EXPECT_EQ(g->PresetUsed[1], 0b01'00'10'11);
    SetBankCode(*g, 5, 0);
    EXPECT_EQ(g->PresetUsed[1], 0b01'00'00'11);
    EXPECT_EQ(BankCode(*g, 4), 3);
    EXPECT_EQ(BankCode(*g, 7), 1);
}

struct PresetCase {
    std::uint16_t number;
    std::uint8_t bank;
    std::uint8_t val;
    std::uint16_t readBack;
};

const PresetCase kPresets[] = {
    {1, 1, 1, 1},     {250, 1, 250, 250}, {251, 2, 1, 251}, {267, 2, 17, 267}, {500, 2, 250, 500},
    {501, 3, 1, 501}, {750, 3, 250, 750}, {0, 1, 0, 0}, // bank 1 with Val 0: no reference
    {751, 0, 0, 0},                                     // beyond bank 3: cleared
};

TEST(GroupBits, PresetNumbersToBankAndValAndBack) {
    auto g = std::make_unique<LC_GROUP_NORM>();
    for (const auto& c : kPresets) {
        SetBankCode(*g, 9, 2);
        g->Val[9] = 99;
        SetPreset(*g, 9, c.number);
        EXPECT_EQ(BankCode(*g, 9), c.bank) << c.number;
        EXPECT_EQ(g->Val[9], c.val) << c.number;
        EXPECT_EQ(PresetNumber(*g, 9), c.readBack) << c.number;
    }
}

TEST(GroupBits, PlainLevelIsNoPreset) {
    auto g = std::make_unique<LC_GROUP_NORM>();
    g->Val[3] = 200;
    EXPECT_EQ(PresetNumber(*g, 3), 0);
}

} // namespace
