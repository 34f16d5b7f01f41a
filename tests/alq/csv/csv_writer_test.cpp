// The CSV writer: exact rows, the set's directory and backup, the "Unused"
// line, and failures that must not pass for success.
#include "alq/csv/csv_writer.h"

#include "alq/core/diagnostics.h"
#include "alq/core/utilities.h"
#include "csv_test_support.h"

#include <filesystem>
#include <vector>

namespace quillary::test {
namespace {

namespace fs = std::filesystem;

// Six option bits, each choosing one kind of data for the set. The tests below show 0x01 giving
// the cue files, 0x02 the two group files and 0x10 the patch; with the six bits together a set has
// ten files.
constexpr uint16_t ALL = 0x3F;

class CsvWriterTest : public CsvTest {
  protected:
    // With an empty title the set's directory gets exactly this name, so most tests pass Out()
    // straight on to SetFile().
    std::string Out(const std::string& name = "out.csv") const { return work.File(name); }
    // Takes the set's directory as an argument because a title can rename the set, and because the
    // backup is read the same way.
    std::string SetFile(const std::string& set, const char* name) const {
        return ReadFile(set + "/" + name + ".csv");
    }
};

// Runs the whole show through the writer and compares complete files, so a changed header, column
// order, line end or number format fails here. StoreSmallShow() sets the values; the rows below
// must be changed together with it.
TEST_F(CsvWriterTest, WritesExactRowsOfEveryFile) {
    StoreSmallShow();
    // The CrossFade column depends on the console, so it has to be fixed before exact rows can be
    // compared; this one gives "no".
    ControlBlock.eConsole = E_consoleQL;
    ASSERT_EQ(ShWriteCsvFile(Out().c_str(), ALL), 0);

    // Cue numbers and times are stored in tenths: cue 15 is written 1.5 and an up delay of 5 as
    // 0.5. Channels hold the number times 256 plus a part: 12 * 256 + 5 becomes 12.05, while parts
    // 0 and 1 both give plain 12. TIME_NONE is written -2, TIME_FX_NONE and U16_NOT_GIVEN in a
    // macro -3, and TIME_MANUAL 3355443.2. The down delay of 7 also turns into -2, because its
    // fade time is not set. Double quotes in a text become single ones.
    const struct {
        const char* file;
        const char* content;
    } expected[] = {
        {"cuelist",
         "\"Cue\",\"Part\",\"Text\",\"UpTime\",\"UpDelay\",\"DownTime\",\"DownDelay\",\"Wait\","
         "\"CrossFade\",\"Link\",\"LoopCount\",\"ProfileUp\",\"ProfileDown\",\"Remote\","
         "\"Effect\",\"Macro\",\"SplitFader\"\r\n"
         "1.5,1,\"Say 'hi', then go\",3,0.5,-2,-2,3355443.2,\"no\",2,3,4,5,12.5,-2,-3,\"yes\"\r\n"
         "2,1,\"\",-2,-2,-2,-2,-2,\"no\",0,0,0,0,0,-2,-2,\"no\"\r\n"},
        {"cuelev", "\"Cue\",\"Part\",\"Channel\",\"Level\",\"Blocked\",\"Preset\"\r\n"
                   "1.5,1,12,255,\"yes\",\"no\"\r\n"
                   "1.5,1,12.05,7,\"no\",\"yes\"\r\n"},
        {"grplist", "\"Group\",\"Text\"\r\n"
                    "3,\"Front wash\"\r\n"},
        {"grplev", "\"Group\",\"Channel\",\"Level\",\"Preset\"\r\n"
                   "3,1,128,\"no\"\r\n"},
        {"sublist", "\"Submaster\",\"Text\",\"TimeUp\",\"TimeDown\",\"BumpInd\",\"BumpOut\","
                    "\"BumpQuickLoad\",\"BumpNone\",\"OverRange\",\"Effect\",\"Group\",\"Macro\","
                    "\"Inhibit\"\r\n"
                    "3.6,\"Sub\",1,-2,\"no\",\"yes\",\"no\",\"no\",\"yes\",7,2.5,-2,\"no\"\r\n"},
        {"sublev", "\"Submaster\",\"Channel\",\"Level\",\"Preset\"\r\n"
                   "3.6,120.120,0,\"no\"\r\n"},
        {"fxlist",
         "\"Effect\",\"Text\",\"LevelType\",\"EffectType\",\"Direction\",\"Steptime\","
         "\"Up\",\"Dwell\",\"Down\",\"Lo\",\"High\"\r\n"
         "4,\"Chase me\",\"Alternate\",\"Build\",\"Bounce\",-3,3355443.2,0,1.5,-2,100\r\n"},
        {"fxstep", "\"Effect\",\"Step\",\"Steptime\",\"Up\",\"Dwell\",\"Down\",\"Lo\",\"High\"\r\n"
                   "4,1,1,-3,3355443.2,0,0,-3\r\n"},
        {"fxlev", "\"Effect\",\"Step\",\"Channel\",\"Level\",\"Preset\"\r\n"
                  "4,1,9,200,\"no\"\r\n"},
        {"patch",
         "\"Patch\",\"Mux\",\"Channel\",\"Min\",\"Max\",\"Profile\",\"6k/12k\",\"Fixture\","
         "\"Threshold\",\"Steps\",\"MuxIn\",\"SwapPanTilt\",\"InvPan\",\"InvTilt\",\"First\","
         "\"Last\"\r\n"
         "1,8192,3.03,0,100,0,\"no\",0,0,0,\"no\",\"no\",\"no\",\"no\",\"no\",\"no\"\r\n"
         "1,1,12,5,90,2,\"yes\",0,0,0,\"no\",\"no\",\"no\",\"no\",\"yes\",\"no\"\r\n"
         "2,1,1,0,100,0,\"no\",7,8,9,\"yes\",\"yes\",\"yes\",\"yes\",\"no\",\"yes\"\r\n"},
    };
    // EXPECT and not ASSERT, so that one wrong file does not hide differences in the others; the
    // file name is added to the message.
    for (const auto& e : expected) EXPECT_EQ(SetFile(Out(), e.file), e.content) << e.file;

    // The writer consumed everything and released what the reader allocated.
    EXPECT_EQ(StoRewind(STO_ALL_KINDS, STO_ALL_PAGES), RC_NOMORE);
    EXPECT_EQ(ControlBlock.pDimmers[0], nullptr);
    EXPECT_EQ(ControlBlock.pDimmers[1], nullptr);
    EXPECT_EQ(ControlBlock.pItem, nullptr);
    EXPECT_EQ(ControlBlock.pChans, nullptr);
    // Each item of the small show has a place in one of the ten files, so nothing is left over to
    // be reported as unused.
    EXPECT_FALSE(Reported("8866-I"));
}

// The counterpart of the "no" in the exact rows: the same column must turn to "yes" when the
// console changes, with nothing set in the cue itself.
TEST_F(CsvWriterTest, CrossFadeIsYesForConsolesOtherThanQL) {
    T_Cue cue = Cue(10);
    ASSERT_EQ(StoreCue(&cue, &ControlBlock), RC_OK);
    ControlBlock.eConsole = E_consoleMX;
    ASSERT_EQ(ShWriteCsvFile(Out().c_str(), 0x01), 0);
    // The leading line end ties the match to the start of a row. It stops after CrossFade because
    // the later columns do not matter here.
    EXPECT_NE(SetFile(Out(), "cuelist").find("\r\n1,1,\"\",-2,-2,-2,-2,-2,\"yes\","),
              std::string::npos);
}

TEST_F(CsvWriterTest, TextsAreCutAt75CharactersAndKeepNoLineEnds) {
    T_Cue cue = Cue(10);
    // Fills the field to its last byte, so the writer has to stop at the field's size and cannot
    // rely on a terminator.
    std::memset(cue.sText, 'x', TEXT_SIZE); // no NUL at all
    T_Cue split = Cue(20, 1, "one\r\ntwo");
    ASSERT_EQ(StoreCue(&cue, &ControlBlock), RC_OK);
    ASSERT_EQ(StoreCue(&split, &ControlBlock), RC_OK);
    ASSERT_EQ(ShWriteCsvFile(Out().c_str(), 0x01), 0);
    const std::string list = SetFile(Out(), "cuelist");
    // The closing quote directly after the 75th x shows that the text was cut there; a longer text
    // would not match.
    EXPECT_NE(list.find("\r\n1,1,\"" + std::string(75, 'x') + "\","), std::string::npos);
    // Carriage return and line feed each become one space, hence two spaces between the words. A
    // line end left in the text would split the row in two.
    EXPECT_NE(list.find("\r\n2,1,\"one  two\","), std::string::npos);
}

TEST_F(CsvWriterTest, EmptyStoreGivesTenHeaderOnlyFilesAndNoUnusedLine) {
    ASSERT_EQ(ShWriteCsvFile(Out().c_str(), ALL), 0);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(Out())) {
        ++files;
        const std::string content = ReadFile(entry.path());
        // A single line feed means the header row alone; together with the next check it also
        // shows that the header ends in CR LF.
        EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1) << entry.path();
        EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
    }
    EXPECT_EQ(files, 10);
    EXPECT_FALSE(Reported("8866-I"));
}

