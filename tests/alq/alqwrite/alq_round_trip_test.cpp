// ALQ -> store -> ALQ: a show written and read back is the same show, within
// the limits of the text format, and a second pass changes nothing.
#include "alq/alqread/alq_reader.h"
#include "alq/alqread/key_codes.h"
#include "alq/alqwrite/alq_writer.h"
#include "alq/core/diagnostics.h"
#include "alq/core/message_file.h"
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

// The first line where two long texts differ (a full diff of a large show
// would take minutes).
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    std::size_t start = a.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    auto line = [start](const std::string& s) {
        return s.substr(start, s.find('\n', start) - start);
    };
    return "first difference:\n  " + line(a) + "\n  " + line(b);
}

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
    // Four small shows and a large one.
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        CapturedReports reports;
        ShFreeControlBlock(&ControlBlock);
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 9999, 8192));
        GenerateShow(&ControlBlock, seed == 5 ? 1500 : 60, seed);
        std::string original = DumpShow(ControlBlock);
        std::string first = WriteAndRead("first.alq");
        std::string once = DumpShow(ControlBlock);
        EXPECT_TRUE(once == original) << FirstDifference(once, original);
        std::string second = WriteAndRead("second.alq");
        EXPECT_TRUE(second == first) << FirstDifference(second, first);
        std::string twice = DumpShow(ControlBlock);
        EXPECT_TRUE(twice == once) << FirstDifference(twice, once);
        // Preset-focus values stand raw in the "Chan" line, where values above
        // 100 draw a warning before "$$PrFocus" restores them.
        for (const T_Report& r : reports.reports)
            EXPECT_TRUE(
                r.uCode == ErrLEVEL3 ||
                (r.eKind == E_reportLine && r.sText == ShGetMessage("ErrDONE") + std::string("\n")))
                << r.sText;
        if (HasFailure()) break;
        StoClearAll();
    }
}

} // namespace

