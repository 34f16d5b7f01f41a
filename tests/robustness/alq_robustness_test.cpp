// The ALQ reader on damaged text: every input returns, leaves nothing
// behind, and input that is wrong is reported.
#include "alq/alqread/alq_reader.h"
#include "alq/alqread/key_codes.h"
#include "alq/core/diagnostics.h"
#include "mutator.h"
#include "reader_inputs.h"
#include "robust_fixture.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

namespace quillary::test {
namespace {

// A show using most keywords, read without a single warning.
const std::string kShow = "IDENT 3:0\n"
                          "MANUFACTURER KELMAR\n"
                          "CONSOLE QUELLARIS\n"
                          "SET $TITLE Robust night\n"
                          "SET CHANNELS 512\n"
                          "SET DIMMERS 512\n"
                          "! a comment line\n"
                          "PATCH 1 1 1 100 2 2 100 3 3 80\n"
                          "$PATCHATTR 1 12.02<<7=100 13 8 90\n"
                          "$$DIMMERNAMES 1 Stage left\n"
                          "$$DIMMER6K 5\n"
                          "$$DIMMERPROFILES 5=3 6=3\n"
                          "$PROFILE 3\n"
                          "$$CURVE 0@0 50@75 100@100\n"
                          "$MACRO 7\n"
                          "TEXT GO 5\n"
                          "CUE 1\n"
                          "TEXT Preset ! not text\n"
                          "UP 5\n"
                          "DOWN 3 1\n"
                          "LINK 12.5\n"
                          "$$LOOPCOUNT 2\n"
                          "$$BLOCKED\n"
                          "CHAN 1 50 2 60 3/70\n"
                          "$$ATTR 12.2 50\n"
                          "CUE 2\n"
                          "PART 1\n"
                          "UP 3\n"
                          "CHAN 1 100\n"
                          "PART 2\n"
                          "DOWN 4\n"
                          "CHAN 2 50\n"
                          "$$EFFECT 3\n"
                          "GROUP 1\n"
                          "TEXT Front wash\n"
                          "CHAN 3 100 4 50\n"
                          "SUB 1 5\n"
                          "UP 2\n"
                          "DOWN 5\n"
                          "$$BUMPOUT\n"
                          "CHAN 5 40\n"
                          "$EFFECT 3\n"
                          "TEXT Chase\n"
                          "$$HIGH 80\n"
                          "$$LOW 10\n"
                          "$$STEPTIME 1\n"
                          "$$STEP 1\n"
                          "CHAN 1 100\n"
                          "$$STEP 2\n"
                          "$$CONTROL 1>4@100\n"
                          "$$IN 0.5\n"
                          "$$DWELL Man\n"
                          "$$OUT 1:00\n"
                          "ENDDATA\n";

// The manufacturer and console that allow the maker's keywords.
constexpr const char* kMakers = "MANUFACTURER KELMAR\nCONSOLE QUELLARIS\n";

// At 29 characters this show is short enough for a test to visit each byte position in turn; the
// longer kShow is only sampled.
const std::string kSmall = "CUE 1\nUP 5\nCHAN 1 50\nENDDATA\n";

// Reports of warnings and fatal errors in the data.
int Warnings(const CapturedReports& r) {
    // Counts exception reports above the information level. Purely informative reports are left
    // out, so a show that draws only those still counts as read without warnings.
    return static_cast<int>(
        std::count_if(r.reports.begin(), r.reports.end(), [](const T_Report& report) {
            return report.eKind == E_reportException && report.eSeverity != E_sevInfo;
        }));
}

// Matches on the code alone, whatever the kind or severity, so unlike Warnings it also accepts a
// report of the information level.
bool ReportedCode(const CapturedReports& r, int code) {
    return std::any_of(r.reports.begin(), r.reports.end(),
                       [&](const T_Report& report) { return report.uCode == code; });
}

// Fixture for the ALQ tests. Most go through ReadText, which holds the checks common to every
// input: the range of results, and that a failure is explained by a report. A test adds only what
// is special to its input.
class AlqRobustTest : public RobustTest {
  protected:
    void SetUp() override {
        RobustTest::SetUp();
        // The keyword table is shared by the whole program and is sorted before each test. The
        // random keyword test picks entries by position, so the text a seed produces depends on
        // this order as well as on the seed.
        SortKeyTable(&ktKeyWords);
    }

