#include "alq/core/number_text.h"

#include <algorithm>
#include <cstddef>

namespace quillary {

void AppendNumber(std::string& text, unsigned long v, unsigned width, Align align, unsigned digits,
                  Base base) {
    const auto radix = static_cast<unsigned>(base);
    char reversed[24];
    unsigned n = 0;
    do {
        reversed[n++] = "0123456789ABCDEF"[v % radix];
        v /= radix;
    } while (v != 0 && n < sizeof reversed);
    const unsigned zeros = digits > n ? digits - n : 0;
    const unsigned spaces = width > n + zeros ? width - n - zeros : 0;
    // The text grows once and is filled in place.
    const std::size_t at = text.size();
    text.resize(at + spaces + zeros + n);
    char* p = text.data() + at;
    if (align == Align::Right) p = std::fill_n(p, spaces, ' ');
    p = std::fill_n(p, zeros, '0');
    while (n > 0) *p++ = reversed[--n];
    if (align == Align::Left) std::fill_n(p, spaces, ' ');
}

} // namespace quillary
