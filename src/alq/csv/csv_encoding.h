// How the values of a CSV set are written (see csv_set.h for the set).
#pragma once

#include "alq/core/number_text.h"

#include <cstdint>
#include <string>

// Values in tenths are written with the ALQ writer's StrTenths: "12" for
// 120, "1.5" for 15, never rounded or limited (the manual marker 0x02000000
// is "3355443.2").
// Turns every double quote of Buff into an apostrophe, in place.
void DeQuote(char* Buff);

namespace quillary {

// A cue or submaster time: "-2" when not given, else tenths.
std::string CsvCueTime(uint32_t time);
// An effect head or step time: "-3" when not given, else tenths.
std::string CsvFxTime(uint32_t time);
// A 16-bit number: "-2" for 0xFFFE, "-3" for 0xFFFD, else decimal.
std::string CsvSmall(uint16_t value);
// A channel key: "12" for the intensity, "12.05" for attribute 5. With
// bPlainZero (the patch), attribute 0 is written plain as well.
std::string CsvChannel(uint32_t key, bool bPlainZero);
// The same, appended to text.
void AppendCsvChannel(std::string& text, uint32_t key, bool bPlainZero);
// Room PutCsvChannel needs after where it writes.
constexpr unsigned kCsvChannelRoom = 2 * kNumberRoom + 1;
// As AppendCsvChannel, into out; returns the end of the text.
char* PutCsvChannel(char* out, uint32_t key, bool bPlainZero);
// An item text (at most its first 75 characters) in double quotes, its own
// double quotes turned into apostrophes and its line ends into blanks.
std::string CsvText(const char* sText);
const char* CsvYesNo(bool yes);

} // namespace quillary
