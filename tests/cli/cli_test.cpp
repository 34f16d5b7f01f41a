// Runs the built quillary-cli as a program: its exit status, standard output
// and standard error.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using quillary::test::ReadFile;
using quillary::test::TempDir;
using quillary::test::WriteFile;

namespace {

// status is the exit status, or -1 if the shell did not end by a normal exit.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// The shell changes into dir first, so relative names in args are resolved there and outputs land
// there. args is left unquoted so that the shell splits it into words. The paths stand in single
// quotes and so must not contain one. Each run overwrites the files stdout and stderr in dir, so
// names used by a test must differ from these.
CliRun RunCli(const TempDir& dir, const std::string& args) {
    std::string cmd = "cd '" + dir.Path() + "' && '" + QUILLARY_BIN_DIR + "/quillary-cli' " + args +
                      " >'" + dir.File("stdout") + "' 2>'" + dir.File("stderr") + "'";
    int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(dir.File("stdout")),
            ReadFile(dir.File("stderr"))};
}

TEST(Cli, UsageErrorsExit64WithAUsageLine) {
    TempDir dir;
    // The first entry is a run with no arguments at all; the fourth has three file names, one more
    // than an input and an output.
    for (const char* args : {"", "-z a.alq", "-d12 a.alq", "a.alq b.alq c.alq", "-o a.alq"}) {
        CliRun r = RunCli(dir, args);
        EXPECT_EQ(r.status, 64) << args;
        EXPECT_NE(r.err.find("usage: quillary-cli"), std::string::npos) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

TEST(Cli, HelpGoesToStandardOutput) {
    TempDir dir;
    CliRun r = RunCli(dir, "-h");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: quillary-cli"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

TEST(Cli, RefusalsSayWhyOnStandardErrorEvenWhenQuiet) {
    TempDir dir;
    WriteFile(dir.File("show.xyz"), "x");
    WriteFile(dir.File("show.alq"), "x");
    CliRun r = RunCli(dir, "-q -oa show.xyz");
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    // The message gives the full path although the argument was relative, and -q does not hold it
    // back.
    EXPECT_EQ(r.err, "quillary-cli: input format not recognised: '" + dir.Path() +
                         "/show.xyz' (use .alq, .txt, .asc, .ksf or .csv)\n");

    // The input type is accepted this time, so the Processing line appears before the run is
    // refused for want of an output format. With -q, below, only that line disappears; the status
    // and the refusal stay the same.
    r = RunCli(dir, "show.alq");
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.out, "Processing '" + dir.Path() + "/show.alq'\n");
    EXPECT_EQ(r.err, "quillary-cli: no output format: give -oa, -oc or -os\n");

    r = RunCli(dir, "-q show.alq");
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quillary-cli: no output format: give -oa, -oc or -os\n");
}

TEST(Cli, ExistingOutputWithDashEIsLeftAlone) {
    TempDir dir;
    WriteFile(dir.File("show.alq"), "x");
    WriteFile(dir.File("show.csv"), "keep");
    // No output name is given, so it comes from the input: show.alq with -oc gives show.csv.
    // Standard output stays empty, so this refusal comes without even a Processing line.
    CliRun r = RunCli(dir, "-e -oc show.alq");
    EXPECT_EQ(r.status, 73);
    EXPECT_NE(r.err.find("show.csv' exists"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("show.csv")), "keep");
    EXPECT_EQ(r.out, "");

    // A set named after the show's title is refused by its writer.
    WriteFile(dir.File("titled.alq"), "Ident 3:0\nManufacturer Kelmar\nConsole MIRANTEX\nSet "
                                      "$Title Act One\nCue 1\nChan 1/50\nEndData\n");
    // Without -e this run creates the set that the next run must refuse to replace. Its name comes
    // from the $Title line, not from titled.alq.
    r = RunCli(dir, "-oc titled.alq");
    ASSERT_EQ(r.status, 0) << r.out;
    std::string cuelist = dir.File("Act One.csv/cuelist.csv");
    std::string before = ReadFile(cuelist);
    // Without this check, two empty texts would satisfy the comparison at the end.
    EXPECT_NE(before, "");
    r = RunCli(dir, "-e -oc titled.alq");
    // The refusal now comes as a numbered message on standard output with status 5, unlike the 73
    // and the standard error line above.
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.out.find("8853-"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(cuelist), before);
}

TEST(Cli, LogFileWithDashR) {
    TempDir dir;
    WriteFile(dir.File("show.alq"), "x");
    CliRun r = RunCli(dir, "-r show.alq");
    // The run fails because no output format is given, yet the log file must exist all the same.
    EXPECT_EQ(r.status, 9);
    EXPECT_TRUE(std::filesystem::exists(dir.File("ALQ.LOG")));
}

TEST(Cli, ConvertsAlqToAlq) {
    TempDir dir;
    WriteFile(dir.File("show.alq"), "Ident 3:0\r\nCue 1\r\nUp 5\r\nChan 1/50 2/100\r\n\r\n"
                                    "Cue 2\r\nText Blackout\r\nChan 1/0\r\nEndData\r\n");
    CliRun r = RunCli(dir, "-oa show.alq");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Searching backwards from position 0 can match only there, so this tests how the output
    // begins.
    EXPECT_EQ(r.out.rfind("Processing '" + dir.File("show.alq") + "'\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Completed "), std::string::npos);
    // The input already ends in .alq, so the output gets .al2 and the input is not overwritten.
    std::string written = ReadFile(dir.File("show.al2"));
    EXPECT_NE(written.find("Cue 1\r\nUp 5\r\n$$Tracking\r\nChan   1/50    2/100\r\n"),
              std::string::npos)
        << written;
    // Channel 1 stands at 50 in cue 1 and goes to 0 in cue 2, which is written as 1>0 rather than
    // with a slash.
    EXPECT_NE(written.find("Cue 2\r\nText Blackout\r\n$$Tracking\r\nChan   1>0  \r\n"),
              std::string::npos);

    // Quiet: only warnings, errors and diagnostics.
    WriteFile(dir.File("bad.alq"), "Ident 3:0\nCue 1\nChan 12345/50\nEndData\n");
    r = RunCli(dir, "-q -oa bad.alq out.alq");
    EXPECT_EQ(r.status, 0);
    // A bad channel number is only a warning, so the status stays 0. Lines count from 1, which
    // puts the Chan line at 3.
    EXPECT_EQ(r.out, "0201-W Invalid channel number  <12345> at line     3\n");
}

TEST(Cli, CtrlCStopsTheConversionAndLeavesNothingBehind) {
    TempDir dir;
    std::string tmp = dir.File("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    std::string input = dir.File("show.alq");
    // A named pipe as input lets the test decide how far the program can read before the signal
    // arrives. With an ordinary file the conversion could be over first.
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Temporary files go to a folder used by this run alone, so the check at the end that it
        // is empty concerns nothing else.
        setenv("ALQTMP", tmp.c_str(), 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        std::string cli = std::string(QUILLARY_BIN_DIR) + "/quillary-cli";
        execl(cli.c_str(), cli.c_str(), "-oa", input.c_str(), dir.File("out.alq").c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the child without running the exit handlers and
        // flushing the buffers it inherited from the test program.
        _exit(127);
    }
    // Opening a pipe for writing blocks until a reader opens it, so getting past this line means
    // that the child has opened its input.
    int fifo = open(input.c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    // Two cues but no EndData, and the pipe stays open: the reader sees neither an end mark nor an
    // end of file and has to wait for more.
    std::string start = "Ident 3:0\nCue 1\nChan 1/50\n\nCue 2\nChan 2/50\n\n";
    ASSERT_EQ(write(fifo, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    // Leaves the program time to take in both cues, so that the signal meets a conversion under
    // way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The program may have closed its input by now.
    signal(SIGPIPE, SIG_IGN);
    // A program still waiting for input gets the rest and then, through the close, an end of file,
    // so that waitpid does not wait for a blocked reader.
    std::string rest = "Cue 3\nChan 3/50\nEndData\n";
    (void)!write(fifo, rest.data(), rest.size());
    close(fifo);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The program must catch the signal and exit by itself; death by SIGINT would fail here. The
    // status 130 is 128 + 2, the shell's convention for SIGINT.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.alq")));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// An export of another console: one of its maker's keywords in every cue,
// and cues of a second cue page.
std::string ForeignExport() {
    std::string text = "IDENT 3:0\nMANUFACTURER ETC\nCONSOLE Orbis\n";
    for (int cue = 1; cue <= 8; ++cue) text += "CUE " + std::to_string(cue) + "\n$$StepTimes 1\n";
    for (int cue = 1; cue <= 7; ++cue) text += "CUE " + std::to_string(cue) + " 2\nUP 1\n";
    return text + "ENDDATA\n";
}

// Standard output without the "Completed" line, whose time varies.
std::string WithoutTiming(const std::string& out) {
    std::string kept;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        // end moves one past the newline, so a kept line includes it. A last line without a
        // newline runs to the end of the text, which also ends the loop.
        end = end == std::string::npos ? out.size() : end + 1;
        std::string line = out.substr(at, end - at);
        if (line.rfind("Completed in ", 0) != 0) kept += line;
        at = end;
    }
    return kept;
}

// The search resumes one character after each hit, so overlapping matches are all counted.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(Cli, RepeatedReportsAreShownFiveTimesAndCountedAtTheEnd) {
    TempDir dir;
    WriteFile(dir.File("export.asc"), ForeignExport());
    // Both texts end in "at line ", which the closing lines lack, so counting them counts only the
    // full reports.
    const std::string step = "8803-W Manufacturer keywords ignored  <$$StepTimes> at line ";
    const std::string page = "0043-W Page not read  <2> at line ";
    const std::string reports = step + "    5\n" + step + "    7\n" + step + "    9\n" + step +
                                "   11\n" + step + "   13\n" + page + "   20\n" + page + "   22\n" +
                                page + "   24\n" + page + "   26\n" + page + "   28\n";
    // Of eight keyword reports five are shown and three remain; of seven page reports two remain.
    // The limit applies to each message separately.
    const std::string closing =
        "8803-W Manufacturer keywords ignored  <$$StepTimes>: 3 more not shown\n"
        "0043-W Page not read  <2>: 2 more not shown\n";

    CliRun r = RunCli(dir, "-oa export.asc");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(WithoutTiming(r.out), "Processing '" + dir.File("export.asc") + "'\n" + reports +
                                        "I End of data\n" + closing);
    EXPECT_TRUE(std::filesystem::exists(dir.File("export.alq")));

    r = RunCli(dir, "-q -oa export.asc");
    EXPECT_EQ(r.out, reports + closing);

    // -v shows every line; the log file keeps every line whatever is shown.
    r = RunCli(dir, "-v -r -oa export.asc");
    EXPECT_EQ(Count(r.out, step), 8u);
    EXPECT_EQ(Count(r.out, page), 7u);
    EXPECT_EQ(Count(r.out, "more not shown"), 0u);
    r = RunCli(dir, "-q -r -oa export.asc");
    std::string log = ReadFile(dir.File("ALQ.LOG"));
    // Both runs with -r wrote to this log, yet it holds 8 reports and not 16: each run starts it
    // afresh.
    EXPECT_EQ(Count(log, step), 8u);
    EXPECT_EQ(Count(log, page), 7u);
    EXPECT_EQ(Count(log, "more not shown"), 0u);
}

TEST(Cli, CuePageChoosesTheCueListRead) {
    TempDir dir;
    WriteFile(dir.File("export.asc"), ForeignExport());
    CliRun r = RunCli(dir, "-q --cue-page 2 -oa export.asc paged.alq");
    EXPECT_EQ(r.status, 0) << r.err;
    // Now the cues of page 1 are the ones left out.
    EXPECT_EQ(Count(r.out, "0043-W Page not read  <1> at line "), 5u) << r.out;
    // Page 1 has eight cues, so three remain after the five shown.
    EXPECT_NE(r.out.find("0043-W Page not read  <1>: 3 more not shown\n"), std::string::npos);
    std::string written = ReadFile(dir.File("paged.alq"));
    // Two neighbouring matches may share a line end, which Count allows for. The seven are the UP
    // 1 lines found only in the cues of page 2.
    EXPECT_EQ(Count(written, "\r\nUp 1\r\n"), 7u) << written;
    EXPECT_EQ(Count(written, "\r\nCue "), 7u) << written;

    r = RunCli(dir, "--cue-page 0 -oa export.asc");
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("usage: quillary-cli"), std::string::npos);
}

TEST(Cli, ExportsOfOtherConsolesComeBackTheSameThroughAlq) {
    // The text written from a foreign export reads back to the same text.
    const struct {
        const char* fixture;
        const char* options;
    } cases[] = {
        {"large_desk.asc", ""},
        {"large_desk.asc", "--cue-page 2"},
        {"small_desk.asc", "--cue-page=2"},
        {"no_maker.asc", ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::filesystem::copy_file(std::string(QUILLARY_FIXTURES "/alq/foreign/") + c.fixture,
                                   dir.File("export.asc"));
        CliRun r = RunCli(dir, std::string(c.options) + " -oa export.asc first.alq");
        ASSERT_EQ(r.status, 0) << c.fixture << r.err;
        // The second run reads what the first one wrote, without a page option, since only the
        // chosen page was written.
        r = RunCli(dir, "-oa first.alq second.alq");
        ASSERT_EQ(r.status, 0) << c.fixture << r.err;
        // The whole output is compared, so a single warning about the program's own text would
        // fail the test.
        EXPECT_EQ(WithoutTiming(r.out),
                  "Processing '" + dir.File("first.alq") + "'\nI End of data\n")
            << c.fixture;
        std::string first = ReadFile(dir.File("first.alq"));
        // Keeps two files without cues from passing as equal.
        EXPECT_NE(first.find("\r\nCue "), std::string::npos) << c.fixture;
        EXPECT_EQ(ReadFile(dir.File("second.alq")), first) << c.fixture;
    }
}

} // namespace
