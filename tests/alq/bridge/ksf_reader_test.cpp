// Whole show files read into the store: the sections in their order, and a
// reading that ends with code 2 when a section cannot be loaded or a
// callback fails.
#include "bridge_test_support.h"
#include "show_file_bytes.h"

#include "alq/alqread/key_codes.h"
#include "alq/csv/csv_set.h"
#include "alq/driver/driver.h"
#include "apps/ksf_format.h"

#include <filesystem>
#include <random>

namespace quillary::test {
namespace {

// Cue 5 with its timing, levels (channel 10 recorded at 128, channel 20
// carried at full), command and text; the command's type is given.
SectionBody CueFive(std::uint16_t CmdType = 1, int Spoil = 0) {
    SectionBody b;
    b.Marker(EUS_STRUCT_CUE).Tok(2, 4, 5).Tok(3, 2, 0x7C10).Tok(6, 4, 200).Pair(10, 600, 40);
    b.Marker(EUS_STRUCT_LEVEL_GROUP).Tok(2, 4, 5).List(6, 3, LevelElements({{1, 128}, {2, 255}}));
    b.List(8, 2, UsedElements({1}));
    b.Marker(EUS_STRUCT_CMD).Tok(2, 4, 5).Tok(4, 2, CmdType).Tok(5, 2, 7);
    b.Marker(EUS_STRUCT_TEXT).Tok(2, 4, 5).Str(4, "Opening").Crc(Spoil);
    return b;
}

SectionBody GroupThree() {
    SectionBody b;
    b.Marker(EUS_STRUCT_GROUP).Tok(2, 4, 3).Marker(EUS_STRUCT_LEVEL_GROUP).Tok(2, 4, 3);
    b.List(6, 3, LevelElements({{2, 77}})).List(8, 2, UsedElements({2}));
    b.Marker(EUS_STRUCT_TEXT).Tok(2, 4, 3).Str(4, "Front").Crc();
    return b;
}

Section ShowDetails(const std::string& Title) {
    SectionBody b;
    b.Marker(EUS_STRUCT_SHOW).Str(0, Title).Str(1, "A. Writer").Crc();
    return {EUS_SECT_SHOW, 2, b.Bytes()};
}

// The channel patch, cues and a group.
ByteVec WithCues(const SectionBody& Cues) {
    return ShowFileOf({ChannelPatchOf({Ch(10), Ch(20)}),
                       {EUS_SECT_CUES, 3, Cues.Bytes()},
                       {EUS_SECT_GROUPS, 1, GroupThree().Bytes()}});
}

ByteVec GoodShow() {
    return ShowFileOf({ShowDetails("First Night"),
                       ChannelPatchOf({Ch(10), Ch(20)}),
                       {EUS_SECT_CUES, 3, CueFive().Bytes()},
                       {EUS_SECT_GROUPS, 1, GroupThree().Bytes()}});
}

constexpr std::size_t kDirectory = 64 + 6; // main header, one configuration token and the end

class KsfReaderTest : public BridgeTest {
  protected:
    std::string Write(const ByteVec& Bytes, const std::string& Name = "show.ksf") {
        const std::string path = work.Path() + "/" + Name;
        WriteBytes(path, Bytes);
        return path;
    }
    const T_Report* FindReport(std::uint16_t Code) const {
        for (const T_Report& r : reports.reports)
            if (r.eKind == E_reportException && r.uCode == Code) return &r;
        return nullptr;
    }
    TempDir work;
};

TEST_F(KsfReaderTest, ReadsTheSectionsIntoTheStore) {
    const std::string path = Write(GoodShow());
    ASSERT_EQ(ShReadKsfData(&ControlBlock, path.c_str()), 0) << reports.All();
    EXPECT_STREQ(ControlBlock.sTitle, "First Night");
    const T_Cue cue = CueAt(5);
    EXPECT_EQ(V(cue.timeFollowOn), 10u);
    EXPECT_EQ(V(cue.timeUp), 30u);
    EXPECT_EQ(V(cue.timeUpDelay), 2u);
    EXPECT_EQ(V(cue.uMacro), 7);
    EXPECT_STREQ(cue.sText, "Opening");
    EXPECT_EQ(LevelsOf(ControlBlock.pChans),
              (LevelMap{{Ch(10), {128, 0x03}}, {Ch(20), {255, 0x01}}}));
    T_Group group{};
    ASSERT_EQ(GetGroupStore(1, 3, &group, ControlBlock.pChans), RC_OK);
    EXPECT_STREQ(group.sText, "Front");
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(20), {77, 0x01}}}));
    EXPECT_EQ(ControlBlock.MaxChanNum, 20u);
    EXPECT_EQ(ShLcError, 0);
    EXPECT_EQ(FindReport(ErrUNEX_CALL), nullptr); // every channel came with the patch
    EXPECT_EQ(eusLcBridge(), nullptr);            // the tables go with the reading
}

