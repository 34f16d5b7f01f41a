/*
 * Turns stored values into CSV field text. Markers for missing values become small negative texts,
 * and channel keys are split into channel and attribute. PutCsvChannel does the channel formatting
 * in a caller's buffer, and the string versions wrap it.
 */
#include "alq/csv/csv_encoding.h"

#include "alq/core/number_text.h"
#include "alq/core/show_items.h"
#include "alq/core/str_printf.h"
#include "alq/core/tenths_text.h"
#include "alq/csv/csv_set.h"

#include <cstring>

void DeQuote(char* Buff) {
    for (char* p = Buff; *p != '\0'; ++p)
        if (*p == '"') *p = '\'';
}

namespace quillary {

std::string CsvCueTime(uint32_t time) {
    return time == TIME_NONE ? "-2" : StrTenths(time);
}

std::string CsvFxTime(uint32_t time) {
    return time == TIME_FX_NONE ? "-3" : StrTenths(time);
}

std::string CsvSmall(uint16_t value) {
    if (value == U16_NONE) return "-2";
    if (value == U16_NOT_GIVEN) return "-3";
    return StrPrintf("%u", value);
}

// Key 3077 is 12 * 256 + 5 and gives "12.05"; key 3073 has attribute 1 and gives "12".
char* PutCsvChannel(char* out, uint32_t key, bool bPlainZero) {
    const unsigned long channel = key >> 8;
    const unsigned attribute = key & 0xFF;
    out = PutNumber(out, channel, 0);
    if (attribute == 1 || (bPlainZero && attribute == 0)) return out;
    *out++ = '.';
    return PutNumber(out, attribute, 0, Align::Right, 2);
}

void AppendCsvChannel(std::string& text, uint32_t key, bool bPlainZero) {
    char channel[kCsvChannelRoom];
    text.append(channel, PutCsvChannel(channel, key, bPlainZero));
}

std::string CsvChannel(uint32_t key, bool bPlainZero) {
    std::string text;
    AppendCsvChannel(text, key, bPlainZero);
    return text;
}

std::string CsvText(const char* sText) {
    char text[TEXT_SIZE] = {};
    // The copy stops at 75 characters, so the zeroed last byte ends the text even when sText has
    // no NUL.
    std::memcpy(text, sText, strnlen(sText, TEXT_SIZE - 1));
    // StringField knows no escape and would end the text at an inner double quote.
    DeQuote(text);
    // A line end inside a text would split its row and lose the item.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return std::string("\"") + text + "\"";
}

const char* CsvYesNo(bool yes) {
    return yes ? yes_str : no_str;
}

} // namespace quillary
