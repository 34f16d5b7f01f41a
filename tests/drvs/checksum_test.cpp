/*
 * Checks that bdCalcChk adds bytes to a start value and keeps 16 bits.
 */
#include "drvs/checksum.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Checksum, SumsStartAndBytesModulo65536) {
    const std::vector<std::uint8_t> ones(300, 0xFF); // 76500 = 65536 + 10964
    EXPECT_EQ(bdCalcChk(0, ones.data(), ones.size()), 10964);
    // 65535 + 255 = 65790, less 65536 leaves 254, or 0x00FE.
    EXPECT_EQ(bdCalcChk(0xFFFF, ones.data(), 1), 0x00FE);
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_EQ(bdCalcChk(10, bytes, 3), 16);
    EXPECT_EQ(bdCalcChk(7, bytes, 0), 7);
}

} // namespace
