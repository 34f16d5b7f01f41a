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

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun RunCli(const TempDir& dir, const std::string& args) {
    std::string cmd = "cd '" + dir.Path() + "' && '" + QUILLARY_BIN_DIR + "/quillary-cli' " + args +
                      " >'" + dir.File("stdout") + "' 2>'" + dir.File("stderr") + "'";
    int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(dir.File("stdout")),
            ReadFile(dir.File("stderr"))};
}

TEST(Cli, UsageErrorsExit64WithAUsageLine) {
    TempDir dir;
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
    EXPECT_EQ(r.err, "quillary-cli: input format not recognised: '" + dir.Path() +
                         "/show.xyz' (use .alq, .txt, .ksf or .csv)\n");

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
    CliRun r = RunCli(dir, "-e -oc show.alq");
    EXPECT_EQ(r.status, 73);
    EXPECT_NE(r.err.find("show.csv' exists"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("show.csv")), "keep");
    EXPECT_EQ(r.out, "");

    // A set named after the show's title is refused by its writer.
    WriteFile(dir.File("titled.alq"), "Ident 3:0\nManufacturer Kelmar\nConsole MIRANTEX\nSet "
                                      "$Title Act One\nCue 1\nChan 1/50\nEndData\n");
    r = RunCli(dir, "-oc titled.alq");
    ASSERT_EQ(r.status, 0) << r.out;
    std::string cuelist = dir.File("Act One.csv/cuelist.csv");
    std::string before = ReadFile(cuelist);
    EXPECT_NE(before, "");
    r = RunCli(dir, "-e -oc titled.alq");
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.out.find("8853-"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(cuelist), before);
}

TEST(Cli, LogFileWithDashR) {
    TempDir dir;
    WriteFile(dir.File("show.alq"), "x");
    CliRun r = RunCli(dir, "-r show.alq");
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
    EXPECT_EQ(r.out.rfind("Processing '" + dir.File("show.alq") + "'\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Completed "), std::string::npos);
    std::string written = ReadFile(dir.File("show.al2"));
    EXPECT_NE(written.find("Cue 1\r\nUp 5\r\n$$Tracking\r\nChan   1/50    2/100\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("Cue 2\r\nText Blackout\r\n$$Tracking\r\nChan   1>0  \r\n"),
              std::string::npos);

    // Quiet: only warnings, errors and diagnostics.
    WriteFile(dir.File("bad.alq"), "Ident 3:0\nCue 1\nChan 12345/50\nEndData\n");
    r = RunCli(dir, "-q -oa bad.alq out.alq");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0201-W Invalid channel number  <12345> at line     3\n");
}

TEST(Cli, CtrlCStopsTheConversionAndLeavesNothingBehind) {
    TempDir dir;
    std::string tmp = dir.File("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    std::string input = dir.File("show.alq");
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("ALQTMP", tmp.c_str(), 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        std::string cli = std::string(QUILLARY_BIN_DIR) + "/quillary-cli";
        execl(cli.c_str(), cli.c_str(), "-oa", input.c_str(), dir.File("out.alq").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int fifo = open(input.c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    std::string start = "Ident 3:0\nCue 1\nChan 1/50\n\nCue 2\nChan 2/50\n\n";
    ASSERT_EQ(write(fifo, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The program may have closed its input by now.
    signal(SIGPIPE, SIG_IGN);
    std::string rest = "Cue 3\nChan 3/50\nEndData\n";
    (void)!write(fifo, rest.data(), rest.size());
    close(fifo);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.alq")));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

} // namespace
