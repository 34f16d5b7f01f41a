/*
 * Checks a conversion from the choice of formats and output name to the final result code. The
 * naming functions are tested alone; the driver itself runs with a fake reader and writer put into
 * the format table, so no real show file is parsed. The fakes share global variables that the
 * fixture resets, and the fake writer uses the real writer frame, so backups and failed outputs
 * are tested on actual files. Captured reports show what the user would be told.
 */
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/driver/driver.h"
#include "alq/driver/format_entries.h"
#include "alq/store/writer_frame.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <sys/stat.h>

using quillary::test::CapturedReports;
using quillary::test::ReadFile;
using quillary::test::TempDir;
using quillary::test::WriteFile;

namespace {

TEST(GetFileFormat, ExtensionOfTheLastComponent) {
    struct Case {
        const char* name;
        E_SH_FORMAT format;
    };
    // Only the last extension of the last component counts, and case matters: "show.alq.bak" and
    // "show.ALQ" are both refused, and so is "/my.alq/show", whose dot belongs to the directory.
    const Case cases[] = {
        {"show.alq", SH_FORMAT_ALQ},         {"/a/show.txt", SH_FORMAT_ALQ},
        {"show.ksf", SH_FORMAT_KSF},         {"/x/show.csv", SH_FORMAT_CSV},
        {"show.ALQ", SH_FORMAT_INVALID},     {"show", SH_FORMAT_INVALID},
        {"/my.shows/a.alq", SH_FORMAT_ALQ},  {"/my.alq/show", SH_FORMAT_INVALID},
        {"show.alq.bak", SH_FORMAT_INVALID}, {"/e/export.asc", SH_FORMAT_ALQ},
        {"export.ASC", SH_FORMAT_INVALID},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFileFormat(c.name), c.format) << c.name;
}

TEST(GetFullOutFileName, NamingRules) {
    struct Case {
        const char* in;
        const char* out;
        E_SH_FORMAT format;
        const char* expected;
    };
    // Without an output name the input's extension is exchanged for that of the format. If that
    // would give the input itself, as for show.alq to ALQ, the extension becomes .al2; an explicit
    // name equal to the input is treated alike. A given name keeps its own extension, even an
    // unknown one, and gets the format's only when it has none.
    const Case cases[] = {
        {"/s/show.alq", nullptr, SH_FORMAT_ALQ, "/s/show.al2"},
        {"/s/show.txt", nullptr, SH_FORMAT_ALQ, "/s/show.alq"},
        {"/s/export.asc", nullptr, SH_FORMAT_ALQ, "/s/export.alq"},
        {"/s/show.alq", nullptr, SH_FORMAT_KSF, "/s/show.ksf"},
        {"/s/show.ksf", nullptr, SH_FORMAT_CSV, "/s/show.csv"},
        {"/s/show.alq", "/o/out", SH_FORMAT_KSF, "/o/out.ksf"},
        {"/s/show.alq", "/o/out.x", SH_FORMAT_KSF, "/o/out.x"},
        {"/s/show.alq", "/s/show.alq", SH_FORMAT_ALQ, "/s/show.al2"},
        // A dot in a directory name is not an extension.
        {"/my.shows/a.alq", nullptr, SH_FORMAT_KSF, "/my.shows/a.ksf"},
        {"/s/show.alq", "/shows.v2/out", SH_FORMAT_ALQ, "/shows.v2/out.alq"},
        {"/my.shows/noext", nullptr, SH_FORMAT_ALQ, "/my.shows/noext.alq"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFullOutFileName(c.in, c.out, c.format), c.expected) << c.in;
}

TEST(GetFullOutFileName, HostileInputNamesStayInTheirDirectory) {
    // Names from a stranger's stick: whatever the last component holds, the
    // output is made beside the input, never above it or elsewhere.
    const char* names[] = {
        "/s/..",           "/s/.",        "/s/...",      "/s/..alq",        "/s/.alq",
        "/s/a\nb.alq",     "/s/\r\n.txt", "/s/\t.ksf",   "/s/\x1b[2J.alq",  "/s/x\x7f.csv",
        "/s/a\\..\\b.alq", "/s/-oa.alq",  "/s/ .. .alq", "/s/\xc3\xa9.alq",
    };
    for (const char* name : names) {
        // Each name is tried with every format, because the result must differ from the input even
        // when input and output formats are the same.
        for (E_SH_FORMAT format : {SH_FORMAT_ALQ, SH_FORMAT_KSF, SH_FORMAT_CSV}) {
            const std::string out = GetFullOutFileName(name, nullptr, format);
            EXPECT_EQ(quillary::DirectoryOf(out), "/s/") << name << " -> " << out;
            const std::string last = quillary::LastComponent(out);
            EXPECT_TRUE(last != "." && last != ".." && !last.empty()) << name << " -> " << out;
            EXPECT_NE(out, name);
        }
    }
}

// A reader and writer of our own: the reader counts its calls (and may run
// out of memory), the writer writes a marker into the output in the frame
// every writer uses.
int readerCalls = 0;
// FakeRead() receives nothing but the file name, so a test steers it through these globals.
// SetUp() puts them back before each test.
int readerResult = 0;
bool readerOutOfMemory = false;
int FakeRead(const char*) {
    ++readerCalls;
    if (readerOutOfMemory) throw std::bad_alloc();
    return readerResult;
}
// Writes to the path the frame hands out, not to the output name, so that the frame can put the
// finished file in place and keep the old one as .BAK. Finish() is called even when Begin() fails,
// because it supplies the result.
int FakeWrite(const char* out, uint16_t Options) {
    WriterFrame frame(&ControlBlock, Options);
    if (frame.Begin(out, quillary::OutputShape::File, out)) WriteFile(frame.Path(), "new");
    return EndWriterEntry(frame.Finish(quillary::ReplaceExtension(out, ".BAK")));
}

// Replaces the ALQ entries for the duration of one test. Tests that need other formats replaced
// must restore those themselves.
class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old = ReplaceEntries(SH_FORMAT_ALQ, {FakeRead, FakeWrite});
        readerCalls = 0;
        readerResult = 0;
        readerOutOfMemory = false;
        bGlobalBreak = 0;
        // FakeRead() does not open the input; the contents let a test check that the file was left
        // alone.
        WriteFile(dir.File("x.alq"), "input");
    }
    void TearDown() override {
        ReplaceEntries(SH_FORMAT_ALQ, old);
        bGlobalBreak = 0;
    }
    // The options default to an empty record, so a call without them asks for the standard
    // behaviour.
    int Convert(const std::string& in, const char* out, uint16_t mask, E_SH_FORMAT format,
                const T_ConvertOptions& options = {}) {
        return ShConvertFile(in.c_str(), out, mask, format, options);
    }
    TempDir dir;
    FormatEntries old{};
};

