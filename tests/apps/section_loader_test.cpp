// The show-file loader against small show files built byte by byte: what it
// hands to the reading bridge, what it passes over, and how a damaged file
// ends the load.
#include "apps/eus_result.h"
#include "apps/lc_bridge.h"
#include "apps/section_loader.h"
#include "fake_bridge.h"
#include "ksf_test_file.h"
#include "lc/group_bits.h"
#include "lc/work_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

using ksftest::Body;
using ksftest::Bytes;
using ksftest::LcCall;
using ksftest::ShowFile;
using ksftest::ShowSection;

// A channel handle keeps the attribute in the low byte and the channel above it: Ch(10) is 2561
// and Ch(10, 2) is 2562. Attribute 1, the default, is the intensity.
constexpr std::uint32_t Ch(std::uint32_t Channel, std::uint32_t Attribute = 1) {
    return Channel * 256 + Attribute;
}

// Channels 10, 20 and 30 at file positions 1, 2 and 3.
const std::vector<std::uint32_t> kChannels = {Ch(10), Ch(20), Ch(30)};

// Each test gets a fresh bridge and directory from this fixture, writes a show file built in
// memory, loads one section of it and then reads back from the bridge's record what the loader
// handed on.
class Loader : public testing::Test {
  protected:
    ksftest::FakeLcBridge bridge;
    ksftest::TempDir dir;

    // SdRdWr and the notes directory are global and outlive the fixture object, so they are
    // cleared here. Otherwise the channel positions of one test would still map levels in the
    // next.
    void SetUp() override {
        std::memset(SdRdWr.eushUChan, 0, sizeof SdRdWr.eushUChan);
        std::memset(SdRdWr.eusChanMap, 0, sizeof SdRdWr.eusChanMap);
        eusSetNotesDir(nullptr);
    }

    // Defaults take in every number on every page without an offset. The page and range are in
    // another order than in eusLoadSection, where Page comes before hStart, so take care when
    // passing them by position. Each call overwrites the same show.ksf.
    int Load(const std::vector<std::uint8_t>& File, std::uint16_t Section, std::uint32_t hStart = 0,
             std::uint32_t hFinish = 0xFFFF, std::uint16_t Page = EUS_ALL_PAGES,
             std::int32_t Offset = 0) {
        const std::string path = dir.Write("show.ksf", File);
        return eusLoadSection(1, 4, Section, Page, hStart, hFinish, Offset, path.c_str());
    }

    // A file of the channel patch and one section, loaded as the reading
    // bridge does: channel patch first.
    int LoadWithChannels(std::uint16_t Type, std::uint16_t Version, const Body& B,
                         std::uint32_t hStart = 0, std::uint32_t hFinish = 0xFFFF) {
        // Both loads read the same file, so the table that the first one leaves in SdRdWr belongs
        // to the section read by the second.
        const auto file = ShowFile({ksftest::ChannelPatch(kChannels), {Type, Version, B.b.v}});
        if (const int rc = Load(file, 7, 1, 0xFFFF); rc != EUS_OK) return rc;
        // Calls made while the channel patch was read are dropped, so that tests can index
        // bridge.calls from 0 for their own section.
        bridge.calls.clear();
        return Load(file, Type, hStart, hFinish);
    }
};

// Follows one cue through its four structures: marker 0 is the cue part, 14 its levels, 17 its
// command and 18 its text. Each structure repeats the cue number 5, and each is handed on as a
// call of its own.
TEST_F(Loader, CuePartHandsOnRecordLevelsCommandAndTextInFileOrder) {
    Body b;
    b.marker(0).tok(2, 4, 5).tok(6, 4, 800000).pair(10, 600, 40).tok(19, 2, 2);
    // Levels name their part in token 7, while the cue part above names it in token 19. The two
    // must agree for the levels to reach part 2.
    b.marker(14).tok(2, 4, 5).tok(7, 2, 2).list(6, 3, ksftest::Levels({{1, 128}, {3, 255}}));
    b.list(9, 4, ksftest::Presets({{2, 267}}));
    b.marker(17).tok(2, 4, 5).tok(4, 2, 1).tok(5, 2, 7);
    b.marker(18).tok(2, 4, 5).str(4, "Opening").crc();
    ASSERT_EQ(LoadWithChannels(0, 3, b), EUS_OK);

    const auto& c = bridge.calls;
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].fn, "lcPutCue");
    EXPECT_EQ(c[0].num, 5u);
    EXPECT_EQ(c[0].sub, 2u);
    // A cue handle is the number times 256 plus the part, here 1282. The unary plus makes a copy
    // of the field: the test macros take references, which a packed member cannot give, and a byte
    // field would print as a character.
    EXPECT_EQ(+c[0].cue->hStruct, 5u * 256 + 2);
    EXPECT_EQ(+c[0].cue->Time, LC_TIME_MANUAL); // 800000 is beyond the longest time
    EXPECT_EQ(+c[0].cue->IntUpTime, 600u);      // the pair is stored time first
    EXPECT_EQ(+c[0].cue->IntUpDelay, 40u);
    // The block has no token 3, so Ctrl keeps its default. The command flag is the bit 0x1000 by
    // which 0x7C10 differs from 0x6C10. Without it the loader asks the bridge to delete the
    // command of that part.
    EXPECT_EQ(c[1].fn, "lcDelCueCmd"); // Ctrl 0x6C10 has no command flag
    EXPECT_EQ(c[1].num, 5u);
    EXPECT_EQ(c[1].sub, 2u);

    EXPECT_EQ(c[2].fn, "lcPutCueGroup");
    EXPECT_EQ(c[2].sub, 2u);
    EXPECT_EQ(c[2].ctrl, LC_PUT_CTRL);
    const LC_GROUP_NORM& g = *c[2].group;
    EXPECT_EQ(+g.hStruct, 5u * 256 + 2);
    EXPECT_EQ(+g.Val[0], 128);
    EXPECT_EQ(+g.Val[2], 255);
    // A preset is split into a bank code and a value that fits a byte: 267 is 250 + 17, so bank 2
    // with 17. Position 1 holds a plain level, which shows as bank code 0.
    EXPECT_EQ(quillary::BankCode(g, 1), 2); // preset 267: bank 2, 17
    EXPECT_EQ(+g.Val[1], 17);
    EXPECT_EQ(quillary::BankCode(g, 0), 0);

    EXPECT_EQ(c[3].fn, "lcPutCueCmd");
    EXPECT_EQ(c[3].sub, 1u); // a command is part 1 unless the file says otherwise
    EXPECT_EQ(+c[3].cmd->hStruct, 5u * 256 + 1);
    EXPECT_EQ(+c[3].cmd->Type, 1);
    EXPECT_EQ(+c[3].cmd->Han, 7);

    EXPECT_EQ(c[4].fn, "lcCuePut");
    EXPECT_EQ(c[4].Text(), "Opening");
    EXPECT_EQ(+c[4].text->hStruct, 5u * 256 + 1);
    // A recorded call carries only the record it was made with, so a text call has no cue, group
    // or command beside it.
    EXPECT_FALSE(c[4].cue || c[4].group || c[4].cmd);
    EXPECT_EQ(ShLcError, 0);
}

