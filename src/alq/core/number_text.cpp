#include "alq/core/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <span>

namespace quillary {

namespace {

static_assert(kNumberPlacesMax >= 20, "the widest unsigned long must fit");

unsigned DigitCount(unsigned long v, Base base) {
    if (base == Base::Hex) return v == 0 ? 1 : static_cast<unsigned>(std::bit_width(v) + 3) / 4;
    unsigned n = 1;
    for (; v >= 10; v /= 10) ++n;
    return n;
}

// The digits of v from `at`, capital for hexadecimal, where `room`
// characters fit; returns their end.
char* Digits(char* at, unsigned long v, unsigned room, Base base) {
    // Decimal goes through the overload without a base, which writes two
    // digits a step.
    if (base == Base::Decimal) return std::to_chars(at, at + room, v).ptr;
    char* end = std::to_chars(at, at + room, v, static_cast<int>(base)).ptr;
    for (char& c : std::span(at, end))
        if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
    return end;
}

} // namespace

char* PutNumber(char* out, unsigned long v, unsigned width, Align align, unsigned digits,
                Base base) {
    // Nothing to pad (the CSV writers' numbers): the digits alone.
    if (width <= 1 && digits <= 1) return Digits(out, v, kNumberPlacesMax, base);
    const unsigned n = DigitCount(v, base);
    width = std::min(width, kNumberPlacesMax);
    digits = std::min(digits, kNumberPlacesMax);
    const unsigned zeros = digits > n ? digits - n : 0;
    const unsigned spaces = width > n + zeros ? width - n - zeros : 0;
    // Padding is laid with fills of a fixed length, which the compiler
    // writes in place: a call to fill or copy a few characters would cost
    // more than the number. Each fill is overwritten where it ran too far.
    char* p = out;
    if (align == Align::Right) {
        std::memset(p, ' ', kNumberPlacesMax);
        p += spaces;
    }
    std::memset(p, '0', kNumberPlacesMax);
    p = Digits(p + zeros, v, n, base);
    if (align == Align::Left) {
        std::memset(p, ' ', kNumberPlacesMax);
        p += spaces;
    }
    return p;
}

void AppendNumber(std::string& text, unsigned long v, unsigned width, Align align, unsigned digits,
                  Base base) {
    char number[kNumberRoom];
    text.append(number, PutNumber(number, v, width, align, digits, base));
}

} // namespace quillary