// Files of kinds that were not asked for must be absent, not just empty: 0x02 gives two files,
// 0x10 gives one.
TEST_F(CsvWriterTest, MaskSelectsTheKindsWritten) {
    ASSERT_EQ(ShWriteCsvFile(Out().c_str(), 0x02 | 0x10), 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Out())) names.push_back(entry.path().stem());
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"grplev", "grplist", "patch"}));
}

struct TitleCase {
    const char* title;
    const char* directory; // the set written, relative to the work directory
    // The default suits most cases; only those that test a trailing slash give another output
    // name.
    const char* output = "out.csv";
};

class CsvTitleTest : public CsvWriterTest, public ::testing::WithParamInterface<TitleCase> {};

// The title replaces the last component of the output name, and the directory stays the one the
// caller gave. Titles come from the show, so they must not be able to choose another directory.
TEST_P(CsvTitleTest, SetIsNamedAfterTheSafeTitleBesideTheOutputName) {
    Text(ControlBlock.sTitle, GetParam().title);
    ASSERT_EQ(ShWriteCsvFile(Out(GetParam().output).c_str(), ALL), 0);
    const std::string set = work.File(GetParam().directory);
    EXPECT_TRUE(fs::is_regular_file(set + "/cuelist.csv")) << set;
    // Nothing else was made, in the work directory or above it.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(work.Path())) {
        (void)entry;
        ++entries;
    }
    // Exactly one entry: a second one would be a set under the plain output name or a temporary
    // directory left behind.
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(Reported("'" + set + "'")) << "the directory written is logged";
}

