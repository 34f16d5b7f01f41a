/*
 * Checks how command line words become a CL_ARGS record: option letters, the cue page, and the
 * completion of file names. Each test passes a word list through Parse() and looks at the result
 * code, 0 or 1, and at the fields. One record is reused for many calls, so the tests also rely on
 * each call starting again from the defaults.
 */
#include "alq/driver/cl_args.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// The list holds only the arguments; no program name comes first, unlike in argv.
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
    // The first kind letter replaces the default mask 0x3F and later ones add to it: -c and -G
    // give 0x01 | 0x02 = 0x03. Only the first letter after the sign counts, so "/cg" gives 0x01.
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
    // The previous call gave /d3, so this shows that the record is reset.
    EXPECT_FALSE(a.DiagnosticGiven);
    EXPECT_FALSE(a.Verbose);
    EXPECT_EQ(a.CuePage, 1);
}

TEST(ClArgs, VerboseAndCuePage) {
    struct Case {
        std::vector<const char*> words;
        bool verbose;
        uint16_t page;
        const char* input;
    };
    const Case cases[] = {
        {{"-v", "a.asc"}, true, 1, "/a.asc"},
        {{"/V", "--cue-page", "2", "a.asc"}, true, 2, "/a.asc"},
        {{"a.asc", "--cue-page=65535"}, false, 65535, "/a.asc"},
        {{"--cue-page", "007", "a.asc"}, false, 7, "/a.asc"},
    };
    CL_ARGS a;
    for (const Case& c : cases) {
        ASSERT_EQ(Parse(c.words, a), 0) << c.words[0];
        EXPECT_EQ(bool(a.Verbose), c.verbose) << c.words[0];
        EXPECT_EQ(a.CuePage, c.page) << c.words[0];
        // Only the end is compared, because the name is completed with the current directory.
        EXPECT_TRUE(a.InFilename.ends_with(c.input)) << c.words[0];
        EXPECT_EQ(a.OutFilename, "") << c.words[0]; // the page is not a name
    }
}

TEST(ClArgs, Errors) {
    // The page must lie in 1 to 65535, so 0 and 65536 fail just outside it, and the twenty digits
    // exceed even 64 bits.
    const std::vector<std::vector<const char*>> bad = {
        {"/D12"},
        {"/D"},
        {"-dx"},
        {"-o"},
        {"-ox"},
        {"-oax"},
        {"-z"},
        {"a.alq", "b.alq", "c.alq"},
        {"--cue-page"},
        {"a.asc", "--cue-page"},
        {"--cue-page", "0"},
        {"--cue-page", "65536"},
        {"--cue-page", "99999999999999999999"},
        {"--cue-page", "-2"},
        {"--cue-page", "2x"},
        {"--cue-page="},
        {"--cue-page=x"},
        {"--cue-pages=2"},
        {"--verbose"},
        {"--"},
    };
    CL_ARGS a;
    for (const auto& words : bad) EXPECT_EQ(Parse(words, a), 1) << words[0];
}

TEST(ClArgs, NamesAreCompleted) {
    quillary::test::TempDir dir;
    // The current directory belongs to the whole process and is restored at the end. The checks in
    // between are EXPECT, so a failure does not skip that.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    std::string cwd = std::filesystem::current_path().string();
    // This file lies in the current directory, not at the root, so "/oa" below must still be read
    // as an option.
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
