// CSV tests: the store lives in a scratch directory, the control block is
// set up as a reader leaves it, and everything is released at the end.
#pragma once

#include "alq/core/engine_globals.h"
#include "alq/core/str_printf.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "alq/store/typed_access.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace quillary::test {

// Items for the store, with the levels they carry.
inline T_Cue Cue(uint16_t uNumber, uint16_t uPart = 1, const char* text = "") {
    T_Cue cue = DefCue;
    cue.uNumber = uNumber;
    cue.uPart = uPart;
    std::strncpy(cue.sText, text, sizeof cue.sText - 1);
    return cue;
}
template <std::size_t N> void Text(char (&sText)[N], const char* text) {
    std::memset(sText, 0, N);
    std::strncpy(sText, text, N - 1);
}
// Levels of the item about to be stored.
inline void Levels(std::initializer_list<T_ChanRec> levels) {
    ClearChans(ControlBlock.pChans);
    for (const T_ChanRec& r : levels)
        ASSERT_TRUE(SetChan(ControlBlock.pChans, r.Num, r.Level, r.Flags));
}

class CsvTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(StoClearAll(), RC_OK);
        setenv("ALQTMP", storeDir.Path().c_str(), 1);
        bGlobalBreak = 0;
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 9999, 8192));
    }
    void TearDown() override {
        bGlobalBreak = 0;
        ShFreeControlBlock(&ControlBlock);
        EXPECT_EQ(StoClearAll(), RC_OK);
        unsetenv("ALQTMP");
    }

    // The lines of a report with this code (and line, when not 0).
    int CountReports(uint16_t code, unsigned line = 0) const {
        const std::string prefix = StrPrintf("%04d-", code);
        const std::string at = StrPrintf("at line %5d\n", line);
        int n = 0;
        for (const std::string& l : reports.lines)
            if (l.rfind(prefix, 0) == 0 && (line == 0 || l.find(at) != std::string::npos)) ++n;
        return n;
    }
    bool Reported(const std::string& text) const {
        return reports.All().find(text) != std::string::npos;
    }

    TempDir storeDir;
    TempDir work;
    CapturedReports reports;
};

} // namespace quillary::test