// Separators and control characters each become an underscore, so "../../x" ends as ".._.._x".
// Outer spaces are dropped first, but line ends are not: "two\nlines\r\n" keeps two underscores at
// its end. A title that comes down to nothing, "." or ".." falls back to the output name, while
// "\n..\n" turns into "_.._" and is an ordinary name. With "out.csv/" the set must still be made
// beside that name, not inside it.
INSTANTIATE_TEST_SUITE_P(
    Titles, CsvTitleTest,
    ::testing::Values(TitleCase{"", "out.csv"}, TitleCase{"First night", "First night.csv"},
                      TitleCase{"../../x", ".._.._x.csv"}, TitleCase{"  a\\b/c  ", "a_b_c.csv"},
                      TitleCase{"..", "out.csv"}, TitleCase{" . ", "out.csv"},
                      TitleCase{"tab\there\x7f", "tab_here_.csv"},
                      TitleCase{"two\nlines\r\n", "two_lines__.csv"}, TitleCase{"/", "_.csv"},
                      TitleCase{"/etc/passwd", "_etc_passwd.csv"}, TitleCase{"\n..\n", "_.._.csv"},
                      TitleCase{"...", "....csv"}, TitleCase{"T", "T.csv", "out.csv/"},
                      TitleCase{"", "out.csv", "out.csv/"}));

