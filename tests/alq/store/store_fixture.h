// A store test: the store's private directory goes into a scratch directory
// of the test, and at the end the whole store is cleared and nothing may be
// left behind.
#pragma once

#include "alq/store/store_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace quillary::test {

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(StoClearAll(), RC_OK);
        ASSERT_EQ(ulStoreCount, 0u);
        setenv("ALQTMP", base.Path().c_str(), 1);
    }
    void TearDown() override {
        EXPECT_EQ(StoClearAll(), RC_OK);
        EXPECT_EQ(ulStoreCount, 0u);
        EXPECT_TRUE(StoreDirectory().empty());
        EXPECT_TRUE(std::filesystem::is_empty(base.Path())) << "store files left behind";
        StoHoldInMemory(STO_HELD_FILES_DEFAULT);
        unsetenv("ALQTMP");
    }

    static std::string PathOf(T_Item eItem, uint16_t uPage) {
        char name[32];
        EXPECT_NE(StoFileName(name, sizeof name, eItem, uPage), 0);
        return StoreDirectory() + "/" + name;
    }
    // Closes the file, writing its index, as the store does when it needs
    // the handle elsewhere.
    static void CloseFile(T_Item eItem, uint16_t uPage) {
        T_StoFile* file = nullptr;
        ASSERT_EQ(StoAccess(&file, E_StoClose, eItem, uPage), RC_OK);
        ASSERT_EQ(file->eMode, E_StoClose);
    }

    static T_Cue Cue(uint16_t uNumber, const char* text = "") {
        T_Cue cue{};
        cue.eItem = E_itemCue;
        cue.uNumber = uNumber;
        cue.uPage = 1;
        cue.uPart = 1;
        std::strncpy(cue.sText, text, sizeof cue.sText - 1);
        return cue;
    }

    TempDir base;
    CapturedReports reports;
};

} // namespace quillary::test
