// Show files written from the store: the bytes of small files, the limits
// of the file's sections, records the file cannot carry, and conversions
// through show files that keep everything the show file carries.
#include "bridge_test_support.h"
#include "show_file_bytes.h"
#include "show_snapshot.h"

#include "alq/alqread/key_codes.h"
#include "alq/bridge/ksf_write_bridge.h"
#include "alq/core/str_printf.h"
#include "alq/csv/csv_set.h"
#include "alq/driver/driver.h"
#include "apps/ksf_format.h"
#include "apps/ksf_headers.h"
#include "platform/le_bytes.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace quillary::test {
namespace {

constexpr std::size_t kDirectory = 64 + 6; // main header, one configuration token and the end

const std::string kHead = "Ident 3:0\nManufacturer Kelmar\nConsole MIRANTEX\n";

ByteVec FileBytes(const std::string& Path) {
    const std::string s = ReadFile(Path);
    return ByteVec(s.begin(), s.end());
}

// The body of each section the directory names, by section type.
std::map<std::uint16_t, ByteVec> Sections(const ByteVec& File) {
    std::map<std::uint16_t, ByteVec> out;
    for (int slot = 0; slot < EUS_SECTIONS; ++slot) {
        EUS_SECTION_HEADER e{};
        DecodeSectionHeader(File.data() + kDirectory + slot * EUS_SECTION_HEADER_BYTES, e);
        if (e.EndAddr < e.StartAddr) continue;
        EXPECT_LT(e.EndAddr, File.size());
        out[e.SectionType] = ByteVec(File.begin() + e.StartAddr, File.begin() + e.EndAddr + 1);
    }
    return out;
}

EUS_SECTION_HEADER Directory(const ByteVec& File, std::uint16_t Type) {
    for (int slot = 0; slot < EUS_SECTIONS; ++slot) {
        EUS_SECTION_HEADER e{};
        DecodeSectionHeader(File.data() + kDirectory + slot * EUS_SECTION_HEADER_BYTES, e);
        if (e.SectionType == Type) return e;
    }
    return {};
}

// A level group with no channel: its three lists hold only their ends.
SectionBody& EmptyLevels(SectionBody& b, std::uint32_t Handle, std::uint16_t Ctrl,
                         std::uint16_t Part) {
    b.Marker(EUS_STRUCT_LEVEL_GROUP).Tok(2, 4, Handle).Tok(3, 2, Ctrl);
    b.List(6, 3, LevelElements({}));
    if (Part != 1) b.Tok(7, 2, Part);
    return b.List(8, 2, UsedElements({})).List(9, 4, ByteVec(4, 0));
}

class KsfWriterTest : public BridgeTest {
  protected:
    void SetUp() override {
        BridgeTest::SetUp();
        SortKeyTable(&ktKeyWords);
    }
    std::string Alq(const std::string& Body, const std::string& Name = "show.alq") {
        const std::string path = work.Path() + "/" + Name;
        WriteFile(path, kHead + Body + "EndData\n");
        return path;
    }
    // Converts In to Out (a show file unless said otherwise), expecting
    // success; returns Out.
    std::string Convert(const std::string& In, const std::string& Out,
                        E_SH_FORMAT Format = SH_FORMAT_KSF) {
        const std::string path = work.Path() + "/" + Out;
        EXPECT_EQ(ShConvertFile(In.c_str(), path.c_str(), OPT_ALL, Format), 0) << reports.All();
        return path;
    }
    // The set a CSV conversion wrote: the one asked for, or the one named
    // after the show's title beside it.
    std::string SetWritten(const std::string& Asked) {
        if (std::filesystem::exists(Asked)) return Asked;
        for (const std::string& line : reports.lines) {
            const std::size_t at = line.find("Writing '");
            if (at != std::string::npos) return line.substr(at + 9, line.rfind('\'') - at - 9);
        }
        ADD_FAILURE() << "no set written for " << Asked;
        return Asked;
    }
    std::vector<const T_Report*> Exceptions(std::uint16_t Code) const {
        std::vector<const T_Report*> out;
        for (const T_Report& r : reports.reports)
            if (r.eKind == E_reportException && r.uCode == Code) out.push_back(&r);
        return out;
    }
    std::vector<std::string> Details(std::uint16_t Code) const {
        std::vector<std::string> out;
        for (const T_Report* r : Exceptions(Code)) out.push_back(r->sDetail);
        return out;
    }
    // Diagnostics of the show-file code, by their value.
    std::vector<unsigned> KsfErrors() const {
        std::vector<unsigned> out;
        for (const T_Report& r : reports.reports)
            if (r.eKind == E_reportDiagnostic && r.sMsg1 == "Internal KSF error")
                out.push_back(r.uValue);
        return out;
    }
    // Reads a show file back: its snapshot, with no report of any kind.
    std::vector<std::string> ReadBack(const std::string& Ksf) {
        reports.Clear();
        std::vector<std::string> s = ShowSnapshot(Ksf, SH_FORMAT_KSF);
        EXPECT_TRUE(reports.reports.empty()) << Ksf << "\n" << reports.All();
        return s;
    }
    TempDir work;
};

TEST_F(KsfWriterTest, AnEmptyShowHoldsItsDetailsAndChannelPatchOnly) {
    const std::string ksf =
        Convert(Alq("Set $Title A title much longer than the console keeps\n"), "empty.ksf");
    const ByteVec file = FileBytes(ksf);
    const auto sections = Sections(file);
    ASSERT_EQ(sections.size(), 2u);

    SectionBody show;
    show.Marker(EUS_STRUCT_SHOW).Str(0, "A title much longer than ").Str(1, " ").Crc();
    EXPECT_EQ(sections.at(EUS_SECT_SHOW), show.Bytes());
    EXPECT_EQ(sections.at(EUS_SECT_CHAN_PAT), ChannelPatchOf({}).body);
    EXPECT_EQ(Directory(file, EUS_SECT_SHOW).StartAddr, 414u); // right after the header region
    EXPECT_EQ(Directory(file, EUS_SECT_SHOW).Count, 1);

    EXPECT_EQ(ReadBack(ksf), std::vector<std::string>{"title 'A title much longer than '"});
}

TEST_F(KsfWriterTest, RecordsAreWrittenTokenByToken) {
    // A group without channels still has its level group; a submaster
    // without text still has its extras.
    SectionBody group;
    group.Marker(EUS_STRUCT_GROUP).Tok(2, 4, 30).Tok(3, 2, 0x6004);
    EmptyLevels(group, 30, 0x6004, 0).Crc();
    SectionBody sub;
    sub.Marker(EUS_STRUCT_SUB).Tok(2, 4, 2).Tok(3, 2, 0);
    EmptyLevels(sub, 2, 0x6004, 1);
    sub.Marker(EUS_STRUCT_SUB_EXTRA).Tok(0, 2, 2).Tok(6, 2, 0).Crc();
    // Channel 10 at 50 % recorded by cue 1.5; its text is cut to 25.
    SectionBody cue;
    // Delay and time pairs are always written, the time first; a cue's down
    // time is its up time unless given.
    cue.Marker(EUS_STRUCT_CUE).Tok(2, 4, 15).Tok(3, 2, 0x8010).Tok(4, 1, 0);
    cue.Pair(10, 1000, 0).Pair(12, 1000, 0).Pair(15, 1000, 0).Pair(17, 1000, 0);
    cue.Marker(EUS_STRUCT_LEVEL_GROUP).Tok(2, 4, 15).Tok(3, 2, 0x6004); // a blocking cue
    cue.List(6, 3, LevelElements({{1, 128}}))
        .List(8, 2, UsedElements({1}))
        .List(9, 4, ByteVec(4, 0));
    cue.Marker(EUS_STRUCT_TEXT).Tok(2, 4, 15).Str(4, "Twenty-six characters lon").Crc();

    const std::string ksf = Convert(Alq("Cue 1.5\nText Twenty-six characters long\nUp 5\n"
                                        "Chan 10/50\nGroup 3\nSub 2\n"),
                                    "records.ksf");
    const auto sections = Sections(FileBytes(ksf));
    EXPECT_EQ(sections.at(EUS_SECT_GROUPS), group.Bytes());
    EXPECT_EQ(sections.at(EUS_SECT_SUBS), sub.Bytes());
    EXPECT_EQ(sections.at(EUS_SECT_CUES), cue.Bytes());
}

// A cue that leaves out channels the cue before it set records each of
// them (going to 0), whole blocks of 64 places of the channel patch as well:
// cue 2 records places 1 to 130 as cue 1 did.
TEST_F(KsfWriterTest, ACueRecordsEveryChannelItLeavesOut) {
    std::string show = "Cue 1\n";
    for (int c = 1; c <= 130; ++c)
        show += StrPrintf(c % 10 == 1 ? "Chan %d/50" : " %d/50", c) + (c % 10 == 0 ? "\n" : "");
    show += "Cue 2\nChan 1/50\n";
    const ByteVec cues = Sections(FileBytes(Convert(Alq(show), "left-out.ksf"))).at(EUS_SECT_CUES);
    // The recorded places 1..130 in runs of up to four: run word = place |
    // (length - 1) << 14, then the end word.
    ByteVec used;
    for (int place = 1; place <= 130; place += 4) {
        const int word = place | (std::min(4, 131 - place) - 1) << 14;
        used.insert(used.end(),
                    {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
    }
    used.insert(used.end(), {0, 0});
    int found = 0;
    for (auto at = cues.begin();
         (at = std::search(at, cues.end(), used.begin(), used.end())) != cues.end(); ++at)
        ++found;
    EXPECT_EQ(found, 2);
}

TEST_F(KsfWriterTest, EffectsAndProfilesEndTheirBlocksAsTheFileRequires) {
    const std::string ksf =
        Convert(Alq("$Effect 4\n$Effect 5\n$$Step 1\nChan 10/100\n$Profile 7\n"), "fx.ksf");
    const auto sections = Sections(FileBytes(ksf));
    // Effect 4 has no steps: one block of its structure and the CRC; effect
    // 5's block holds its step and ends with the section.
    const ByteVec& fx = sections.at(EUS_SECT_EFFECTS);
    std::vector<std::size_t> crcs, steps;
    for (std::size_t i = 0; i + 1 < fx.size(); i += 2) {
        const std::uint16_t word = GetU16(fx.data() + i);
        if (word == EUS_CRC_MARKER) crcs.push_back(i), i += 2;
        if (word == eusMarkerToken(EUS_STRUCT_FX_STEP)) steps.push_back(i);
    }
    ASSERT_EQ(crcs.size(), 2u);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_LT(crcs[0], steps[0]);
    EXPECT_EQ(crcs[1], fx.size() - 4);
    // A profile without points: the set-point list is its token and a zero
    // word, then the CRC.
    const ByteVec& law = sections.at(EUS_SECT_LAWS);
    ASSERT_GE(law.size(), 8u);
    EXPECT_EQ(GetU16(law.data() + law.size() - 8), eusDataToken(2, 0, 6));
    EXPECT_EQ(GetU16(law.data() + law.size() - 6), 0);
    EXPECT_EQ(GetU16(law.data() + law.size() - 4), EUS_CRC_MARKER);

    const std::vector<std::string> back = ReadBack(ksf);
    EXPECT_EQ(
        std::count_if(back.begin(), back.end(),
                      [](const std::string& l) { return l.rfind("effect 5 step 1 ", 0) == 0; }),
        1);
}

// 1001 cues of two parts make 2002 parts, one more than the cue
// section holds; 2001 groups one more than the group section holds.
TEST_F(KsfWriterTest, ASectionHoldsNoMoreThanItsLimit) {
    struct Case {
        const char* name;
        std::string body;
        const char* kind;
    };
    std::string cues, groups;
    for (int n = 1; n <= 1001; ++n)
        cues += StrPrintf("Cue %d.%d\nPart 1\nUp 1\nPart 2\nUp 2\n", n / 10, n % 10);
    for (int n = 1; n <= 2001; ++n) groups += StrPrintf("Group %d.%d\n", n / 10, n % 10);
    for (const Case& c : {Case{"cues", cues, "Cue"}, Case{"groups", groups, "Group"}}) {
        reports.Clear();
        const std::string in = Alq(c.body, std::string(c.name) + ".alq");
        const std::string out = work.Path() + "/" + c.name + ".ksf";
        EXPECT_EQ(ShConvertFile(in.c_str(), out.c_str(), OPT_ALL, SH_FORMAT_KSF), 5) << c.name;
        EXPECT_EQ(KsfErrors(), std::vector<unsigned>{7}) << c.name << reports.All();
        EXPECT_EQ(Details(ErrOUTPUT), std::vector<std::string>{c.kind}) << c.name;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }
}

// Records the show file cannot carry are reported one by one as warnings
// and left out; the kind goes on with its next record.
TEST_F(KsfWriterTest, RecordsTheFileCannotCarryAreReportedAndLeftOut) {
    struct Case {
        const char* body; // the record left out, then one that is written
        std::uint16_t code;
        const char* detail;
        unsigned ksfError; // the record check that refused it, 0 none
        const char* kept;  // the start of the snapshot line of the record written
    };
    const Case cases[] = {
        {"Cue 1\nUp 3600\nCue 2\nUp 1\n", ErrVALUE, "Cue 1: time", 1007, "cue 20/"},
        {"Cue 1\nUp 1\n$$Profile 201\nCue 2\n", ErrVALUE, "Cue 1: profile", 1008, "cue 20/"},
        {"$Effect 1\n$$StepTime 400\n$Effect 2\n", ErrVALUE, "Effect 1: step time", 1065,
         "effect 2 "},
        {"$Effect 1\n$$In Man\n$Effect 2\n", ErrVALUE, "Effect 1: time", 1007, "effect 2 "},
        {"$Effect 700\n$$Step 1\nChan 1/10\n$Effect 2\n", ErrEFFECT, "Effect 700", 0, "effect 2 "},
        {"Sub 60\nSub 3\n", ErrSUB_NUMBER, "Sub 60", 0, "sub 1.3 "},
        {"$Profile 201\n$Profile 2\n", ErrPROFILE, "Profile 201", 0, "profile 2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        reports.Clear();
        const std::string name = StrPrintf("left%d", ++n);
        const std::string ksf = Convert(Alq(c.body, name + ".alq"), name + ".ksf");
        EXPECT_EQ(Details(c.code), std::vector<std::string>{c.detail}) << c.body << reports.All();
        EXPECT_EQ(KsfErrors(),
                  c.ksfError ? std::vector<unsigned>{c.ksfError} : std::vector<unsigned>{})
            << c.body;
        const std::vector<std::string> back = ReadBack(ksf);
        EXPECT_EQ(std::count_if(back.begin(), back.end(),
                                [&](const std::string& l) { return l.rfind(c.kept, 0) == 0; }),
                  1)
            << c.body << "\n"
            << SnapshotDiff(back, {});
    }
}

// Preset n of 1..750 is bank (n - 1) / 250 + 1 and n's place in that bank:
// every preset comes back as itself, in a cue, a submaster and an effect
// step. (ALQ text carries presets up to 749; 750 comes from a CSV set.)
TEST_F(KsfWriterTest, PresetsComeBackAsThemselves) {
    const std::string presets = "$$PrFocus 1.1=001 2.1=250 3.1=251 4.1=267 5.1=749\n";
    const std::string in =
        Alq("Cue 1\n" + presets + "Sub 1\n" + presets + "$Effect 1\n$$Step 1\n" + presets);
    const std::vector<std::string> original = ShowSnapshot(in, SH_FORMAT_ALQ);
    const std::string ksf = Convert(in, "presets.ksf");
    const std::vector<std::string> back = ReadBack(ksf);
    EXPECT_EQ(back, original) << SnapshotDiff(original, back);
    for (const std::string& line : back) {
        if (line.find(" levels") == std::string::npos) continue;
        EXPECT_NE(line.find("1.1=p1 2.1=p250 3.1=p251 4.1=p267 5.1=p749"), std::string::npos)
            << line;
    }
    const std::string alq = Convert(ksf, "presets.alq", SH_FORMAT_ALQ);
    EXPECT_EQ(ShowSnapshot(alq, SH_FORMAT_ALQ), original);

    // Preset 750 through a CSV set, and presets no bank holds reported.
    const std::string set = Convert(ksf, "presets.csv", SH_FORMAT_CSV);
    const std::string cuelev = CsvFilePath(set, CSV_CUELEV);
    std::string rows = ReadFile(cuelev);
    ASSERT_NE(rows.find(",749,"), std::string::npos) << rows;
    rows.replace(rows.find(",749,"), 5, ",750,");
    WriteFile(cuelev, rows);
    const std::vector<std::string> fromSet = ReadBack(Convert(set, "from-set.ksf"));
    EXPECT_NE(fromSet[1].find("5.1=p750"), std::string::npos) << fromSet[1];

    reports.Clear();
    Convert(Alq("Cue 1\n$$PrFocus 7.1=000\nChan 8/50\n", "zero.alq"), "zero.ksf");
    EXPECT_EQ(Details(ErrPRFOCUS), std::vector<std::string>{"Cue 1 ch 7 preset 0"});
    reports.Clear();
    Convert(Alq("Group 1\n$$PrFocus 7.1=005\n", "group.alq"), "group.ksf");
    EXPECT_EQ(Details(ErrPRFOCUS), std::vector<std::string>{"Group 1 ch 7 preset 5"});
}

// Everything the show file carries survives ALQ -> KSF, KSF -> KSF,
// KSF -> CSV -> KSF and CSV -> KSF; each show file written reads back with
// no report.
std::vector<std::string> WithoutMultiplexed(std::vector<std::string> Lines) {
    std::erase_if(Lines, [](const std::string& l) {
        return l.rfind("dimmer", 0) == 0 && l.find("flags 04") != std::string::npos;
    });
    return Lines;
}

TEST_F(KsfWriterTest, ConversionsThroughShowFilesKeepWhatTheFileCarries) {
    struct Case {
        std::string path;
        E_SH_FORMAT format;
    };
    const Case cases[] = {
        {QUILLARY_SOURCE_DIR "/examples/first-night.alq", SH_FORMAT_ALQ},
        {QUILLARY_FIXTURES "/alq/studio_show.alq", SH_FORMAT_ALQ},
        {QUILLARY_FIXTURES "/csv/first_night.csv", SH_FORMAT_CSV},
    };
    // A set holds no title, no profiles and no master mode of an effect.
    const auto untitled = [](std::vector<std::string> lines) {
        lines.front() = "title ''";
        std::erase_if(lines, [](const std::string& l) { return l.rfind("profile", 0) == 0; });
        for (std::string& l : lines) {
            const std::size_t at = l.find(" mas ");
            if (l.rfind("effect", 0) == 0 && at != std::string::npos) l[at + 5] = '0';
        }
        return lines;
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = StrPrintf("show%d", ++n);
        // The input through its own format first: inputs are read as they stand.
        const std::vector<std::string> original = ShowSnapshot(c.path, c.format);
        ASSERT_GT(original.size(), 5u) << c.path;
        const std::string ksf = Convert(c.path, name + ".ksf");
        const std::vector<std::string> once = ReadBack(ksf);
        EXPECT_EQ(once, original) << c.path << "\n" << SnapshotDiff(original, once);

        const std::string again = Convert(ksf, name + "-again.ksf");
        EXPECT_EQ(ReadBack(again), once) << c.path;
        // A titled show names its set after the title.
        const std::string set = SetWritten(Convert(ksf, name + "-set.csv", SH_FORMAT_CSV));
        const std::vector<std::string> fromSet = ReadBack(Convert(set, name + "-from-set.ksf"));
        EXPECT_EQ(fromSet, untitled(once)) << c.path << "\n"
                                           << SnapshotDiff(untitled(once), fromSet);
        // ALQ text carries no multiplexed dimmer, and levels in percent:
        // the rest of a show that came as text comes back.
        if (c.format != SH_FORMAT_ALQ) continue;
        const std::string alq = Convert(ksf, name + ".alq", SH_FORMAT_ALQ);
        EXPECT_EQ(ShowSnapshot(alq, SH_FORMAT_ALQ), WithoutMultiplexed(once)) << c.path;
    }
}

// What the show file does not carry, one loss a row: ALQ -> KSF -> ALQ.
TEST_F(KsfWriterTest, TheLossesOfAShowFileAreTheOnesItCannotHold) {
    const std::string in = Alq("Set $Title A title much longer than twenty-five\n"
                               "Cue 1\nText A cue text much longer than twenty-five\nUp 3\n"
                               "FollowOn Man\n$$Remote 7\n$$SplitFader\n$$Profile 1 2\n$$Macro 4\n"
                               "Chan 1/50\n"
                               "Group 1\nChan 2/10\n"
                               "Sub 1\nUp 3\nDown 4\n$$BumpOut\n$$OverRange\n$$LoadGroup 1\n"
                               "$Effect 5\n$$StepTime 3\n$$InDwellOut 0 0 0\n"
                               "$$Step 1\n$$InDwellOut 0 0 0\nChan 3/100\n"
                               "$Macro 2\nText GO 1\n"
                               "Patch 1 1<1@100\n$PatchXtra 1 1=0,4,0,0,H0\n");
    const std::string back = ReadFile(Convert(Convert(in, "loss.ksf"), "loss.alq", SH_FORMAT_ALQ));
    struct Row {
        const char* what;
        const char* line; // in the text read back, or not
        bool kept;
    };
    const Row rows[] = {
        {"title cut to 25", "Set $Title A title much longer than \r\n", true},
        {"text cut to 25", "Text A cue text much longer th\r\n", true},
        {"a manual follow-on is no follow-on", "FollowOn", false},
        {"remote cue", "$$Remote", false},
        {"split fader", "$$SplitFader", false},
        {"fade profiles", "$$Profile 1 2\r\n", true},
        {"cue macro", "$$Macro 4\r\n", true},
        {"submaster times", "Up 3\r\nDown 4\r\n$$BumpOut", false},
        {"bump mode", "$$BumpOut", false},
        {"over-range", "$$OverRange", false},
        {"loaded group", "$$LoadGroup", false},
        {"macros", "$Macro 2", false},
        {"dimmer steps", "$PatchXtra", false},
        {"head dwell of a head without times: its step time", "$$InDwellOut 0 3 0\r\n", true},
        {"step without times: a manual dwell", "$$Dwell Man\r\n", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(back.find(r.line) != std::string::npos, r.kept) << r.what << "\n" << back;
}

// A show read from a show file numbers page-2 dimmers from 8193; writing it
// again keeps them in page 2 at their own numbers, however often.
TEST_F(KsfWriterTest, PageTwoDimmersKeepTheirNumbers) {
    const std::string in = Alq("Patch 1 1<1@100 2<5@100\nPatch 2 3<2@100 4<7@80\n");
    const std::vector<std::string> original = ShowSnapshot(in, SH_FORMAT_ALQ);
    ASSERT_EQ(original.size(), 5u);
    std::string ksf = Convert(in, "p0.ksf");
    for (int pass = 1; pass <= 3; ++pass) {
        EXPECT_EQ(ReadBack(ksf), original) << pass;
        // Dimmers 1..7 of page 2 are written densely: two patched, five not.
        EXPECT_EQ(Directory(FileBytes(ksf), EUS_SECT_PATCH).Count, 4) << pass;
        ksf = Convert(ksf, StrPrintf("p%d.ksf", pass));
    }
}

TEST_F(KsfWriterTest, WhatTheFileCannotHoldIsSaidOnce) {
    // Macros have no place in the file: the store still holds them at the end.
    Convert(Alq("$Macro 1\nText GO 5\nCue 1\n"), "macro.ksf");
    EXPECT_EQ(std::count_if(reports.reports.begin(), reports.reports.end(),
                            [](const T_Report& r) { return r.uCode == ErrUNUSED; }),
              1)
        << reports.All();
    // A submaster's loaded group is not carried.
    reports.Clear();
    Convert(Alq("Group 2\nChan 1/50\nSub 1\n$$LoadGroup 2\n", "loadgroup.alq"), "loadgroup.ksf");
    EXPECT_EQ(Details(ErrMAN_IGNORED), std::vector<std::string>{"$$LOADGROUP"});
}

// The channel patch has 8000 places: the keys past them are reported once,
// with their count and the first of them, and so are their levels.
TEST_F(KsfWriterTest, ChannelsPastTheChannelPatchAreReportedOnce) {
    std::string body = "Group 1\n";
    for (int c = 1; c <= 8010; c += 5) {
        body += "Chan";
        for (int k = c; k < c + 5; ++k) body += StrPrintf(" %d/50", k);
        body += "\n";
    }
    const std::string ksf = Convert(Alq(body), "many.ksf");
    EXPECT_EQ(Details(ErrCHAN),
              (std::vector<std::string>{"10 keys from 8001", "10 levels left out"}))
        << reports.All();
    const std::vector<std::string> back = ReadBack(ksf);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NE(back[1].find(" 8000.1=128"), std::string::npos);
    EXPECT_EQ(back[1].find(" 8001.1="), std::string::npos);
}

// Without the patch in the mask the dimmer lists are freed unwritten.
TEST_F(KsfWriterTest, AMaskWithoutThePatchWritesNoDimmer) {
    const std::string in = Alq("Patch 1 1<1@100\nCue 1\nChan 1/50\n");
    const std::string out = work.Path() + "/nopatch.ksf";
    ASSERT_EQ(ShConvertFile(in.c_str(), out.c_str(), OPT_CUES, SH_FORMAT_KSF), 0) << reports.All();
    const auto sections = Sections(FileBytes(out));
    EXPECT_EQ(sections.count(EUS_SECT_PATCH), 0u);
    EXPECT_EQ(sections.count(EUS_SECT_CUES), 1u);
    EXPECT_EQ(ControlBlock.pDimmers[0], nullptr);
}

// A generated show of every kind at a size a touring show reaches.
std::string LargeShow() {
    std::string s = "Set $Title Generated\n";
    for (int d = 1; d <= 1500; d += 6) {
        s += "Patch 1";
        for (int k = d; k < d + 6 && k <= 1500; ++k)
            s += StrPrintf(" %d<%d@%d", k % 900 + 1, k, 50 + k % 51);
        s += "\n";
    }
    for (int d = 1; d <= 400; d += 6) {
        s += "Patch 2";
        for (int k = d; k < d + 6 && k <= 400; ++k) s += StrPrintf(" %d<%d@100", k + 900, k);
        s += "\n";
    }
    for (int q = 1; q <= 400; ++q) {
        s += StrPrintf("Cue %d\nText Cue number %d of the generated show\nUp %d\nDown %d\n", q, q,
                       q % 30, q % 17 + 1);
        if (q % 7 == 0) s += "$$Blocked\n";
        s += "Chan";
        for (int c = 0; c < 40 + q % 40; ++c)
            s += StrPrintf(" %d/%d", (q * 13 + c * 7) % 1200 + 1, (q + c) % 101);
        s += "\n";
    }
    for (int g = 1; g <= 60; ++g) {
        s += StrPrintf("Group %d\nChan", g);
        for (int c = 0; c < 30; ++c) s += StrPrintf(" %d/%d", (g * 11 + c) % 1200 + 1, 100 - c);
        s += "\n";
    }
    for (int page = 1; page <= 2; ++page)
        for (int u = 1; u <= 54; ++u)
            s += StrPrintf("Sub %d %d\nChan %d/%d %d/100\n", u, page, u, u, u + 100);
    for (int f = 1; f <= 30; ++f) {
        s += StrPrintf("$Effect %d\n$$StepTime 1\n", f);
        for (int st = 1; st <= 10; ++st)
            s += StrPrintf("$$Step %d\nChan %d/100\n", st, f * 10 + st);
    }
    for (int p = 1; p <= 20; ++p)
        s += StrPrintf("$Profile %d\n$$Curve 0@0 50@%d 100@100\n", p, p * 4);
    return s;
}

TEST_F(KsfWriterTest, ALargeShowReadsBackWhole) {
    const std::string in = Alq(LargeShow(), "large.alq");
    const std::vector<std::string> original = ShowSnapshot(in, SH_FORMAT_ALQ);
    ASSERT_GT(original.size(), 1000u);
    const std::vector<std::string> back = ReadBack(Convert(in, "large.ksf"));
    EXPECT_EQ(back, original) << SnapshotDiff(original, back).substr(0, 4000);
}

} // namespace
} // namespace quillary::test
