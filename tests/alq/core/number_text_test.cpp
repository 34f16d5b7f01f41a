#include "alq/core/number_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using quillary::Align;
using quillary::AppendNumber;
using quillary::Base;

// The text is the one printf gives for the same width, side, digits and base.
TEST(NumberText, MatchesPrintf) {
    const unsigned long values[] = {0,   1,   9,   10,   15,   16,    42,          99,
                                    100, 255, 999, 1000, 9999, 65535, 4294967295UL};
    for (unsigned width = 0; width <= 6; ++width)
        for (unsigned digits = 1; digits <= 4; ++digits)
            for (Align align : {Align::Right, Align::Left})
                for (Base base : {Base::Decimal, Base::Hex})
                    for (unsigned long v : values) {
                        const bool hex = base == Base::Hex;
                        char expected[64];
                        std::snprintf(expected, sizeof expected,
                                      align == Align::Right ? (hex ? "%*.*lX" : "%*.*lu")
                                                            : (hex ? "%-*.*lX" : "%-*.*lu"),
                                      static_cast<int>(width), static_cast<int>(digits), v);
                        std::string text = "x";
                        AppendNumber(text, v, width, align, digits, base);
                        EXPECT_EQ(text, std::string("x") + expected)
                            << "width " << width << " digits " << digits << " value " << v
                            << (hex ? " hex" : "");
                    }
}

} // namespace
