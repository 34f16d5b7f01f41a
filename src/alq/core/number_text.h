// Numbers appended to text without going through printf: the
// writers put out hundreds of thousands of channel numbers and levels, and
// formatting each through a format string costs more than the rest of the
// line together.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace quillary {

enum class Align { Right, Left };

enum class Base { Decimal = 10, Hex = 16 };

// Appends v with at least `digits` digits (zeros in front), padded with
// spaces to `width` characters: on the left for Align::Right (as "%*.*lu"),
// on the right for Align::Left (as "%-*.*lu"); Base::Hex writes capital
// hexadecimal digits (as "%*.*lX").
// Widths and digit counts above kNumberPlacesMax count as kNumberPlacesMax.
void AppendNumber(std::string& text, unsigned long v, unsigned width, Align align = Align::Right,
                  unsigned digits = 1, Base base = Base::Decimal);

// The widest a number and its padding get: the widest unsigned long fits.
constexpr unsigned kNumberPlacesMax = 24;
// Room PutNumber needs after where it writes: twice the widest number, as
// it lays its padding with fills of fixed length.
constexpr unsigned kNumberRoom = 2 * kNumberPlacesMax;

// As AppendNumber, into out, which has kNumberRoom characters of room;
// returns the end of the number (at most kNumberPlacesMax characters on).
char* PutNumber(char* out, unsigned long v, unsigned width, Align align = Align::Right,
                unsigned digits = 1, Base base = Base::Decimal);

// The three characters of a decimal number below 1000 in a field of three,
// right or left aligned: the channel and level fields of the ALQ lines.
const char* ThreePlaces(unsigned v, Align align);

// The text of one item of a line, built in place: writers build one for
// every level they put out, and a std::string for each would cost more than
// the formatting.
class ItemText {
  public:
    ItemText& Char(char c) {
        if (size_ < sizeof text_) text_[size_++] = c;
        return *this;
    }
    ItemText& Number(unsigned long v, unsigned width, Align align = Align::Right,
                     unsigned digits = 1, Base base = Base::Decimal) {
        if (width == 3 && digits == 1 && v < 1000 && base == Base::Decimal &&
            size_ + 3 <= sizeof text_) {
            std::memcpy(text_ + size_, ThreePlaces(static_cast<unsigned>(v), align), 3);
            size_ += 3;
        } else if (size_ + kNumberRoom <= sizeof text_)
            size_ = static_cast<unsigned>(PutNumber(text_ + size_, v, width, align, digits, base) -
                                          text_);
        return *this;
    }
    std::string_view View() const { return {text_, size_}; }

  private:
    char text_[4 * kNumberRoom];
    unsigned size_ = 0;
};

} // namespace quillary