// The numbers 0 and 10000, part 0 and cues outside hStart to hFinish are passed over without an
// error: the load still returns EUS_OK and only the missing lcPutCue shows it.
TEST_F(Loader, CueNumbersPartsAndTimes) {
    struct Case {
        const char* what;
        std::uint32_t number, time, ctrl;
        int part; // -1: no TempPart token
        std::uint32_t hStart, hFinish;
        bool handedOn;
        // Compared only when the cue is handed on; the rows with handedOn false carry a 0 that is
        // not looked at.
        std::uint32_t expectedTime;
        // Expected lcDelCueCmd calls. It is false for two reasons: the command flag is set, or the
        // cue itself was passed over and so nothing of it may be deleted.
        bool delCmd;
    };
    const Case cases[] = {
        {"longest time kept", 3, 719800, 0x6C10, -1, 0, 0xFFFF, true, 719800, true},
        {"one unit longer is manual", 3, 719801, 0x6C10, -1, 0, 0xFFFF, true, LC_TIME_MANUAL, true},
        {"command flag keeps the command", 3, 20, 0x7C10, 1, 0, 0xFFFF, true, 20, false},
        {"part 0", 3, 20, 0x6C10, 0, 0, 0xFFFF, false, 0, false},
        {"cue 0", 0, 20, 0x6C10, 1, 0, 0xFFFF, false, 0, false},
        {"cue 10000", 10000, 20, 0x6C10, 1, 0, 0xFFFF, false, 0, false},
        {"below the range", 3, 20, 0x6C10, 1, 4, 0xFFFF, false, 0, false},
        {"above the range", 3, 20, 0x6C10, 1, 0, 2, false, 0, false},
    };
    for (const auto& c : cases) {
        bridge.calls.clear();
        Body b;
        b.marker(0).tok(2, 4, c.number).tok(3, 2, c.ctrl).tok(6, 4, c.time);
        // With -1 the token is left out altogether, which is not the same as part 0: a missing
        // part counts as 1, a part 0 in the file drops the cue.
        if (c.part >= 0) b.tok(19, 2, static_cast<std::uint32_t>(c.part));
        b.crc();
        ASSERT_EQ(Load(ShowFile({{0, 3, b.b.v}}), 0, c.hStart, c.hFinish), EUS_OK) << c.what;
        const auto put = bridge.Of("lcPutCue");
        ASSERT_EQ(put.size(), c.handedOn ? 1u : 0u) << c.what;
        EXPECT_EQ(bridge.Of("lcDelCueCmd").size(), c.delCmd ? 1u : 0u) << c.what;
        if (c.handedOn) {
            EXPECT_EQ(+put[0].cue->Time, c.expectedTime) << c.what;
        }
    }
}

// A block with nothing but its number shows where the other fields come from. The bridge's
// initialiser runs first and the loader's table of defaults is laid over it, so the table wins
// where both set a field.
TEST_F(Loader, FreshRecordsTakeTheTableDefaultsOverTheInitialisers) {
    Body b;
    b.marker(0).tok(2, 4, 8).crc();
    ASSERT_EQ(Load(ShowFile({{0, 3, b.b.v}}), 0), EUS_OK);
    const auto put = bridge.Of("lcPutCue");
    ASSERT_EQ(put.size(), 1u);
    const LC_CUE& cue = *put[0].cue;
    EXPECT_EQ(+cue.Ctrl, 0x6C10); // the initialiser's 0x6010 gives way to the table
    EXPECT_EQ(+cue.AssType, 5);
    EXPECT_EQ(+cue.IntLev, 255);
    EXPECT_EQ(+cue.AttLev, 255);
    EXPECT_EQ(+cue.Time, LC_TIME_MANUAL);
    EXPECT_EQ(put[0].sub, 1u);
    // At least one call is asked for and no exact count, so the loader is free to initialise a
    // record more often than it hands one on.
    EXPECT_GE(bridge.inits["lcInitCue"], 1);

    Body e;
    e.marker(2).tok(2, 4, 4).crc();
    bridge.calls.clear();
    ASSERT_EQ(Load(ShowFile({{2, 4, e.b.v}}), 2, 1), EUS_OK);
    const auto fx = bridge.Of("lcPutFxList");
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(+fx[0].fx->Type, 1);
    EXPECT_EQ(+fx[0].fx->Dirn, 1);
    EXPECT_EQ(+fx[0].fx->LType, 17);
    EXPECT_EQ(+fx[0].fx->MasMode, 2);
    EXPECT_EQ(+fx[0].fx->StepTime, 100u); // lcInitFxType's 0 gives way to the table
    EXPECT_EQ(+fx[0].fx->UpTime, 100u);
    EXPECT_EQ(+fx[0].fx->AttInTime, 100u);
    EXPECT_EQ(+fx[0].fx->hNextFx, 0xFFFFu);
    EXPECT_EQ(+fx[0].fx->DwellTime, LC_TIME_MANUAL);
    // An effect record is prepared by two bridge functions, and they have to be called equally
    // often so that no list record is left without its type's settings.
    EXPECT_EQ(bridge.inits["lcInitFxType"], bridge.inits["lcInitFxList"]);
}

// Both parts have the cue number 12 and differ only in the part token, so the handles are 3073 and
// 3074. Records and levels must be kept apart by handle and not by cue number.
TEST_F(Loader, TwoPartsOfOneCueStayApart) {
    Body b;
    b.marker(0).tok(2, 4, 12).tok(19, 2, 1).tok(3, 2, 0x6D10).tok(6, 4, 100);
    b.marker(14).tok(2, 4, 12).tok(7, 2, 1).list(6, 3, ksftest::Levels({{1, 10}})).crc();
    b.marker(0).tok(2, 4, 12).tok(19, 2, 2).tok(3, 2, 0x6910).tok(6, 4, 200);
    b.marker(14).tok(2, 4, 12).tok(7, 2, 2).list(6, 3, ksftest::Levels({{2, 20}})).crc();
    ASSERT_EQ(LoadWithChannels(0, 3, b), EUS_OK);
    const auto cues = bridge.Of("lcPutCue");
    const auto groups = bridge.Of("lcPutCueGroup");
    ASSERT_EQ(cues.size(), 2u);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(+cues[0].cue->hStruct, 12u * 256 + 1);
    EXPECT_EQ(+cues[0].cue->Time, 100u);
    EXPECT_EQ(+cues[1].cue->hStruct, 12u * 256 + 2);
    EXPECT_EQ(+cues[1].cue->Time, 200u);
    EXPECT_EQ(+groups[0].group->hStruct, 12u * 256 + 1);
    EXPECT_EQ(+groups[0].group->Val[0], 10);
    EXPECT_EQ(+groups[0].group->Val[1], 0); // levels of one part do not leak into the next
    EXPECT_EQ(+groups[1].group->hStruct, 12u * 256 + 2);
    EXPECT_EQ(+groups[1].group->Val[0], 0);
    EXPECT_EQ(+groups[1].group->Val[1], 20);
}

TEST_F(Loader, TextOfCueZeroIsHandedOnForTheShowTitle) {
    Body b;
    // Neither structure has a number token, so both stand for cue 0. That is no valid cue and
    // gives no lcPutCue, but its text must still get through.
    b.marker(0).marker(18).str(4, "Show Title").crc();
    ASSERT_EQ(Load(ShowFile({{0, 3, b.b.v}}), 0), EUS_OK);
    const auto texts = bridge.Of("lcCuePut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].num, 0u);
    EXPECT_EQ(texts[0].Text(), "Show Title");
    EXPECT_TRUE(bridge.Of("lcPutCue").empty());
}

// Cue 40 lies just above the range 0 to 39. Its levels and its text have to be dropped together
// with the cue part, or the bridge would get pieces of a cue it was never given.
TEST_F(Loader, LevelsWithoutTheirCueNumberInRangeAreNotHandedOn) {
    Body b;
    b.marker(0).tok(2, 4, 40).marker(14).tok(2, 4, 40).list(6, 3, ksftest::Levels({{1, 9}}));
    b.marker(18).tok(2, 4, 40).str(4, "x").crc();
    ASSERT_EQ(LoadWithChannels(0, 3, b, 0, 39), EUS_OK);
    EXPECT_TRUE(bridge.calls.empty());
}

// One damaged file with the code that must end its load and the number of cue parts that reach the
// bridge before that. Records are handed on while the section is being read, so a failed load can
// leave some already delivered.
struct Damage {
    const char* fault;
    std::vector<std::uint8_t> file;
    int expected;
    std::size_t cuesHandedOn;
};

std::vector<std::uint8_t> CueFile(const Body& B) {
    return ShowFile({{0, 3, B.b.v}});
}

// File must hold at least Bytes bytes, as the unsigned subtraction would otherwise wrap round to a
// huge size. The header is left alone and still gives the length from before the cut.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> File, std::size_t Bytes) {
    File.resize(File.size() - Bytes);
    return File;
}

