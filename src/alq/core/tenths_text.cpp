/*
 * Prints tenths exactly, dropping a zero digit: 120 gives "12", 125 gives "12.5".
 */
#include "alq/core/tenths_text.h"

#include "alq/core/str_printf.h"

std::string StrTenths(uint32_t num) {
    return num % 10 != 0 ? quillary::StrPrintf("%u.%u", num / 10, num % 10)
                         : quillary::StrPrintf("%u", num / 10);
}