    // Reads `text` as an ALQ file; returns the reader's result. `stored`,
    // when given, gets the names and sizes of the store files made.
    int ReadText(const std::string& what, const std::string& text,
                 std::map<std::string, std::uintmax_t>* stored = nullptr) {
        // Each reading in a test uses this same path, so only the last text is on disk when a test
        // looks at the work directory afterwards.
        const std::string path = work.File("show.alq");
        WriteFile(path, text);
        // The store directory is listed inside the run, straight after the reader returns, so the
        // listing shows what the reader made before Run does its own work afterwards. Entries are
        // added to the map without clearing it; pass an empty map for each reading that is to be
        // compared.
        const int rc = Run(what, [&] {
            const int r = ShReadAlqFile(path.c_str());
            if (stored != nullptr && !StoreDirectory().empty())
                for (const auto& e : std::filesystem::directory_iterator(StoreDirectory()))
                    (*stored)[e.path().filename()] = e.file_size();
            return r;
        });
        // 0 and 2 are the only results accepted for an ALQ file; any other value fails the test
        // even when reports explain it. The CSV tests accept 0 and 1 instead.
        EXPECT_TRUE(rc == 0 || rc == 2) << what << ": result " << rc;
        ExpectFailureExplained(rc, what);
        return rc;
    }
};

TEST_F(AlqRobustTest, ValidShowReadsWithoutWarnings) {
    std::map<std::string, std::uintmax_t> stored;
    StoHoldInMemory(0); // the files on disk show what was stored
    EXPECT_EQ(ReadText("valid show", kShow, &stored), 0);
    // The default is put back before the remaining checks. The check on the result above is an
    // EXPECT, which does not leave the test on failure, so this line is reached after a wrong
    // result too.
    StoHoldInMemory(STO_HELD_FILES_DEFAULT);
    EXPECT_EQ(Warnings(reports), 0) << reports.All();
    EXPECT_GE(stored.size(), 5u) << "cues, group, submaster, effect, macro, profile";
}

TEST_F(AlqRobustTest, SeededByteDamageIsSurvived) {
    // The seeds are fixed and each is named in the description of its input, so a failing text can
    // be made again from the seed alone.
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Mutator m(seed);
        // Below(12) yields 0 to 11, so a text takes 1 to 12 damages. The count is drawn before
        // Mutate starts drawing from the same generator; changing that order changes the text of
        // every seed.
        const std::string text = m.Mutate(kShow, 1 + m.Below(12));
        // No warning is demanded here, because damage can fall inside a comment or a title and
        // leave a valid show. The checks in ReadText are the whole test.
        ReadText("seed " + std::to_string(seed) + ": " + Shown(text), text);
    }
}

TEST_F(AlqRobustTest, EveryTruncationIsReadAndAMissingEnddataReported) {
    // Every position of the small file, every third of the whole show.
    for (const std::string* text : {&kSmall, &kShow}) {
        // The loop runs over pointers, so this compares addresses, not contents. With step 3 the
        // whole show is cut after 0, 3, 6 and so on characters; the uncut text is not read by
        // either pass, since n stays below the size.
        const std::size_t step = text == &kSmall ? 1 : 3;
        for (std::size_t n = 0; n < text->size(); n += step) {
            const std::string cut = text->substr(0, n);
            ReadText("cut at " + std::to_string(n) + ": " + Shown(cut), cut);
            // The word may survive the cut without its line feed. For the small show a cut at 27
            // leaves "ENDDAT" and must be reported, while a cut at 28 leaves "ENDDATA" and is
            // exempt.
            if (cut.find("ENDDATA") == std::string::npos) {
                EXPECT_TRUE(ReportedCode(reports, ErrNO_ENDATA)) << Shown(cut) << reports.All();
            }
        }
    }
}

TEST_F(AlqRobustTest, LongLinesAreCutAndReported) {
    struct Case {
        const char* what;
        std::string line;
    };
    // The excess length sits in a different place each time: in text, blanks, digits, delimiters,
    // letters, the keyword itself, or a long run of valid pairs. That way the cut is met by
    // different parts of the reader. The shortest line has 5 + 76 = 81 characters before its line
    // feed.
    const Case cases[] = {
        {"82 characters of text", "TEXT " + std::string(76, 'a')},
        {"95 characters of levels", "CHAN" + std::string(91, ' ') + "1"},
        {"200 digits", "CHAN 1 " + std::string(193, '9')},
        {"5000 delimiters", "CHAN " + std::string(4995, ',')},
        {"100000 letters", "UP " + std::string(99997, 'X')},
        {"long keyword", std::string(300, 'K')},
        {"channel list of 3000 levels",
         [] {
             // The loop tests the length before it appends a pair, so the line ends at 3000
             // characters or slightly more. Channels count up from 1, each at 50.
             std::string l = "CHAN";
             for (int c = 1; l.size() < 3000; ++c) l += " " + std::to_string(c) + " 50";
             return l;
         }()},
    };
    for (const Case& c : cases) {
        // Good records follow the long line, and the result must still be 0: a line that is too
        // long costs a report, not the reading of the file.
        const std::string text = std::string(kMakers) + "CUE 1\n" + c.line + "\nUP 5\nENDDATA\n";
        EXPECT_EQ(ReadText(c.what, text), 0) << c.what;
        EXPECT_TRUE(ReportedCode(reports, ErrLONG_RECORD)) << c.what << ": " << reports.All();
    }
}

TEST_F(AlqRobustTest, CrLfFileReadsAsTheLfFile) {
    std::string crlf;
    // Both arms must be of type std::string, as the conditional operator needs a common type for
    // the pair and the single character.
    for (char c : kShow) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::map<std::string, std::uintmax_t> lf, dos;
    ReadText("LF", kShow, &lf);
    ReadText("CR LF", crlf, &dos);
    EXPECT_EQ(Warnings(reports), 0) << reports.All();
    EXPECT_EQ(lf, dos);
}

TEST_F(AlqRobustTest, MixedLineEndsAreSurvived) {
    // A lone "\r" does not end a line and so joins two records, "\n\r" leaves a carriage return at
    // the head of the next record, and "\r\n\n" adds an empty line.
    const char* const ends[] = {"\n", "\r\n", "\r", "\n\r", "\r\r\n", "\r\n\n"};
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        Mutator m(seed);
        std::string text;
        for (char c : kShow)
            text += c == '\n' ? std::string(ends[m.Below(std::size(ends))]) : std::string(1, c);
        ReadText("line ends seed " + std::to_string(seed) + ": " + Shown(text), text);
    }
    // Bare CRs make the whole file one long line: there is no ENDDATA record.
    std::string cr = kShow;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    ReadText("CR only", cr);
    EXPECT_TRUE(ReportedCode(reports, ErrNO_ENDATA)) << reports.All();
}

