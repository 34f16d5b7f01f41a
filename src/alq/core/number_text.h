// Numbers appended to text without going through printf: the
// writers put out hundreds of thousands of channel numbers and levels, and
// formatting each through a format string costs more than the rest of the
// line together.
#pragma once

#include <string>
#include <string_view>

namespace quillary {

enum class Align { Right, Left };

enum class Base { Decimal = 10, Hex = 16 };

// Appends v with at least `digits` digits (zeros in front), padded with
// spaces to `width` characters: on the left for Align::Right (as "%*.*lu"),
// on the right for Align::Left (as "%-*.*lu"); Base::Hex writes capital
// hexadecimal digits (as "%*.*lX").
// Widths and digit counts above kNumberRoom count as kNumberRoom.
void AppendNumber(std::string& text, unsigned long v, unsigned width, Align align = Align::Right,
                  unsigned digits = 1, Base base = Base::Decimal);

// Room a number takes at most: the widest unsigned long fits in it.
constexpr unsigned kNumberRoom = 24;

// As AppendNumber, into out, which has kNumberRoom characters of room;
// returns the end of what was written.
char* PutNumber(char* out, unsigned long v, unsigned width, Align align = Align::Right,
                unsigned digits = 1, Base base = Base::Decimal);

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
        if (size_ + kNumberRoom <= sizeof text_)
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
