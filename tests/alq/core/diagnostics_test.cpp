/*
 * Checks the lines that Exception, Diagnostic and the eeError functions produce, the severity
 * Exception returns, and the log file behind OpenLog and CloseLog. Most tests run on a fixture
 * that first loads a small message file of its own, so the expected texts come from there; two
 * tests do without it to compare the built-in severities with the shipped file. A CapturedReports
 * object collects the lines written while it exists. The loaded messages, the diagnostic level,
 * the echo switch and the open log are shared by the whole program, so whatever a test changes has
 * to be put back before the next one runs.
 */
#include "alq/core/diagnostics.h"
#include "alq/core/message_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using quillary::test::CapturedReports;
using quillary::test::ReadFile;
using quillary::test::TempDir;
using quillary::test::WriteFile;

namespace {

class ReportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(dir.File("q.msg"), "ErrDONE \"I End of data\"\n"
                                     "ErrCHAN \"W Invalid channel number\"\n"
                                     "ErrMEMORY \"E Out of memory\"\n"
                                     "ErrDEFAULT \"X Unknown error\"\n"
                                     "ErrPRFOCUS \"W Invalid preset focus\"\n"
                                     "LongMsg \"(long)\"\n");
        // This file defines far fewer tokens than the loader expects, so loading it prints a
        // complaint; capturing the output keeps that out of the test log.
        testing::internal::CaptureStdout();
        ShLoadMessageFile(dir.File("q.msg").c_str());
        testing::internal::GetCapturedStdout();
        control = T_Control{};
    }
    // OpenLog with 0 as its second argument switches the echo off, and one test lowers uDiagLevel.
    // Left that way, later tests would find no captured lines.
    void TearDown() override {
        ShUnloadMessageFile();
        uDiagLevel = 3;
        bErrEcho = 1;
        CloseLog();
    }
    TempDir dir;
    T_Control control;
};