TEST_F(AlqRobustTest, RandomKeywordSequencesAreSurvived) {
    // The values mix well-formed fields with edges: 65535 and 65536 lie on either side of 16 bits,
    // 4294967296 is 2^32, and "\xe9" is a byte outside ASCII. Most will not suit the keyword they
    // land behind, which is intended.
    const char* const fields[] = {"1",    "0",  "12.5",         "999",     "H1F",        "Man",
                                  "1:00", "-5", "65535",        "65536",   "4294967296", "ALL",
                                  "CUES", "X",  "12.02<<7=100", "5>8@100", "100@100",    "$TITLE",
                                  "\xe9", "!c", "1.1",          "0.0",     "8193",       "10000"};
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        Mutator m(seed);
        std::string text = m.OneIn(2) ? std::string(kMakers) : "";
        for (int record = 0; record < 60; ++record) {
            // Keywords come from the reader's own table, so one added there is drawn here without
            // a change to this test. It also changes what the existing seeds produce.
            const T_KeyDef& key = ktKeyWords.pKeyList[m.Below(ktKeyWords.uKeyCount)];
            text += key.sKeyName;
            // The number of fields, 0 to 4, is drawn once, when the loop starts.
            for (std::uint32_t f = m.Below(5); f > 0; --f)
                text += std::string(" ") + fields[m.Below(std::size(fields))];
            text += "\n";
        }
        ReadText("keywords seed " + std::to_string(seed) + ": " + Shown(text, 100000), text);
    }
}