// A cue section whose directory entry gives the addresses as they are.
std::vector<std::uint8_t> CueAt(std::uint32_t Start, std::uint32_t End, const Body& B) {
    ksftest::HeaderLayout h;
    // The second entry is an empty channel patch: start 1 with end 0 means no contents.
    h.entries = {ksftest::Entry(0, Start, End, 3), ksftest::Entry(7, 1, 0, 1)};
    // Two entries: the header region is 114 bytes.
    auto file = ksftest::HeaderRegion(h);
    // The body follows the header region directly, so only a Start of 114 leads to it. Other
    // values point the loader somewhere else on purpose.
    file.insert(file.end(), B.b.v.begin(), B.b.v.end());
    return file;
}

std::vector<Damage> DamagedFiles() {
    // A whole block: marker, cue number and checksum. Body(good) copies it before more is
    // appended, so the original stays one block long for the later entries.
    Body good;
    good.marker(0).tok(2, 4, 1).crc();
    std::vector<Damage> d;
    d.push_back({"data_token_first", CueFile(Body{}.tok(2, 4, 1).crc()), EUS_ERR_NO_STRUCTURE, 0});
    d.push_back(
        {"empty_word_first", CueFile(Body{}.word(0).marker(0).crc()), EUS_ERR_NO_STRUCTURE, 0});
    d.push_back(
        {"marker_type_40_first", CueFile(Body{}.marker(40).crc()), EUS_ERR_NO_STRUCTURE, 0});
    // Marker 40 closes the cue before it, which is therefore handed on, but opens no structure
    // that could take data. The number token after it then ends the load.
    d.push_back({"data_after_marker_40",
                 CueFile(Body{}.marker(0).tok(2, 4, 1).marker(40).tok(2, 4, 2).crc()),
                 EUS_ERR_NO_STRUCTURE, 1});
    d.push_back(
        {"marker_with_size_bits", CueFile(Body{}.word(0x4900).crc()), EUS_ERR_NO_STRUCTURE, 0});
    // Two cues are expected although the second block is the bad one: a cue part goes out before
    // the checksum at the end of its block is compared. A caller must not take a block error to
    // mean that nothing of that block was delivered.
    d.push_back({"block_crc_wrong", CueFile(Body(good).marker(0).tok(2, 4, 2).crc(1)),
                 EUS_ERR_BLOCK_CRC, 2});
    // The text names cue 3 while the block is about cue 2. Cue 1 and the part of cue 2 have gone
    // out by then, hence 2.
    d.push_back({"text_of_another_cue",
                 CueFile(Body(good).marker(0).tok(2, 4, 2).marker(18).tok(2, 4, 3).crc()),
                 EUS_ERR_HANDLE, 2});
    d.push_back({"levels_of_another_cue",
                 CueFile(Body{}.marker(0).tok(2, 4, 2).marker(14).tok(2, 4, 9).crc()),
                 EUS_ERR_HANDLE, 1});
    d.push_back({"command_of_another_cue",
                 CueFile(Body{}.marker(0).tok(2, 4, 2).marker(17).tok(2, 4, 9).crc()),
                 EUS_ERR_HANDLE, 1});
    // The two entries, positions 1 and 2 at level 9, are not followed by a closing zero, and the
    // section stops right behind them. The list reader must stop at the section end and not run on
    // into whatever follows.
    d.push_back({"level_list_without_end",
                 CueFile(Body{}.marker(0).tok(2, 4, 2).marker(14).tok(2, 4, 2).list(
                     6, 3, {1, 0, 9, 2, 0, 9})),
                 EUS_ERR_PAST_SECTION, 1});
    d.push_back({"text_longer_than_26",
                 CueFile(Body{}
                             .marker(0)
                             .tok(2, 4, 2)
                             .marker(18)
                             .tok(2, 4, 2)
                             .str(4, std::string(27, 'x'))
                             .crc()),
                 EUS_ERR_LIST_LONG, 1});
    // The token announces a longer value than the single word left in the section. The cue number
    // is never complete, so no cue is handed on.
    d.push_back({"value_cut_by_section_end", CueFile(Body{}.marker(0).word(0xA102).word(7)),
                 EUS_ERR_PAST_SECTION, 0});
    // The directory still promises the full section, but the last three bytes are gone. The loader
    // reports a truncated file, unlike the case above where the section itself is too short.
    d.push_back({"file_ends_inside_section", Cut(CueFile(good), 3), EUS_ERR_TRUNCATED, 0});
    d.push_back({"section_past_end_of_file", CueAt(5000, 5100, good), EUS_ERR_SEEK_PAST_END, 0});
    // The start is right, so the cue is read and handed on before the file runs out. An end of
    // 0xFFFFFFFF is the largest that fits, and adding 1 to it in 32 bits would give 0 and make the
    // section look empty.
    d.push_back({"section_end_at_4_gib", CueAt(114, 0xFFFFFFFF, good), EUS_ERR_TRUNCATED, 1});
    auto badHeader = CueFile(good);
    // One flipped bit is enough to make the header and its checksum disagree, and the load ends
    // before any section is read.
    badHeader[62] ^= 1;
    d.push_back({"header_checksum", badHeader, EUS_ERR_HEADER_CHK, 0});
    return d;
}

TEST_F(Loader, DamagedFilesEndTheLoadWithTheirOwnCode) {
    for (const auto& c : DamagedFiles()) {
        bridge.calls.clear();
        EXPECT_EQ(Load(c.file, 0), c.expected) << c.fault;
        EXPECT_EQ(bridge.Of("lcPutCue").size(), c.cuesHandedOn) << c.fault;
    }
}

// A section that is present but empty and one that the directory does not list are treated alike:
// EUS_OK and no calls. The channels offered for a file without a channel patch are counted in
// bridge.chans and not in bridge.calls.
TEST_F(Loader, EmptySectionHandsNothingOnAndDoesNotFail) {
    // StartAddr 1, EndAddr 0; and a directory without any cue section.
    ASSERT_EQ(Load(ShowFile({{0, 3, {}}}), 0), EUS_OK);
    ASSERT_EQ(Load(ShowFile({{19, 2, {}}}), 0), EUS_OK);
    EXPECT_TRUE(bridge.calls.empty());
}

// A refusal by the bridge does not stop the load: cue 2 is still offered after cue 1 has failed,
// and the return code stays EUS_OK. Callers have to look at ShLcError as well to learn of it.
TEST_F(Loader, FailingCallbackMarksTheErrorAndTheWalkGoesOn) {
    bridge.failFn = "lcPutCue";
    Body b;
    b.marker(0).tok(2, 4, 1).crc().marker(0).tok(2, 4, 2).crc();
    ASSERT_EQ(Load(ShowFile({{0, 3, b.b.v}}), 0), EUS_OK);
    EXPECT_EQ(bridge.Of("lcPutCue").size(), 2u);
    EXPECT_EQ(ShLcError, 1);
}

// The mask is compared as a whole value and not bit by bit. 0x400 with mask 0x400 passes, while
// 0xFFFF contains that bit and still counts as a failure.
TEST(LcError, OnlyResultsOtherThanZeroAndTheMaskAreFailures) {
    const struct {
        std::uint16_t result, mask, gives;
    } cases[] = {{0, 0, 0}, {0x400, 0x400, 0}, {0, 0x400, 0}, {1, 0, 1}, {0xFFFF, 0x400, 1}};
    for (const auto& c : cases) {
        ShLcError = 0;
        EXPECT_EQ(eusLcError(1, c.result, c.mask), c.gives) << c.result << " " << c.mask;
        EXPECT_EQ(ShLcError, c.gives);
    }
}

