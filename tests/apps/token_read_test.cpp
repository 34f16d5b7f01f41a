/*
 * Feeds hand-built token bytes through ReadTokens and checks what the reader leaves in the shared
 * work area SdRdWr. In these bytes a token is its row number, then a byte made of 0x80, the
 * element size times 8 and a count, where count 0 means a list. So 0xA2 announces two 4-byte
 * values and 0x98 a list of 3-byte elements. An all-zero element ends a list, except for rows
 * whose number of elements is known beforehand. SdRdWr outlives each test, so the fields a test
 * checks are set to defaults or cleared before the read.
 */
#include "apps/eus_result.h"
#include "apps/token_read.h"
#include "apps/token_tables.h"
#include "lc/group_bits.h"
#include "lc/work_area.h"
#include "platform/le_bytes.h"
#include "token_test_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
using ksftest::ReadTokens;

// The third number is the section version, which can change how a row is read. The three cue
// contexts differ only in the structure, which decides what a row number means: row 6 is Time in
// kCue but the level list in kCueLevels.
constexpr EUS_TOKEN_CONTEXT kCue = {EUS_STRUCT_CUE, EUS_SECT_CUES, 3};
constexpr EUS_TOKEN_CONTEXT kCueLevels = {EUS_STRUCT_LEVEL_GROUP, EUS_SECT_CUES, 3};
constexpr EUS_TOKEN_CONTEXT kCueText = {EUS_STRUCT_TEXT, EUS_SECT_CUES, 3};
constexpr EUS_TOKEN_CONTEXT kLaw = {EUS_STRUCT_LAW, EUS_SECT_LAWS, 1};
constexpr EUS_TOKEN_CONTEXT kFixture = {EUS_STRUCT_FIXTURE, EUS_SECT_FIXTURES, 1};

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The cue buffer at its defaults, then the given tokens read into it.
const LC_CUE& ReadCue(const Bytes& tokens, int expectedRc = EUS_OK) {
    // Defaults go in first, so a field that no token names has a known value. The result refers to
    // the shared buffer, so the next call changes what an earlier reference shows.
    eusSetTokDefaults(eusCueTok, 19);
    EXPECT_EQ(ReadTokens(kCue, tokens), expectedRc);
    return SdRdWr.eusdStb.uCue.Cue;
}

// Levels and used channels arrive in TempNormHalf, preset numbers in TempNormPF. Both need
// clearing, since a read only adds to what is there.
void ClearLevelGroups() {
    std::memset(&SdRdWr.TempNormHalf, 0, sizeof SdRdWr.TempNormHalf);
    std::memset(&SdRdWr.TempNormPF, 0, sizeof SdRdWr.TempNormPF);
}

TEST(TokenRead, DelayAndTimeComeBackInRecordOrder) {
    // 0xA2 brings two 4-byte values, 0x258 = 600 and then 7. The file has the time first, so the
    // first value belongs in IntUpTime and the second in IntUpDelay.
    const LC_CUE& cue = ReadCue({0x0A, 0xA2, 0x58, 0x02, 0, 0, 7, 0, 0, 0});
    EXPECT_EQ(+cue.IntUpDelay, 7u);
    EXPECT_EQ(+cue.IntUpTime, 600u);
}

TEST(TokenRead, NarrowValueIsZeroExtended) {
    const LC_CUE& cue = ReadCue({0x06, 0x91, 0x34, 0x12}); // row 6 (Time), size 2
    EXPECT_EQ(+cue.Time, 0x1234u);
}

TEST(TokenRead, WideValueForANarrowFieldIsDroppedAndTheWalkGoesOn) {
    // Row 3 (Ctrl, 2 bytes) given 4 bytes, then row 9 (IntLev) = 40.
    const LC_CUE& cue = ReadCue({0x03, 0xA1, 1, 2, 3, 4, 0x09, 0x89, 40});
    // 0x6C10 is the default, not anything from the token. The four bytes still have to be
    // consumed, or 1 and 2 would be taken for the next token and IntLev would not become 40.
    EXPECT_EQ(+cue.Ctrl, 0x6C10);
    EXPECT_EQ(+cue.IntLev, 40);
}