// Three refusals, each with its own code: 8 for a mask that is empty or has a bit outside 0x3F,
// even beside valid ones as in 0x7F; 9 for the output format; 4 for an input whose extension names
// no format.
TEST_F(DriverTest, ArgumentChecksComeBeforeReading) {
    CapturedReports reports;
    EXPECT_EQ(Convert(dir.File("x.alq"), nullptr, 0, SH_FORMAT_ALQ), 8);
    EXPECT_EQ(Convert(dir.File("x.alq"), nullptr, 0x40, SH_FORMAT_ALQ), 8);
    EXPECT_EQ(Convert(dir.File("x.alq"), nullptr, 0x7F, SH_FORMAT_ALQ), 8);
    EXPECT_EQ(Convert(dir.File("x.alq"), nullptr, 0x3F, SH_FORMAT_INVALID), 9);
    EXPECT_EQ(Convert(dir.File("x.ALQ"), nullptr, 0x3F, SH_FORMAT_ALQ), 4);
    EXPECT_EQ(Convert(dir.File("x"), nullptr, 0x3F, SH_FORMAT_ALQ), 4);
    EXPECT_EQ(readerCalls, 0);
    // The "Processing" line may come before the checks, but no other line may follow it.
    for (const std::string& line : reports.lines) {
        EXPECT_EQ(line.rfind("Processing '", 0), 0u) << line;
    }
}

