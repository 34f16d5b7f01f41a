#include "alq/core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <span>

namespace quillary {

char* PutNumber(char* out, unsigned long v, unsigned width, Align align, unsigned digits,
                Base base) {
    static_assert(kNumberRoom >= 20, "the widest unsigned long must fit");
    width = std::min(width, kNumberRoom);
    digits = std::min(digits, kNumberRoom);
    char number[24];
    const char* end = std::to_chars(number, number + sizeof number, v, static_cast<int>(base)).ptr;
    const auto n = static_cast<unsigned>(end - number);
    if (base == Base::Hex)
        for (char& c : std::span(number, n))
            if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
    const unsigned zeros = digits > n ? digits - n : 0;
    const unsigned spaces = width > n + zeros ? width - n - zeros : 0;
    if (align == Align::Right) out = std::fill_n(out, spaces, ' ');
    out = std::fill_n(out, zeros, '0');
    out = std::copy_n(number, n, out);
    if (align == Align::Left) out = std::fill_n(out, spaces, ' ');
    return out;
}

void AppendNumber(std::string& text, unsigned long v, unsigned width, Align align, unsigned digits,
                  Base base) {
    char number[kNumberRoom];
    text.append(number, PutNumber(number, v, width, align, digits, base));
}

} // namespace quillary
