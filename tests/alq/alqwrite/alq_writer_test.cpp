/*
 * Checks the ALQ text writer from the inside out: first the formatters and the line builder alone,
 * then whole files written from items put in a store. A fixture test fills the shared channel list
 * of ControlBlock with Chan, stores a cue with Put, which empties that list again, then calls
 * Write and compares the part cut out by Section with exact text. Store and ControlBlock are
 * global, so SetUp and TearDown must bracket each test. Writing also uses up the dimmer list, so a
 * patch has to be set up again before another Write.
 */
#include "alq/alqwrite/alq_text_out.h"
#include "alq/alqwrite/alq_writer.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/store/control_block.h"
#include "alq/store/typed_access.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using quillary::test::CapturedReports;
using quillary::test::ReadFile;
using quillary::test::TempDir;

namespace {

// Times count tenths of a second. Seconds stand alone up to 120.1 here, while 1210 tenths are 121
// seconds and give 2:01. The longest time tried, 3599999, is 359999.9 seconds or 99:59:59.9.
TEST(AlqText, TimesAndTenths) {
    struct Case {
        uint32_t tenths;
        const char* time;
    };
    const Case times[] = {{0, "0"},
                          {50, "5"},
                          {55, "5.5"},
                          {1200, "120"},
                          {1201, "120.1"},
                          {1210, "2:01"},
                          {36000, "1:00:00"},
                          {36005, "1:00:00.5"},
                          {3599999, "99:59:59.9"},
                          {TIME_MANUAL, "Man"}};
    for (const Case& c : times) EXPECT_EQ(StrTime(c.tenths), c.time) << c.tenths;
    EXPECT_EQ(StrTenths(50), "5");
    EXPECT_EQ(StrTenths(125), "12.5");
    EXPECT_EQ(StrTenths(9999), "999.9");
    EXPECT_EQ(StrTenths(0), "0");
}

// Lines of items: a new line when the prefix changes (and back), or when
// the next item would bring the line to 80 characters.
TEST(AlqText, LineBuilderWrapsAndStartsALineForEachPrefix) {
    // open_memstream allocates the buffer and sets text and size when the stream is flushed or
    // closed, so the string is built after fclose and the buffer is released with free.
    char* text = nullptr;
    std::size_t size = 0;
    FILE* fp = open_memstream(&text, &size);
    ASSERT_NE(fp, nullptr);
    {
        // No call ends the last line, yet the expected text closes it with CR LF, so that has to
        // happen when these two objects go out of scope. The scope must end before fclose, while
        // the stream still takes output.
        quillary::AlqTextOut out(fp);
        quillary::AlqLineBuilder line(out, "Chan");
        for (int i = 0; i < 20; ++i) line.Add(" 12/50"); // 6 characters each
        line.Add("$$Attr", " 7=H10");
        line.Add("$$Attr", " 8=H11");
        // Add with one argument goes back to the prefix given to the constructor, so this opens a
        // new Chan line. Naming that same prefix in the next call continues the line.
        line.Add(" 13/60");
        line.Add("Chan", " 14/70");
        line.Add(" 15/80");
    }
    std::fclose(fp);
    const std::string written(text, size);
    std::free(text);
    // The prefix takes 4 characters and twelve items 72, 76 in all. A thirteenth would make 82, so
    // the first line stops at twelve and the second gets the remaining eight.
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += " 12/50";
    std::string eight;
    for (int i = 0; i < 8; ++i) eight += " 12/50";
    EXPECT_EQ(written, "Chan" + twelve + "\r\nChan" + eight +
                           "\r\n$$Attr 7=H10 8=H11\r\nChan 13/60 14/70 15/80\r\n");
}

// A store and control block set up as a reader leaves them.
class AlqWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 9999, 8192));
        std::strcpy(ControlBlock.sTitle, "First night");
    }
    void TearDown() override {
        ShFreeControlBlock(&ControlBlock);
        StoClearAll();
    }
    // Cue numbers are in tenths, so 125 is cue 12.5. With E_partNone the cue is written without a
    // Part line. Fields a test leaves alone keep the DefCue values.
    static T_Cue Cue(uint16_t number, uint16_t part = 1, T_PartStat stat = E_partNone) {
        T_Cue c = DefCue;
        c.uNumber = number;
        c.uPart = part;
        c.ePartStat = stat;
        return c;
    }
    // The list key is channel * 256 + attribute, so channel 12 attribute 2 is 3074. Attribute 1 is
    // the intensity and selects the kind flag. A failed ASSERT leaves only this helper, and the
    // test body goes on.
    void Chan(unsigned channel, unsigned attribute, uint16_t level, uint8_t flags = 0) {
        ASSERT_TRUE(SetChan(
            ControlBlock.pChans, channel * 256 + attribute, level,
            static_cast<uint8_t>(flags | (attribute == 1 ? CHAN_INTENSITY : CHAN_ATTRIBUTE))));
    }
    // StoreCue saves the levels now in the channel list with the cue. Without the clearing, the
    // next cue would get these channels too.
    void Put(const T_Cue& c) {
        ASSERT_EQ(StoreCue(&c, &ControlBlock), 0u);
        ClearChans(ControlBlock.pChans);
    }
    // Writes the store and returns the file with "\n" line ends; checks
    // that every line ended with CR LF.
    std::string Write(uint16_t mask = 0x3F) {
        std::string path = dir.File("out.alq");
        result = AlqOutput(&ControlBlock, path.c_str(), mask);
        std::string raw = ReadFile(path), text;
        // A CR is accepted only in front of an LF and then dropped, an LF only behind a CR. The
        // returned text has plain line ends, which the expected strings use.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\r') {
                EXPECT_TRUE(i + 1 < raw.size() && raw[i + 1] == '\n');
                continue;
            }
            EXPECT_TRUE(raw[i] != '\n' || (i > 0 && raw[i - 1] == '\r'));
            text += raw[i];
        }
        return text;
    }
    // The part of the file between the section banner and the next banner.
    static std::string Section(const std::string& text, const std::string& banner) {
        auto start = text.find(banner);
        if (start == std::string::npos) return "<no " + banner + ">";
        // Callers pass the banner with its newline, so the extra 1 skips the blank line below it.
        start += banner.size() + 1;
        auto end = text.find("!=====", start);
        return text.substr(start, end - start);
    }
    TempDir dir;
    int result = -1;
};

