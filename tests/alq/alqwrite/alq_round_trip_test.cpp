// ALQ -> store -> ALQ: a show written and read back is the same show, within
// the limits of the text format, and a second pass changes nothing.
#include "alq/alqread/alq_reader.h"
#include "alq/alqread/key_codes.h"
#include "alq/alqwrite/alq_writer.h"
#include "alq/core/utilities.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "alq/store/typed_access.h"
#include "support/show_dump.h"
#include "support/show_generator.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using quillary::test::CapturedReports;
using quillary::test::DumpShow;
using quillary::test::GenerateShow;
using quillary::test::ReadFile;
using quillary::test::TempDir;

namespace {

class AlqRoundTrip : public ::testing::Test {
  protected:
    void SetUp() override {
        SortKeyTable(&ktKeyWords);
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 9999, 8192));
    }
    void TearDown() override {
        ShFreeControlBlock(&ControlBlock);
        StoClearAll();
    }
    // Writes the store as ALQ, reads it back and returns the file written.
    std::string WriteAndRead(const std::string& name) {
        std::string path = dir.File(name);
        EXPECT_EQ(ShWriteAlqFile(path.c_str(), 0x3F), 0);
        ShFreeControlBlock(&ControlBlock);
        EXPECT_EQ(StoRewind(STO_ALL_KINDS, STO_ALL_PAGES), RC_NOMORE);
        EXPECT_EQ(ShReadAlqFile(path.c_str()), 0);
        return ReadFile(path);
    }
    TempDir dir;
};

TEST_F(AlqRoundTrip, GeneratedShowsComeBackUnchanged) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        CapturedReports reports;
        ShFreeControlBlock(&ControlBlock);
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 9999, 8192));
        GenerateShow(&ControlBlock, 60, seed);
        std::string original = DumpShow(ControlBlock);
        std::string first = WriteAndRead("first.alq");
        std::string once = DumpShow(ControlBlock);
        EXPECT_EQ(once, original);
        std::string second = WriteAndRead("second.alq");
        EXPECT_EQ(second, first);
        EXPECT_EQ(DumpShow(ControlBlock), once);
        // Preset-focus values stand raw in the "Chan" line, where values above
        // 100 draw a warning before "$$PrFocus" restores them.
        for (const std::string& line : reports.lines)
            EXPECT_TRUE(line.rfind("ErrDONE", 0) == 0 || line.rfind("8805-", 0) == 0) << line;
        StoClearAll();
    }
}

} // namespace