// A full bridge, with room false, is no error. A non-zero answer to the adding itself or to the
// notice that goes with it is one, which the last two rows check separately.
TEST_F(Loader, ChannelAnswersOtherThanNoRoomAreFailures) {
    const struct {
        bool room;
        std::uint16_t answer, notice, error;
    } cases[] = {{false, 0, 0, 0}, {true, 0, 0, 0}, {true, 7, 0, 1}, {true, 0, 3, 1}};
    for (const auto& c : cases) {
        // Zeroed for each case, so that the 1 expected in the last row cannot be left over from
        // the row before. The table is emptied too, which makes channel 4 new to the bridge every
        // time.
        ShLcError = 0;
        bridge.chans.table.clear();
        bridge.chans.room = c.room;
        bridge.chans.answer = c.answer;
        bridge.chans.noticeAnswer = c.notice;
        ASSERT_EQ(Load(ShowFile({ksftest::ChannelPatch({Ch(4)})}), 7, 1), EUS_OK);
        EXPECT_EQ(ShLcError, c.error) << c.room << " " << c.answer << " " << c.notice;
    }
}

// The file has channels 10, 20 and 30 at positions 1 to 3. The bridge already has 30 at its
// position 1, so 10 and 20 are added behind it at 2 and 3, and the map reads 2, 3, 1.
TEST_F(Loader, ChannelPatchSectionMapsFilePositionsToTheBridgesTable) {
    bridge.chans.table = {Ch(30)}; // already known to the bridge: position 1
    ASSERT_EQ(Load(ShowFile({ksftest::ChannelPatch(kChannels)}), 7, 1), EUS_OK);
    EXPECT_EQ(bridge.chans.table, (std::vector<std::uint32_t>{Ch(30), Ch(10), Ch(20)}));
    EXPECT_EQ(+SdRdWr.eushUChan[0], Ch(10));
    // The index is the file position less one, the value the bridge's position counted from 1. A 0
    // means that no channel belongs to that file position, as for the fourth one here.
    EXPECT_EQ(+SdRdWr.eusChanMap[0], 2);
    EXPECT_EQ(+SdRdWr.eusChanMap[1], 3);
    EXPECT_EQ(+SdRdWr.eusChanMap[2], 1);
    EXPECT_EQ(+SdRdWr.eusChanMap[3], 0);
    EXPECT_GE(bridge.chans.preps, 1);
    // Every announcement of new channels to the bridge has to be matched by one adding call.
    EXPECT_EQ(bridge.chans.preps, bridge.chans.adds);
}

TEST_F(Loader, ShowDetailsGiveTerminatedTitleAndAuthor) {
    Body b;
    b.marker(22).str(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ").str(1, "A. Writer").crc();
    ASSERT_EQ(Load(ShowFile({{22, 2, b.b.v}}), 22, 0, 0), EUS_OK);
    const auto shows = bridge.Of("lcShowDetailsPut");
    ASSERT_FALSE(shows.empty());
    // The title fills all 26 characters, so the loader must add the terminator itself or the
    // author would run into it. The last call is the one compared, since the number of calls is
    // left open.
    EXPECT_EQ(shows.back().title, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"); // 26 characters, no NUL in file
    EXPECT_EQ(shows.back().author, "A. Writer");
    EXPECT_EQ(shows.back().num, 0u); // path, name, time, node: none

    bridge.calls.clear();
    ASSERT_EQ(Load(ShowFile({{22, 2, b.b.v}}), 22, 1, 1), EUS_OK);
    EXPECT_TRUE(bridge.Of("lcShowDetailsPut").empty()); // only asked for with hStart 0
}

// A word of a configuration's User, read from the packed record by copy.
std::uint16_t UserWord(const LC_SMCFG& Cfg, int Word) {
    std::uint16_t w = 0;
    // A word inside a packed record need not lie on an even address, and reading it through a cast
    // pointer would be undefined. Copying its bytes avoids that.
    std::memcpy(&w, reinterpret_cast<const std::uint8_t*>(Cfg.User) + 2 * Word, sizeof w);
    return w;
}

// Builds one complete submaster block: record, levels with a preset, extras and text. The page is
// given less one, so 2 means page 3.
Body SubBlock(std::uint32_t Number, std::uint8_t PageLess1, std::uint16_t Mode,
              std::uint16_t Inhibit, std::uint16_t Reference, std::uint16_t Macro) {
    Body b;
    b.marker(1).tok(2, 4, Number).tok(6, 4, 40).tok(12, 1, PageLess1);
    b.marker(14).tok(2, 4, Number).list(6, 3, ksftest::Levels({{3, 200}}));
    b.list(9, 4, ksftest::Presets({{1, 600}}));
    // The extras carry their number in token 0 with two bytes, not in token 2 with four like the
    // other structures. The tokens are also in another order than the parameters, with Macro ahead
    // of Inhibit.
    b.marker(12).tok(0, 2, Number).tok(1, 2, Mode).tok(2, 2, Macro).tok(3, 2, Inhibit);
    b.tok(4, 2, Reference).tok(5, 2, 9).tok(6, 2, 4);
    b.marker(18).tok(2, 4, Number).str(4, "Sub").crc();
    return b;
}

TEST_F(Loader, SubmasterWithLevelsExtrasAndText) {
    ASSERT_EQ(LoadWithChannels(1, 3, SubBlock(5, 2, 0, 1, 7, 33), 1, 54), EUS_OK);
    const auto& c = bridge.calls;
    std::vector<std::string> fns;
    for (const auto& call : c) fns.push_back(call.fn);
    // lcGetCfg has to come before lcCfgSM: the loader fetches the bridge's present configuration,
    // puts the extras into it and hands the whole record back.
    EXPECT_EQ(fns, (std::vector<std::string>{"lcPutSub", "lcPutSubGroup", "lcGetCfg", "lcCfgSM",
                                             "lcSubPut"}));
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].num, 5u);
    EXPECT_EQ(c[0].sub, 2u); // page 3, handed on as page - 1
    EXPECT_EQ(+c[0].smPage->IntUpTime, 40u);
    EXPECT_EQ(+c[1].group->Val[2], 200);
    EXPECT_EQ(quillary::BankCode(*c[1].group, 0), 3); // preset 600: bank 3, 100
    EXPECT_EQ(+c[1].group->Val[0], 100);
    EXPECT_EQ(c[2].sub, LC_CFG_ENTRY_SUB);
    const LC_SMCFG& cfg = *c[3].cfg;
    EXPECT_EQ(+cfg.hStruct, 5u);
    EXPECT_EQ(+cfg.Ctrl, 10); // inhibited
    // In word order: mode 0, macro 33, inhibit 1, reference 7, then the 9 and 4 that SubBlock
    // always writes. A reference of 7 is within range and passes unchanged.
    const std::uint16_t user[6] = {0, 33, 1, 7, 9, 4};
    for (int w = 0; w < 6; ++w) EXPECT_EQ(UserWord(cfg, w), user[w]) << "word " << w;
    EXPECT_EQ(c[4].sub, 2u);
    EXPECT_EQ(c[4].Text(), "Sub");

    bridge.calls.clear();
    const auto file =
        ShowFile({ksftest::ChannelPatch(kChannels), {1, 3, SubBlock(5, 2, 0, 1, 7, 33).b.v}});
    ASSERT_EQ(Load(file, 1, 1, 54, 2), EUS_OK); // only page 2: the page-3 records stay
    EXPECT_TRUE(bridge.Of("lcPutSub").empty());
    EXPECT_TRUE(bridge.Of("lcCfgSM").empty());
}

