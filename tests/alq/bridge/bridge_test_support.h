// Reading-bridge tests: the store in a scratch directory, the control block
// set up as the reader sets it, a channel table of a few channels, and
// console records built in the test.
#pragma once

#include "alq/bridge/ksf_read_bridge.h"
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/utilities.h"
#include "alq/store/control_block.h"
#include "alq/store/level_tracking.h"
#include "alq/store/store_files.h"
#include "alq/store/typed_access.h"
#include "lc/group_bits.h"
#include "lc/work_area.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace quillary::test {

// A copy of a packed field, for checks that take their values by reference.
template <class T> T V(T value) {
    return value;
}

constexpr std::uint32_t Ch(std::uint32_t Channel, std::uint32_t Attribute = 1) {
    return Channel * 256 + Attribute;
}

// Channels at internal indexes 0, 1, 2 and 3.
const std::vector<std::uint32_t> kTable = {Ch(10), Ch(20), Ch(30), Ch(30, 2)};

// One channel of a level group: its index, the level or preset number,
// whether it is recorded, and its bank (0 a plain level).
struct Lev {
    int index;
    std::uint16_t value;
    bool used = true;
    std::uint8_t bank = 0;
};

inline LC_GROUP_NORM Group(std::uint32_t hStruct, const std::vector<Lev>& levels,
                           std::uint16_t ctrl = 0x6000) {
    LC_GROUP_NORM g{};
    lcInitGroup(&g);
    g.hStruct = hStruct;
    g.Ctrl = ctrl;
    for (const Lev& l : levels) {
        if (l.used) SetUsed(g, l.index);
        if (l.bank != 0) {
            SetBankCode(g, l.index, l.bank);
            g.Val[l.index] = static_cast<std::uint8_t>(l.value);
        } else {
            g.Val[l.index] = static_cast<std::uint8_t>(l.value);
        }
    }
    return g;
}

inline LC_CMTSTR Text(std::uint32_t hStruct, const std::string& text) {
    LC_CMTSTR t{};
    t.hStruct = hStruct;
    std::memcpy(t.Str, text.data(), std::min<std::size_t>(text.size(), LC_TEXT_LEN));
    return t;
}

// The levels of a list: key -> (level, flags).
using LevelMap = std::map<std::uint32_t, std::pair<std::uint16_t, std::uint8_t>>;

inline LevelMap LevelsOf(T_Chans* pChans) {
    LevelMap out;
    RewindChans(pChans);
    T_ChanRec rec{};
    while (GetNextChanRec(pChans, &rec)) out[rec.Num] = {rec.Level, rec.Flags};
    return out;
}

class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(StoClearAll(), RC_OK);
        ASSERT_EQ(ShLoadMessageFile(QUILLARY_SOURCE_DIR "/data/quillary.msg"), 0);
        setenv("ALQTMP", storeDir.Path().c_str(), 1);
        bGlobalBreak = 0;
        ShLcError = 0;
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 0, 0));
        ShLcSetControl(&ControlBlock);
        ShLcResetRefused();
        ClearChanLevelStore();
        std::memset(SdRdWr.eushUChan, 0, sizeof SdRdWr.eushUChan);
        for (std::size_t i = 0; i < kTable.size(); ++i) SdRdWr.eushUChan[i] = kTable[i];
        SdRdWr.eusSubPage = 0;
    }
    void TearDown() override {
        ShLcError = 0;
        ShLcSetControl(nullptr);
        ShFreeControlBlock(&ControlBlock);
        EXPECT_EQ(StoClearAll(), RC_OK);
        unsetenv("ALQTMP");
        ShUnloadMessageFile();
    }

    static T_Cue CueAt(std::uint16_t number, std::uint16_t part = 1) {
        T_Cue cue{};
        cue.uPart = part;
        EXPECT_EQ(GetCueStore(1, number, &cue, ControlBlock.pChans), RC_OK);
        return cue;
    }
    static bool HasCue(std::uint16_t number, std::uint16_t part = 1) {
        return StoFind(E_itemCue, 1, CueKey(number, part)) == RC_OK;
    }
    static T_Sub SubAt(std::uint16_t page, std::uint16_t number) {
        T_Sub sub{};
        EXPECT_EQ(GetSubStore(page, number, &sub, ControlBlock.pChans), RC_OK);
        return sub;
    }
    static bool HasSub(std::uint16_t page, std::uint16_t number) {
        return StoFind(E_itemSub, page, number) == RC_OK;
    }
    int CountReports(std::uint16_t code) const {
        int n = 0;
        for (const T_Report& r : reports.reports)
            if (r.eKind == E_reportException && r.uCode == code) ++n;
        return n;
    }
    int Asserts() const {
        int n = 0;
        for (const T_Report& r : reports.reports)
            if (r.eKind == E_reportDiagnostic && r.sMsg1 == "ASSERT") ++n;
        return n;
    }

    TempDir storeDir;
    CapturedReports reports;
};

} // namespace quillary::test
