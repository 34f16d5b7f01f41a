#include "cli/cli_report.h"

#include <gtest/gtest.h>

namespace {

TEST(CliReport, QuietModeKeepsWarningsErrorsAndDiagnostics) {
    struct Case {
        const char* line;
        bool shown;
    };
    const Case cases[] = {
        {"0201-W Invalid channel number  <12345> at line    12\n", true},
        {"8850-E Out of memory \n", true},
        {"0153-I Keyword of another manufacturer ignored \n", false},
        {"I End of data \n", false},
        {"SH[1] shstore(283): ASSERT\n", true},
        {"Processing '/a/b.alq'\n", false},
        {"Completed in 0.1 seconds\n", false},
        {"8866-I Items left in the store were not written\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(quillary::ShownWhenQuiet(c.line), c.shown) << c.line;
}

} // namespace
