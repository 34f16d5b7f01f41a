#include "alq/driver/cl_args.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

int Parse(std::vector<const char*> words, CL_ARGS& args) {
    return ArgProcessClArguments(static_cast<int>(words.size()), words.data(), &args);
}

TEST(ClArgs, DefaultsAndOptions) {
    CL_ARGS a;
    ASSERT_EQ(Parse({"/s/a.alq"}, a), 0);
    EXPECT_EQ(a.OptionFlags, 0x3F);
    EXPECT_EQ(a.OutputFormat, SH_FORMAT_INVALID);
    EXPECT_EQ(a.InFilename, "/s/a.alq");
    EXPECT_EQ(a.OutFilename, "");

    struct Case {
        std::vector<const char*> words;
        uint16_t mask;
        E_SH_FORMAT format;
    };
    const Case cases[] = {
        {{"/cg"}, 0x01, SH_FORMAT_INVALID},
        {{"-c", "-G"}, 0x03, SH_FORMAT_INVALID},
        {{"-s", "-f", "-p", "-l"}, 0x3C, SH_FORMAT_INVALID},
        {{"-os"}, 0x3F, SH_FORMAT_KSF},
        {{"/OA"}, 0x3F, SH_FORMAT_ALQ},
        {{"-oC"}, 0x3F, SH_FORMAT_CSV},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Parse(c.words, a), 0) << c.words[0];
        EXPECT_EQ(a.OptionFlags, c.mask) << c.words[0];
        EXPECT_EQ(a.OutputFormat, c.format) << c.words[0];
    }

    ASSERT_EQ(Parse({"-q", "-r", "-e", "-h", "/d3"}, a), 0);
    EXPECT_TRUE(a.QuietMode && a.LogFile && a.QuitIfExists && a.Help);
    EXPECT_EQ(a.DiagnosticLevel, 3);
    EXPECT_TRUE(a.DiagnosticGiven);
    ASSERT_EQ(Parse({"-?"}, a), 0);
    EXPECT_TRUE(a.Help);
    EXPECT_FALSE(a.DiagnosticGiven);
}

TEST(ClArgs, Errors) {
    const std::vector<std::vector<const char*>> bad = {
        {"/D12"}, {"/D"}, {"-dx"}, {"-o"}, {"-ox"}, {"-oax"}, {"-z"}, {"a.alq", "b.alq", "c.alq"},
    };
    CL_ARGS a;
    for (const auto& words : bad) EXPECT_EQ(Parse(words, a), 1) << words[0];
}

TEST(ClArgs, NamesAreCompleted) {
    quillary::test::TempDir dir;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    std::string cwd = std::filesystem::current_path().string();
    quillary::test::WriteFile("oa", "a file named like an option");
    CL_ARGS a;
    EXPECT_EQ(Parse({"a.alq", "/x/show.csv/"}, a), 0);
    EXPECT_EQ(a.InFilename, cwd + "/a.alq");
    EXPECT_EQ(a.OutFilename, "/x/show.csv");
    // "/oa" is a path when such a file exists at the root, else an option;
    // "/home/a.alq" is always a path.
    EXPECT_EQ(Parse({"/home/a.alq", "/oa"}, a), 0);
    EXPECT_EQ(a.InFilename, "/home/a.alq");
    EXPECT_EQ(a.OutputFormat, SH_FORMAT_ALQ);
    EXPECT_EQ(Parse({"sets/first.csv//", "-oa"}, a), 0);
    EXPECT_EQ(a.InFilename, cwd + "/sets/first.csv");
    ASSERT_EQ(chdir(old), 0);
}

} // namespace