// Shows how the extras are checked. References 1 to 12 and macros up to 1999 are kept; 0, 13 and
// 2000 become 0xFFFF. The inhibit value always goes into word 2 as it is, and is also turned into
// Ctrl: 2 gives 2, 3 gives 0x0100, and 0 and 4 give 0.
TEST_F(Loader, SubmasterExtrasWords) {
    struct Case {
        const char* what;
        std::string creator;
        std::uint16_t mode, inhibit, reference, macro;
        std::uint16_t ctrl, user0, user1, user3;
    };
    const Case cases[] = {
        {"plain", "Quillary", 0, 0, 12, 1999, 0, 0, 1999, 12},
        {"reference out of range, macro too high", "Quillary", 0, 2, 13, 2000, 2, 0, 0xFFFF,
         0xFFFF},
        {"inhibit 3", "Quillary", 0, 3, 0, 5, 0x0100, 0, 5, 0xFFFF},
        {"mode 2 of another maker", "Quillary", 2, 4, 3, 5, 0, 0, 5, 8},
        {"mode 2 of the console itself", "ZAV     ", 2, 0, 3, 5, 0, 2, 5, 3},
    };
    for (const auto& c : cases) {
        bridge.calls.clear();
        const auto file = ShowFile(
            {{1, 3, SubBlock(8, 0, c.mode, c.inhibit, c.reference, c.macro).b.v}}, c.creator);
        ASSERT_EQ(Load(file, 1, 1, 54), EUS_OK) << c.what;
        const auto cfg = bridge.Of("lcCfgSM");
        ASSERT_EQ(cfg.size(), 1u) << c.what;
        EXPECT_EQ(+cfg[0].cfg->Ctrl, c.ctrl) << c.what;
        EXPECT_EQ(UserWord(*cfg[0].cfg, 0), c.user0) << c.what;
        EXPECT_EQ(UserWord(*cfg[0].cfg, 1), c.user1) << c.what;
        EXPECT_EQ(UserWord(*cfg[0].cfg, 2), c.inhibit) << c.what;
        EXPECT_EQ(UserWord(*cfg[0].cfg, 3), c.user3) << c.what;
    }
}

// When the present configuration cannot be fetched, the extras are still handed on, here with
// macro 2 in word 1, and the failure is left in ShLcError.
TEST_F(Loader, SubmasterExtrasWithoutAConfigurationFromTheBridge) {
    bridge.failFn = "lcGetCfg";
    ASSERT_EQ(Load(ShowFile({{1, 3, SubBlock(8, 0, 0, 0, 1, 2).b.v}}), 1, 1, 54), EUS_OK);
    const auto cfg = bridge.Of("lcCfgSM");
    ASSERT_EQ(cfg.size(), 1u);
    EXPECT_EQ(UserWord(*cfg[0].cfg, 1), 2);
    EXPECT_EQ(ShLcError, 1);
}

// The same bytes are read as version 2 and as version 3. Version 2 cuts 4000 and 3001 down to 3000
// and does not use the dwell of 60. Version 3 keeps all three, and token 12 with its 5000 leaves
// no trace there: the step time is the default 100.
TEST_F(Loader, OldEffectsSectionTakesItsStepTimeFromInDurAndLimitsTimes) {
    Body b;
    b.marker(2).tok(2, 4, 3).tok(7, 1, 2).tok(12, 4, 5000).tok(16, 4, 4000).tok(17, 4, 100);
    b.tok(21, 4, 3001).tok(26, 4, 60).crc();
    struct Case {
        std::uint16_t version;
        std::uint32_t step, dwell, in, attIn;
        std::uint8_t masMode;
    };
    for (const Case c : {Case{2, 3000, 3000, 3000, 3000, 1}, Case{3, 100, 60, 4000, 3001, 2}}) {
        bridge.calls.clear();
        ASSERT_EQ(Load(ShowFile({{2, c.version, b.b.v}}), 2, 1), EUS_OK);
        const auto fx = bridge.Of("lcPutFxList");
        ASSERT_EQ(fx.size(), 1u) << c.version;
        EXPECT_EQ(+fx[0].fx->StepTime, c.step) << c.version;
        EXPECT_EQ(+fx[0].fx->DwellTime, c.dwell) << c.version;
        EXPECT_EQ(+fx[0].fx->IntInTime, c.in) << c.version;
        EXPECT_EQ(+fx[0].fx->AttInTime, c.attIn) << c.version;
        EXPECT_EQ(+fx[0].fx->IntOutTime, 100u) << c.version;
        EXPECT_EQ(+fx[0].fx->MasMode, c.masMode) << c.version;
    }
}

// A step number is the effect times 100 plus the step, so 1203 is step 3 of effect 12. Steps that
// belong elsewhere (1104), step 0 (1200) and everything of effect 601 are passed over without
// ending the load, unlike levels of another cue.
TEST_F(Loader, EffectStepsBelongToTheEffectBeforeThem) {
    Body b;
    b.marker(2).tok(2, 4, 12).marker(18).tok(2, 4, 12).str(4, "Chase");
    b.marker(13).tok(2, 4, 1203).tok(7, 2, 0x2001).tok(12, 4, 40);
    b.list(11, 3, ksftest::Levels({{2, 77}})).list(19, 4, ksftest::Presets({{1, 267}}));
    b.marker(13).tok(2, 4, 1104); // a step of effect 11
    b.marker(13).tok(2, 4, 1200); // step 0
    b.marker(13).tok(2, 4, 1299).crc();
    b.marker(2).tok(2, 4, 601).marker(13).tok(2, 4, 60101).crc();
    ASSERT_EQ(LoadWithChannels(2, 4, b, 1), EUS_OK);
    const auto fx = bridge.Of("lcPutFxList");
    ASSERT_EQ(fx.size(), 2u); // effect 601 is beyond the last effect
    EXPECT_TRUE(fx[0].fx.has_value());
    // Record and text of an effect use the same bridge function, so the second lcPutFxList is the
    // text of effect 12 and not another effect.
    EXPECT_EQ(fx[1].Text(), "Chase");
    EXPECT_EQ(+fx[1].text->hStruct, 12u);
    const auto steps = bridge.Of("lcPutFxStep");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].num, 1203u);
    EXPECT_EQ(+steps[0].step->hStruct, 1203u);
    EXPECT_EQ(+steps[0].step->StepTime, 40u);
    EXPECT_EQ(+steps[0].step->IntInTime, LC_TIME_NOT_GIVEN);
    EXPECT_EQ(+steps[0].step->IntHiMs, LC_STEP_LEVEL_OF_EFFECT);
    const LC_GROUP_NORM& g = *steps[0].group;
    EXPECT_EQ(+g.hStruct, 1203u);
    EXPECT_EQ(+g.Ctrl, 0x2000); // the dimmer-group bit goes
    EXPECT_EQ(+g.Val[1], 77);
    EXPECT_EQ(quillary::BankCode(g, 0), 2);
    EXPECT_EQ(+g.Val[0], 17);
    EXPECT_EQ(steps[1].num, 1299u);
    EXPECT_EQ(+steps[1].group->Val[1], 0); // a fresh step has no levels of the one before
}

// These steps list only which channels they use, with no levels. Version 2 stands for full level
// there, so position 2 gets 255. Version 3 marks it as used and leaves the level at 0.
TEST_F(Loader, StepsOfOldEffectsSectionsAreFullWhereUsed) {
    Body b;
    b.marker(2).tok(2, 4, 3).marker(13).tok(2, 4, 301).list(10, 2, ksftest::UsedPositions({2}));
    b.crc();
    for (const std::uint16_t version : {2, 3}) {
        bridge.calls.clear();
        ASSERT_EQ(LoadWithChannels(2, version, b, 1), EUS_OK);
        const auto steps = bridge.Of("lcPutFxStep");
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_TRUE(quillary::IsUsed(*steps[0].group, 1));
        EXPECT_EQ(+steps[0].group->Val[1], version == 2 ? 255 : 0) << version;
    }
}

