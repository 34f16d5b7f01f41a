// Numbers appended to text without going through printf: the
// writers put out hundreds of thousands of channel numbers and levels, and
// formatting each through a format string costs more than the rest of the
// line together.
#pragma once

#include <string>

namespace quillary {

enum class Align { Right, Left };

enum class Base { Decimal = 10, Hex = 16 };

// Appends v with at least `digits` digits (zeros in front), padded with
// spaces to `width` characters: on the left for Align::Right (as "%*.*lu"),
// on the right for Align::Left (as "%-*.*lu"); Base::Hex writes capital
// hexadecimal digits (as "%*.*lX").
void AppendNumber(std::string& text, unsigned long v, unsigned width, Align align = Align::Right,
                  unsigned digits = 1, Base base = Base::Decimal);

} // namespace quillary
