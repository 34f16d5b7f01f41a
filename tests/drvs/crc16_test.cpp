/*
 * Checks the CRC routines against known values and against each other. bdRstCrc gives the start
 * value, bdCrc folds in one byte and bdCalcCrc a run of them. Each result serves as the start of
 * the next call, so a message can be split across calls.
 */
#include "drvs/crc16.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// A string_view carries its length, so a lone zero byte can be a case.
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
    // Four digits, then the fifth alone, then the last four from offset 5: all nine in order.
    crc = bdCalcCrc(digits.data(), 4, crc);
    crc = bdCrc(crc, static_cast<std::uint8_t>(digits[4]));
    crc = bdCalcCrc(digits.data() + 5, 4, crc);
    EXPECT_EQ(crc, 0x29B1);
}

TEST(Crc16, LongRunsAgreeWithOneByteAtATime) {
    // Runs of every length up to a few blocks of eight, from any start
    // value, give what feeding the bytes one by one gives.
    std::uint8_t bytes[40];
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (const std::uint16_t start :
         {std::uint16_t{0xFFFF}, std::uint16_t{0}, std::uint16_t{0x8C31}})
        for (std::size_t count = 0; count <= sizeof bytes; ++count) {
            std::uint16_t expected = start;
            for (std::size_t i = 0; i < count; ++i) expected = bdCrc(expected, bytes[i]);
            EXPECT_EQ(bdCalcCrc(bytes, count, start), expected) << count << " from " << start;
        }
}

TEST(Crc16, ZeroCountReturnsOldValue) {
    // With a count of zero, a null pointer is accepted.
    EXPECT_EQ(bdCalcCrc(nullptr, 0, 0x1234), 0x1234);
}

} // namespace
