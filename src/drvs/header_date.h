// Date and time bytes of the show file's main header.
//
// The header keeps the year as calendar year - 1980, the month 1..12 and the
// day 1..31, taken from the local date when a file is opened for writing. The
// time of day is not recorded: its three bytes stay 0.
#pragma once

#include <cstdint>
#include <ctime>

namespace quillary {

// The header's date bytes for a broken-down local time. Years outside
// 1980..2235 have no header form and are held at the nearest end.
void HeaderDate(const std::tm& Local, std::uint8_t* pDay, std::uint8_t* pMonth,
                std::uint8_t* pYear);

} // namespace quillary

// Fills the three date bytes from today's local date; 0, or -1 when the clock
// cannot be read (the bytes are then left untouched).
int bdToyFullDate(std::uint8_t* pDay, std::uint8_t* pMonth, std::uint8_t* pYear);

// Leaves the three time bytes untouched and reports success (0).
int bdToyFullTime(std::uint8_t* pHour, std::uint8_t* pMin, std::uint8_t* pSec);