TEST_F(DriverTest, FormatsWithoutEntriesAreRefusedBeforeAnythingIsTouched) {
    // Null entries stand for a format that is known by its extension but has no reader or writer.
    // The old pair is kept and put back at the end of the test.
    FormatEntries ksf = ReplaceEntries(SH_FORMAT_KSF, {nullptr, nullptr});
    WriteFile(dir.File("x.ksf"), "keep me");
    CapturedReports reports;
    // The output would have been x.ksf, which exists. The refusal must come before that file is
    // moved to x.BAK.
    EXPECT_EQ(Convert(dir.File("x.alq"), nullptr, 0x3F, SH_FORMAT_KSF), 9);
    EXPECT_EQ(Convert(dir.File("x.ksf"), dir.File("y.alq").c_str(), 0x3F, SH_FORMAT_ALQ), 4);
    EXPECT_EQ(readerCalls, 0);
    EXPECT_EQ(ReadFile(dir.File("x.ksf")), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.BAK")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("y.alq")));
    ReplaceEntries(SH_FORMAT_KSF, ksf);
}

TEST_F(DriverTest, ExistingOutputBecomesBakReplacingAnOlderOne) {
    WriteFile(dir.File("out.alq"), "previous");
    WriteFile(dir.File("out.BAK"), "older");
    CapturedReports reports;
    EXPECT_EQ(Convert(dir.File("x.alq"), dir.File("out.alq").c_str(), 0x3F, SH_FORMAT_ALQ), 0);
    EXPECT_EQ(ReadFile(dir.File("out.alq")), "new");
    EXPECT_EQ(ReadFile(dir.File("out.BAK")), "previous");
    // A successful conversion prints two lines, the start and the completion; progress goes a
    // separate way and ends with an empty text.
    ASSERT_EQ(reports.lines.size(), 2u);
    EXPECT_EQ(reports.lines[0], "Processing '" + dir.File("x.alq") + "'\n");
    EXPECT_EQ(reports.lines[1].rfind("Completed ", 0), 0u);
    EXPECT_EQ(reports.progress.back(), "");
}

// The given name has no extension, so the output is out.alq beside the existing "out". A search
// for the last dot in the whole path would find the one in "shows.v2" and produce names such as
// shows.BAK.
TEST_F(DriverTest, DotsInDirectoriesDoNotMoveTheOutput) {
    ASSERT_EQ(mkdir(dir.File("shows.v2").c_str(), 0700), 0);
    WriteFile(dir.File("shows.v2/out"), "other file");
    WriteFile(dir.File("shows.v2/out.alq"), "previous");
    CapturedReports reports;
    EXPECT_EQ(Convert(dir.File("x.alq"), dir.File("shows.v2/out").c_str(), 0x3F, SH_FORMAT_ALQ), 0);
    EXPECT_EQ(ReadFile(dir.File("shows.v2/out.alq")), "new");
    EXPECT_EQ(ReadFile(dir.File("shows.v2/out.BAK")), "previous");
    EXPECT_EQ(ReadFile(dir.File("shows.v2/out")), "other file");
    EXPECT_FALSE(std::filesystem::exists(dir.File("shows.BAK")));
}

TEST_F(DriverTest, FailedBackupKeepsTheOnlyCopy) {
    WriteFile(dir.File("out.alq"), "precious");
    // A directory of the backup's name cannot be replaced by a file.
    ASSERT_EQ(mkdir(dir.File("out.BAK").c_str(), 0700), 0);
    // With a file inside, the directory cannot be removed as an empty one either.
    WriteFile(dir.File("out.BAK/inside"), "x");
    CapturedReports reports;
    EXPECT_EQ(Convert(dir.File("x.alq"), dir.File("out.alq").c_str(), 0x3F, SH_FORMAT_ALQ), 5);
    // The old output must still be under its own name: if it cannot be kept as a backup, the new
    // file may not take its place.
    EXPECT_EQ(ReadFile(dir.File("out.alq")), "precious");
    EXPECT_NE(reports.All().find("BadWrite '" + dir.File("out.alq") + "'"), std::string::npos);
}

TEST_F(DriverTest, UncreatableOutputGivesBadWrite) {
    CapturedReports reports;
    EXPECT_EQ(
        Convert(dir.File("x.alq"), dir.File("no/such/dir/o.alq").c_str(), 0x3F, SH_FORMAT_ALQ), 5);
    EXPECT_EQ(ReadFile(dir.File("x.alq")), "input");
    EXPECT_NE(reports.All().find("BadWrite"), std::string::npos);
    EXPECT_EQ(reports.All().find("Completed"), std::string::npos);
}

// A reader's failure code is passed on unchanged and the writer leaves no file. An abort gives 0
// instead, and the missing "Completed" line is what tells it from success.
TEST_F(DriverTest, ReaderFailureAndAbortWriteNothing) {
    CapturedReports reports;
    readerResult = 6;
    EXPECT_EQ(Convert(dir.File("x.alq"), dir.File("o.alq").c_str(), 0x3F, SH_FORMAT_ALQ), 6);
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.alq")));
    readerResult = 0;
    bGlobalBreak = 1;
    EXPECT_EQ(Convert(dir.File("x.alq"), dir.File("o.alq").c_str(), 0x3F, SH_FORMAT_ALQ), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.alq")));
    EXPECT_EQ(reports.All().find("Completed"), std::string::npos);
}

TEST_F(DriverTest, EveryResultCodeHasItsOwnText) {
    // The plain 1 is added to the named results, so a code without a name in this list needs a
    // text of its own as well.
    const int codes[] = {
        SH_RESULT_OK,        SH_RESULT_READ_FAILED, SH_RESULT_BAD_INPUT,  SH_RESULT_CANNOT_WRITE,
        SH_RESULT_NO_MEMORY, SH_RESULT_BAD_MASK,    SH_RESULT_BAD_OUTPUT, 1};
    std::set<std::string> texts;
    for (int code : codes) {
        const std::string text = ShResultText(code);
        EXPECT_FALSE(text.empty()) << code;
        // The insertion reports false when the text is already in the set, which means that two
        // codes share it.
        EXPECT_TRUE(texts.insert(text).second) << code << " shares its text: " << text;
    }
}

// The options reach the writer and the diagnostics through globals, so each conversion has to set
// them anew. The first call keeps the old file and raises the level to 9; the second, without
// options, replaces the file and returns to level 3.
TEST_F(DriverTest, OptionsOfOneConversionDoNotCarryOverToTheNext) {
    WriteFile(dir.File("out.alq"), "previous");
    CapturedReports reports;
    T_ConvertOptions keep;
    keep.bKeepExisting = true;
    keep.uDiagLevel = 9;
    EXPECT_EQ(Convert(dir.File("x.alq"), dir.File("out.alq").c_str(), 0x3F, SH_FORMAT_ALQ, keep),
              SH_RESULT_CANNOT_WRITE);
    EXPECT_EQ(ReadFile(dir.File("out.alq")), "previous");
    EXPECT_EQ(uDiagLevel, 9);

    EXPECT_EQ(Convert(dir.File("x.alq"), dir.File("out.alq").c_str(), 0x3F, SH_FORMAT_ALQ),
              SH_RESULT_OK);
    EXPECT_EQ(ReadFile(dir.File("out.alq")), "new");
    EXPECT_EQ(uDiagLevel, 3);
}

// The exception from the reader must not leave ShConvertFile(): it becomes a result code and no
// output is made.
TEST_F(DriverTest, RunningOutOfMemoryGivesTheOutOfMemoryCodeAndAReport) {
    CapturedReports reports;
    readerOutOfMemory = true;
    EXPECT_EQ(Convert(dir.File("x.alq"), dir.File("o.alq").c_str(), 0x3F, SH_FORMAT_ALQ),
              SH_RESULT_NO_MEMORY);
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.alq")));
    bool diagnosed = false;
    for (const T_Report& r : reports.reports)
        diagnosed |= r.eKind == E_reportDiagnostic && r.uLevel == 0 && r.eSeverity == E_sevError;
    EXPECT_TRUE(diagnosed) << reports.All();
    EXPECT_EQ(reports.All().find("Completed"), std::string::npos);
}

} // namespace
