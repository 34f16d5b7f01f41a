/*
 * Checks the date and time helpers for headers. HeaderDate turns a std::tm into day, month and a
 * one-byte year counted from 1980; bdToyFullDate does so for today, and bdToyFullTime returns 0
 * but leaves its arguments alone.
 */
#include "drvs/header_date.h"

#include <gtest/gtest.h>

namespace {

struct DateCase {
    int year, month, day;
    std::uint8_t headerYear;
};

// 2235 is 1980 + 255, the last year that fits. Years outside the range are held at its ends, 0 and
// 255.
const DateCase kDates[] = {
    {1980, 1, 1, 0},     {2024, 3, 7, 44},
    {2235, 12, 31, 255}, {1975, 6, 15, 0}, // before the header's epoch
    {2300, 6, 15, 255},                    // beyond what one byte holds
};

TEST(HeaderDate, YearSince1980MonthFromOneDay) {
    for (const auto& c : kDates) {
        std::tm t{};
        // std::tm counts years from 1900 and months from 0.
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        std::uint8_t day = 0, month = 0, year = 0;
        quillary::HeaderDate(t, &day, &month, &year);
        EXPECT_EQ(year, c.headerYear) << c.year;
        EXPECT_EQ(month, c.month) << c.year;
        EXPECT_EQ(day, c.day) << c.year;
    }
}

TEST(HeaderDate, TodayAndUntouchedTime) {
    std::uint8_t day = 0, month = 0, year = 0;
    ASSERT_EQ(bdToyFullDate(&day, &month, &year), 0);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(year, local.tm_year + 1900 - 1980);
    EXPECT_EQ(month, local.tm_mon + 1);

    std::uint8_t hour = 9, min = 8, sec = 7;
    EXPECT_EQ(bdToyFullTime(&hour, &min, &sec), 0);
    EXPECT_EQ(hour, 9);
    EXPECT_EQ(min, 8);
    EXPECT_EQ(sec, 7);
}

} // namespace