TEST_F(ReportsTest, ExceptionLineFormatsAndSeverities) {
    struct Case {
        uint16_t code;
        uint16_t line;
        const char* datum;
        const char* expected;
        T_Status severity;
    };
    const Case cases[] = {
        {201, 12, "12345", "0201-W Invalid channel number  <12345> at line    12\n", E_statExcept},
        {201, 0, "12345", "0201-W Invalid channel number  <12345>\n", E_statExcept},
        {0, 7, nullptr, "I End of data \n", E_statOK},
        {0, 7, "", "I End of data \n", E_statOK},
        {8850, 3, nullptr, "8850-E Out of memory  at line     3\n", E_statFatal},
        // A code without a row takes the default text and its letter.
        {5, 0, nullptr, "0005-X Unknown error \n", E_statExcept},
        // The detail is cut to 25 characters.
        {201, 1, "abcdefghijklmnopqrstuvwxyz0123456789ABCD",
         "0201-W Invalid channel number  <abcdefghijklmnopqrstuvwxy> at line     1\n",
         E_statExcept},
        // Stored order: 8823 sits between 8805 and 8806 and is still found.
        {8823, 0, nullptr, "8823-W Invalid preset focus \n", E_statExcept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CapturedReports reports;
        control.uSourceLine = c.line;
        EXPECT_EQ(Exception(&control, c.code, c.datum), c.severity);
        // The control block is shared by all cases, so the first code 0 case, which follows a 201,
        // also shows that success overwrites an earlier error.
        EXPECT_EQ(control.eError, c.code);
        ASSERT_EQ(reports.lines.size(), 1u);
        EXPECT_EQ(reports.lines[0], c.expected);
    }
}

TEST_F(ReportsTest, LongMessageTextIsNotCut) {
    // The record is 112 characters long, which still fits in one read of the message file; a
    // longer one would be split into two records.
    WriteFile(dir.File("long.msg"), "ErrCHAN \"W " + std::string(100, 'x') + "\"\n");
    testing::internal::CaptureStdout();
    ShLoadMessageFile(dir.File("long.msg").c_str());
    testing::internal::GetCapturedStdout();
    CapturedReports reports;
    control.uSourceLine = 99;
    Exception(&control, 201, "7");
    EXPECT_EQ(reports.All(), "0201-W " + std::string(100, 'x') + "  <7> at line    99\n");
}

// A code without a row falls back to ErrDEFAULT, whether it lies between listed codes, as 8866
// does, or far from them, as 5 does.
TEST_F(ReportsTest, ConditionTableMapsCodesToTokens) {
    EXPECT_STREQ(ConditionToken(0), "ErrDONE");
    EXPECT_STREQ(ConditionToken(8823), "ErrPRFOCUS");
    EXPECT_STREQ(ConditionToken(8871), "ErrSTEPS");
    EXPECT_STREQ(ConditionToken(8866), "ErrDEFAULT");
    EXPECT_STREQ(ConditionToken(5), "ErrDEFAULT");
}

TEST(ReportsWithoutMessageFile, SeverityComesFromTheBuiltInLetters) {
    ShUnloadMessageFile();
    T_Control control{};
    CapturedReports reports;
    EXPECT_EQ(Exception(&control, ErrCHAN, "1"), E_statExcept);
    EXPECT_EQ(Exception(&control, ErrMEMORY, nullptr), E_statFatal);
    EXPECT_EQ(Exception(&control, ErrDIMMERNAME, nullptr), E_statOK);
    // Another maker's keyword is a warning: quiet running still tells what
    // was left out.
    EXPECT_EQ(Exception(&control, ErrMAN_KEYWORD, nullptr), E_statExcept);
    EXPECT_EQ(Exception(&control, 5, nullptr), E_statExcept);
    // Without a message file the token stands in for the text and no letter is printed, so the
    // severity cannot have been read from the line.
    EXPECT_EQ(reports.lines[0], "0201-ErrCHAN  <1>\n");
}

TEST(ReportsWithShippedMessageFile, LettersAgreeWithTheBuiltInOnes) {
    T_Control control{};
    CapturedReports reports;
    for (unsigned code = 0; code < 9000; ++code) {
        // The previous pass left the shipped file loaded. Without unloading it here, both
        // severities would come from the same file and the comparison would prove nothing.
        ShUnloadMessageFile();
        T_Status builtin = Exception(&control, static_cast<uint16_t>(code), nullptr);
        testing::internal::CaptureStdout();
        ShLoadMessageFile((std::string(QUILLARY_BIN_DIR) + "/quillary.msg").c_str());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Exception(&control, static_cast<uint16_t>(code), nullptr), builtin) << code;
    }
    ShUnloadMessageFile();
}

TEST_F(ReportsTest, DiagnosticLevelsAndFormats) {
    CapturedReports reports;
    // The level in force is 3 and the limit is inclusive: level 4 is dropped, while level 3 below
    // is still written.
    Diagnostic(4, "/x/y/shstore.cpp", 1, "hidden", nullptr, 0);
    EXPECT_TRUE(reports.lines.empty());
    Diagnostic(1, "/src/alq/store/shstore.cpp", 283, "ASSERT", nullptr, 0);
    Diagnostic(3, "shstore.cpp", 9, "ClosedOK", "$CUE0001.TMP", 0x1A);
    // The source name loses its directory and extension. A null message also suppresses the name
    // and the number after it, and a number of 0 is left out, as in the ASSERT line.
    Diagnostic(2, "a/b.c", 10, nullptr, "ignored", 1);
    ASSERT_EQ(reports.lines.size(), 3u);
    EXPECT_EQ(reports.lines[0], "SH[1] shstore(283): ASSERT\n");
    EXPECT_EQ(reports.lines[1], "SH[3] shstore(9): ClosedOK $CUE0001.TMP 26 (0x001A)\n");
    EXPECT_EQ(reports.lines[2], "SH[2] b(10)\n");
}