// The range ends at 9999, yet 30095 and 30099 get through, while 10000 is dropped without an
// error. Special groups are thus not held to hFinish as ordinary ones are.
TEST_F(Loader, GroupsIncludeTheSpecialGroups) {
    Body b;
    b.marker(19)
        .tok(2, 4, 30095)
        .marker(14)
        .tok(2, 4, 30095)
        .list(6, 3, ksftest::Levels({{1, 50}}));
    b.marker(18).tok(2, 4, 30095).str(4, "Special").crc();
    b.marker(19).tok(2, 4, 12).marker(14).tok(2, 4, 12).list(8, 2, ksftest::UsedPositions({2}));
    // Gives position 3 a preset. In a cue this would set a bank code, but in a group section the
    // check at the end expects none.
    b.list(9, 4, ksftest::Presets({{3, 20}}));
    b.marker(18).tok(2, 4, 12).str(4, "Front").crc();
    b.marker(19).tok(2, 4, 10000).marker(14).tok(2, 4, 10000).crc();
    b.marker(19).tok(2, 4, 30099).marker(14).tok(2, 4, 30099).marker(18).tok(2, 4, 30099);
    // For 30099 only the levels are expected and not this text, whereas 30095 gets both.
    b.str(4, "Late").crc();
    ASSERT_EQ(LoadWithChannels(19, 2, b, 0, 9999), EUS_OK);
    const auto groups = bridge.Of("lcGroupPut");
    std::vector<std::pair<std::uint32_t, std::string>> got;
    for (const auto& g : groups) got.emplace_back(g.num, g.group ? "levels" : g.Text());
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::string>>{{30095, "levels"},
                                                                       {30095, "Special"},
                                                                       {12, "levels"},
                                                                       {12, "Front"},
                                                                       {30099, "levels"}}));
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].sub, LC_GROUP_PUT_CTRL);
    EXPECT_EQ(+groups[0].group->Val[0], 50);
    EXPECT_TRUE(quillary::IsUsed(*groups[2].group, 1));
    EXPECT_EQ(quillary::BankCode(*groups[2].group, 2), 0); // groups are not merged
}

// A patch entry: dimmer, User (page << 12 | steps), hMp, hChan.
Body& PatchEntry(Body& B, std::uint32_t Dimmer, std::uint16_t User, std::uint32_t Mp,
                 std::uint32_t Chan) {
    // Every entry is a block with its own checksum. User 0x2003, for example, is page 2 with 3
    // steps.
    B.marker(3).tok(2, 4, Dimmer).tok(4, 2, User).tok(5, 4, Mp).tok(6, 4, Chan).crc();
    return B;
}

// Dimmers are counted afresh on each page and lose the number they have in the file: 1 and 7 on
// page 1 become 1 and 2, and 1, 500 and 5 on page 2 become 8193, 8194 and 8195. Entries passed
// over use up no number, so 5 directly follows 500.
TEST_F(Loader, PatchEntriesAreRenumberedByPageInFileOrder) {
    Body b;
    PatchEntry(b, 1, 0x1000, 0, Ch(10));
    PatchEntry(b, 7, 0x1000, 0, Ch(20));
    PatchEntry(b, 9000, 0x1000, 0, Ch(20)); // beyond page 1
    PatchEntry(b, 1, 0x2000, 0, Ch(30));
    PatchEntry(b, 500, 0x2000, 0, Ch(10));
    PatchEntry(b, 3, 0x2000, 0, Ch(10000));  // channel beyond 9999
    PatchEntry(b, 20000, 0x2000, 0, Ch(10)); // beyond page 2
    PatchEntry(b, 5, 0x2003, 0, Ch(20));
    ASSERT_EQ(LoadWithChannels(3, 3, b, 1), EUS_OK);
    std::vector<std::uint32_t> dimmers, pages, steps;
    for (const auto& p : bridge.Of("lcPutPatch")) {
        EXPECT_EQ(+p.pa->hStruct, p.num);
        dimmers.push_back(p.num);
        pages.push_back(p.pa->User1);
        steps.push_back(p.pa->Steps);
    }
    EXPECT_EQ(dimmers, (std::vector<std::uint32_t>{1, 2, 8193, 8194, 8195}));
    EXPECT_EQ(pages, (std::vector<std::uint32_t>{1, 1, 2, 2, 2}));
    EXPECT_EQ(steps, (std::vector<std::uint32_t>{0, 0, 0, 0, 3}));

    const auto file = ShowFile({ksftest::ChannelPatch(kChannels), {3, 3, b.b.v}});
    bridge.calls.clear();
    // Loading page 2 alone must give the same numbers as loading everything, so its count starts
    // from 8192 and does not depend on page 1 having been read.
    ASSERT_EQ(Load(file, 3, 1, 0xFFFF, 2), EUS_OK);
    dimmers.clear();
    for (const auto& p : bridge.Of("lcPutPatch")) dimmers.push_back(p.num);
    EXPECT_EQ(dimmers, (std::vector<std::uint32_t>{8193, 8194, 8195}));
}

// Version 2 gives the bare channel number, and the loader finds the handle. Without steps, 10
// becomes Ch(10); with steps it becomes the attribute entry Ch(10, 2), or 0 where the table has
// none, as for 40. A multiplexer entry gets attribute 0. Of the last two entries just one comes
// out, with hChan 0.
TEST_F(Loader, OldPatchSectionsNamePlainChannels) {
    // Channel 10 has an attribute 2 in the table; channel 40 has none.
    const std::vector<std::uint32_t> channels = {Ch(10), Ch(10, 2), Ch(20)};
    Body b;
    PatchEntry(b, 1, 0x1000, 0, 10);
    PatchEntry(b, 2, 0x1005, 0, 10);
    PatchEntry(b, 3, 0x1003, 0, 40);
    PatchEntry(b, 4, 0x1000, 256, 20);
    PatchEntry(b, 5, 0x1000, 0, 12000);
    PatchEntry(b, 6, 0x1000, 0, 0);
    const auto file = ShowFile({ksftest::ChannelPatch(channels), {3, 2, b.b.v}});
    ASSERT_EQ(Load(file, 7, 1), EUS_OK);
    bridge.calls.clear();
    ASSERT_EQ(Load(file, 3, 1), EUS_OK);
    std::vector<std::uint32_t> chans, mux;
    for (const auto& p : bridge.Of("lcPutPatch")) {
        chans.push_back(+p.pa->hChan);
        mux.push_back(+p.pa->hMp);
    }
    EXPECT_EQ(chans, (std::vector<std::uint32_t>{Ch(10), Ch(10, 2), 0, Ch(20, 0), 0}));
    EXPECT_EQ(mux, (std::vector<std::uint32_t>{0, 0, 0, 256, 0}));
}

