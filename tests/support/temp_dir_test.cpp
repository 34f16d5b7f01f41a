// The tests' scratch directory: fresh, private, and gone with its files.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quillary::test {
namespace {

namespace fs = std::filesystem;

TEST(TempDirTest, EachIsFreshPrivateAndRemovedWithEverythingInIt) {
    // Declared outside the block so that the path outlives the directory.
    std::string gone;
    {
        // Both live at once under one prefix, so only the random suffix can keep them apart.
        const TempDir a("quillary-probe");
        const TempDir b("quillary-probe");
        EXPECT_NE(a.Path(), b.Path());
        for (const TempDir* dir : {&a, &b}) {
            EXPECT_TRUE(fs::is_directory(dir->Path())) << dir->Path();
            EXPECT_TRUE(fs::is_empty(dir->Path())) << dir->Path();
            // The mask drops the set-id and sticky bits; what remains must be 0700, with nothing
            // for group or others.
            EXPECT_EQ(fs::status(dir->Path()).permissions() & fs::perms::all, fs::perms::owner_all)
                << dir->Path();
            EXPECT_EQ(fs::path(dir->Path()).filename().string().rfind("quillary-probe-", 0), 0u)
                << dir->Path();
        }
        EXPECT_EQ(a.File("cue.alq"), a.Path() + "/cue.alq");
        // A nested file means that removal has to be recursive to succeed.
        ASSERT_TRUE(fs::create_directories(a.File("set.csv/deeper")));
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next check.
        std::ofstream(a.File("set.csv/deeper/cuelist.csv")) << "data";
        ASSERT_TRUE(fs::exists(a.File("set.csv/deeper/cuelist.csv")));
        gone = a.Path();
    }
    EXPECT_FALSE(fs::exists(gone)) << gone;
}

} // namespace
} // namespace quillary::test