TEST_F(AlqWriterTest, EmptyStoreGivesHeaderBannersAndEndMarker) {
    CapturedReports reports;
    // With mask 0x01 the file has only the cue and macro sections, while 0x3F adds groups, subs,
    // effects, profiles and patches.
    std::string text = Write(0x01);
    EXPECT_EQ(result, 0);
    const std::string header = "! ALQHead1\n! ALQHead2 (v2.4)\n! ALQHead3\n! ALQHead4\n!" +
                               std::string(79, '*') +
                               "\n\nIdent 3:0\nManufacturer Kelmar\nConsole MIRANTEX\n"
                               "Set $Title First night\nClear All\nSet Channels 9999\n"
                               "Set Dimmers 8192\n\n";
    EXPECT_EQ(text, header + "!======== CUES ========\n\n!======= MACROS ======\n\n"
                             "!======= EndData =======\n\nEndData\n");
    text = Write(0x3F);
    EXPECT_NE(text.find("!======= GROUPS =======\n\n!======== SUBS ========\n\n"
                        "!======= EFFECTS ======\n\n!======= MACROS ======\n\n"
                        "!======= PROFILES ======\n\n!======= PATCHES =======\n\n"
                        "!======= EndData"),
              std::string::npos);
    EXPECT_EQ(reports.All().find("8866"), std::string::npos);
}