// Asking for section 7 of a file without one makes the loader read the dimmer patch in its place,
// but only to collect channels: no patch entry is handed on. Only version 2 entries contribute, as
// the check for version 3 finds an empty table.
TEST_F(Loader, WithoutChannelPatchTheTableIsRebuiltFromAnOldDimmerPatch) {
    Body b;
    PatchEntry(b, 1, 0x1000, 0, 10);
    PatchEntry(b, 2, 0x1002, 0, 12);   // attribute patch: intensity, then attribute 2
    PatchEntry(b, 3, 0x1000, 256, 14); // mux input: no channel
    PatchEntry(b, 4, 0x1000, 0, 9000); // beyond the table
    PatchEntry(b, 1, 0x2000, 0, 16);   // starts page 2: passed over
    PatchEntry(b, 2, 0x2000, 0, 18);
    for (const std::uint16_t version : {2, 3}) {
        // Only the bridge's side is reset between the versions. SdRdWr still holds the channels of
        // the version 2 run, so the all-zero check for version 3 also shows that the load clears
        // the table itself.
        bridge.chans.table.clear();
        bridge.chans.added.clear();
        bridge.chans.preps = 0;
        bridge.chans.adds = 0;
        bridge.calls.clear();
        const auto file = ShowFile({{3, version, b.b.v}});
        ASSERT_EQ(Load(file, 7, 1), EUS_OK) << version;
        // The header region offers every intensity; the rebuild is a second run.
        EXPECT_EQ(bridge.chans.preps, 2) << version;
        EXPECT_EQ(bridge.chans.adds, 2) << version;
        EXPECT_TRUE(bridge.Of("lcPutPatch").empty()) << version;
        if (version == 3) {
            EXPECT_EQ(bridge.chans.added.size(), 8000u);
            EXPECT_TRUE(std::all_of(std::begin(SdRdWr.eushUChan), std::end(SdRdWr.eushUChan),
                                    [](std::uint32_t h) { return h == 0; }));
            continue;
        }
        // The 8000 intensities plus one attribute channel. Ch(12, 2) is new to the bridge and
        // lands at position 8001, while Ch(10) and Ch(18) are already known at 10 and 18.
        ASSERT_EQ(bridge.chans.added.size(), 8001u);
        EXPECT_EQ(bridge.chans.added.back(),
                  (std::pair<std::uint32_t, std::uint16_t>{Ch(12, 2), LC_CHAN_ATTRIBUTE}));
        // In a rebuilt table the index is the channel number less one, so file positions in such a
        // show are plain channel numbers.
        EXPECT_EQ(+SdRdWr.eushUChan[9], Ch(10));
        EXPECT_EQ(+SdRdWr.eushUChan[11], Ch(12, 2)); // the later handle takes the place
        EXPECT_EQ(+SdRdWr.eushUChan[13], 0u);
        EXPECT_EQ(+SdRdWr.eushUChan[15], 0u);
        EXPECT_EQ(+SdRdWr.eushUChan[17], Ch(18));
        EXPECT_EQ(+SdRdWr.eusChanMap[9], 10);
        EXPECT_EQ(+SdRdWr.eusChanMap[11], 8001);
        EXPECT_EQ(+SdRdWr.eusChanMap[17], 18);
        EXPECT_EQ(+SdRdWr.eusChanMap[0], 0);
    }
}

// The offer is made once per load and not remembered, so a bridge that was emptied in between
// would get its channels again. Repeating it does no harm: preps rises to 2 while added stays at
// 8000.
TEST_F(Loader, EveryLoadOfAFileWithoutChannelPatchOffersTheChannels) {
    Body b;
    b.marker(0).tok(2, 4, 1).crc();
    const auto file = ShowFile({{0, 3, b.b.v}});
    ASSERT_EQ(Load(file, 0), EUS_OK);
    ASSERT_EQ(Load(file, 0), EUS_OK);
    EXPECT_EQ(bridge.chans.preps, 2);
    EXPECT_EQ(bridge.chans.added.size(), 8000u); // the second time all are known
    EXPECT_EQ(bridge.Of("lcPutCue").size(), 2u);
}

TEST_F(Loader, ProfilesWithPointsAndText) {
    Bytes points;
    // The curve falls from 255 to 0, so that no point but a misplaced one could pass for its
    // neighbour or for its own index.
    for (int i = 0; i < 256; ++i) points.u8(static_cast<std::uint8_t>(255 - i));
    Body b;
    // Used positions count from 1 in the file and from 0 in the record: 1 and 256 set the first
    // and last bit.
    b.marker(20).tok(2, 4, 7).list(5, 1, points.v).list(6, 2, ksftest::UsedPositions({1, 256}));
    b.marker(18).tok(2, 4, 7).str(4, "Soft").crc();
    // Profile 201 is past the last number and is dropped quietly, which leaves the record and the
    // text of profile 7 as the only two calls.
    b.marker(20).tok(2, 4, 201).crc();
    ASSERT_EQ(Load(ShowFile({{20, 1, b.b.v}}), 20, 1), EUS_OK);
    const auto laws = bridge.Of("lcLawPut");
    ASSERT_EQ(laws.size(), 2u);
    EXPECT_EQ(laws[0].num, 7u);
    EXPECT_EQ(+laws[0].law->Pnt[0], 255);
    EXPECT_EQ(+laws[0].law->Pnt[255], 0);
    EXPECT_TRUE(quillary::TestBit(laws[0].law->Used, 0));
    EXPECT_TRUE(quillary::TestBit(laws[0].law->Used, 255));
    EXPECT_FALSE(quillary::TestBit(laws[0].law->Used, 1));
    EXPECT_EQ(laws[1].Text(), "Soft");
}

// Token 4 holds 0x0105, which is 261, and version 2 hands on 260, one less. Version 1 hands on 4,
// which is what the low byte 5 gives by the same step.
TEST_F(Loader, MacroNumbersOfVersionOneSections) {
    Body b;
    // The list holds pairs whose second number is the key, and a pair of zeros closes it.
    b.marker(6).tok(2, 4, 3).tok(4, 2, 0x0105).list(5, 2, {1, 44, 2, 45, 0, 0}).crc();
    for (const auto& [version, number] : {std::pair{1, 4u}, std::pair{2, 260u}}) {
        bridge.calls.clear();
        ASSERT_EQ(Load(ShowFile({{6, static_cast<std::uint16_t>(version), b.b.v}}), 6), EUS_OK);
        const auto macros = bridge.Of("lcPutMacro");
        ASSERT_EQ(macros.size(), 1u) << version;
        EXPECT_EQ(macros[0].num, number) << version;
        EXPECT_EQ(+macros[0].macro->Str[1].Key, 45) << version;
        ASSERT_TRUE(macros[0].text.has_value()); // no text flag: an empty text of its own
        EXPECT_EQ(+macros[0].text->hStruct, 3u);
        EXPECT_EQ(macros[0].Text(), "");
    }
}

TEST_F(Loader, NotesAreWrittenOnlyInTheDirectoryGiven) {
    Body b;
    b.marker(23).list(0, 1, {'c', 'u', 'e', ' ', '1', 0}).crc();
    const auto file = ShowFile({{23, 4, b.b.v}});
    // The test looks into the working directory, so a file left there beforehand would make the
    // later checks say nothing.
    ASSERT_FALSE(std::filesystem::exists("sdnotes.txt"));
    ASSERT_EQ(Load(file, 23), EUS_OK);
    EXPECT_FALSE(std::filesystem::exists("sdnotes.txt"));

    ksftest::TempDir notes;
    const std::string where = notes.Path("");
    eusSetNotesDir(where.c_str());
    // The stored text ends at its zero byte, which is not written out: six bytes in the section
    // make five in the file.
    ASSERT_EQ(Load(file, 23), EUS_OK);
    const auto text = ksftest::ReadAll(notes.Path("sdnotes.txt"));
    EXPECT_EQ(std::string(text.begin(), text.end()), "cue 1");
    EXPECT_FALSE(std::filesystem::exists("sdnotes.txt"));

    // A directory that does not exist is not created; the load fails with its own code. Having no
    // directory set at all, as in the first load, is no failure.
    eusSetNotesDir(notes.Path("missing").c_str());
    EXPECT_EQ(Load(file, 23), EUS_ERR_NOTES_FILE);
}

// The same meaningless words are used for both versions. Version 1 returns EUS_OK because its
// contents are not looked at, while version 2 fails on the first word, which is data without a
// structure.
TEST_F(Loader, OldSetupSectionsAreNotRead) {
    Body junk;
    junk.word(0x8001).word(0x8001);
    EXPECT_EQ(Load(ShowFile({{4, 1, junk.b.v}}), 4), EUS_OK);
    EXPECT_EQ(Load(ShowFile({{4, 2, junk.b.v}}), 4), EUS_ERR_NO_STRUCTURE);
}

TEST_F(Loader, LoadsNeedBothBridgeTablesAndASection) {
    EXPECT_EQ(Load(ShowFile({}), 11), EUS_ERR_SECTION_TYPE);
    EXPECT_EQ(Load(ShowFile({}), 40), EUS_ERR_SECTION_TYPE);
    // Taken away last, since the two checks above need a bridge in place to show that the section
    // type alone makes them fail.
    eusSetLcBridge(nullptr);
    EXPECT_EQ(Load(ShowFile({}), 0), EUS_ERR_NO_BRIDGE);
}

