/*
 * Checks which reports quillary::ShownWhenQuiet lets through in quiet mode, by building a T_Report
 * from each row of a table and comparing the answer with the one expected there.
 */
#include "cli/cli_report.h"

#include <gtest/gtest.h>

namespace {

TEST(CliReport, QuietModeKeepsWarningsErrorsAndDiagnostics) {
    struct Case {
        T_ReportKind kind;
        T_Severity severity;
        const char* line;
        bool shown;
    };
    // Exceptions and plain lines pass here as warnings or errors but not as information, while
    // both diagnostics pass. A message number in a plain line, as in the 8866-I row, does not get
    // it shown.
    const Case cases[] = {
        {E_reportException, E_sevWarning, "0201-W Invalid channel number  <12345> at line    12\n",
         true},
        {E_reportException, E_sevError, "8850-E Out of memory \n", true},
        {E_reportException, E_sevInfo, "8819-I Dimmer names ignored \n", false},
        {E_reportException, E_sevInfo, "I End of data \n", false},
        {E_reportDiagnostic, E_sevError, "SH[1] shstore(283): ASSERT\n", true},
        {E_reportDiagnostic, E_sevWarning, "SH[2] shstore(90): Seek failed\n", true},
        {E_reportLine, E_sevInfo, "Processing '/a/b.alq'\n", false},
        {E_reportLine, E_sevInfo, "Completed in 0.1 seconds\n", false},
        {E_reportLine, E_sevInfo, "8866-I Items left in the store were not written\n", false},
        {E_reportLine, E_sevWarning, "Unable to open message file /x/quillary.msg\n", true},
    };
    for (const Case& c : cases) {
        T_Report report;
        report.eKind = c.kind;
        report.eSeverity = c.severity;
        report.sText = c.line;
        // The text is streamed so that a failure names its row.
        EXPECT_EQ(quillary::ShownWhenQuiet(report), c.shown) << c.line;
    }
}

} // namespace