// The two texts share a limited room. 30 and 30 characters fit whole; with 30 and 40 the second
// becomes "(long)"; a first text of 50 is itself replaced by SHERROR.
TEST_F(ReportsTest, DiagnosticLengthRule) {
    CapturedReports reports;
    std::string s30(30, 'a'), s40(40, 'b'), s50(50, 'c');
    Diagnostic(1, "m.cpp", 1, s30.c_str(), s40.c_str(), 5);
    Diagnostic(1, "m.cpp", 2, s50.c_str(), s40.c_str(), 5);
    Diagnostic(1, "m.cpp", 3, s30.c_str(), std::string(30, 'b').c_str(), 5);
    ASSERT_EQ(reports.lines.size(), 3u);
    EXPECT_EQ(reports.lines[0], "SH[1] m(1): " + s30 + " (long) 5 (0x0005)\n");
    EXPECT_EQ(reports.lines[1], "SH[1] m(2): SHERROR (long) 5 (0x0005)\n");
    EXPECT_EQ(reports.lines[2],
              "SH[1] m(3): " + s30 + " " + std::string(30, 'b') + " 5 (0x0005)\n");
}

TEST_F(ReportsTest, LogFileKeepsABackupAndGetsEveryLine) {
    std::string log = dir.File("ALQ.LOG");
    WriteFile(log, "old log\n");
    ASSERT_EQ(OpenLog(log.c_str(), 0), 0);
    EXPECT_EQ(ReadFile(dir.File("ALQ.LBU")), "old log\n");
    CapturedReports reports;
    control.uSourceLine = 4;
    Exception(&control, ErrCHAN, "0");
    Diagnostic(1, "x.cpp", 2, "ASSERT", nullptr, 0);
    // The log is closed before it is read, so that everything written has reached the file. Its
    // lines end in CR LF, whereas captured lines end in LF alone.
    CloseLog();
    EXPECT_TRUE(reports.lines.empty()); // echo off
    EXPECT_EQ(ReadFile(log),
              "0201-W Invalid channel number  <0> at line     4\r\nSH[1] x(2): ASSERT\r\n");
}

// The directory name contains a dot and the file name has none. Searching the whole path for an
// extension would cut it at "shows"; the backup must instead be LOG with .LBU added.
TEST_F(ReportsTest, LogBackupNameUsesOnlyTheLastComponent) {
    ASSERT_EQ(mkdir(dir.File("shows.v2").c_str(), 0700), 0);
    std::string log = dir.File("shows.v2/LOG");
    WriteFile(log, "x");
    ASSERT_EQ(OpenLog(log.c_str(), 1), 0);
    CloseLog();
    EXPECT_EQ(ReadFile(dir.File("shows.v2/LOG.LBU")), "x");
}

TEST_F(ReportsTest, UnopenableLogKeepsEchoing) {
    // The 0 asks for no echo, but as the open fails the echo stays on; otherwise the diagnostic
    // below would be lost altogether.
    EXPECT_NE(OpenLog(dir.File("missing/dir/ALQ.LOG").c_str(), 0), 0);
    CapturedReports reports;
    Diagnostic(1, "x.cpp", 2, "ASSERT", nullptr, 0);
    EXPECT_EQ(reports.lines.size(), 1u);
}

TEST_F(ReportsTest, ShowFileLayerReports) {
    CapturedReports reports;
    // Even at level 0 the assert line is written, because it is itself a level 0 line. eeError
    // returns 0 as well but adds no line, hence the count of one.
    uDiagLevel = 0;
    EXPECT_EQ(eeErrorAssertLog(nullptr, 0x1234, "/a/eus.cpp", 77, 0, 0), 0);
    EXPECT_EQ(eeError(nullptr, 5), 0);
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0], "SH[0] eus(77): Internal KSF error  4660 (0x1234)\n");
}

} // namespace