TEST_F(AlqRobustTest, ValuesBeyondTheirRangeAreReported) {
    struct Case {
        const char* what;
        const char* records;
    };
    // Many of these numbers would turn into valid ones if their high bits were dropped: 4294967396
    // is 2^32 + 100 and would become level 100, 65537 would become channel 1, 65586 would become
    // 50, and H10064 is 65536 + 100. A cue of 6553.6 is 65536 tenths, one past the largest 16-bit
    // value. Accepting such a value silently is what the test rules out.
    const Case cases[] = {
        {"cue number of 20 digits", "CUE 99999999999999999999\n"},
        {"cue number past 16 bits in tenths", "CUE 6553.6\n"},
        {"cue number 2^32 + 1", "CUE 4294967297\n"},
        {"fade time past 32 bits", "CUE 1\nUP 4294967296\n"},
        {"fade time of huge minutes", "CUE 1\nUP 99999999999:00\n"},
        {"level 2^32 + 100", "CUE 1\nCHAN 1 4294967396\n"},
        {"channel 2^16 + 1", "CUE 1\nCHAN 65537 50\n"},
        {"channel 2^32 + 1", "CUE 1\nCHAN 4294967297 50\n"},
        {"attribute 2^32 + 2", "CUE 1\n$$ATTR 12.4294967298 50\n"},
        {"loop count 2^16", "CUE 1\n$$LOOPCOUNT 65536\n"},
        {"link past 16 bits", "CUE 1\nLINK 99999999999\n"},
        {"channel limit 2^32 + 512", "SET CHANNELS 4294967808\n"},
        {"dimmer 2^16 + 1", "PATCH 1 65537 1 100\n"},
        {"group 2^32 + 10", "GROUP 4294967306\n"},
        {"submaster 2^32 + 1", "SUB 4294967297 1\n"},
        {"step 2^16 + 1", "$EFFECT 1\n$$STEP 65537\n"},
        {"profile point past 16 bits", "$PROFILE 1\n$$CURVE 65586 50\n"},
        {"hexadecimal level past 16 bits", "CUE 1\nCHAN 1 H10064\n"},
    };
    for (const Case& c : cases) {
        ReadText(c.what, std::string(kMakers) + c.records + "ENDDATA\n");
        // At least one warning is asked for, not a particular code, since the cases concern
        // different keywords.
        EXPECT_GE(Warnings(reports), 1) << c.what << ": nothing reported";
    }
}

TEST_F(AlqRobustTest, NulByteAnywhereInARecordIsReported) {
    for (std::size_t at = 0; at < kSmall.size(); ++at) {
        std::string text = kSmall;
        // The NUL goes in front of the character at this position, so it lies before the last line
        // feed in every round. At 19 the level record becomes "CHAN 1 5", NUL, "0"; reading it as
        // a C string would give level 5 in place of 50 without a word.
        text.insert(at, 1, '\0');
        ReadText("NUL at " + std::to_string(at) + ": " + Shown(text), text);
        EXPECT_GE(Warnings(reports), 1) << Shown(text) << ": nothing reported";
    }
}

TEST_F(AlqRobustTest, RegressionInputsAreSurvived) {
    const auto files = RegressionFiles("alq");
    for (const auto& file : files) {
        const std::string what = file.filename().string();
        // Stored inputs go through robust::RunAlq and not ReadText, so the result is not held to 0
        // or 2; a failure must still be explained by a report.
        const int rc =
            Run(what, [&] { return robust::RunAlq(ReadFile(file.string()), work.Path()); });
        ExpectFailureExplained(rc, what);
    }
}

// The watchdog that turns a hung reading into a failure naming its input.
TEST(RobustWatchdog, EndsAReadingThatDoesNotReturnNamingItsInput) {
    // In this style googletest starts the test program afresh for the child process instead of
    // only forking, which matters where other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process. pause returns after a handled signal, hence the
    // endless loop: the child can pass only by exiting with code 124 and writing the input's name
    // to standard error.
    EXPECT_EXIT(
        {
            Watchdog dog("input 17", 1);
            for (;;) pause();
        },
        ::testing::ExitedWithCode(124), "did not return in time: input 17");
}

// The corpus of the regression replays: nothing to replay is a failure,
// never a pass; the inputs are the directory's files in name order.
TEST(RegressionCorpus, NothingToReplayFailsAndFilesComeInNameOrder) {
    // Static: the failure checks below see no local variables.
    static const TempDir scratch;
    static const std::string missing = scratch.File("missing");
    static const std::string corpus = scratch.File("corpus");
    // One call makes the corpus directory and a directory within it. The corpus is thus not empty,
    // yet must count as holding no input, because a directory is not a file to replay.
    ASSERT_TRUE(std::filesystem::create_directories(corpus + "/not-an-input"));
    EXPECT_NONFATAL_FAILURE(RegressionFilesIn(missing), "cannot be read");
    EXPECT_NONFATAL_FAILURE(RegressionFilesIn(corpus), "holds no input");

    // The files are written out of name order, so the sorted result cannot come from the order of
    // creation by design. The subdirectory is still there and must not show up in the list.
    for (const char* name : {"b.alq", "a.alq", "c.bin"}) WriteFile(corpus + "/" + name, name);
    std::vector<std::string> names;
    for (const auto& file : RegressionFilesIn(corpus)) names.push_back(file.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"a.alq", "b.alq", "c.bin"}));
}

} // namespace
} // namespace quillary::test