TEST_F(AlqWriterTest, CueLinesAndTimes) {
    T_Cue a = Cue(125);
    // Equal up and down times share one Up line. Cue 13 has different ones, so it gets both Up and
    // Down, with the up delay after the comma.
    a.timeUp = 30;
    a.timeDown = 30;
    Put(a);
    T_Cue b = Cue(130);
    b.timeUp = 30;
    b.timeDown = 50;
    b.timeUpDelay = 20;
    b.timeFollowOn = 1210;
    b.uLink = 10;
    b.uLoops = 2;
    b.uProfileUp = 3;
    b.uProfileDown = 4;
    b.uRemote = 55;
    b.uEffect = 7;
    b.uMacro = 8;
    b.bSplitFader = 1;
    std::strcpy(b.sText, "Sunrise");
    Put(b);
    T_Cue c = Cue(140);
    c.timeUp = TIME_MANUAL;
    c.timeDown = 36000;
    c.timeDownDelay = TIME_MANUAL;
    c.uProfileUp = 3;
    c.uProfileDown = 3;
    Put(c);
    std::string cues = Section(Write(), "!======== CUES ========\n");
    EXPECT_EQ(cues, "Cue 12.5\nUp 3\n\n"
                    "Cue 13\nText Sunrise\nUp 3, 2\nDown 5\nFollowOn 2:01\nLink 1\n"
                    "$$LoopCount 2\n$$Profile 3 4\n$$Remote 5.5\n$$Effect 7\n$$Macro 8\n"
                    "$$SplitFader\n\n"
                    "Cue 14\nUp Man\nDown 1:00:00, Man\n$$Profile 3\n\n");
}

TEST_F(AlqWriterTest, PartsGetOneCueLineWhateverTheirOrder) {
    // Part 3 came first in the input, part 1 after it.
    Put(Cue(50, 3, E_partFirst));
    // Part 1 carries E_partOther yet must be written first, right below the Cue line. That line
    // therefore cannot be tied to the part marked E_partFirst.
    Put(Cue(50, 1, E_partOther));
    Put(Cue(60, 1, E_partFirst));
    Put(Cue(60, 2, E_partOther));
    std::string cues = Section(Write(), "!======== CUES ========\n");
    EXPECT_EQ(cues, "Cue 5\nPart 1\n\nPart 3\n\nCue 6\nPart 1\n\nPart 2\n\n");
}

TEST_F(AlqWriterTest, ChannelLinesTrackLevelsAcrossCues) {
    Chan(1, 1, 255);
    Chan(2, 1, 128);
    Put(Cue(10));
    Chan(1, 1, 255);
    Chan(2, 1, 128);
    Put(Cue(20));
    // A level lower than in the cue before is marked with >, one raised from nothing with /, and
    // an unchanged one with a blank. Each item is 8 characters wide, with the level padded to
    // three.
    Chan(1, 1, 0);
    Chan(2, 1, 128);
    Put(Cue(30));
    std::string cues = Section(Write(), "!======== CUES ========\n");
    // Tracked (not blocked) levels of a first part come after "$$Tracking".
    EXPECT_EQ(cues, "Cue 1\n$$Tracking\nChan   1/100   2/50 \n\n"
                    "Cue 2\n$$Tracking\nChan   1 100   2 50 \n\n"
                    "Cue 3\n$$Tracking\nChan   1>0     2 50 \n\n");
}

TEST_F(AlqWriterTest, ChannelLinesWrapBeforeEightyCharacters) {
    for (unsigned ch = 1; ch <= 10; ++ch) Chan(ch, 1, 255);
    Put(Cue(10));
    std::string cues = Section(Write(), "!======== CUES ========\n");
    std::string first = "Chan";
    for (unsigned ch = 1; ch <= 9; ++ch) first += quillary::StrPrintf(" %3u/100", ch);
    EXPECT_EQ(first.size(), 76u);
    EXPECT_EQ(cues, "Cue 1\n$$Tracking\n" + first + "\nChan  10/100\n\n");
}

