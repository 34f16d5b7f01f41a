// Runs the built quillary-cli as a program: its exit status, standard output
// and standard error.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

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
}

TEST(Cli, LogFileWithDashR) {
    TempDir dir;
    WriteFile(dir.File("show.alq"), "x");
    CliRun r = RunCli(dir, "-r show.alq");
    EXPECT_EQ(r.status, 9);
    EXPECT_TRUE(std::filesystem::exists(dir.File("ALQ.LOG")));
}

} // namespace
