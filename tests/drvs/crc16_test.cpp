#include "drvs/crc16.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct CrcCase {
    std::string_view bytes;
    std::uint16_t crc;
};

// Published CCITT-FALSE values.
const CrcCase kCases[] = {
    {"", 0xFFFF},
    {"123456789", 0x29B1},
    {"A", 0xB915},
    {std::string_view("\0", 1), 0xE1F0},
};

TEST(Crc16, KnownValuesFromReset) {
    for (const auto& c : kCases) {
        EXPECT_EQ(bdCalcCrc(c.bytes.data(), c.bytes.size(), bdRstCrc()), c.crc)
            << "bytes \"" << c.bytes << "\"";
    }
}

TEST(Crc16, RunsFoldLikeOneRun) {
    const std::string_view digits = "123456789";
    std::uint16_t crc = bdRstCrc();
    crc = bdCalcCrc(digits.data(), 4, crc);
    crc = bdCrc(crc, static_cast<std::uint8_t>(digits[4]));
    crc = bdCalcCrc(digits.data() + 5, 4, crc);
    EXPECT_EQ(crc, 0x29B1);
}

TEST(Crc16, ZeroCountReturnsOldValue) {
    EXPECT_EQ(bdCalcCrc(nullptr, 0, 0x1234), 0x1234);
}

} // namespace