TEST(LoaderHelpers, SubmasterNumbersAreKept) {
    for (const std::uint16_t n : {1, 54, 0xFFFF}) EXPECT_EQ(eusRemapLCDSub(1, n), n);
}

} // namespace

namespace {

// The offset is added to the number before the limits are applied, and link targets and step
// handles move with it: with 10, cue 5 linking to cue 3 becomes 15 linking to 13, and step 503
// becomes 1503. A number pushed out of its limits is dropped without an error.
TEST_F(Loader, OffsetMovesCueAndEffectNumbersWithinTheirLimits) {
    Body cues;
    cues.marker(0).tok(2, 4, 5).tok(7, 4, 3 * 256);
    cues.marker(14).tok(2, 4, 5).list(6, 3, ksftest::Levels({{1, 9}}));
    cues.marker(17).tok(2, 4, 5).tok(4, 2, 1).marker(18).tok(2, 4, 5).str(4, "T").crc();
    Body effects;
    effects.marker(2).tok(2, 4, 5).marker(13).tok(2, 4, 503).crc();
    const auto file =
        ShowFile({ksftest::ChannelPatch(kChannels), {0, 3, cues.b.v}, {2, 4, effects.b.v}});
    ASSERT_EQ(Load(file, 7, 1), EUS_OK);
    struct Case {
        std::int32_t offset;
        int cue;            // -1: no cue part, levels or command
        std::uint32_t link; // link target of the cue part
        int text;           // -1: no text
        int effect;         // -1: no effect and no step
    };
    const Case cases[] = {
        {0, 5, 3 * 256, 5, 5},
        {10, 15, 13 * 256, 15, 15},
        {-3, 2, 0, 2, 2},   // the link would be cue 0: none
        {-5, -1, 0, 0, -1}, // cue 0 is no cue, but its text names the show
        {595, 600, 598 * 256, 600, 600},
        {596, 601, 599 * 256, 601, -1}, // effect 601 is beyond the last
        {9995, -1, 0, -1, -1},
    };
    for (const auto& c : cases) {
        bridge.calls.clear();
        ASSERT_EQ(Load(file, 0, 0, 0xFFFF, EUS_ALL_PAGES, c.offset), EUS_OK) << c.offset;
        ASSERT_EQ(Load(file, 2, 1, 0xFFFF, EUS_ALL_PAGES, c.offset), EUS_OK) << c.offset;
        const auto cue = bridge.Of("lcPutCue");
        const auto group = bridge.Of("lcPutCueGroup");
        const auto cmd = bridge.Of("lcPutCueCmd");
        const auto text = bridge.Of("lcCuePut");
        ASSERT_EQ(cue.size(), c.cue < 0 ? 0u : 1u) << c.offset;
        // Levels and commands share the fate of their cue part, so the counts must match even
        // where the cue falls out.
        ASSERT_EQ(group.size(), cue.size()) << c.offset;
        ASSERT_EQ(cmd.size(), cue.size()) << c.offset;
        if (c.cue >= 0) {
            const auto n = static_cast<std::uint32_t>(c.cue);
            EXPECT_EQ(cue[0].num, n) << c.offset;
            EXPECT_EQ(+cue[0].cue->hStruct, n * 256 + 1) << c.offset;
            EXPECT_EQ(+cue[0].cue->hLoopCue, c.link) << c.offset;
            EXPECT_EQ(+group[0].group->hStruct, n * 256 + 1) << c.offset;
            EXPECT_EQ(+cmd[0].cmd->hStruct, n * 256 + 1) << c.offset;
        }
        ASSERT_EQ(text.size(), c.text < 0 ? 0u : 1u) << c.offset;
        if (c.text >= 0) {
            EXPECT_EQ(text[0].num, static_cast<std::uint32_t>(c.text)) << c.offset;
        }
        const auto fx = bridge.Of("lcPutFxList");
        const auto steps = bridge.Of("lcPutFxStep");
        ASSERT_EQ(fx.size(), c.effect < 0 ? 0u : 1u) << c.offset;
        ASSERT_EQ(steps.size(), fx.size()) << c.offset;
        if (c.effect >= 0) {
            EXPECT_EQ(+fx[0].fx->hStruct, static_cast<std::uint32_t>(c.effect)) << c.offset;
            EXPECT_EQ(steps[0].num, static_cast<std::uint32_t>(c.effect) * 100 + 3) << c.offset;
        }
    }
}

// Version 1 levels also mark their channel as used, and later versions leave that to the section
// itself. The level of 60 is the same in both, so only the mark tells them apart.
TEST_F(Loader, LevelsOfVersionOneSectionsAreRecordedChannels) {
    Body b;
    b.marker(0).tok(2, 4, 5).marker(14).tok(2, 4, 5).list(6, 3, ksftest::Levels({{2, 60}})).crc();
    for (const std::uint16_t version : {1, 2}) {
        bridge.calls.clear();
        ASSERT_EQ(LoadWithChannels(0, version, b), EUS_OK);
        const auto groups = bridge.Of("lcPutCueGroup");
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(+groups[0].group->Val[1], 60);
        EXPECT_EQ(quillary::IsUsed(*groups[0].group, 1), version == 1) << version;
    }
}

} // namespace

namespace {

TEST_F(Loader, FixturesAttributePagesErrorLogAndEvents) {
    Body fixtures;
    fixtures.marker(8).tok(2, 4, 0x0305).list(4, 1, {2, 7, 8});
    fixtures.marker(18).tok(2, 4, 0x0305).str(4, "Spot").crc();
    ASSERT_EQ(Load(ShowFile({{8, 1, fixtures.b.v}}), 8), EUS_OK);
    const auto put = bridge.Of("lcFixturePut");
    ASSERT_EQ(put.size(), 3u);
    // The first marker of a section stores a fresh structure: fixture 0 is in range.
    EXPECT_EQ(put[0].num, 0u);
    EXPECT_EQ(put[1].num, 5u); // the low byte of the handle
    EXPECT_TRUE(put[1].fixture);
    EXPECT_EQ(put[2].num, 0x0305u); // a text is numbered by its handle
    EXPECT_EQ(put[2].Text(), "Spot");

    Body pages;
    pages.marker(9).tok(2, 4, 1).list(4, 2, {3, 9, 0, 0}).marker(18).tok(2, 4, 1).str(4, "A");
    pages.crc();
    Body log;
    log.marker(5).tok(2, 4, 77).list(5, 1, {1, 2, 0}).crc();
    Body events;
    events.marker(24).tok(2, 4, 4).marker(18).tok(2, 4, 4).str(4, "Go").crc();
    events.marker(24).tok(2, 4, 0).crc().marker(24).tok(2, 4, 9).crc();
    const auto file = ShowFile({{9, 4, pages.b.v}, {5, 4, log.b.v}, {24, 4, events.b.v}});
    bridge.calls.clear();
    // These three sections are read to their end without a call to the bridge. Events come last,
    // as the count of 2 checked below is left by that load; the event with handle 0 is not
    // counted.
    for (const std::uint16_t section : {9, 5, 24}) {
        EXPECT_EQ(Load(file, section), EUS_OK) << section;
    }
    EXPECT_TRUE(bridge.calls.empty());
    EXPECT_EQ(+SdRdWr.nEvents, 2); // events with a handle

    Body wrongText;
    // Although events are not handed on, their structure is still checked: a text for 5 inside the
    // block of event 4 ends the load.
    wrongText.marker(24).tok(2, 4, 4).marker(18).tok(2, 4, 5).str(4, "Go").crc();
    EXPECT_EQ(Load(ShowFile({{24, 4, wrongText.b.v}}), 24), EUS_ERR_HANDLE);
}

} // namespace
