// Repeated reports held back by a front end, and the lines that count them.
#include "alq/core/diagnostics.h"
#include "alq/core/message_file.h"
#include "alq/core/repeated_reports.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quillary::RepeatedReports;
using quillary::test::CapturedReports;

namespace {

// Feeds reports through a RepeatedReports object and compares what it lets through, and what it
// counts at the end, with the expected lines. No message file is loaded, so each line shows the
// bare token, such as 0201-ErrCHAN, and does not depend on message wording.
class RepeatedReportsTest : public ::testing::Test {
  protected:
    void SetUp() override { ShUnloadMessageFile(); }

    // The report Exception() makes of a code and detail at an input line.
    T_Report Made(uint16_t code, const char* detail, uint32_t line) {
        // Taking the report from Exception itself keeps its text, code, detail and severity
        // consistent with one another. The capture ends with this call, and at(0) throws if no
        // report was made.
        CapturedReports captured;
        T_Control control{};
        control.uSourceLine = line;
        Exception(&control, code, detail);
        return captured.reports.at(0);
    }
    // The shown lines of a sequence of reports.
    std::vector<std::string> Shown(RepeatedReports& repeats, const std::vector<T_Report>& in) {
        std::vector<std::string> out;
        // Admit counts as it decides, so it must be called exactly once per report and in input
        // order.
        for (const T_Report& r : in)
            if (repeats.Admit(r)) out.push_back(r.sText);
        return out;
    }
};

TEST_F(RepeatedReportsTest, EachDistinctReportIsShownFiveTimesThenCounted) {
    std::vector<T_Report> in;
    for (uint32_t line = 1; line <= 8; ++line) in.push_back(Made(ErrMAN_IGNORED, "$$Step", line));
    in.push_back(Made(ErrMAN_IGNORED, "$$Wait", 9)); // another detail
    in.push_back(Made(ErrCHAN, "$$Step", 10));       // another code
    // Lines that carry no code, and the diagnostics further down, are sent seven times each, more
    // than the limit of five, to show that they are never held back.
    for (int i = 0; i < 7; ++i) {
        T_Report line;
        line.sText = "Processing 'a.alq'\n";
        in.push_back(line);
    }
    T_Report diagnostic;
    diagnostic.eKind = E_reportDiagnostic;
    diagnostic.sText = "SH[1] shstore(283): ASSERT\n";
    for (int i = 0; i < 7; ++i) in.push_back(diagnostic);
    in.push_back(Made(ErrCHAN, "$$Step", 0)); // no line
    for (int i = 0; i < 4; ++i) in.push_back(Made(ErrCHAN, "$$Step", 12));

    RepeatedReports repeats;
    std::vector<std::string> shown = Shown(repeats, in);
    // Of eight $$Step reports five are shown, then one for $$Wait. ErrCHAN comes 1 + 1 + 4 = 6
    // times, of which five are shown. The seven plain lines and seven diagnostics all pass.
    ASSERT_EQ(shown.size(), 5u + 1 + 5 + 7 + 7);
    EXPECT_EQ(shown[0], "8803-ErrMAN_IGNORED  <$$Step> at line     1\n");
    EXPECT_EQ(shown[4], "8803-ErrMAN_IGNORED  <$$Step> at line     5\n");
    EXPECT_EQ(shown[5], "8803-ErrMAN_IGNORED  <$$Wait> at line     9\n");
    EXPECT_EQ(shown[6], "0201-ErrCHAN  <$$Step> at line    10\n");
    EXPECT_EQ(shown.back(), "0201-ErrCHAN  <$$Step> at line    12\n");

    std::vector<T_Report> closing = repeats.Finish();
    // Only reports that went over the limit get a closing line: 8 - 5 = 3 and 6 - 5 = 1 held back.
    // The line number is gone because each count covers several lines.
    ASSERT_EQ(closing.size(), 2u);
    EXPECT_EQ(closing[0].sText, "8803-ErrMAN_IGNORED  <$$Step>: 3 more not shown\n");
    EXPECT_EQ(closing[0].uCode, ErrMAN_IGNORED);
    EXPECT_EQ(closing[0].sDetail, "$$Step");
    EXPECT_EQ(closing[0].eSeverity, E_sevWarning);
    EXPECT_EQ(closing[1].sText, "0201-ErrCHAN  <$$Step>: 1 more not shown\n");

    // The next conversion starts afresh.
    EXPECT_EQ(Shown(repeats, {in[0]}).size(), 1u);
    EXPECT_TRUE(repeats.Finish().empty());
}

TEST_F(RepeatedReportsTest, AReportShownExactlyFiveTimesNeedsNoClosingLine) {
    RepeatedReports repeats;
    // Five equals the default limit, so nothing was held back; only a sixth would need a count.
    std::vector<T_Report> in(5, Made(ErrPAGE, "2", 3));
    EXPECT_EQ(Shown(repeats, in).size(), 5u);
    EXPECT_TRUE(repeats.Finish().empty());
}

TEST_F(RepeatedReportsTest, SeverityOfTheClosingLineFollowsItsReport) {
    // A fatal report keeps its letter, so that quiet running shows its count.
    RepeatedReports repeats(1);
    // The limit is set to 1 here, so one of three is shown and two are counted. With a null detail
    // the closing line has no brackets either.
    std::vector<T_Report> in(3, Made(ErrMEMORY, nullptr, 4));
    EXPECT_EQ(Shown(repeats, in).size(), 1u);
    std::vector<T_Report> closing = repeats.Finish();
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].eSeverity, E_sevError);
    EXPECT_EQ(closing[0].sText, "8850-ErrMEMORY: 2 more not shown\n");
}

TEST_F(RepeatedReportsTest, WithoutLineNumber) {
    EXPECT_EQ(quillary::WithoutLineNumber(Made(ErrCHAN, "12345", 12)), "0201-ErrCHAN  <12345>");
    EXPECT_EQ(quillary::WithoutLineNumber(Made(ErrCHAN, "12345", 0)), "0201-ErrCHAN  <12345>");
    // Six digits overflow the five places a line number is padded to, so the cut cannot rely on a
    // fixed length. The newline at the end goes as well.
    EXPECT_EQ(quillary::WithoutLineNumber(Made(ErrCHAN, "x", 123456)), "0201-ErrCHAN  <x>");
    // A detail that looks like a line number stays.
    EXPECT_EQ(quillary::WithoutLineNumber(Made(ErrCHAN, " at line     7", 0)),
              "0201-ErrCHAN  < at line     7>");
}

} // namespace
