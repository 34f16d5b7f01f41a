#include "alq/core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <span>

namespace quillary {

void AppendNumber(std::string& text, unsigned long v, unsigned width, Align align, unsigned digits,
                  Base base) {
    char number[24];
    const char* end = std::to_chars(number, number + sizeof number, v, static_cast<int>(base)).ptr;
    const auto n = static_cast<unsigned>(end - number);
    if (base == Base::Hex)
        for (char& c : std::span(number, n))
            if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
    const unsigned zeros = digits > n ? digits - n : 0;
    const unsigned spaces = width > n + zeros ? width - n - zeros : 0;
    if (zeros == 0 && spaces == 0) {
        text.append(number, n);
        return;
    }
    // The text grows once and is filled in place.
    const std::size_t at = text.size();
    text.resize(at + spaces + zeros + n);
    char* p = text.data() + at;
    if (align == Align::Right) p = std::fill_n(p, spaces, ' ');
    p = std::fill_n(p, zeros, '0');
    p = std::copy_n(number, n, p);
    if (align == Align::Left) std::fill_n(p, spaces, ' ');
}

} // namespace quillary
