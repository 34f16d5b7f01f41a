// Setup keywords: manufacturer and console, IDENT, CLEAR, the patch records
// and SET.
#include "alq_read_harness.h"

#include <functional>

namespace quillary::test {
namespace {

using SetupTest = AlqReadTest;

// One row of the table below: a short ALQ text, the exact codes it must draw, in order, and an
// optional look at the resulting state.
struct SetupCase {
    const char* name;
    // Has to end in a line feed, because ENDDATA is appended directly and would otherwise join the
    // last record.
    std::string text; // ENDDATA is added
    std::vector<int> codes;
    // Receives the running fixture, so a row can query the store and dimmers. May be null when the
    // codes say enough.
    std::function<void(SetupTest&)> check;
};

// GoogleTest finds this overload through the parameter's namespace and prints the row's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupCases : public SetupTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupCases, Read) {
    const SetupCase& c = GetParam();
    // Zero is expected for the faulty rows too: a bad setup record is reported and skipped, and
    // does not fail the reading.
    EXPECT_EQ(Read(c.text + "ENDDATA\n"), 0);
    EXPECT_EQ(Codes(), c.codes);
    if (c.check) c.check(*this);
}

// Gives the detail of the first report with this code. The static string keeps the text alive
// after the report list is gone, but the next call overwrites it, so use the result at once.
// Without a match the returned marker makes the string comparison fail readably, where a null
// pointer would not.
const char* DetailOf(SetupTest& t, int code) {
    static std::string detail;
    for (const Report& r : t.Reports())
        if (r.code == code) return (detail = r.detail).c_str();
    return "<none>";
}

// Setup records do not close an open item, so a row that inspects a stored item relies on a later
// primary keyword or the added ENDDATA to store it. Rows with several faulty records expect their
// codes in the order of the records.
const SetupCase Cases[] = {
    {"ConsoleBeforeManufacturer",
     "CONSOLE MIRANTEX\nCUE 1\n$$BLOCKED\n",
     {ErrCONSOLE, ErrMAN_IGNORED},
     [](SetupTest&) { EXPECT_EQ(ControlBlock.eConsole, E_consoleNone); }},
    {"TrackingConsole",
     "MANUFACTURER KELMAR\nCONSOLE QUELLARIS\nCUE 1\n",
     {},
     [](SetupTest& t) {
         EXPECT_EQ(ControlBlock.eManufact, E_ManufactKelmar);
         EXPECT_EQ(ControlBlock.eConsole, E_consoleQL);
         // The cue's mode comes from the console named before it; the record itself says nothing
         // about tracking.
         EXPECT_EQ(Val(t.All(E_itemCue, 1).at(0).item.Cue.eQMode), E_QTracking);
     }},
    {"BlockingConsole",
     "manufacturer kelmar\nconsole zembla\nCUE 1\n",
     {},
     [](SetupTest& t) {
         // Keywords and names are matched without regard to case.
         EXPECT_EQ(ControlBlock.eConsole, E_consoleZEMBLA);
         EXPECT_EQ(Val(t.All(E_itemCue, 1).at(0).item.Cue.eQMode), E_QBlocking);
     }},
    {"UnknownConsoleBlocksAndRefusesMakersWords",
     "MANUFACTURER AVAB\nCONSOLE PALETTE\nCUE 1\n$$BLOCKED\n",
     {ErrMAN_IGNORED},
     [](SetupTest& t) {
         EXPECT_EQ(ControlBlock.eManufact, E_ManufactAvab);
         // An unfamiliar console name draws no report and is recorded as unknown, which differs
         // from none. Cues then block, and makers' secondary words stay refused.
         EXPECT_EQ(ControlBlock.eConsole, E_consoleUnknown);
         EXPECT_EQ(Val(t.All(E_itemCue, 1).at(0).item.Cue.eQMode), E_QBlocking);
     }},
    {"NumericConsole",
     "MANUFACTURER KELMAR\nCONSOLE 77\n",
     {ErrNO_ARG},
     [](SetupTest& t) {
         // A number in place of the name is treated like a missing argument, and the detail names
         // the argument that was expected.
         EXPECT_STREQ(DetailOf(t, ErrNO_ARG), "Console");
         EXPECT_EQ(ControlBlock.eConsole, E_consoleNone);
     }},
    {"ManufacturerSetsBlocking",
     "MANUFACTURER ETC\nCUE 1\n",
     {},
     [](SetupTest& t) {
         EXPECT_EQ(ControlBlock.eManufact, E_ManufactETC);
         // The manufacturer alone is enough to change the mode; no console is named here.
         EXPECT_EQ(Val(t.All(E_itemCue, 1).at(0).item.Cue.eQMode), E_QBlocking);
     }},
    {"NumericManufacturer",
     "MANUFACTURER 12\n",
     {ErrIDENT},
     [](SetupTest&) { EXPECT_EQ(ControlBlock.eManufact, E_ManufactUnknown); }},
    {"Ident", "IDENT 3:0\nIDENT 3:00\n", {}, nullptr},
    {"BadIdents",
     "IDENT 3.0\nIDENT 2:0\nIDENT 3:1\nIDENT\nIDENT 3:0x\n",
     {ErrIDENT, ErrIDENT, ErrIDENT, ErrIDENT, ErrIDENT},
     nullptr},
    {"ClearCuesOnlyPageOne",
     "CUE 1\nCLEAR CUES 2\n",
     {ErrPAGE},
     [](SetupTest& t) { EXPECT_EQ(t.All(E_itemCue, 1).size(), 1u); }},
    {"ClearSubmasterPage",
     "SUB 1 5\nSUB 1 6\nCUE 1\nCLEAR SUBMASTERS 6\n",
     {},
     [](SetupTest& t) {
         EXPECT_EQ(ControlBlock.uSubPage, 6);
         // CUE 1 in the text matters: it closes the submaster on page 6, so that CLEAR finds it in
         // the store. Left open, it would be stored after the clearing.
         EXPECT_TRUE(t.All(E_itemSub, 6).empty());
         EXPECT_EQ(t.All(E_itemSub, 5).size(), 1u);
     }},
    {"ClearAllLeavesEffectsMacrosProfiles",
     "CUE 1\nGROUP 1\nSUB 1 3\n$EFFECT 1\n$MACRO 1\n$PROFILE 1\nCLEAR ALL\n",
     {},
     [](SetupTest& t) {
         // CLEAR ALL covers cues, groups and submasters. Effects, macros and profiles go by their
         // own words, as the next row shows.
         EXPECT_TRUE(t.All(E_itemCue, 1).empty());
         EXPECT_TRUE(t.All(E_itemGroup, 1).empty());
         EXPECT_TRUE(t.All(E_itemSub, 3).empty());
         EXPECT_EQ(t.All(E_itemEffect, 1).size(), 1u);
         EXPECT_EQ(t.All(E_itemMacro, 1).size(), 1u);
         EXPECT_EQ(t.All(E_itemProfile, 1).size(), 1u);
     }},
    {"ClearMakersKinds",
     "$EFFECT 1\n$MACRO 1\n$PROFILE 1\nCUE 1\nCLEAR $EFFECTS\nCLEAR $macros 4\n",
     {},
     [](SetupTest& t) {
         EXPECT_TRUE(t.All(E_itemEffect, 1).empty());
         // The page number after "$macros" draws no report and does not spare macro 1, unlike
         // CLEAR CUES, which refuses a page other than 1.
         EXPECT_TRUE(t.All(E_itemMacro, 1).empty());
         EXPECT_EQ(t.All(E_itemProfile, 1).size(), 1u);
     }},
    {"ClearWrongWords",
     "CLEAR CHANNELS\nCLEAR\nCLEAR PATCH\nCLEAR CUES X\n",
     {ErrARG, ErrNO_ARG, ErrARG},
     nullptr},
    {"Patch",
     "CUE 1\nCHAN 1 50\nPATCH 1 12<<5=100 13<<6=80\n",
     {},
     [](SetupTest& t) {
         auto d = t.Dimmers(1);
         // The triples read channel, dimmer, level: "12<<5=100" puts channel 12 on dimmer 5 at 100
         // percent. The signs merely separate, as other rows use "<", "@" or plain spaces.
         ASSERT_EQ(d.size(), 2u);
         EXPECT_EQ(d[0].uDimNum, 5);
         EXPECT_EQ(d[0].ChanNum, Key(12));
         EXPECT_EQ(d[0].Level, 100);
         EXPECT_EQ(d[1].uDimNum, 6);
         EXPECT_EQ(d[1].ChanNum, Key(13));
         EXPECT_EQ(d[1].Level, 80);
         EXPECT_EQ(ControlBlock.uDimPage, 1);
         // The open cue keeps its own levels; the patched channels are known
         // keys without a level.
         EXPECT_EQ(t.All(E_itemCue, 1).at(0).levels, (std::vector<Level>{{Key(1), 128, 0x11}}));
         EXPECT_TRUE(t.KeyKnown(Key(12)));
         EXPECT_TRUE(t.KeyKnown(Key(13)));
     }},
    {"PatchPageTwoAndZeroChannel",
     "PATCH 2 0 7 100\n$$DIMMER6K 7\n",
     {},
     [](SetupTest& t) {
         EXPECT_TRUE(t.Dimmers(1).empty());
         auto d = t.Dimmers(2);
         // "$$DIMMER6K 7" names no page and must act on page 2, the page of the patch record
         // before it. On page 1 it would have created a second dimmer.
         ASSERT_EQ(d.size(), 1u);
         EXPECT_EQ(d[0].ChanNum, 1u); // no channel
         EXPECT_EQ(d[0].Flags, 0x03);
         // Channel 0 means unpatched and must not become a known channel key.
         EXPECT_FALSE(t.KeyKnown(Key(0)));
     }},
    {"PatchFaults",
     "PATCH 3 1 1 100\nPATCH 1 1 1 250\nPATCH 1 1 9000 100\nPATCH X\nPATCH 1 1 5\nPATCH 1 "
     "1\nPATCH 1 10000 1 100\nPATCH 1 1 0 100\nPATCH 1 H1 1 100\n",
     {ErrPATCH_SKIP, ErrLEVEL, ErrDIMMER, ErrINTEGER, ErrNO_ARG, ErrNO_ARG, ErrCHAN, ErrDIMMER,
      ErrCHAN},
     [](SetupTest& t) { EXPECT_TRUE(t.Dimmers(1).empty()); }},
    {"PatchLevelsInEveryForm",
     // Hexadecimal levels are on the 0..255 scale of channel levels, "FL" is full.
     "PATCH 1 1<1@FL 2<2@fl 3<3@H00 4<4@HFF 5<5@H80 6<6@200 7<7@0\n",
     {},
     [](SetupTest& t) {
         std::vector<uint16_t> levels;
         for (const T_Dimmer& d : t.Dimmers(1)) levels.push_back(d.Level);
         // Dimmer levels are kept in percent, not on the 0..255 scale: H80 is 128 of 255, or 50.2
         // percent, and is stored as 50. Decimal values are taken as they stand up to 200; the
         // next row shows 201 refused.
         EXPECT_EQ(levels, (std::vector<uint16_t>{100, 100, 0, 100, 50, 200, 0}));
     }},
    {"PatchLevelFaults",
     "PATCH 1 1 1 H100\nPATCH 1 2 2 FLX\nPATCH 1 3 3 201\nPATCH 1 4 4 F\n",
     {ErrLEVEL, ErrLEVEL, ErrLEVEL, ErrLEVEL},
     [](SetupTest& t) { EXPECT_TRUE(t.Dimmers(1).empty()); }},
    {"PatchStopsAtTheBadTriple",
     "PATCH 1 1 1 100 2 2 300 3 3 100\n",
     {ErrLEVEL},
     [](SetupTest& t) { EXPECT_EQ(t.Dimmers(1).size(), 1u); }},
    {"PatchAttributes",
     "$PATCHATTR 1 12.02<<7=100 13 8 90 14.5 9 80\n",
     {},
     [](SetupTest& t) {
         auto d = t.Dimmers(1);
         ASSERT_EQ(d.size(), 3u);
         // The attribute is read as a number, so "02" is 2.
         EXPECT_EQ(d[0].ChanNum, Key(12, 2));
         EXPECT_EQ(d[1].ChanNum, Key(13, 2)); // keeps the attribute before
         EXPECT_EQ(d[2].ChanNum, Key(14, 5));
     }},
    {"PatchAttributeFaults",
     "$PATCHATTR 1 12.0 7 100\n$PATCHATTR 1 12.100 7 100\n",
     {ErrCHAN, ErrCHAN},
     nullptr},
    {"PatchExtras",
     "$PATCHXTRA 1 5=0,0,0,0,H2 6 100 255 200 100 HFF\n",
     {},
     [](SetupTest& t) {
         auto d = t.Dimmers(1);
         ASSERT_EQ(d.size(), 2u);
         // The record gives H2, yet 0x03 is stored: the lowest bit is set in addition to the flags
         // given.
         EXPECT_EQ(d[0].Flags, 0x03);
         EXPECT_EQ(d[0].ChanNum, Key(5)); // created one to one
         EXPECT_EQ(d[0].Level, 100);
         // After the dimmer come fixture, steps, minimum level, threshold and flags. This second
         // set uses the highest value accepted for each; the next row goes one beyond every one of
         // them.
         EXPECT_EQ(d[1].uFixture, 100);
         EXPECT_EQ(d[1].Steps, 255);
         EXPECT_EQ(d[1].MinLevel, 200);
         EXPECT_EQ(d[1].Threshold, 100);
         EXPECT_EQ(d[1].Flags, 0xFF);
     }},
    {"PatchExtrasFaults",
     "$PATCHXTRA 1 5 101 0 0 0 0\n$PATCHXTRA 1 5 0 256 0 0 0\n$PATCHXTRA 1 5 0 0 201 0 "
     "0\n$PATCHXTRA 1 5 0 0 0 101 0\n$PATCHXTRA 1 5 0 0 0 0 H100\n$PATCHXTRA 1 5 1 2\n$PATCHXTRA "
     "1 0\n",
     {ErrFIXTURE, ErrSTEPS, ErrMINLEVEL, ErrTHRESHOLD, ErrFLAGS, ErrNO_ARG, ErrDIMMER},
     [](SetupTest& t) {
         // "5 1 2" supplies dimmer, fixture and steps, so the minimum level is the first argument
         // found missing.
         EXPECT_STREQ(DetailOf(t, ErrNO_ARG), "Min level");
         // The dimmer is created when the whole record is good, so a fault in a late argument
         // leaves no half-filled dimmer behind.
         EXPECT_TRUE(t.Dimmers(1).empty());
     }},
    {"DimmerProfiles",
     "PATCH 2 1 1 100\n$$DIMMERPROFILES 5=3 6=3\n",
     {},
     [](SetupTest& t) {
         auto d = t.Dimmers(2); // the page of the last patch record
         // Dimmer 1 comes from the patch record; 5 and 6 did not exist and are created by the
         // profile record.
         ASSERT_EQ(d.size(), 3u);
         EXPECT_EQ(d[1].uProfNum, 3);
         EXPECT_EQ(d[2].uProfNum, 3);
     }},
    {"DimmerProfileFaults",
     "$$DIMMERPROFILES 5\n$$DIMMERPROFILES 5 1000\n$$DIMMERPROFILES 0 1\n",
     {ErrNO_ARG, ErrVALUE, ErrDIMMER},
     [](SetupTest& t) { EXPECT_STREQ(DetailOf(t, ErrNO_ARG), "DimmerProfile"); }},
    {"DimmerNamesAreNotTakenOver", "$$DIMMERNAMES 1 Stage left\n", {ErrDIMMERNAME}, nullptr},
    {"SetChannels",
     "SET CHANNELS 512\nCUE 1\nCHAN 600 50\n",
     {ErrCHAN},
     [](SetupTest&) { EXPECT_EQ(ControlBlock.MaxChanNum, 512u); }},
    {"SetChannelsLimits",
     "SET CHANNELS 10000\nSET CHANNELS 65537\nSET CHANNELS 0\n",
     {ErrCHAN, ErrCHAN, ErrCHAN},
     [](SetupTest&) { EXPECT_EQ(ControlBlock.MaxChanNum, 9999u); }},
    {"SetDimmers",
     "SET DIMMERS 100\nPATCH 1 1 101 100\nSET DIMMERS 8193\n",
     {ErrDIMMER, ErrDIMMER},
     [](SetupTest&) { EXPECT_EQ(ControlBlock.uMaxDimNum, 100); }},
    {"SetPatchDefault", "SET PATCH default\nSET PATCH X\nSET $$TRACKING\nSET\n", {ErrARG}, nullptr},
    {"TitleNeedsAConsole",
     "SET $TITLE First night\n",
     {ErrMAN_IGNORED},
     [](SetupTest&) { EXPECT_STREQ(ControlBlock.sTitle, ""); }},
    {"Title",
     // 81 characters: reported as long but kept whole; the title holds 69.
     std::string(MAKERS) + "SET $TITLE First night at the Grand, " + std::string(44, 'x') + "\n",
     {ErrLONG_RECORD},
     [](SetupTest&) {
         // The words take 26 characters, so 43 of the 44 x's fit into the 69 places. The last byte
         // of the array is for the terminating zero.
         EXPECT_EQ(std::string(ControlBlock.sTitle),
                   "First night at the Grand, " + std::string(TITLE_SIZE - 1 - 26, 'x'));
     }},
};

// The row names become part of the test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Setup, SetupCases, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillary::test
