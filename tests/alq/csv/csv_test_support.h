// CSV tests: the store lives in a scratch directory, the control block is
// set up as a reader leaves it, and everything is released at the end.
#pragma once

#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "alq/store/typed_access.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace quillary::test {

// A copy of a field of a packed record: the checks take their values by
// reference, which a packed field cannot give.
template <class T> T V(T value) {
    return value;
}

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

// A small show touching every encoding of the set.
inline void StoreSmallShow() {
    T_Cue cue = Cue(15, 1, "Say \"hi\", then go");
    cue.timeUp = 30;
    cue.timeUpDelay = 5;
    cue.timeDown = TIME_NONE;
    cue.timeDownDelay = 7; // means nothing without its fade time
    cue.timeFollowOn = TIME_MANUAL;
    cue.uLink = 20;
    cue.uLoops = 3;
    cue.uProfileUp = 4;
    cue.uProfileDown = 5;
    cue.uRemote = 125;
    cue.uMacro = U16_NOT_GIVEN;
    cue.bSplitFader = 1;
    Levels({{12 * 256 + 1, 255, CHAN_BLOCKED}, {12 * 256 + 5, 7, CHAN_PRESET}});
    ASSERT_EQ(StoreCue(&cue, &ControlBlock), RC_OK);
    T_Cue plain = Cue(20);
    Levels({});
    ASSERT_EQ(StoreCue(&plain, &ControlBlock), RC_OK);

    T_Group group = DefGroup;
    group.uNumber = 30;
    Text(group.sText, "Front wash");
    Levels({{257, 128, 0}});
    ASSERT_EQ(StoreGroup(&group, &ControlBlock), RC_OK);

    T_Sub sub = DefSub;
    sub.uNumber = 3;
    sub.uPage = 6;
    Text(sub.sText, "Sub");
    sub.timeUp = 10;
    sub.eBumpMode = E_BumpOut;
    sub.bOverRange = 1;
    sub.uEffect = 7;
    sub.uGroup = 25;
    Levels({{120 * 256 + 120, 0, 0}});
    ASSERT_EQ(StoreSub(&sub, &ControlBlock), RC_OK);

    T_FxHead head = DefFxHead;
    head.uNumber = 4;
    Text(head.sText, "Chase me");
    head.eFxLevel = E_FxLevelNormInv;
    head.eFxType = E_FxTypeBuild;
    head.eFxDir = E_FxDirBounce;
    head.timeStep = TIME_FX_NONE;
    head.timeFadeIn = TIME_MANUAL;
    head.timeDwell = 0;
    head.timeFadeOut = 15;
    head.uLow = U16_NONE;
    head.uHigh = 100;
    ASSERT_EQ(StoreFxHead(&head, &ControlBlock), RC_OK);
    T_FxStep step = DefStep;
    step.uStep = 1;
    step.timeStep = 10;
    step.timeFadeIn = TIME_FX_NONE;
    step.timeDwell = TIME_MANUAL;
    step.timeFadeOut = 0;
    step.uLow = 0;
    step.uHigh = U16_NOT_GIVEN;
    Levels({{9 * 256 + 1, 200, 0}});
    ASSERT_EQ(StoreFxStep(4, &step, &ControlBlock), RC_OK);

    ASSERT_TRUE(SetDimmer(&ControlBlock.pDimmers[0], 8193, 12 * 256, 90, 2, 0, 5, 0, 0,
                          DIM_6K | DIM_FIRST));
    ASSERT_TRUE(SetDimmer(&ControlBlock.pDimmers[0], 8192, 3 * 256 + 3, U16_NOT_GIVEN,
                          U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN,
                          0));
    ASSERT_TRUE(SetDimmer(
        &ControlBlock.pDimmers[1], 1, U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, 8, U16_NOT_GIVEN,
        7, 9, DIM_MUX | DIM_SWAP_PAN_TILT | DIM_INVERT_PAN | DIM_INVERT_TILT | DIM_LAST));
    ClearChans(ControlBlock.pChans);
}

class CsvTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(StoClearAll(), RC_OK);
        ASSERT_EQ(ShLoadMessageFile(QUILLARY_SOURCE_DIR "/data/quillary.msg"), 0);
        setenv("ALQTMP", storeDir.Path().c_str(), 1);
        bGlobalBreak = 0;
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 9999, 8192));
    }
    void TearDown() override {
        bGlobalBreak = 0;
        ShFreeControlBlock(&ControlBlock);
        EXPECT_EQ(StoClearAll(), RC_OK);
        unsetenv("ALQTMP");
        ShUnloadMessageFile();
    }

    // The lines of a report with this code (and line, when not 0).
    int CountReports(uint16_t code, unsigned line = 0) const {
        int n = 0;
        for (const T_Report& r : reports.reports)
            if (r.uCode == code && (line == 0 || r.ulLine == line)) ++n;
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