namespace {

// What ALQ text cannot carry: each limit, shown on the smallest show.
class AlqFormatLimits : public AlqRoundTrip {
  protected:
    static T_Cue Cue(uint16_t number, uint16_t part, T_PartStat stat) {
        T_Cue c = DefCue;
        c.uNumber = number;
        c.uPage = 1;
        c.uPart = part;
        c.ePartStat = stat;
        return c;
    }
    void Chan(uint32_t key, uint16_t level, uint8_t flags) {
        ASSERT_TRUE(SetChan(ControlBlock.pChans, key, level, flags));
    }
    void PutCue(const T_Cue& c) {
        ASSERT_EQ(StoreCue(&c, &ControlBlock), 0u);
        ClearChans(ControlBlock.pChans);
    }
    // The show after one pass through ALQ text.
    std::string RoundTrip() {
        CapturedReports reports;
        WriteAndRead("limits.alq");
        reportLines = reports.All();
        return DumpShow(ControlBlock);
    }
    std::string reportLines;
};

TEST_F(AlqFormatLimits, FirstPartsKeepTheirTrackedLevelsAndTakeTheModeOfTheirLastLevels) {
    // A first part is read as blocking: "$$Tracking" keeps its levels that
    // are not blocked, and blocked ones after them leave the part blocking.
    T_Cue tracked = Cue(10, 1, E_partNone);
    tracked.eQMode = E_QTracking;
    Chan(1 * 256 + 1, 255, 0x11);
    PutCue(tracked);
    T_Cue mixed = Cue(20, 1, E_partNone);
    mixed.eQMode = E_QTracking;
    Chan(1 * 256 + 1, 255, 0x11);
    Chan(2 * 256 + 1, 128, 0x13);
    PutCue(mixed);
    std::string show = RoundTrip();
    EXPECT_NE(show.find("cue 10 page=1 part=1 mode=0 "), std::string::npos) << show;
    EXPECT_NE(show.find("cue 20 page=1 part=1 mode=1 "), std::string::npos) << show;
    EXPECT_EQ(show.find("chan 1.1 level=255 flags=0x13"), std::string::npos) << show;
    EXPECT_NE(show.find("chan 2.1 level=128 flags=0x13"), std::string::npos) << show;
}

TEST_F(AlqFormatLimits, LevelsAndCurvePointsPassThroughWholePercent) {
    Chan(2 * 256 + 1, 100, 0x13); // 39.2 % -> 39 % -> 99
    PutCue(Cue(10, 1, E_partNone));
    T_Profile p = DefProfile;
    p.uNumber = 4;
    p.Used[100 / 16] |= 1u << (100 % 16); // input 100 = 39.2 %
    p.aiCurve[100] = 200;                 // 78.4 %
    ASSERT_EQ(StoreProfile(&p, &ControlBlock), 0u);
    std::string show = RoundTrip();
    EXPECT_NE(show.find("chan 2.1 level=99 flags=0x13"), std::string::npos) << show;
    EXPECT_NE(show.find("profile 4 text=''\n    99@199\n"), std::string::npos) << show;
}

TEST_F(AlqFormatLimits, EffectStepChannelsComeBackAsControlChannels) {
    T_FxHead h = DefFxHead;
    h.uNumber = 2;
    ASSERT_EQ(StoreFxHead(&h, &ControlBlock), 0u);
    T_FxStep s = DefStep;
    s.uStep = 1;
    Chan(7 * 256 + 1, 255, 0x11);
    ASSERT_EQ(StoreFxStep(2, &s, &ControlBlock), 0u);
    std::string show = RoundTrip();
    EXPECT_NE(show.find("fxstep 1 "), std::string::npos) << show;
    EXPECT_NE(show.find("chan 7.1 level=255 flags=0x01"), std::string::npos) << show;
}

TEST_F(AlqFormatLimits, EffectZeroIsReportedUnused) {
    T_FxHead h = DefFxHead;
    h.uNumber = 0;
    ASSERT_EQ(StoreFxHead(&h, &ControlBlock), 0u);
    std::string show = RoundTrip();
    EXPECT_EQ(show.find("fxhead"), std::string::npos) << show;
    EXPECT_NE(reportLines.find("8866-I"), std::string::npos) << reportLines;
}

TEST_F(AlqFormatLimits, MultiplexedDimmersAreNotWritten) {
    constexpr uint16_t K = U16_NOT_GIVEN;
    SetDimmer(&ControlBlock.pDimmers[0], 5, K, K, K, K, K, K, K, DIM_MUX);
    SetDimmer(&ControlBlock.pDimmers[0], 6, K, K, K, K, K, K, K, K);
    std::string show = RoundTrip();
    EXPECT_EQ(show.find("dimmer 5 "), std::string::npos) << show;
    EXPECT_NE(show.find("dimmer 6 "), std::string::npos) << show;
}

TEST_F(AlqFormatLimits, CueFieldsThatComeBackChanged) {
    T_Cue a = Cue(10, 1, E_partNone);
    a.uProfileUp = 3; // "$$Profile 3 0" is written "$$Profile 3"
    a.timeUp = 50;    // an up time alone stands for both
    std::strcpy(a.sText, "Storm! then calm");
    PutCue(a);
    // Parts that came as 3 then 1 come back with the lowest part first.
    PutCue(Cue(20, 3, E_partFirst));
    PutCue(Cue(20, 1, E_partOther));
    std::string show = RoundTrip();
    EXPECT_NE(show.find("cue 10 page=1 part=1 mode=1 fx=65534 follow=4294967294 up=50 down=50 "),
              std::string::npos)
        << show;
    EXPECT_NE(show.find("profup=3 profdown=3 "), std::string::npos) << show;
    EXPECT_NE(show.find("text='Storm'"), std::string::npos) << show;
    EXPECT_NE(show.find("cue 20 page=1 part=1 mode=1 "), std::string::npos) << show;
    EXPECT_NE(show.find("partstat=1 text=''\ncue 20 page=1 part=3 "), std::string::npos) << show;
}

TEST_F(AlqFormatLimits, EffectHeadAndProfileFieldsWithoutALine) {
    T_FxHead h = DefFxHead; // levels and times not given, no master or user mode
    h.uNumber = 3;
    ASSERT_EQ(StoreFxHead(&h, &ControlBlock), 0u);
    T_Profile p = DefProfile;
    p.uNumber = 5;
    std::strcpy(p.sText, "Slow start");
    ASSERT_EQ(StoreProfile(&p, &ControlBlock), 0u);
    std::string show = RoundTrip();
    // They come back with the values a new effect starts with.
    EXPECT_NE(show.find("fxhead 3 level=0 mas=1 user=1 type=0 dir=0 high=100 low=0 step=1 in=1 "
                        "dwell=1 out=1 "),
              std::string::npos)
        << show;
    EXPECT_NE(show.find("profile 5 text=''"), std::string::npos) << show;
}

} // namespace
