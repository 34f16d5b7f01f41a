#include "alq/core/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace quillary {

namespace {

static_assert(kNumberPlacesMax >= 20, "the widest unsigned long must fit");

unsigned DigitCount(unsigned long v, Base base) {
    if (base == Base::Hex) return v == 0 ? 1 : static_cast<unsigned>(std::bit_width(v) + 3) / 4;
    unsigned n = 1;
    for (; v >= 10; v /= 10) ++n;
    return n;
}

// The n digits of v from `at`, capital for hexadecimal; returns their end.
// Written here rather than by std::to_chars, which is not inlined and costs
// more than the three or four digits of a channel or a level.
char* Digits(char* at, unsigned long v, unsigned n, Base base) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char* end = at + n;
    if (base == Base::Decimal)
        for (char* p = end; p != at; v /= 10) *--p = static_cast<char>('0' + v % 10);
    else
        for (char* p = end; p != at; v >>= 4) *--p = kHex[v & 15];
    return end;
}

} // namespace

namespace {

// Every number below 1000 in three places, as "%3u" and as "%-3u".
struct ThreePlaceTable {
    char right[1000][3];
    char left[1000][3];
};

constexpr ThreePlaceTable MakeThreePlaceTable() {
    ThreePlaceTable t{};
    for (unsigned v = 0; v < 1000; ++v) {
        const char digits[3] = {static_cast<char>('0' + v / 100),
                                static_cast<char>('0' + v / 10 % 10),
                                static_cast<char>('0' + v % 10)};
        const unsigned n = v < 10 ? 1 : v < 100 ? 2 : 3;
        for (unsigned i = 0; i < 3; ++i) {
            t.right[v][i] = i < 3 - n ? ' ' : digits[i];
            t.left[v][i] = i < n ? digits[3 - n + i] : ' ';
        }
    }
    return t;
}

constexpr ThreePlaceTable kThreePlaces = MakeThreePlaceTable();

} // namespace

const char* ThreePlaces(unsigned v, Align align) {
    return align == Align::Right ? kThreePlaces.right[v] : kThreePlaces.left[v];
}

namespace {

// "00" to "99": a decimal number below 10,000 takes two divisions by 100
// instead of a division by 10 for each digit, twice (to count the digits,
// then to lay them).
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (unsigned v = 0; v < 100; ++v) {
        pairs[2 * v] = static_cast<char>('0' + v / 10);
        pairs[2 * v + 1] = static_cast<char>('0' + v % 10);
    }
    return pairs;
}();

char* SmallDecimal(char* out, unsigned v) {
    const char* low = kDigitPairs.data() + 2 * (v % 100);
    if (v < 10) {
        *out = low[1];
        return out + 1;
    }
    if (v < 100) {
        std::memcpy(out, low, 2);
        return out + 2;
    }
    const unsigned high = v / 100;
    if (v < 1000)
        *out++ = static_cast<char>('0' + high);
    else {
        std::memcpy(out, kDigitPairs.data() + 2 * high, 2);
        out += 2;
    }
    std::memcpy(out, low, 2);
    return out + 2;
}

} // namespace

char* PutNumber(char* out, unsigned long v, unsigned width, Align align, unsigned digits,
                Base base) {
    // Channels and levels, with nothing to pad: the numbers of the CSV sets.
    if (v < 10000 && width <= 1 && digits <= 1 && base == Base::Decimal)
        return SmallDecimal(out, static_cast<unsigned>(v));
    // At most 20 digits; the bound lets the compiler see every write inside
    // the room.
    const unsigned n = std::min(DigitCount(v, base), kNumberPlacesMax);
    // Nothing to pad (the CSV writers' numbers): the digits alone.
    if (width <= n && digits <= n) return Digits(out, v, n, base);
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