TEST(TokenRead, UnknownRowsArePassedOverWithTheirValues) {
    struct Case {
        const char* what;
        Bytes tokens;
    };
    const Case cases[] = {
        {"empty row, 3-byte list", {0x01, 0x98, 0x01, 0x00, 0x05, 0, 0, 0}},
        {"empty row, fixed value", {0x01, 0xA2, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"row beyond the table", {0x19, 0x91, 0xAA, 0xBB}},
        {"row beyond the table, 2-byte list", {0x40, 0x90, 0x01, 0x00, 0x00, 0x00}},
        {"empty list of size 0", {0x01, 0x80}},
        {"fixed row given as a list", {0x09, 0x88, 5, 6, 0}},
    };
    // The row 8 token after each case shows that exactly the right number of bytes was passed
    // over, because one byte more or less would lose LoopCount = 3. IntLev must keep its default
    // 255, also in the last case, where row 9 is its own row but comes in list form.
    for (const auto& c : cases) {
        const LC_CUE& cue = ReadCue(Cat({c.tokens, {0x08, 0x89, 3}}));
        EXPECT_EQ(+cue.LoopCount, 3) << c.what;
        EXPECT_EQ(+cue.IntLev, 255) << c.what;
    }
}

// Without a table only the token itself tells how far to step: 0x92 means two 2-byte values, so 4
// bytes, and 0x88 means single bytes up to a zero.
TEST(TokenRead, StructureTypesWithoutTableAreWalked) {
    // Type 11 names no structure.
    EXPECT_EQ(ReadTokens({11, 11, 1}, {0x00, 0x92, 1, 2, 3, 4, 0x00, 0x88, 'a', 0}), EUS_OK);
}

TEST(TokenRead, OldPatchSectionKeepsTheLowWordsOfMaxAndMin) {
    eusSetTokDefaults(eusPatchTok, 13);
    // Max and Min as 4-byte values, then Thresh.
    const Bytes tokens = {0x07, 0xA1, 0x20, 0x01, 0x05, 0x00, 0x08, 0xA1,
                          0x10, 0x00, 0x07, 0x00, 0x09, 0x89, 9};
    // Version 1 takes the wide value and keeps its low 16 bits: bytes 20 01 05 00 are 0x00050120,
    // so Max becomes 0x120, and 0x00070010 gives Min 0x10.
    ASSERT_EQ(ReadTokens({EUS_STRUCT_PATCH, EUS_SECT_PATCH, 1}, tokens), EUS_OK);
    const LC_PA& pa = SdRdWr.eusdStb.uPatch.Pa;
    EXPECT_EQ(+pa.Max, 0x120);
    EXPECT_EQ(+pa.Min, 0x10);
    EXPECT_EQ(+pa.Thresh, 9);
    // In a version-3 section the same tokens are dropped.
    eusSetTokDefaults(eusPatchTok, 13);
    // pa still refers to the same buffer, now back at defaults. Max 256 and Min 0 are those
    // defaults, as the 4-byte values no longer fit the rows in this version.
    ASSERT_EQ(ReadTokens({EUS_STRUCT_PATCH, EUS_SECT_PATCH, 3}, tokens), EUS_OK);
    EXPECT_EQ(+pa.Max, 256);
    EXPECT_EQ(+pa.Min, 0);
}

TEST(TokenRead, LevelListsInEveryAcceptedElementSize) {
    struct Case {
        const char* what;
        Bytes list;
    };
    // Positions 3..6 at 128 and 8 at 7, in each form.
    const Case cases[] = {
        {"3-byte runs", {0x06, 0x98, 0x03, 0xC0, 128, 0x08, 0x00, 7, 0, 0, 0}},
        {"2-byte positions", {0x06, 0x90, 3, 128, 4, 128, 5, 128, 6, 128, 8, 7, 0, 0}},
        {"4-byte runs", {0x06, 0xA0, 0x03, 0xC0, 128, 0x01, 0x08, 0x00, 7, 0, 0, 0, 0, 0}},
    };
    // The first word of a run element holds the position in its low 14 bits and the number of
    // further positions in the top two. 0xC003 is thus position 3 plus 3 more, or 3..6. Positions
    // count from 1, so under this map they fill indexes 2..5.
    ksftest::IdentityChannelMap();
    for (const auto& c : cases) {
        ClearLevelGroups();
        ASSERT_EQ(ReadTokens(kCueLevels, c.list), EUS_OK) << c.what;
        const std::uint8_t* v = SdRdWr.TempNormHalf.Val;
        EXPECT_EQ(Bytes(v, v + 9), (Bytes{0, 0, 128, 128, 128, 128, 0, 7, 0})) << c.what;
        // A level alone does not mark its channel as used, not even in the 4-byte form, whose
        // first element has 1 in its last byte.
        EXPECT_FALSE(quillary::IsUsed(SdRdWr.TempNormHalf, 2)) << c.what;
    }
}

TEST(TokenRead, PositionsMapThroughTheChannelMap) {
    std::memset(SdRdWr.eusChanMap, 0, sizeof SdRdWr.eusChanMap);
    SdRdWr.eusChanMap[0] = 11;   // position 1 -> index 10
    SdRdWr.eusChanMap[1] = 0;    // position 2 not present
    SdRdWr.eusChanMap[7999] = 1; // position 8000 -> index 0
    ClearLevelGroups();
    // Position 1 at 50, 2 at 60, a run of 8000..8003 at 70 (above 8000 ignored),
    // position 16383 at 80.
    const Bytes list = {0x06, 0x98, 0x01, 0x00, 50, 0x02, 0x00, 60, 0x40,
                        0xDF, 70,   0xFF, 0x3F, 80, 0,    0,    0};
    // The run word 0xDF40 is position 8000 (0x1F40) with 3 more. Only 8000 has a map entry, so
    // 8001..8003 are dropped, as is 16383, the largest position 14 bits can hold. None of this is
    // a failure.
    ASSERT_EQ(ReadTokens(kCueLevels, list), EUS_OK);
    EXPECT_EQ(+SdRdWr.TempNormHalf.Val[10], 50);
    EXPECT_EQ(+SdRdWr.TempNormHalf.Val[0], 70);
    // Exactly two levels set means that 60, 80 and the rest of the run went nowhere, rather than
    // to some wrong index.
    int nonZero = 0;
    for (std::uint8_t v : SdRdWr.TempNormHalf.Val) nonZero += v != 0;
    EXPECT_EQ(nonZero, 2);
}

TEST(TokenRead, UsedAndPresetListsInBothForms) {
    ksftest::IdentityChannelMap();
    ClearLevelGroups();
    const Bytes tokens = {0x08, 0x90, 0x01, 0xC0, 0x05, 0x00, 0x00, 0x00,       // used 1..4, 5
                          0x08, 0x88, 9,    0,                                  // used 9 (1-byte)
                          0x09, 0xA0, 0x01, 0x40, 0x0B, 0x01, 0,    0,    0, 0, // 1..2 -> 267
                          0x09, 0x90, 3,    251,  4,    0xFF, 0,    0}; // 3 -> 251, 4 -> 255
    // Both row 8 lists count, the second adding position 9 to 1..5. In row 9 the 4-byte form has a
    // run word and a 16-bit number (0x4001 is 1..2, 0x010B is 267), while the 2-byte form has one
    // byte for each, so its numbers end at 255.
    ASSERT_EQ(ReadTokens(kCueLevels, tokens), EUS_OK);
    const LC_GROUP_NORM& g = SdRdWr.TempNormHalf;
    for (int i : {0, 1, 2, 3, 4, 8}) EXPECT_TRUE(quillary::IsUsed(g, i)) << i;
    EXPECT_FALSE(quillary::IsUsed(g, 5));
    const LC_GROUP_NORM& pf = SdRdWr.TempNormPF;
    EXPECT_EQ(quillary::PresetNumber(pf, 0), 267);
    EXPECT_EQ(quillary::PresetNumber(pf, 1), 267);
    EXPECT_EQ(quillary::PresetNumber(pf, 2), 251);
    EXPECT_EQ(quillary::PresetNumber(pf, 3), 255);
}

TEST(TokenRead, OldEffectStepUsedChannelsComeAtFull) {
    ksftest::IdentityChannelMap();
    DSB_FXSTEP& step = SdRdWr.eusdStb.uFxStep;
    std::memset(&step.FxGroup, 0, sizeof step.FxGroup);
    // Indexes 1 and 3 start at 40 to tell the two element forms apart: the run word overwrites a
    // level already there, the single byte does not.
    step.FxGroup.Val[1] = 40;
    step.FxGroup.Val[3] = 40;
    // Row 10: position 2 as a run word; positions 3 and 4 as single bytes.
    const Bytes tokens = {0x0A, 0x90, 0x02, 0x00, 0, 0, 0x0A, 0x88, 3, 4, 0};
    ASSERT_EQ(ReadTokens({EUS_STRUCT_FX_STEP, EUS_SECT_EFFECTS, 2}, tokens), EUS_OK);
    EXPECT_EQ(+step.FxGroup.Val[1], 255);
    EXPECT_EQ(+step.FxGroup.Val[2], 255);
    EXPECT_EQ(+step.FxGroup.Val[3], 40); // one-byte element: only a level still 0
    // Clearing the whole group also removes used marks, so the mark checked below can only come
    // from the version 4 read, which sets it and leaves the level at 0.
    std::memset(&step.FxGroup, 0, sizeof step.FxGroup);
    ASSERT_EQ(ReadTokens({EUS_STRUCT_FX_STEP, EUS_SECT_EFFECTS, 4}, tokens), EUS_OK);
    EXPECT_EQ(+step.FxGroup.Val[1], 0);
    EXPECT_TRUE(quillary::IsUsed(step.FxGroup, 1));
}

TEST(TokenRead, TextsUpToTwentySixCharacters) {
    const std::string t26(26, 'q');
    Bytes tokens(2 + 26 + 1, 'q');
    tokens[0] = 0x04;
    tokens[1] = 0x88;
    tokens.back() = 0;
    // The 0x55 filling would show up in the comparison if the reader stored fewer than 26
    // characters.
    std::memset(&SdRdWr.TempText, 0x55, sizeof SdRdWr.TempText);
    ASSERT_EQ(ReadTokens(kCueText, tokens), EUS_OK);
    // The length is given because 26 characters fill the field and leave no room for a NUL.
    EXPECT_EQ(std::string(SdRdWr.TempText.Str, LC_TEXT_LEN), t26);

    ASSERT_EQ(ReadTokens(kCueText, {0x04, 0x88, 'H', 'i', 0}), EUS_OK);
    EXPECT_STREQ(SdRdWr.TempText.Str, "Hi"); // the rest of the field cleared

    // Overwriting the old end makes 27 characters before the new zero, one more than the field
    // holds.
    tokens.back() = 'x';
    tokens.push_back(0);
    EXPECT_EQ(ReadTokens(kCueText, tokens), EUS_ERR_LIST_LONG);
}

TEST(TokenRead, ProfilePointsAndSetPoints) {
    eusSetTokDefaults(eusLawTok, 6);
    DSB_LAW& law = SdRdWr.eusdStb.uLaw;
    std::memset(law.Law.Used, 0, sizeof law.Law.Used);
    Bytes tokens = {0x04, 0x91, 4, 0, 0x05, 0x88, 10, 20, 30,   40, // PntCount 4, 4 points
                    0x06, 0x90, 2, 0, 4,    0,    5,  0,  0x00, 0x01,
                    0,    0}; // 2, 4; 5 and 256 beyond
    // Row 5 has no end element: PntCount, read just before, says that 4 points follow, so the
    // order of the tokens matters. Set points count from 1, so 2 and 4 become bits 1 and 3, or
    // 0b1010. Point 256 would be bit 255, the top bit of Used[31], but lies beyond PntCount.
    ASSERT_EQ(ReadTokens(kLaw, tokens), EUS_OK);
    EXPECT_EQ(Bytes(law.Law.Pnt, law.Law.Pnt + 4), (Bytes{10, 20, 30, 40}));
    EXPECT_EQ(+law.Law.Used[0], 0b1010);
    EXPECT_EQ(+law.Law.Used[31], 0);

    // The count 257 is refused before the points are read: only two follow, and the result is
    // still the list error and not the end of the section.
    eusSetTokDefaults(eusLawTok, 6);
    EXPECT_EQ(ReadTokens(kLaw, {0x04, 0x91, 0x01, 0x01, 0x05, 0x88, 1, 2}),
              EUS_ERR_LIST_LONG); // 257 points
}

TEST(TokenRead, ChannelPatchKeepsEightThousandHandles) {
    Bytes tokens = {0x00, 0xA0};
    // 8001 handles are one more than the table takes; the last is dropped without a failure. No
    // value c * 256 + 1 is 0, so none can pass for the end of the list.
    for (std::uint32_t c = 1; c <= 8001; ++c) {
        tokens.resize(tokens.size() + 4);
        quillary::PutU32(&tokens[tokens.size() - 4], c * 256 + 1);
    }
    tokens.insert(tokens.end(), {0, 0, 0, 0});
    std::memset(SdRdWr.eushUChan, 0, sizeof SdRdWr.eushUChan);
    ASSERT_EQ(ReadTokens({EUS_STRUCT_CHAN_PAT, EUS_SECT_CHAN_PAT, 1}, tokens), EUS_OK);
    EXPECT_EQ(+SdRdWr.eushUChan[0], 0x101u);
    EXPECT_EQ(+SdRdWr.eushUChan[7999], 8000u * 256 + 1);
}

TEST(TokenRead, MacroAttributePageFixtureAndSetupLists) {
    DISK_STORE_BUF& b = SdRdWr.eusdStb;
    std::memset(&b, 0, sizeof b.uMacro);
    ASSERT_EQ(ReadTokens({EUS_STRUCT_MACRO, EUS_SECT_MACROS, 2},
                         {0x05, 0x90, 2, 65, 3, 66, 0, 0, 0x05, 0x88, 67, 0}),
              EUS_OK);
    // A 1-byte element brings only the key, and Ctl is then set to 1. Event 1 keeps key 66 from
    // the first list, as the second list overwrites just the events it reaches.
    EXPECT_EQ(+b.uMacro.MacBuf.Str[0].Key, 67); // the second list starts again at event 0
    EXPECT_EQ(+b.uMacro.MacBuf.Str[0].Ctl, 1);
    EXPECT_EQ(+b.uMacro.MacBuf.Str[1].Key, 66);

    std::memset(&b, 0, sizeof b.uATCPage);
    ASSERT_EQ(ReadTokens({EUS_STRUCT_ATC_PAGES, EUS_SECT_ATC_PAGES, 4},
                         {0x04, 0x90, 15, 7, 16, 9, 1, 3, 0, 0}),
              EUS_OK);
    // Each pair is an attribute number counted from 1 and its handle, so number 15 goes to index
    // 14. The pairs need not be in rising order.
    EXPECT_EQ(+b.uATCPage.ATCPages.hAtt[14], 7);
    EXPECT_EQ(+b.uATCPage.ATCPages.hAtt[0], 3);

    std::memset(&b, 0, sizeof b.uFixture);
    // Max (row 7) of three attributes, then Subhan (row 4) of one.
    ASSERT_EQ(ReadTokens(kFixture,
                         {0x07, 0x90, 3, 0, 0x10, 0x01, 0x20, 0x02, 0x30, 0x03, 0x04, 0x88, 1, 9}),
              EUS_OK);
    // Fixture lists start with their count and have no end element. The count is as wide as the
    // elements: two bytes (3, 0) for row 7, one byte (1) for row 4.
    EXPECT_EQ(+b.uFixture.Fixtures.Attribute[2].Max, 0x330);
    EXPECT_EQ(+b.uFixture.Fixtures.Attribute[0].Subhan, 9);
    EXPECT_EQ(+b.uFixture.Fixtures.Attribute[0].Max, 0x110);

    // Setup row 110 (3-byte pairs) and row 116 (4-byte pairs, u16 item 0x0100).
    std::memset(&b, 0, sizeof b.uSetup);
    ASSERT_EQ(ReadTokens({EUS_STRUCT_SETUP, EUS_SECT_SETUP, 2},
                         {0x6E, 0x98, 5, 'P', 'n', 0, 0, 0,    0x74, 0xA0, 0x00,
                          0x01, 7,    0, 0,   0,   0, 0, 0x05, 0x89, 42}),
              EUS_OK);
    // Elements are kept whole and in order of arrival: item number 5 sits in the first byte of
    // entry 0 and 'P' in the second. In row 116 the first byte is 0, yet the list goes on, since
    // only an element that is zero throughout ends it.
    EXPECT_EQ(+b.uSetup.SetBufV2.AttLabel[0][1], 'P');
    EXPECT_EQ(+b.uSetup.SetBufV2.List116[0][2], 7);
    EXPECT_EQ(+b.uSetup.SetBufV2.Option[5], 42u);
    // A version-1 setup section uses the word table.
    ASSERT_EQ(ReadTokens({EUS_STRUCT_SETUP, EUS_SECT_SETUP, 1}, {0x45, 0x91, 0x34, 0x12}), EUS_OK);
    EXPECT_EQ(+b.uOldSetup.SetBuf[69], 0x1234);
}

TEST(TokenRead, NothingIsReadPastTheSection) {
    struct Case {
        const char* what;
        EUS_TOKEN_CONTEXT ctx;
        Bytes tokens;
    };
    const Case cases[] = {
        {"fixed value cut short", kCue, {0x06, 0xA1, 1, 2}},
        {"level list without its end", kCueLevels, {0x06, 0x98, 0x01, 0x00, 50}},
        {"passed-over list without its end", kCue, {0x01, 0x98, 0x01, 0x00, 0x05}},
        {"text without its end", kCueText, {0x04, 0x88, 'a', 'b'}},
        {"fixture count beyond the section", kFixture, {0x07, 0x90, 0xFF, 0xFF, 0, 0, 1, 2}},
        {"profile points beyond the section", kLaw, {0x05, 0x88, 1, 2, 3}},
    };
    ksftest::IdentityChannelMap();
    for (const auto& c : cases) {
        // The last case has no PntCount token, so the count must come from the defaults and not
        // from an earlier test; it is larger than the 3 points given.
        eusSetTokDefaults(eusLawTok, 6);
        EXPECT_EQ(ReadTokens(c.ctx, c.tokens), EUS_ERR_PAST_SECTION) << c.what;
    }
}

TEST(TokenRead, WrittenLevelGroupReadsBackTheSame) {
    ksftest::IdentityChannelMap();
    ClearLevelGroups();
    LC_GROUP_NORM& g = SdRdWr.TempNormHalf;
    for (int i = 0; i < LC_CHANNELS; i += 7) {
        // The level runs from 1 to 251 and is never 0, which would be the same as no level.
        g.Val[i] = static_cast<std::uint8_t>(i % 251 + 1);
        quillary::SetUsed(g, i);
    }
    // Ten equal presets need three run elements, of 4, 4 and 2 channels.
    for (int i = 100; i < 110; ++i) quillary::SetPreset(SdRdWr.TempNormPF, i, 700);
    LC_GROUP_NORM before = g;
    const LC_GROUP_NORM presets = SdRdWr.TempNormPF;
    const Bytes written = ksftest::SaveTokens(eusGpNHTok, 9);
    ClearLevelGroups();
    eusSetTokDefaults(eusGpNHTok, 9);
    ASSERT_EQ(ReadTokens(kCueLevels, written), EUS_OK);
    // Ctrl is taken from the group just read, which leaves it out of the byte comparison.
    before.Ctrl = g.Ctrl;
    EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0);
    EXPECT_EQ(std::memcmp(&SdRdWr.TempNormPF, &presets, sizeof presets), 0);
}

} // namespace