TEST_F(KsfReaderTest, ASectionThatCannotBeLoadedEndsTheReadingNamingTheFile) {
    struct Case {
        const char* name;
        ByteVec bytes;     // empty: no file at all
        bool beforeGroups; // the failure comes before the groups' section
    };
    const ByteVec good = GoodShow();
    ByteVec truncated(good.begin(), good.end() - 12);
    ByteVec headerChecksum = good;
    headerChecksum[45] ^= 0x01; // a title byte of the main header
    ByteVec headerCrc = good;
    headerCrc[kDirectory + 4] ^= 0x01; // MaxNumber of the first directory entry
    SectionBody otherCue = CueFive();
    otherCue.Marker(EUS_STRUCT_TEXT).Tok(2, 4, 6).Str(4, "Six").Crc();
    const Case cases[] = {
        {"missing.ksf", {}, true},
        {"not_a_show_file.ksf", ByteVec(200, 'x'), true},
        {"truncated_in_a_block.ksf", truncated, false},
        {"header_checksum_wrong.ksf", headerChecksum, true},
        {"header_crc_wrong.ksf", headerCrc, true},
        {"cue_block_crc_wrong.ksf", WithCues(CueFive(1, 1)), true},
        {"text_of_another_cue.ksf", WithCues(otherCue), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.Clear();
        ASSERT_EQ(StoClearAll(), RC_OK);
        const std::string path =
            c.bytes.empty() ? work.Path() + "/" + c.name : Write(c.bytes, c.name);
        EXPECT_EQ(ShReadKsfData(&ControlBlock, path.c_str()), 2);
        const T_Report* r = FindReport(ErrFILE_ERR);
        ASSERT_NE(r, nullptr) << reports.All();
        EXPECT_EQ(r->sDetail, std::string(c.name).substr(0, 25));
        // Nothing after the failed section is read; what came before stays.
        EXPECT_EQ(StoFind(E_itemGroup, 1, 3) == RC_OK, !c.beforeGroups);
    }
}

TEST_F(KsfReaderTest, AFailedCallbackEndsTheReadingAfterItsSection) {
    struct Case {
        std::uint16_t cmdType;
        int result;
        bool groupRead;
    };
    for (const Case c : {Case{1, 0, true}, Case{9, 2, false}}) {
        SCOPED_TRACE(c.cmdType);
        reports.Clear();
        ASSERT_EQ(StoClearAll(), RC_OK);
        const std::string path = Write(WithCues(CueFive(c.cmdType)));
        EXPECT_EQ(ShReadKsfData(&ControlBlock, path.c_str()), c.result);
        EXPECT_EQ(StoFind(E_itemGroup, 1, 3) == RC_OK, c.groupRead);
        int memoryAsserts = 0;
        for (const T_Report& r : reports.reports)
            if (r.eKind == E_reportDiagnostic && r.sMsg1 == "ASSERT" && r.uValue == 4000)
                ++memoryAsserts;
        EXPECT_EQ(memoryAsserts, c.result == 0 ? 0 : 1);
        // What was read before the failure stays in the store.
        EXPECT_TRUE(HasCue(5));
    }
}

TEST_F(KsfReaderTest, ChannelOffersOfAFileWithoutChannelPatchAreReportedOnce) {
    const std::string path = Write(ShowFileOf({ShowDetails("No patch")}));
    ASSERT_EQ(ShReadKsfData(&ControlBlock, path.c_str()), 0);
    EXPECT_EQ(CountReports(ErrUNEX_CALL), 1);
    const T_Report* r = FindReport(ErrUNEX_CALL);
    ASSERT_NE(r, nullptr);
    // Channels 1..8000 are offered at each of the eight section loads.
    EXPECT_EQ(r->sDetail, "lcAddChanQuick (64000)");
}

TEST_F(KsfReaderTest, ShowFilesConvertToAlqTextAndCsvSets) {
    const std::string path = Write(GoodShow());
    const std::string alq = work.Path() + "/show.alq";
    ASSERT_EQ(ShConvertFile(path.c_str(), alq.c_str(), OPT_ALL, SH_FORMAT_ALQ), 0) << reports.All();
    const std::string text = ReadFile(alq);
    for (const char* expected : {"First Night", "Opening", "Front"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    ASSERT_EQ(ShConvertFile(path.c_str(), nullptr, OPT_ALL, SH_FORMAT_CSV), 0) << reports.All();
    EXPECT_TRUE(std::filesystem::is_directory(work.Path() + "/First Night.csv"));
}

// Cue 5 records channel 10 and carries channel 20 at full; cue 6 carries
// channel 10 at the same level and channel 20 at a new one: blocked,
// recorded and tracked levels in one show, with two dimmers patched.
ByteVec TrackingShow() {
    SectionBody b;
    b.Marker(EUS_STRUCT_CUE).Tok(2, 4, 5).Tok(6, 4, 200);
    b.Marker(EUS_STRUCT_LEVEL_GROUP).Tok(2, 4, 5).List(6, 3, LevelElements({{1, 128}, {2, 255}}));
    b.List(8, 2, UsedElements({1}));
    b.Marker(EUS_STRUCT_CUE).Tok(2, 4, 6).Tok(6, 4, 200);
    b.Marker(EUS_STRUCT_LEVEL_GROUP).Tok(2, 4, 6).List(6, 3, LevelElements({{1, 128}, {2, 100}}));
    b.Crc();
    SectionBody patch;
    patch.Marker(EUS_STRUCT_PATCH).Tok(2, 4, 1).Tok(4, 2, 0x1000).Tok(6, 4, Ch(10));
    patch.Marker(EUS_STRUCT_PATCH).Tok(2, 4, 2).Tok(4, 2, 0x1000).Tok(6, 4, Ch(20)).Crc();
    return ShowFileOf({ShowDetails("Second Pass"),
                       ChannelPatchOf({Ch(10), Ch(20)}),
                       {EUS_SECT_PATCH, 3, patch.Bytes()},
                       {EUS_SECT_CUES, 3, b.Bytes()},
                       {EUS_SECT_GROUPS, 1, GroupThree().Bytes()}});
}

TEST_F(KsfReaderTest, TextWrittenFromAShowFileComesBackTheSameOnASecondPass) {
    SortKeyTable(&ktKeyWords); // reading ALQ text needs the sorted keywords
    const std::string path = Write(TrackingShow());
    const std::string once = work.Path() + "/once.alq";
    const std::string twice = work.Path() + "/twice.alq";
    ASSERT_EQ(ShConvertFile(path.c_str(), once.c_str(), OPT_ALL, SH_FORMAT_ALQ), 0)
        << reports.All();
    ASSERT_EQ(ShConvertFile(once.c_str(), twice.c_str(), OPT_ALL, SH_FORMAT_ALQ), 0)
        << reports.All();
    const std::string text = ReadFile(once);
    EXPECT_NE(text.find("$$Tracking"), std::string::npos) << text;
    EXPECT_EQ(ReadFile(twice), text) << reports.All();

    // The first set is named after the show's title; a set holds no title.
    const std::string set = work.Path() + "/Second Pass.csv";
    const std::string again = work.Path() + "/again.csv";
    ASSERT_EQ(ShConvertFile(path.c_str(), again.c_str(), OPT_ALL, SH_FORMAT_CSV), 0)
        << reports.All();
    ASSERT_TRUE(std::filesystem::is_directory(set));
    ASSERT_EQ(ShConvertFile(set.c_str(), again.c_str(), OPT_ALL, SH_FORMAT_CSV), 0)
        << reports.All();
    for (int f = 0; f < CSV_FILE_COUNT; ++f) {
        const auto file = static_cast<T_CsvFile>(f);
        EXPECT_EQ(ReadFile(quillary::CsvFilePath(again, file)),
                  ReadFile(quillary::CsvFilePath(set, file)))
            << CsvFileName(file);
    }
}

TEST_F(KsfReaderTest, TextOfAShowFileWithoutDimmersComesBackTheSame) {
    SortKeyTable(&ktKeyWords);
    const std::string path = Write(GoodShow());
    const std::string once = work.Path() + "/once.alq";
    const std::string twice = work.Path() + "/twice.alq";
    ASSERT_EQ(ShConvertFile(path.c_str(), once.c_str(), OPT_ALL, SH_FORMAT_ALQ), 0)
        << reports.All();
    reports.Clear();
    ASSERT_EQ(ShConvertFile(once.c_str(), twice.c_str(), OPT_ALL, SH_FORMAT_ALQ), 0)
        << reports.All();
    EXPECT_EQ(ReadFile(twice), ReadFile(once));
    EXPECT_EQ(FindReport(ErrDIMMER), nullptr) << reports.All();
}

TEST_F(KsfReaderTest, ADamagedShowFileConvertsToNothing) {
    const std::string path =
        Write(ShowFileOf({ChannelPatchOf({Ch(10)}), {EUS_SECT_CUES, 3, CueFive(1, 1).Bytes()}}));
    const std::string alq = work.Path() + "/out.alq";
    EXPECT_EQ(ShConvertFile(path.c_str(), alq.c_str(), OPT_ALL, SH_FORMAT_ALQ), 2);
    EXPECT_FALSE(std::filesystem::exists(alq));
}

// Effect 12 (5 s steps, 2 s fade-in, manual dwell) with step 3 holding
// channel 20 at 77, and submaster 5 of page 3 with its extras (inhibited,
// macro 33, effect 9), each as the loader hands them on.
TEST_F(KsfReaderTest, EffectsAndSubmastersThroughTheLoader) {
    SectionBody fx;
    fx.Marker(EUS_STRUCT_FX_LIST).Tok(2, 4, 12).Tok(16, 4, 400).Tok(25, 4, 1000);
    fx.Marker(EUS_STRUCT_TEXT).Tok(2, 4, 12).Str(4, "Chase");
    fx.Marker(EUS_STRUCT_FX_STEP).Tok(2, 4, 1203).Tok(6, 4, 1203).Tok(12, 4, 40);
    fx.List(10, 2, UsedElements({2})).List(11, 3, LevelElements({{2, 77}})).Crc();
    SectionBody sub;
    sub.Marker(EUS_STRUCT_SUB).Tok(2, 4, 5).Tok(6, 4, 40).Tok(12, 1, 2);
    sub.Marker(EUS_STRUCT_LEVEL_GROUP).Tok(2, 4, 5).List(6, 3, LevelElements({{1, 200}}));
    sub.List(8, 2, UsedElements({1}));
    sub.Marker(EUS_STRUCT_SUB_EXTRA).Tok(0, 2, 5).Tok(1, 2, 0).Tok(2, 2, 33).Tok(3, 2, 1);
    sub.Tok(4, 2, 0xFFFF).Tok(5, 2, 9).Crc();
    const std::string path = Write(ShowFileOf({ChannelPatchOf({Ch(10), Ch(20)}),
                                               {EUS_SECT_EFFECTS, 3, fx.Bytes()},
                                               {EUS_SECT_SUBS, 3, sub.Bytes()}}));
    ASSERT_EQ(ShReadKsfData(&ControlBlock, path.c_str()), 0) << reports.All();

    T_FxHead head{};
    ASSERT_EQ(GetFxHeadStore(12, 0, &head), RC_OK);
    EXPECT_EQ(V(head.timeStep), 50u);
    EXPECT_EQ(V(head.timeFadeIn), 20u);
    EXPECT_EQ(V(head.timeDwell), 30u);
    EXPECT_STREQ(head.sText, "Chase");
    T_FxStep step{};
    ASSERT_EQ(StoFind(E_itemEffect, 12, 3), RC_OK);
    ASSERT_EQ(GetFxStepStore(12, 3, &step, ControlBlock.pChans), RC_OK);
    EXPECT_EQ(V(step.timeStep), 2u);
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(20), {77, 0x01}}}));

    EXPECT_FALSE(HasSub(1, 5));
    const T_Sub s = SubAt(3, 5);
    EXPECT_EQ(V(s.timeUp), 2u);
    EXPECT_EQ(V(s.timeDown), TIME_NONE);
    EXPECT_EQ(V(s.bInhibit), 1);
    EXPECT_EQ(V(s.uMacro), 33);
    EXPECT_EQ(V(s.uEffect), 9);
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(10), {200, 0x01}}}));
}

