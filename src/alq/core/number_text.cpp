#include "alq/core/number_text.h"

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
    if (align == Align::Right) text.append(spaces, ' ');
    text.append(zeros, '0');
    while (n > 0) text += reversed[--n];
    if (align == Align::Left) text.append(spaces, ' ');
}

} // namespace quillary