TEST_F(CsvWriterTest, RewritingKeepsThePreviousSetAsTheOneBackupBesideIt) {
    // One patch row makes the first set differ from the later ones, which are written from empty
    // control blocks and hold headers only. Without it the backup could not be told from the new
    // set.
    ASSERT_TRUE(SetDimmer(&ControlBlock.pDimmers[0], 5, U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN,
                          U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, 0));
    ASSERT_EQ(ShWriteCsvFile(Out().c_str(), ALL), 0);
    const std::string firstPatch = SetFile(Out(), "patch");
    EXPECT_FALSE(fs::exists(work.File("out.bak")));

    // Each rewrite keeps the set it replaces, and only that one.
    std::string previousPatch = firstPatch;
    for (int rewrite = 0; rewrite < 2; ++rewrite) {
        // The writer releases the control block's allocations, so each further writing needs a new
        // one. SetUp() provided the block for the first.
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 9999, 8192));
        ASSERT_EQ(ShWriteCsvFile(Out().c_str(), ALL), 0) << reports.All();
        // In the first round the backup holds the set with the patch row. In the second it must
        // hold the header-only set of round one, which shows that the older backup was replaced.
        EXPECT_EQ(SetFile(work.File("out.bak"), "patch"), previousPatch) << rewrite;
        EXPECT_NE(SetFile(Out(), "patch"), firstPatch);
        previousPatch = SetFile(Out(), "patch");
        int inSet = 0;
        for (const auto& entry : fs::directory_iterator(Out())) {
            EXPECT_EQ(entry.path().extension(), ".csv");
            ++inSet;
        }
        EXPECT_EQ(inSet, 10);
    }
    int besideIt = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work.Path())) ++besideIt;
    EXPECT_EQ(besideIt, 2) << "the set and its backup, nothing half-written";
}

// The text picks the item that StoreItem() stores, the mask goes to the writer, and the flag tells
// whether the "Unused" report is expected.
struct UnusedCase {
    const char* what;
    uint16_t mask;
    bool unused;
};

class CsvUnusedTest : public CsvWriterTest, public ::testing::WithParamInterface<UnusedCase> {
  protected:
    // Stores one item chosen by its name in the case table. A name without a branch fails the
    // test, so a misspelt case cannot pass with an empty store.
    void StoreItem(const std::string& what) {
        if (what == "macro") {
            // The macro goes into the store directly through StoPut(), without the control block
            // that the typed calls for the other items take.
            T_Macro macro{E_itemMacro, 1, "GO"};
            ASSERT_EQ(StoPut(E_itemMacro, 1, 1, &macro, nullptr), RC_OK);
        } else if (what == "profile") {
            T_Profile profile = DefProfile;
            profile.uNumber = 2;
            ASSERT_EQ(StoreProfile(&profile, &ControlBlock), RC_OK);
        } else if (what == "cue page 2" || what == "cue page 1") {
            T_Cue cue = Cue(10);
            cue.uPage = what == "cue page 2" ? 2 : 1;
            ASSERT_EQ(StoreCue(&cue, &ControlBlock), RC_OK);
        } else if (what == "group page 2") {
            T_Group group = DefGroup;
            group.uNumber = 10;
            group.uPage = 2;
            ASSERT_EQ(StoreGroup(&group, &ControlBlock), RC_OK);
        } else if (what == "sub page 7") {
            T_Sub sub = DefSub;
            sub.uNumber = 1;
            sub.uPage = 7;
            ASSERT_EQ(StoreSub(&sub, &ControlBlock), RC_OK);
        } else if (what == "effect 1000") {
            T_FxHead head = DefFxHead;
            head.uNumber = 1000;
            ASSERT_EQ(StoreFxHead(&head, &ControlBlock), RC_OK);
        } else {
            FAIL() << what;
        }
    }
};

// Whether or not the item could be written, the store has to be empty afterwards; otherwise it
// would leak into the next conversion.
TEST_P(CsvUnusedTest, ItemsTheSetCannotHoldAreReportedAndDiscarded) {
    StoreItem(GetParam().what);
    ASSERT_EQ(ShWriteCsvFile(Out().c_str(), GetParam().mask), 0);
    EXPECT_EQ(CountReports(ErrUNUSED), GetParam().unused ? 1 : 0);
    EXPECT_EQ(StoRewind(STO_ALL_KINDS, STO_ALL_PAGES), RC_NOMORE) << "store left behind";
}

