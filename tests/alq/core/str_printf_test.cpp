#include "alq/core/str_printf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Texts shorter than, as long as and longer than the formatter's stack
// buffer all come out whole.
TEST(StrPrintf, TextsOfEveryLengthComeOutWhole) {
    for (int length : {0, 1, 254, 255, 256, 257, 1000}) {
        const std::string body(static_cast<std::size_t>(length), 'x');
        const std::string text = quillary::StrPrintf("%s%d", body.c_str(), 7);
        EXPECT_EQ(text, body + "7") << length;
    }
    EXPECT_EQ(quillary::StrPrintf("%s", ""), "");
}

} // namespace