// A file without channel patch: the channel table is rebuilt from an old
// dimmer patch, channel c at place c - 1 with empty places between, and
// levels reach every channel of it. Patch page 2 is numbered from 8193 (its
// first entry adds no channel, so it is patched to one known already).
TEST_F(KsfReaderTest, ChannelTableRebuiltFromTheDimmerPatchMapsEveryChannel) {
    struct Entry {
        std::uint32_t dimmer, user, mux, channel;
    };
    SectionBody patch;
    for (const Entry& e : {Entry{1, 0x1000, 0, 1}, Entry{2, 0x1000, 0, 5}, Entry{3, 0x1000, 256, 9},
                           Entry{1, 0x2000, 0, 5}}) {
        patch.Marker(EUS_STRUCT_PATCH).Tok(2, 4, e.dimmer).Tok(4, 2, e.user);
        patch.Tok(5, 4, e.mux).Tok(6, 4, e.channel);
    }
    patch.Crc();
    SectionBody cue;
    cue.Marker(EUS_STRUCT_CUE).Tok(2, 4, 1);
    cue.Marker(EUS_STRUCT_LEVEL_GROUP).Tok(2, 4, 1).List(6, 3, LevelElements({{1, 10}, {5, 50}}));
    cue.List(8, 2, UsedElements({1, 5})).Crc();
    const std::string path =
        Write(ShowFileOf({{EUS_SECT_PATCH, 2, patch.Bytes()}, {EUS_SECT_CUES, 3, cue.Bytes()}}));
    ASSERT_EQ(ShReadKsfData(&ControlBlock, path.c_str()), 0) << reports.All();

    CueAt(1);
    EXPECT_EQ(LevelsOf(ControlBlock.pChans), (LevelMap{{Ch(1), {10, 0x03}}, {Ch(5), {50, 0x03}}}));
    std::vector<std::pair<unsigned, std::uint32_t>> page1, page2;
    for (const T_Dimmer* d = ControlBlock.pDimmers[0]; d != nullptr; d = d->pNext)
        page1.emplace_back(d->uDimNum, d->ChanNum);
    for (const T_Dimmer* d = ControlBlock.pDimmers[1]; d != nullptr; d = d->pNext)
        page2.emplace_back(d->uDimNum, d->ChanNum);
    EXPECT_EQ(page1, (std::vector<std::pair<unsigned, std::uint32_t>>{
                         {1, Ch(1)}, {2, Ch(5)}, {3, 9 * 256}}));
    EXPECT_EQ(page2, (std::vector<std::pair<unsigned, std::uint32_t>>{{8193, Ch(5)}}));
    ASSERT_NE(ControlBlock.pDimmers[0], nullptr);
    EXPECT_EQ(ControlBlock.pDimmers[0]->pNext->pNext->Flags, DIM_USED | DIM_MUX);
    EXPECT_EQ(ControlBlock.uMaxDimNum, 3);
    EXPECT_EQ(CountReports(ErrUNEX_CALL), 1); // the channel offers, once
}

