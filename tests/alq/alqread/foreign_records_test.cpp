// Files of other consoles: their makers' records are left out without
// touching the items of ours around them, their levels and patch are read in
// every form the interchange format allows, and one cue page is read.
#include "alq/store/typed_access.h"
#include "alq_read_harness.h"

#include <cctype>
#include <cstring>
#include <map>
#include <ostream>

namespace quillary::test {
namespace {

// Every fixture test here may set ConvertOptions before it reads, and that object outlives the
// test. Resetting it to start values, ahead of the base class's own teardown, keeps a cue page
// chosen by one test from deciding which cues the next one gets.
class ForeignTest : public AlqReadTest {
  protected:
    void TearDown() override {
        ConvertOptions = {};
        AlqReadTest::TearDown();
    }
};

// A report as the tests compare it.
struct Seen {
    int code;
    std::string detail;
    int line;
    // Code, detail and line must all match. Compared as vectors, the reports must also come in the
    // same order and number, so an extra report fails a test just as a missing one does.
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.code << " <" << s.detail << "> @" << s.line;
}

// Only codes above zero are kept, in the order they were raised. Reports with a zero or negative
// code never reach the comparisons of this file.
std::vector<Seen> Numbered(const AlqReadTest& t) {
    std::vector<Seen> out;
    for (const Report& r : t.Reports())
        if (r.code > 0) out.push_back({r.code, r.detail, r.line});
    return out;
}

// A stored cue part as the tests compare it.
struct CueSeen {
    // The key joins the cue number in tenths with the part, so cue 6.5 part 1 is CueKey(65, 1).
    // The times below are in tenths of a second as well: "UP 3" is stored as 30.
    uint32_t key;
    std::string text;
    uint32_t up, down, upDelay;
    std::vector<Level> levels;
    bool operator==(const CueSeen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const CueSeen& c) {
    os << c.key << " '" << c.text << "' up " << c.up << " down " << c.down << " delay " << c.upDelay
       << " levels";
    // The key is taken apart into the channel (the key divided by 256) and the remainder, printed
    // after the dot. The cast makes the flags print as a decimal number, so 0x13 shows as 19 in a
    // failure message.
    for (const Level& l : c.levels)
        os << " " << l.key / 256 << "." << l.key % 256 << "=" << l.level << "/" << int(l.flags);
    return os;
}

// Gives one entry for each stored cue part, in the order the store returns them. Page 1 is enough
// because cues are stored there whichever page of the file was read.
std::vector<CueSeen> Cues(AlqReadTest& t) {
    std::vector<CueSeen> out;
    for (const Stored& s : t.All(E_itemCue, 1)) {
        const T_Cue& q = s.item.Cue;
        out.push_back({s.key, q.sText, q.timeUp, q.timeDown, q.timeUpDelay, s.levels});
    }
    return out;
}

// Dimmer number -> channel key and level in percent, of patch page 1.
std::map<uint16_t, std::pair<uint32_t, uint16_t>> Patch() {
    // The map sorts by dimmer number, so the expected tables need not follow the order of the
    // file. Should a dimmer come twice, the later entry replaces the earlier.
    std::map<uint16_t, std::pair<uint32_t, uint16_t>> out;
    for (const T_Dimmer& d : AlqReadTest::Dimmers(1)) out[d.uDimNum] = {d.ChanNum, d.Level};
    return out;
}

// Marks a fade time that was not given, which is different from a time of 0.
constexpr uint32_t NONE = TIME_NONE;

TEST_F(ForeignTest, AnotherMakersRecordTakesItsSecondaryRecordsAlong) {
    // The records of "$SEQUENCE" and "$CUE" once landed in cue 1: text "Blue",
    // up 4, channel 2.
    EXPECT_EQ(Read("IDENT 3:0\nMANUFACTURER ETC\nCONSOLE Orbis\nCUE 1\nTEXT Amber\nUP 3\n"
                   "CHAN 1/50\n$SEQUENCE 2 0 Chaser\n$CUE 2 1\nTEXT Blue\nUP 4\nCHAN 2/100\n"
                   "ENDDATA\n"),
              0);
    // The cue gives no DOWN, so the down time takes the up time of 30. 50 percent of 255 is 127.5
    // and is kept as 128. The flags are 0x13 in this input with its maker records, where the tests
    // without them expect 0x11.
    EXPECT_EQ(Cues(*this),
              (std::vector<CueSeen>{{CueKey(10, 1), "Amber", 30, 30, 0, {{Key(1), 128, 0x13}}}}));
    EXPECT_EQ(Numbered(*this),
              (std::vector<Seen>{{ErrMAN_KEYWORD, "$SEQUENCE", 8}, {ErrMAN_KEYWORD, "$CUE", 9}}));
}

TEST_F(ForeignTest, AnotherMakersRecordClosesEveryKindOfItem) {
    // Each item is stored exactly as it is when it stands alone; nothing after
    // the foreign record reaches it or raises a report of its own.
    const struct {
        const char* opening;
        // For effects the page of the store is the effect's number, hence 4 for "$EFFECT 4". The
        // other kinds are looked up on page 1, as their records name no page.
        T_Item eFile;
        uint16_t page;
    } cases[] = {
        {"CUE 1", E_itemCue, 1},      {"GROUP 1", E_itemGroup, 1},
        {"SUB 1", E_itemSub, 1},      {"$EFFECT 4", E_itemEffect, 4},
        {"$MACRO 2", E_itemMacro, 1}, {"$PROFILE 3", E_itemProfile, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(std::string(c.opening) + "\nENDDATA\n"), 0);
        // The result is held by value, so it can still be compared after the store is cleared
        // below.
        auto alone = All(c.eFile, c.page);
        ASSERT_EQ(alone.size(), 1u) << c.opening;
        // With the store emptied, the single item expected after the second read can only come
        // from that read.
        StoClearAll();

        // The records after "$Personality" are chosen so that the item kinds would take some of
        // them if the item were still open: $$CURVE belongs to profiles, and TEXT, UP and CHAN to
        // cues and submasters.
        EXPECT_EQ(Read(std::string(c.opening) + "\n$Personality 1\nTEXT Spot\nCHAN 9/100\n"
                                                "UP 5\n$$CURVE 0 0\n$$STEP 1\nENDDATA\n"),
                  0);
        EXPECT_EQ(Numbered(*this), (std::vector<Seen>{{ErrMAN_KEYWORD, "$Personality", 2}}))
            << c.opening;
        auto items = All(c.eFile, c.page);
        ASSERT_EQ(items.size(), 1u) << c.opening;
        EXPECT_TRUE(items[0].levels.empty()) << c.opening;
        // Compares the whole T_EveryItem and not just the fields of the kind, so a change to a
        // field that no test names would show too. It relies on the reader filling the bytes it
        // does not use the same way in both reads.
        EXPECT_EQ(std::memcmp(&items[0].item, &alone[0].item, sizeof(T_EveryItem)), 0) << c.opening;
        StoClearAll();
    }
}

TEST_F(ForeignTest, SkippingEndsAtTheNextBasicOrPrimaryKeyword) {
    // After the PATCH record "UP 5" is a stray secondary record again; after
    // the refused cue and the foreign record, cue 3 takes its records.
    EXPECT_EQ(Read("$Curve 1\nUP 2\nPATCH 1 1 1 100\nUP 5\nCUE 0\n$CueList 2\nCHAN 4/10\n"
                   "CUE 3\nUP 7\nCHAN 3/FL\nENDDATA\n"),
              0);
    EXPECT_EQ(Numbered(*this), (std::vector<Seen>{{ErrMAN_KEYWORD, "$Curve", 1},
                                                  {ErrSECONDARY, "UP", 4},
                                                  {ErrINV_QG_NUM, "0", 5},
                                                  {ErrMAN_KEYWORD, "$CueList", 6}}));
    // Channel 4 must not appear, as its record came before cue 3 was opened. "FL" is full, 255.
    EXPECT_EQ(Cues(*this),
              (std::vector<CueSeen>{{CueKey(30, 1), "", 70, 70, 0, {{Key(3), 255, 0x11}}}}));
    EXPECT_EQ(Patch().size(), 1u);
}

TEST_F(ForeignTest, AnotherMakersDoubleDollarRecordStandsAlone) {
    // Unlike a record with a single "$", "$$Wait" leaves cue 1 open, so both "UP 2" and "CHAN
    // 1/10" still reach it. The second "$$wait" differs from the first only in case and gives no
    // further report. 10 percent is 25.5, kept as 26.
    EXPECT_EQ(Read("CUE 1\n$$Wait 3\nUP 2\n$$wait 4\nCHAN 1/10\nENDDATA\n"), 0);
    EXPECT_EQ(Numbered(*this), (std::vector<Seen>{{ErrMAN_KEYWORD, "$$Wait", 2}}));
    EXPECT_EQ(Cues(*this),
              (std::vector<CueSeen>{{CueKey(10, 1), "", 20, 20, 0, {{Key(1), 26, 0x11}}}}));
}

// The store key of part 1 of cue n.
uint32_t C(uint16_t n) {
    // The product is an int and is cast back to 16 bits, so this holds for whole cue numbers up to
    // 6553.
    return CueKey(static_cast<uint16_t>(n * 10), 1);
}

TEST_F(ForeignTest, CuePages) {
    // The console has one cue list: the cues of the page read go into it as
    // page 1; each cue of another page is reported with its page, the same
    // report for all of them.
    const struct {
        // The page to read, set in ConvertOptions. A cue without a page counts as page 1, and "02"
        // is the same page as "2" and is reported as "2". 65537 would become 1 if cut to 16 bits,
        // so its case shows that the range is checked before the page is compared.
        uint16_t page;
        const char* records;
        // Keys of the cues left at the end, after any CLEAR. In the cases with CLEAR, a GROUP
        // record comes first, so that the cue before it is no longer the open item when the
        // clearing happens.
        std::vector<uint32_t> keys;
        std::vector<Seen> reports;
    } cases[] = {
        {1,
         "CUE 1\nCUE 2 1\nCUE 3 2\nCUE 4 02\n",
         {C(1), C(2)},
         {{ErrPAGE, "2", 3}, {ErrPAGE, "2", 4}}},
        {2,
         "CUE 1\nCUE 2 1\nCUE 3 2\nCUE 4 02\n",
         {C(3), C(4)},
         {{ErrPAGE, "1", 1}, {ErrPAGE, "1", 2}}},
        {1,
         "CUE 1 0\nCUE 2 X\nCUE 3 65537\n",
         {},
         {{ErrPAGE, "0", 1}, {ErrPAGE, "X", 2}, {ErrPAGE, "65537", 3}}},
        {65535, "CUE 1 65535\nCUE 2 65536\n", {C(1)}, {{ErrPAGE, "65536", 2}}},
        // A page of its own clears only the page read.
        {2,
         "CUE 1 2\nGROUP 1\nCLEAR CUES 1\nCUE 2 2\nGROUP 2\nCLEAR CUES 2\nCUE 3 2\n",
         {C(3)},
         {{ErrPAGE, "1", 3}}},
        {1, "CUE 1\nGROUP 1\nCLEAR CUES 2\nCLEAR ALL 1\nCUE 2\n", {C(2)}, {{ErrPAGE, "2", 3}}},
    };
    for (const auto& c : cases) {
        ConvertOptions.uCuePage = c.page;
        // "UP 1" goes to the last cue of the records. Where that cue was refused for its page, the
        // time must be skipped silently, since the expected reports do not list it.
        EXPECT_EQ(Read(std::string(c.records) + "UP 1\nENDDATA\n"), 0);
        std::vector<uint32_t> keys;
        for (const Stored& s : All(E_itemCue, 1)) {
            keys.push_back(s.key);
            // The stored page is 1 even when page 2 or 65535 was read, and the control block below
            // must agree with it.
            EXPECT_EQ(Val(s.item.Cue.uPage), 1) << c.records;
        }
        EXPECT_EQ(keys, c.keys) << c.page << ": " << c.records;
        EXPECT_EQ(Numbered(*this), c.reports) << c.page << ": " << c.records;
        EXPECT_EQ(ControlBlock.uCuePage, 1);
        StoClearAll();
    }
}

// The fixtures: exports in the manner of other consoles and of ours.
struct FixtureCase {
    const char* file;
    uint16_t cuePage;
    std::vector<CueSeen> cues;
    std::map<uint16_t, std::pair<uint32_t, uint16_t>> patch;
    std::vector<Seen> reports;
    std::size_t groups, subs, effectItems; // effects of number 3 (heads and steps)
};

// GoogleTest finds this function by the argument's type, so it must stay in the namespace of
// FixtureCase. Without it the parameter would be printed as raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << c.file << " page " << c.cuePage;
}

class ForeignFixtures : public ForeignTest, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(ForeignFixtures, Read) {
    const FixtureCase& c = GetParam();
    // Must be set before the read, which picks the cues by it. TearDown puts it back.
    ConvertOptions.uCuePage = c.cuePage;
    EXPECT_EQ(ReadPath(std::string(QUILLARY_FIXTURES "/alq/foreign/") + c.file), 0);
    EXPECT_EQ(Cues(*this), c.cues);
    EXPECT_EQ(Patch(), c.patch);
    EXPECT_EQ(Numbered(*this), c.reports);
    EXPECT_EQ(All(E_itemGroup, 1).size(), c.groups);
    EXPECT_EQ(All(E_itemSub, 1).size(), c.subs);
    EXPECT_EQ(All(E_itemEffect, 3).size(), c.effectItems);
}

// Levels in percent as the reader keeps them (0..255).
constexpr uint16_t P50 = 128, P75 = 191, P25 = 64, P30 = 77, H40 = 64, H7F = 127, FULL = 255;

// Shared by both readings of the large desk file, because the choice of a cue page leaves the
// patch as it is. These constants must stay above Fixtures, which copies them when it is built;
// globals of one file are set up in the order they are written.
const std::map<uint16_t, std::pair<uint32_t, uint16_t>> LargeDeskPatch = {{1, {Key(1), 100}},
                                                                          {2, {Key(2), 100}},
                                                                          {3, {Key(3), 100}},
                                                                          {4, {Key(4), 50}},
                                                                          {5, {Key(5), 50}}};

const std::vector<Seen> LargeDeskForeign = {{ErrMAN_KEYWORD, "$Personality", 16},
                                            {ErrMAN_KEYWORD, "$$Mode", 17},
                                            {ErrMAN_KEYWORD, "$$Param", 19},
                                            {ErrMAN_KEYWORD, "$Patch", 20},
                                            {ErrMAN_KEYWORD, "$$Address", 21}};

// Works on its own copy of the first list, so the shared constant stays unchanged. The second list
// must hold the later lines, because reports are compared in order.
std::vector<Seen> Join(std::vector<Seen> a, const std::vector<Seen>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const FixtureCase Fixtures[] = {
    {"large_desk.asc",
     1,
     {{CueKey(10, 1),
       "Amber",
       30,
       30,
       0,
       {{Key(1), P50, 0x13}, {Key(2), FULL, 0x13}, {Key(3), H7F, 0x13}}},
      {CueKey(20, 1), "", 40, 60, 10, {{Key(1), 0, 0x13}, {Key(2), P75, 0x13}}},
      {CueKey(30, 1),
       "Blackout",
       NONE,
       NONE,
       0,
       {{Key(1), 0, 0x13}, {Key(2), 0, 0x13}, {Key(3), 0, 0x13}}}},
     LargeDeskPatch,
     Join(LargeDeskForeign, {{ErrMAN_KEYWORD, "$Effect", 27},
                             {ErrMAN_IGNORED, "$$StepTimes", 36},
                             {ErrMAN_KEYWORD, "$SEQUENCE", 38},
                             {ErrMAN_KEYWORD, "$CUE", 39},
                             {ErrPAGE, "2", 43},
                             {ErrPAGE, "2", 47}}),
     1,
     1,
     0},
    {"large_desk.asc",
     2,
     {{CueKey(10, 1), "Page two opener", 100, 100, 0, {{Key(5), FULL, 0x13}}},
      {CueKey(20, 1), "", 10, 10, 0, {{Key(5), 0, 0x13}}}},
     LargeDeskPatch,
     Join(LargeDeskForeign, {{ErrPAGE, "1", 23},
                             {ErrMAN_KEYWORD, "$Effect", 27},
                             {ErrPAGE, "1", 32},
                             {ErrMAN_KEYWORD, "$SEQUENCE", 38},
                             {ErrMAN_KEYWORD, "$CUE", 39},
                             {ErrPAGE, "1", 50}}),
     1,
     1,
     0},
    {"small_desk.asc",
     1,
     {},
     {{1, {Key(1), 50}}, {2, {Key(2), 100}}, {3, {Key(3), 100}}},
     {{ErrPAGE, "2", 6}, {ErrPAGE, "2", 8}, {ErrMAN_KEYWORD, "$EFFECT", 12}, {ErrPAGE, "2", 16}},
     0,
     0,
     0},
    {"small_desk.asc",
     2,
     {{CueKey(50, 1),
       "Preset",
       25,
       25,
       0,
       {{Key(1), P50, 0x13}, {Key(2), FULL, 0x13}, {Key(3), FULL, 0x13}, {Key(4), P25, 0x13}}},
      {CueKey(65, 1), "", 900, 450, 0, {{Key(1), 0, 0x13}}}},
     {{1, {Key(1), 50}}, {2, {Key(2), 100}}, {3, {Key(3), 100}}},
     {{ErrMAN_KEYWORD, "$EFFECT", 12}},
     0,
     0,
     0},
    {"no_maker.asc",
     1,
     {{CueKey(10, 1),
       "Warm",
       50,
       50,
       0,
       {{Key(1), FULL, 0x11}, {Key(2), H40, 0x11}, {Key(3), P30, 0x11}}},
      {CueKey(20, 1), "", NONE, NONE, 0, {{Key(1), 0, 0x11}}}},
     {{1, {Key(1), 100}}, {2, {Key(2), 50}}, {3, {Key(3), 75}}},
     {{ErrMAN_KEYWORD, "$CueList", 8}, {ErrMAN_KEYWORD, "$$Wait", 14}},
     0,
     0,
     1},
    // Ours: an unknown "$" word is a fault of the file and stands alone.
    {"ours.alq",
     1,
     {{CueKey(10, 1), "Stays in cue 1", 50, 50, 0, {{Key(1), FULL, 0x11}, {Key(2), H40, 0x11}}}},
     {{1, {Key(1), 100}}, {2, {Key(2), 50}}, {3, {Key(3), 100}}},
     {{ErrKEYWORD, "$FOO", 10}},
     0,
     0,
     2},
};

INSTANTIATE_TEST_SUITE_P(Exports, ForeignFixtures, ::testing::ValuesIn(Fixtures),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "large_desk.asc" becomes "large_desk_asc". The cast matters because
                             // isalnum is undefined for negative char values.
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             // The page keeps names unique where one file is read twice, as in
                             // "large_desk_asc_page1" and "large_desk_asc_page2".
                             return name + "_page" + std::to_string(info.param.cuePage);
                         });

// Looks into the group and the submaster that the fixture table only counts. Their levels carry
// 0x11, although the cue levels of the same file carry 0x13.
TEST_F(ForeignTest, LargeDeskGroupAndSubmasterLevels) {
    EXPECT_EQ(ReadPath(QUILLARY_FIXTURES "/alq/foreign/large_desk.asc"), 0);
    auto groups = All(E_itemGroup, 1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_STREQ(groups[0].item.Group.sText, "Front");
    EXPECT_EQ(groups[0].levels, (std::vector<Level>{{Key(1), FULL, 0x11}, {Key(2), P50, 0x11}}));
    auto subs = All(E_itemSub, 1);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].levels, (std::vector<Level>{{Key(3), FULL, 0x11}}));
}

} // namespace
} // namespace quillary::test