TEST_F(AlqWriterTest, BlockedAttributesAndPresetFocus) {
    Chan(3, 1, 255, CHAN_BLOCKED);
    Chan(4, 1, 255, CHAN_BLOCKED);
    // A preset value is not turned into a percentage: 42 appears as 042 in the Chan line and again
    // after $$PrFocus. Being unblocked, it stands before $$Blocked. The attribute levels below are
    // written in hex.
    Chan(7, 1, 42, CHAN_PRESET);
    Chan(12, 2, 0x80);
    Chan(12, 3, 5);
    Put(Cue(10));
    std::string cues = Section(Write(), "!======== CUES ========\n");
    EXPECT_EQ(cues, "Cue 1\nChan   7/042\n$$Blocked\nChan   3=100   4=100\n"
                    "$$Attr  12.02/H80  12.03/H5 \n$$PrFocus   7.01=042\n\n");
}

TEST_F(AlqWriterTest, GroupsSubsMacrosAndProfiles) {
    T_Group g = DefGroup;
    g.uNumber = 35;
    g.uPage = 1;
    std::strcpy(g.sText, "Warm wash");
    Chan(5, 1, 255);
    ASSERT_EQ(StoreGroup(&g, &ControlBlock), 0u);
    ClearChans(ControlBlock.pChans);

    T_Sub s = DefSub;
    s.uNumber = 4;
    s.uPage = 3;
    s.eBumpMode = E_BumpOut;
    s.timeUp = 20;
    s.uGroup = 35;
    s.bInhibit = 1;
    s.bOverRange = 1;
    s.uEffect = 2;
    ASSERT_EQ(StoreSub(&s, &ControlBlock), 0u);

    T_Profile p = DefProfile;
    p.uNumber = 2;
    // Used has one bit for each of the 256 curve points. Bit 0 of word 0 is point 0, and bit 15 of
    // word 15 is point 15 * 16 + 15 = 255, which prints as 100.
    p.Used[0] = 0x0001;
    p.aiCurve[0] = 0;
    p.Used[15] = 0x8000;
    p.aiCurve[255] = 255;
    ASSERT_EQ(StoreProfile(&p, &ControlBlock), 0u);

    T_Macro m{E_itemMacro, 9, "GO 5"};
    ASSERT_EQ(StoPut(E_itemMacro, 1, 9, &m, nullptr), 0u);

    std::string text = Write();
    EXPECT_EQ(Section(text, "!======= GROUPS =======\n"),
              "Group 3.5\nText Warm wash\nChan   5/100\n\n");
    EXPECT_EQ(Section(text, "!======== SUBS ========\n"),
              "Sub 4  3\nUp 2\n$$BumpOut\n$$OverRange\n$$LoadEffect 2\n$$LoadGroup 3.5\n"
              "$$Inhibit\n\n");
    EXPECT_EQ(Section(text, "!======= MACROS ======\n"), "$Macro 9\nText GO 5\n\n");
    EXPECT_EQ(Section(text, "!======= PROFILES ======\n"), "$Profile 2\n$$Curve 0@0 100@100\n\n");
}