TEST_F(KsfReaderTest, TheTextOfCueZeroNamesAShowTheDetailsLeaveUntitled) {
    struct Case {
        const char* details;
        const char* title;
    };
    for (const Case c : {Case{"", "Cue Zero Title"}, Case{"First Night", "First Night"}}) {
        SCOPED_TRACE(c.details);
        SectionBody cues;
        cues.Marker(EUS_STRUCT_CUE).Marker(EUS_STRUCT_TEXT).Str(4, "Cue Zero Title").Crc();
        const std::string path = Write(ShowFileOf(
            {ShowDetails(c.details), ChannelPatchOf({Ch(10)}), {EUS_SECT_CUES, 3, cues.Bytes()}}));
        ASSERT_EQ(ShReadKsfData(&ControlBlock, path.c_str()), 0) << reports.All();
        EXPECT_STREQ(ControlBlock.sTitle, c.title);
        EXPECT_FALSE(HasCue(0));
    }
}

// Damaged copies of a good file: a few bytes changed or the file cut short.
// Every reading ends with 0 or 2, and a report for 2; never a crash.
TEST_F(KsfReaderTest, DamagedCopiesEndWithZeroOrTwo) {
    const ByteVec good = GoodShow();
    std::mt19937 random(12);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ByteVec bytes = good;
        if (round % 3 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n)
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        reports.Clear();
        ASSERT_EQ(StoClearAll(), RC_OK);
        const int rc = ShReadKsfData(&ControlBlock, Write(bytes).c_str());
        ASSERT_TRUE(rc == 0 || rc == 2) << rc;
        if (rc == 2) {
            EXPECT_FALSE(reports.reports.empty());
        }
    }
}

} // namespace
} // namespace quillary::test