// Cue page 1 appears twice: with the group bit alone the cue is left over and reported, with the
// full mask it is written and nothing is said. The other items are left over even with the full
// mask.
INSTANTIATE_TEST_SUITE_P(
    Items, CsvUnusedTest,
    ::testing::Values(UnusedCase{"macro", ALL, true}, UnusedCase{"profile", ALL, true},
                      UnusedCase{"cue page 2", ALL, true}, UnusedCase{"group page 2", ALL, true},
                      UnusedCase{"sub page 7", ALL, true}, UnusedCase{"effect 1000", ALL, true},
                      UnusedCase{"cue page 1", 0x02, true}, UnusedCase{"cue page 1", ALL, false}));

// The obstacle must survive: the file is neither overwritten nor moved to the backup name, and the
// failure is reported once.
TEST_F(CsvWriterTest, SetThatCannotBeCreatedFailsTheWriting) {
    // A file where the set's directory should be is not a set to replace.
    WriteFile(Out(), "not a directory");
    T_Cue cue = Cue(10);
    ASSERT_EQ(StoreCue(&cue, &ControlBlock), RC_OK);
    EXPECT_EQ(ShWriteCsvFile(Out().c_str(), ALL), 5);
    EXPECT_EQ(CountReports(ErrOUTPUT), 1) << reports.All();
    EXPECT_EQ(ReadFile(Out()), "not a directory");
    EXPECT_FALSE(fs::exists(work.File("out.bak")));
}

TEST_F(CsvWriterTest, BackupThatCannotBeReplacedFailsTheWritingAndKeepsTheSet) {
    // A directory holding a directory is no set backup: it is not removed,
    // so the previous set cannot move aside and stays as it was.
    fs::create_directories(Out());
    WriteFile(Out() + "/patch.csv", "previous");
    fs::create_directories(work.File("out.bak/full"));
    // The patch bit alone is enough, since the failure lies in exchanging the directories and not
    // in a file's contents.
    EXPECT_EQ(ShWriteCsvFile(Out().c_str(), 0x10), 5);
    EXPECT_TRUE(Reported("'" + Out() + "'")) << reports.All();
    EXPECT_EQ(ReadFile(Out() + "/patch.csv"), "previous");
    EXPECT_TRUE(fs::exists(work.File("out.bak/full")));
    int besideIt = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work.Path())) ++besideIt;
    EXPECT_EQ(besideIt, 2) << "nothing half-written is left";
}

TEST_F(CsvWriterTest, ExistingSetIsKeptWhenTheFrontEndAsksForIt) {
    fs::create_directories(work.File("First night.csv"));
    Text(ControlBlock.sTitle, "First night");
    // ConvertOptions is global. The result is kept in a variable and the options are put back
    // before the checks, so the setting does not reach later tests.
    ConvertOptions.bKeepExisting = true;
    const int rc = ShWriteCsvFile(Out().c_str(), ALL);
    ConvertOptions = {};
    EXPECT_EQ(rc, 5);
    EXPECT_EQ(CountReports(ErrOUTPUT), 1);
    // Even an empty directory of the set's name counts as an existing set. The writer must not add
    // to it, nor fall back to the plain output name, which the next check covers.
    EXPECT_TRUE(fs::is_empty(work.File("First night.csv")));
    EXPECT_FALSE(fs::exists(Out()));
}

// An abort is not an error: the result is 0 as for success, so a caller has to look at
// bGlobalBreak to tell them apart. The control block is released all the same.
TEST_F(CsvWriterTest, BreakFlagStopsTheWritingWithResultZero) {
    T_Cue cue = Cue(10);
    ASSERT_EQ(StoreCue(&cue, &ControlBlock), RC_OK);
    bGlobalBreak = 1;
    EXPECT_EQ(ShWriteCsvFile(Out().c_str(), ALL), 0);
    EXPECT_TRUE(fs::is_empty(work.Path())) << "an aborted set is not left behind";
    EXPECT_EQ(ControlBlock.pItem, nullptr);
}

} // namespace
} // namespace quillary::test