TEST_F(AlqWriterTest, EffectHeadsAndSteps) {
    T_FxHead h = DefFxHead;
    h.uNumber = 3;
    h.eFxLevel = E_FxLevelInvNorm;
    h.eFxType = E_FxTypeBuild;
    h.eFxDir = E_FxDirBounce;
    h.uHigh = 90;
    h.uLow = 10;
    h.timeStep = TIME_MANUAL;
    h.timeFadeIn = 10;
    h.timeDwell = 20;
    h.timeFadeOut = 30;
    ASSERT_EQ(StoreFxHead(&h, &ControlBlock), 0u);
    T_FxStep s1 = DefStep;
    s1.uStep = 1;
    // Neighbouring channels at the same level join into a range, so these four at full become 1>4
    // with no level shown, while channel 6 prints its 50.
    for (unsigned ch = 1; ch <= 4; ++ch) Chan(ch, 1, 255);
    Chan(6, 1, 128);
    ASSERT_EQ(StoreFxStep(3, &s1, &ControlBlock), 0u);
    // Step 2 would otherwise take over the levels of step 1.
    ClearChans(ControlBlock.pChans);
    T_FxStep s2 = DefStep;
    s2.uStep = 2;
    s2.uHigh = 80;
    s2.timeStep = 15;
    s2.timeDwell = TIME_MANUAL;
    s2.timeFadeOut = 5;
    ASSERT_EQ(StoreFxStep(3, &s2, &ControlBlock), 0u);
    std::string fx = Section(Write(), "!======= EFFECTS ======\n");
    EXPECT_EQ(fx, "$Effect 3\n$$Negative\n$$Alternate\n$$Build\n$$Bounce\n$$High 90\n$$Low 10\n"
                  "$$StepTime Man\n$$InDwellOut 1 2 3\n\n"
                  "$$Step 1\n  $$Control   1>4  \n  $$Control   6= 50\n\n"
                  "$$Step 2\n  $$High 80\n  $$Time 1.5\n$$Dwell Man\n$$Out 0.5\n\n");
}

TEST_F(AlqWriterTest, PatchLines) {
    T_Dimmer** list = &ControlBlock.pDimmers[0];
    constexpr uint16_t K = U16_NOT_GIVEN;
    SetDimmer(list, 1, K, K, K, K, K, K, K, K);
    SetDimmer(list, 2, K, 80, K, K, K, K, K, K);
    // The key is channel 5 attribute 2, which needs a $PatchAttr line. Dimmer order is kept, so
    // dimmer 4 then opens a new Patch line.
    SetDimmer(list, 3, 5 * 256 + 2, K, K, K, K, K, K, K);
    SetDimmer(list, 4, K, K, 2, K, K, K, K, 0x02);
    SetDimmer(list, 5, K, K, K, K, K, K, K, 0x04);
    std::string patch = Section(Write(), "!======= PATCHES =======\n");
    EXPECT_EQ(patch, "Patch 1    1<<  1=100    2<<  2=80 \n"
                     "$PatchAttr 1    5.02<<  3=100\n"
                     "Patch 1    4<<  4=100\n\n"
                     "$PatchXtra 1   4=0,0,0,0,H2\n\n"
                     "$$DimmerProfiles 4=2\n\n"
                     "$$Dimmer6K 4\n\n");
    EXPECT_EQ(ControlBlock.pDimmers[0], nullptr);
}

TEST_F(AlqWriterTest, ItemsOnOtherPagesAreReportedUnused) {
    T_Cue c = Cue(10);
    c.uPage = 2;
    Put(c);
    CapturedReports reports;
    std::string cues = Section(Write(), "!======== CUES ========\n");
    EXPECT_EQ(cues, "");
    EXPECT_NE(reports.All().find("8866-I Unused\n"), std::string::npos);
    // The cue that no section took is gone as well: the store is empty after the run.
    EXPECT_EQ(StoRewind(STO_ALL_KINDS, STO_ALL_PAGES), RC_NOMORE);
}

TEST_F(AlqWriterTest, UnopenableOutputFailsTheEntry) {
    CapturedReports reports;
    EXPECT_EQ(ShWriteAlqFile(dir.File("no/such/dir/x.alq").c_str(), 0x3F), 5);
    EXPECT_NE(reports.All().find("BadWrite '" + dir.File("no/such/dir/x.alq") + "'"),
              std::string::npos)
        << reports.All();
    // The control block is released on failure too, and TearDown then calls ShFreeControlBlock on
    // it once more.
    EXPECT_EQ(ControlBlock.pItem, nullptr);
    EXPECT_EQ(ControlBlock.pChans, nullptr);
}

} // namespace
