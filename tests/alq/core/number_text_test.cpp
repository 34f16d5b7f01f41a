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
    const unsigned long values[] = {
        0,   1,   9,   10,   15,   16,    42,           99,
        100, 255, 999, 1000, 9999, 65535, 4294967295UL, 18446744073709551615UL};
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

// The channel and level fields of an item, three places wide, come from a
// table below 1000 and from the digits above; both read as printf writes.
TEST(NumberText, ItemFieldsOfThreePlacesMatchPrintf) {
    for (unsigned long v = 0; v <= 1100; ++v)
        for (Align align : {Align::Right, Align::Left}) {
            char expected[16];
            std::snprintf(expected, sizeof expected, align == Align::Right ? "%3lu" : "%-3lu", v);
            quillary::ItemText item;
            item.Char('/').Number(v, 3, align).Char('/');
            EXPECT_EQ(item.View(), std::string("/") + expected + "/") << v;
        }
}

// Plain numbers (no width, no zeros) below 10,000 are laid two digits at a
// time; every one of them, and those just past, read as printf writes them.
TEST(NumberText, PlainNumbersMatchPrintf) {
    for (unsigned long v = 0; v <= 10100; ++v)
        for (unsigned width : {0u, 1u}) {
            std::string text = "x";
            AppendNumber(text, v, width);
            EXPECT_EQ(text, "x" + std::to_string(v)) << v << " width " << width;
        }
}

// Widths and digit counts beyond the room a number has are taken as that
// room, and an item stops growing at its own room instead of running over.
TEST(NumberText, WidthsAndItemsStayInTheirRoom) {
    std::string wide;
    AppendNumber(wide, 7, 1000, Align::Right, 500);
    EXPECT_EQ(wide, std::string(quillary::kNumberPlacesMax - 1, '0') + "7");

    quillary::ItemText item;
    item.Char(' ').Number(12, 3).Char('/').Number(5, 3, Align::Left);
    EXPECT_EQ(item.View(), "  12/5  ");
    std::string longest(item.View());
    for (int i = 0; i < 100; ++i) {
        item.Number(4294967295UL, 30).Char('x');
        ASSERT_LE(item.View().size(), 4 * quillary::kNumberRoom);
        if (item.View().size() > longest.size()) longest = item.View();
    }
    // What fits is whole: every number written is there with its separator.
    EXPECT_EQ(longest.substr(0, 8), "  12/5  ");
    EXPECT_EQ(longest.substr(8, quillary::kNumberPlacesMax + 1),
              std::string(quillary::kNumberPlacesMax - 10, ' ') + "4294967295x");
}

} // namespace
