// The field scanner: records, field types and values, channel level lists.
#include "alq/alqread/channel_levels.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/foreign_records.h"
#include "alq_read_harness.h"

#include <cstdio>
#include <memory>

namespace quillary::test {
namespace {

// Reads records straight from a scratch file into ControlBlock.
class ScannerTest : public AlqReadTest {
  protected:
    // The base class has to set up first. A fatal failure here keeps the test body from running on
    // a control block that was not initialised.
    void SetUp() override {
        AlqReadTest::SetUp();
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 9999, 8192));
    }
    // ControlBlock only borrows the stream that input owns. The pointer is cleared before the file
    // is closed, so the base class's TearDown does not find a closed stream in it.
    void TearDown() override {
        ControlBlock.pSourceFile = nullptr;
        input.reset();
        AlqReadTest::TearDown();
    }
    // Makes `text` the input and reads its first record.
    T_KeyCode Load(const std::string& text) {
        // Tests call Load many times, so it clears what one input leaves behind for the next: the
        // line count, the scanner's state, the foreign keywords already reported and the reports.
        // Without ResetForeignKeywords a keyword seen in an earlier case would not be reported
        // again. The manufacturer and the channel list are left alone; tests that need them
        // changed do so before or after the call.
        std::string path = dir.File("records.alq");
        WriteFile(path, text);
        // Binary mode keeps the CR of a CR LF in the data on every platform, which the line-end
        // tests rely on.
        input.reset(std::fopen(path.c_str(), "rb"));
        ControlBlock.pSourceFile = input.get();
        ControlBlock.uSourceLine = 0;
        ResetScanner();
        ResetForeignKeywords();
        reports.Clear();
        return GetKeyCode(&ControlBlock);
    }
    std::string NextField() {
        char buf[ALQ_FIELD_BUFFER];
        return GetFldStr(&ControlBlock, buf, sizeof buf) == E_typeNull ? "<none>" : buf;
    }

    // unique_ptr calls its deleter for non-null pointers only, so fclose does not get a null when
    // no file is open.
    struct Closer {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<FILE, Closer> input;
};

// Only bare digits make a number: "-2", "12.5" and "3:0" are strings, and signs, points and colons
// are left to the readers of times and tenths. An H with nothing after it still counts as hex,
// while "HG1" does not. One byte with the high bit set makes the whole field bad, even after
// digits.
TEST_F(ScannerTest, WhatTypeClassifiesFields) {
    const struct {
        const char* field;
        T_Type type;
    } cases[] = {
        {"100", E_typeNum},    {"H7F", E_typeHex}, {"h00", E_typeHex},   {"H", E_typeHex},
        {"1A", E_typeStr},     {"3:0", E_typeStr}, {"12.5", E_typeStr},  {"-2", E_typeStr},
        {"Man", E_typeStr},    {"HG1", E_typeStr}, {"!note", E_typeCmt}, {"caf\xe9", E_typeBad},
        {"12\xff", E_typeBad}, {"Hfe", E_typeHex}, {"AB", E_typeStr},
    };
    for (const auto& c : cases) EXPECT_EQ(WhatType(c.field), c.type) << c.field;
}

// The first four digits count, leading zeros included: H12345 gives 0x1234, and H00012 stops after
// 0001 and gives 1.
TEST_F(ScannerTest, HexValTakesAtMostFourDigits) {
    const struct {
        const char* field;
        uint16_t value;
    } cases[] = {{"H1F", 31},   {"HFFFF", 65535}, {"H12345", 0x1234}, {"h7f", 127}, {"H0001", 1},
                 {"H00012", 1}, {"H", 0}};
    for (const auto& c : cases) EXPECT_EQ(HexVal(c.field), c.value) << c.field;
}

// A word of ten characters or more is matched on its first ten, so "$$bumpquic" and
// "$$BUMPQUICKXX" both find the long keyword. A shorter word has to match whole: "ENDDAT" is not
// taken for ENDDATA, nor "$$DIMMER" for one of the longer dimmer keywords.
TEST_F(ScannerTest, KeywordsAreCaseInsensitiveOnTenCharacters) {
    const struct {
        const char* word;
        T_KeyCode code;
    } cases[] = {
        {"cue", K_CUE},
        {"CUE", K_CUE},
        {"Cue5", K_NOTFOUND},
        {"CUES", K_oCUES},
        {"$$bumpquic", K_msBUMPQUICKL},
        {"$$BUMPQUICKLOAD", K_msBUMPQUICKL},
        {"$$BUMPQUICKXX", K_msBUMPQUICKL}, // the first ten characters decide
        {"$$dimmerpr", K_mbDMRPROFILES},
        {"$$DIMMER6K", K_mbDMR6K},
        {"$$DIMMER", K_NOTFOUND},
        {"MANUFACTURERS", K_MANUFACTURER},
        {"$TITLE", K_moTITLE},
        {"ENDDAT", K_NOTFOUND},
        {"", K_NOTFOUND},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyLookup(c.word, &ktKeyWords), c.code) << c.word;
}

// Guards additions to the table: two keywords that share their first ten characters could not both
// find their own value, and an entry the lookup cannot reach fails here too. The count has to be
// raised along with the table.
TEST_F(ScannerTest, EveryKeywordFindsItself) {
    ASSERT_EQ(ktKeyWords.uKeyCount, 71);
    for (int i = 0; i < ktKeyWords.uKeyCount; ++i) {
        const T_KeyDef& def = ktKeyWords.pKeyList[i];
        EXPECT_EQ(KeyLookup(def.sKeyName, &ktKeyWords), def.uKeyValue) << def.sKeyName;
    }
}

// KeyLookup depends on the table's order, so a table written in any order must go through
// SortKeyTable before its first use.
TEST_F(ScannerTest, TableDeclaredOutOfOrderWorksAfterSorting) {
    T_KeyDef defs[] = {{"UP", K_UP}, {"CUE", K_CUE}, {"$$STEP", K_msSTEP}, {"CHAN", K_CHAN}};
    T_KeyTable table{4, defs};
    SortKeyTable(&table);
    EXPECT_EQ(KeyLookup("chan", &table), K_CHAN);
    EXPECT_EQ(KeyLookup("$$step", &table), K_msSTEP);
    EXPECT_EQ(KeyLookup("up", &table), K_UP);
    EXPECT_EQ(KeyLookup("cue", &table), K_CUE);
}

// A table without entries gives K_NOTFOUND and an ASSERT message in the reports; the null list
// must not be followed.
TEST_F(ScannerTest, EmptyTableIsAnInternalError) {
    T_KeyTable empty{0, nullptr};
    EXPECT_EQ(KeyLookup("CUE", &empty), K_NOTFOUND);
    EXPECT_NE(reports.All().find("ASSERT"), std::string::npos);
}

TEST_F(ScannerTest, CommentsAndBlankLinesProduceNoRecord) {
    EXPECT_EQ(Load("! whole line\n\n   \t\nCHAN 1/50 ! comment 2 60\n"), K_CHAN);
    EXPECT_EQ(ControlBlock.uSourceLine, 4);
    EXPECT_EQ(NextField(), "1");
    EXPECT_EQ(NextField(), "50");
    EXPECT_EQ(NextField(), "<none>");
    EXPECT_TRUE(Codes().empty());
}

// The scanner attaches no meaning to the separators: "<" and ">" merely split fields here.
TEST_F(ScannerTest, AllDelimitersAreEquivalent) {
    EXPECT_EQ(Load("CHAN 12/50,13@60;14=70<15>80\t16 90\n"), K_CHAN);
    std::vector<std::string> fields;
    for (std::string f = NextField(); f != "<none>"; f = NextField()) fields.push_back(f);
    EXPECT_EQ(fields, (std::vector<std::string>{"12", "50", "13", "60", "14", "70", "15", "80",
                                                "16", "90"}));
}

TEST_F(ScannerTest, FieldsNeverRunIntoTheNextRecord) {
    EXPECT_EQ(Load("CUE\nUP 5\n"), K_CUE);
    uint16_t v = 77;
    EXPECT_EQ(GetFldVal(&ControlBlock, &v), E_typeNull);
    EXPECT_EQ(v, 77); // no field: the value is left as it was
    EXPECT_EQ(GetKeyCode(&ControlBlock), K_UP);
}

// The limit lies between 80 and 81 characters, the line feed not counted. At 81 the record is
// reported but still read whole: 6 characters of "CUE 1 " and all 75 digits.
TEST_F(ScannerTest, RecordLengthLimit) {
    const std::string cue = "CUE 1 ";
    const struct {
        std::size_t length; // characters before the line feed
        bool reported;
        std::string lastField; // the last field of the record as read
    } cases[] = {
        {80, false, std::string(74, '2')},
        {81, true, std::string(75, '2')},
    };
    for (const auto& c : cases) {
        std::string line = cue + std::string(c.length - cue.size(), '2');
        EXPECT_EQ(Load(line + "\n"), K_CUE) << c.length;
        EXPECT_EQ(Reported(ErrLONG_RECORD), c.reported) << c.length;
        EXPECT_EQ(NextField(), "1");
        EXPECT_EQ(NextField(), c.lastField) << c.length;
    }
}

TEST_F(ScannerTest, LongLineIsCutAndItsTailReadAsAnotherLine) {
    // 100 characters: the first read takes 94, cut to 81; the last 6 form a
    // record of their own on the next line.
    std::string line = "TEXT " + std::string(89, 'a') + "UP 50!";
    // The tail "UP 50!" must be exactly the last 6 characters, or the split would fall elsewhere
    // and the test would check something else.
    ASSERT_EQ(line.size(), 100u);
    EXPECT_EQ(Load(line + "\n"), K_TEXT);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, ErrLONG_RECORD);
    EXPECT_EQ(Reports()[0].line, 1);
    // Larger than TEXT_SIZE so that the cut seen is the record's and not the buffer's: 81 less the
    // 5 of "TEXT " leaves 76.
    char text[TEXT_SIZE * 2];
    GetFldText(&ControlBlock, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(76, 'a'));
    EXPECT_EQ(GetKeyCode(&ControlBlock), K_UP);
    EXPECT_EQ(ControlBlock.uSourceLine, 2);
    EXPECT_EQ(NextField(), "50");
}

// The second line has exactly 80 characters; counting its CR would make 81 and bring
// ErrLONG_RECORD. The final text has to be "3" without a CR behind it.
TEST_F(ScannerTest, CrLfReadsLikeLf) {
    std::string line80 = "CUE 1 " + std::string(74, '2');
    EXPECT_EQ(Load("! comment\r\n" + line80 + "\r\nUP 3\r\n"), K_CUE);
    EXPECT_FALSE(Reported(ErrLONG_RECORD)); // the CR is not counted
    EXPECT_EQ(NextField(), "1");
    EXPECT_EQ(NextField(), std::string(74, '2'));
    EXPECT_EQ(GetKeyCode(&ControlBlock), K_UP);
    EXPECT_EQ(ControlBlock.uSourceLine, 3);
    char text[TEXT_SIZE];
    EXPECT_EQ(GetFldText(&ControlBlock, text, sizeof text), E_typeStr);
    EXPECT_STREQ(text, "3");
}

// Where one read of a line ends: at its line feed, or after 94 characters,
// a CR LF counted as the line feed it stands for; a lone CR is a delimiter.
TEST_F(ScannerTest, ReadsStopAtTheLineFeedOrTheReadLimit) {
    struct Record {
        T_KeyCode code;
        uint32_t line; // the line count after the record was read
        bool operator==(const Record&) const = default;
    };
    const std::string text93 = "TEXT " + std::string(88, 'a');
    const std::string text94 = text93 + "a";
    const struct {
        const char* what;
        std::string input;
        std::vector<Record> records;     // up to and including K_EXIT
        std::vector<std::string> fields; // the fields after the first keyword
    } cases[] = {
        {"93 characters and CR LF are one read",
         text93 + "\r\nUP 1\n",
         {{K_TEXT, 1}, {K_UP, 2}, {K_EXIT, 2}},
         {std::string(76, 'a')}},
        {"94 characters leave the CR LF to a blank line",
         text94 + "\r\nUP 1\n",
         {{K_TEXT, 1}, {K_UP, 3}, {K_EXIT, 3}},
         {std::string(76, 'a')}},
        {"94 characters leave the LF to a blank line",
         text94 + "\nUP 1\n",
         {{K_TEXT, 1}, {K_UP, 3}, {K_EXIT, 3}},
         {std::string(76, 'a')}},
        {"a lone CR separates fields",
         "UP 1\rDOWN 2\n",
         {{K_UP, 1}, {K_EXIT, 1}},
         {"1", "DOWN", "2"}},
        {"CR CR LF is a CR and a line feed", "\r\r\nUP 1\n", {{K_UP, 2}, {K_EXIT, 2}}, {"1"}},
        {"a CR at the end of the input is kept", "UP 1\r", {{K_UP, 1}, {K_EXIT, 1}}, {"1"}},
        {"a last line without a line feed",
         "UP 1\nDOWN 2",
         {{K_UP, 1}, {K_DOWN, 2}, {K_EXIT, 2}},
         {"1"}},
    };
    for (const auto& c : cases) {
        // Load has to run before the line count is read; the order holds because a braced list is
        // evaluated from left to right. The same goes for GetKeyCode in the loop below.
        std::vector<Record> records{{Load(c.input), ControlBlock.uSourceLine}};
        // The fields are taken before the next GetKeyCode, which moves on to another record.
        std::vector<std::string> fields;
        for (std::string f = NextField(); f != "<none>"; f = NextField()) fields.push_back(f);
        // Stops one record past the expected number, so a reader that never came to K_EXIT would
        // fail the comparison and not loop for ever.
        while (records.back().code != K_EXIT && records.size() <= c.records.size())
            records.push_back({GetKeyCode(&ControlBlock), ControlBlock.uSourceLine});
        EXPECT_EQ(records, c.records) << c.what;
        EXPECT_EQ(fields, c.fields) << c.what;
    }
}

TEST_F(ScannerTest, NulByteIsReportedAndEndsTheRecord) {
    // The length 21 is given because the string would otherwise end at the NUL: 9 characters, the
    // NUL, " 6 60", a line feed, then "UP 1" and its line feed. What follows the NUL on its line
    // is dropped, and the next line reads normally.
    EXPECT_EQ(Load(std::string("CHAN 5 50\0 6 60\nUP 1\n", 21)), K_CHAN);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, ErrNP_CHAR);
    EXPECT_EQ(Reports()[0].line, 1);
    EXPECT_EQ(NextField(), "5");
    EXPECT_EQ(NextField(), "50");
    EXPECT_EQ(NextField(), "<none>");
    EXPECT_EQ(GetKeyCode(&ControlBlock), K_UP);
}

// WhatType calls such a field bad, but GetFldStr reports it and hands it on as a string, so
// callers need no case for it.
TEST_F(ScannerTest, HighBitFieldIsReportedAndReadAsText) {
    EXPECT_EQ(Load("CHAN caf\xe9 5\n"), K_CHAN);
    char buf[ALQ_FIELD_BUFFER];
    EXPECT_EQ(GetFldStr(&ControlBlock, buf, sizeof buf), E_typeStr);
    EXPECT_TRUE(Reported(ErrHIGH_BIT, "caf\xe9"));
}

TEST_F(ScannerTest, DollarWordsByManufacturer) {
    // Under the maker's own name a "$" word that is not ours is simply
    // unknown. Elsewhere it is another maker's: a "$" record is skipped with
    // its secondary records (K_FOREIGN), a "$$" record on its own, and each
    // keyword is reported once, at its first line. A file of another maker
    // has no records of ours but our secondary keywords, which keep their
    // own check.
    struct Reported {
        // Inside this test the struct's name hides the fixture's Reported() method, so the reports
        // are checked through Reports().
        int code;
        // The keyword as spelled at its first use. Repeats are matched without regard to case:
        // "$foo" adds no report after "$FOO", nor does "$EFFECT" after "$Effect".
        std::string detail;
        int line;
        bool operator==(const Reported&) const = default;
    };
    const struct {
        T_Manufact maker;
        const char* records;
        std::vector<T_KeyCode> keys;
        std::vector<Reported> reports;
    } cases[] = {
        {E_ManufactKelmar,
         "$FOO 1\n$FOO\n",
         {K_NOTFOUND, K_NOTFOUND},
         {{ErrKEYWORD, "$FOO", 1}, {ErrKEYWORD, "$FOO", 2}}},
        {E_ManufactNone,
         "$FOO 1\n$foo\n$$BAR\n$$Bar 2\n$EFFECT 3\n$$DIMMER6K 5\n$$StepTimes 2\n",
         {K_FOREIGN, K_FOREIGN, K_NOTFOUND, K_NOTFOUND, K_mpEFFECT, K_mbDMR6K, K_msSTEPTIME},
         {{ErrMAN_KEYWORD, "$FOO", 1}, {ErrMAN_KEYWORD, "$$BAR", 3}}},
        {E_ManufactETC,
         "$SEQUENCE 2\nCUES5\n$Effect 901\n$$DimmerNames\n$PatchAttr 1\n$$Attr 1.2 50\n"
         "$EFFECT 3\n$Title x\nCUE 1\n",
         {K_FOREIGN, K_NOTFOUND, K_FOREIGN, K_NOTFOUND, K_FOREIGN, K_msATTR, K_FOREIGN, K_FOREIGN,
          K_CUE},
         {{ErrMAN_KEYWORD, "$SEQUENCE", 1},
          {ErrKEYWORD, "CUES5", 2},
          {ErrMAN_KEYWORD, "$Effect", 3},
          {ErrMAN_KEYWORD, "$$DimmerNames", 4},
          {ErrMAN_KEYWORD, "$PatchAttr", 5},
          {ErrMAN_KEYWORD, "$Title", 8}}},
        {E_ManufactUnknown, "$MACRO 1\n", {K_FOREIGN}, {{ErrMAN_KEYWORD, "$MACRO", 1}}},
    };
    for (const auto& c : cases) {
        // Set before Load, which already reads the first record and so needs to know the maker.
        ControlBlock.eManufact = c.maker;
        std::vector<T_KeyCode> keys;
        for (T_KeyCode key = Load(c.records); key != K_EXIT; key = GetKeyCode(&ControlBlock))
            keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << c.records;
        std::vector<Reported> got;
        // None of these inputs has an ENDDATA record, so the ErrNO_ENDATA at their end is left out
        // of the comparison.
        for (const Report& r : Reports())
            if (r.code != ErrNO_ENDATA) got.push_back({r.code, r.detail, r.line});
        EXPECT_EQ(got, c.reports) << c.records;
    }
}

// Even an empty input ends with K_EXIT, and the missing ENDDATA is reported.
TEST_F(ScannerTest, EndOfInput) {
    EXPECT_EQ(Load(""), K_EXIT);
    EXPECT_EQ(Codes(), std::vector<int>{ErrNO_ENDATA});
}

struct TimeCase {
    const char* field;
    T_Type type;
    uint32_t value;
    // A time that is too long is still accepted, as a number held at the highest value, and
    // reported as well. The caller sees E_typeNum in both cases.
    bool clamped; // reported as ErrTIME
};

// The highest time is 99:59:59.9, that is 359999 seconds and 9 tenths, or 3599999. Minutes and
// seconds are not held below 60: "1:75" is 135 seconds, 1350. The part after the point differs by
// form: "5.55" takes one digit and gives 55, whereas "1:30.25" adds 25 to 900.
TEST_F(ScannerTest, Times) {
    const TimeCase cases[] = {
        {"5", E_typeNum, 50, false},
        {"5.5", E_typeNum, 55, false},
        {"5.55", E_typeNum, 55, false},
        {".5", E_typeNum, 5, false},
        {"1:30", E_typeNum, 900, false},
        {"1:30.5", E_typeNum, 905, false},
        {"1:30.25", E_typeNum, 925, false}, // the whole number after the point
        {"1:75", E_typeNum, 1350, false},
        {"1:00:00", E_typeNum, 36000, false},
        {"99:59:59.9", E_typeNum, 3599999, false},
        {"MAN", E_typeNum, TIME_MANUAL, false},
        {"manual", E_typeNum, TIME_MANUAL, false},
        {"100:00:00", E_typeNum, 3599999, true},
        {"360000", E_typeNum, 3599999, true},
        {"99999999999999999999", E_typeNum, 3599999, true},
        {"H10", E_typeStr, 0, false},
        {"5.", E_typeStr, 0, false},
        {"1::3", E_typeStr, 0, false},
        {"1:30x", E_typeStr, 0, false},
        {"-2", E_typeStr, 0, false},
        {"X", E_typeStr, 0, false},
    };
    for (const TimeCase& c : cases) {
        Load(std::string("UP ") + c.field + "\n");
        // A start value that no case expects, to show that a refused field sets the value to 0 and
        // does not leave it as it was.
        uint32_t value = 12345;
        EXPECT_EQ(GetFldTime(&ControlBlock, &value), c.type) << c.field;
        EXPECT_EQ(value, c.value) << c.field;
        EXPECT_EQ(Reported(ErrTIME, c.field), c.clamped) << c.field;
    }
    Load("UP\n");
    uint32_t value = 12345;
    EXPECT_EQ(GetFldTime(&ControlBlock, &value), E_typeNull);
}

// Further digits are cut off, not rounded: 5.35 gives 53. Unlike a time, a number may not start
// with the point. There is no check of the cue range here, so 1000 gives 10000 and it is up to the
// caller to refuse it.
TEST_F(ScannerTest, Tenths) {
    const struct {
        const char* field;
        T_Type type;
        uint16_t value;
    } cases[] = {
        {"5", E_typeNum, 50},
        {"5.3", E_typeNum, 53},
        {"5.35", E_typeNum, 53},
        {"0.5", E_typeNum, 5},
        {"999.9", E_typeNum, 9999},
        {"1000", E_typeNum, 10000},
        {".5", E_typeStr, 0},
        {"5.", E_typeStr, 0},
        {"H10", E_typeStr, 0},
        {"5.3x", E_typeStr, 0},
        // Too large for 16 bits: held at 65535, not wrapped onto cue 0.4.
        {"6554", E_typeNum, 65535},
        {"6553.7", E_typeNum, 65535},
    };
    for (const auto& c : cases) {
        Load(std::string("LINK ") + c.field + "\n");
        uint16_t value = 777;
        EXPECT_EQ(GetFldTenths(&ControlBlock, &value), c.type) << c.field;
        EXPECT_EQ(value, c.value) << c.field;
    }
}

// Leading zeros do not make a number octal: "0042" is 42. Taken modulo 16 bits, 65537 would come
// out as 1, a valid number for many keywords.
TEST_F(ScannerTest, Numbers) {
    const struct {
        const char* field;
        T_Type type;
        uint16_t value;
    } cases[] = {
        {"123", E_typeNum, 123},     {"0042", E_typeNum, 42},
        {"H1F", E_typeHex, 31},      {"abc", E_typeStr, 0},
        {"65535", E_typeNum, 65535}, {"65537", E_typeNum, 65535}, // held, not taken modulo 16 bits
    };
    for (const auto& c : cases) {
        Load(std::string("SUB ") + c.field + "\n");
        uint16_t value = 777;
        EXPECT_EQ(GetFldVal(&ControlBlock, &value), c.type) << c.field;
        EXPECT_EQ(value, c.value) << c.field;
    }
}

// One separator after the keyword is dropped and a second space belongs to the text. Commas and
// slashes stay in, while blanks at the end or before a comment go.
TEST_F(ScannerTest, FreeText) {
    const struct {
        const char* record;
        T_Type type;
        const char* text;
    } cases[] = {
        {"TEXT  First act\n", E_typeStr, " First act"},
        {"TEXT Act 1, scene 2 / dawn   \n", E_typeStr, "Act 1, scene 2 / dawn"},
        {"TEXT Front wash ! not text\n", E_typeStr, "Front wash"},
        {"TEXT\n", E_typeNull, ""},
    };
    for (const auto& c : cases) {
        Load(c.record);
        char text[TEXT_SIZE];
        EXPECT_EQ(GetFldText(&ControlBlock, text, sizeof text), c.type) << c.record;
        EXPECT_STREQ(text, c.text);
    }
    // The record has 85 characters and is cut to 81, which leaves 76 of text; the buffer of
    // TEXT_SIZE then holds 75 of them.
    Load("TEXT " + std::string(80, 'x') + "\n");
    char text[TEXT_SIZE];
    GetFldText(&ControlBlock, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(75, 'x'));
}

struct ChannelCase {
    const char* record;
    std::vector<Level> levels;
    std::vector<int> codes;
    // 0 when the record was read to its end, 1 when a pair was refused and the rest of the record
    // left unread.
    uint16_t result;
};

// Percentages are scaled to 255 and rounded, so 10 gives 26, while hex levels are taken as they
// are. A level that is merely too high, 150 or H1FF, is held at 255 with a code and reading goes
// on; 1000 or a word ends the record, but pairs already read stay. "12.03" and "12.3" are the same
// attribute, so the later level wins. Presets are stored unscaled: 749 is accepted, 750 refused.
TEST_F(ScannerTest, ChannelLevelLists) {
    const ChannelCase cases[] = {
        {"CHAN 1 50 2 100 3 0",
         {{Key(1), 128, 0x11}, {Key(2), 255, 0x11}, {Key(3), 0, 0x11}},
         {},
         0},
        {"CHAN 5 H80", {{Key(5), 128, 0x11}}, {}, 0},
        {"CHAN 5 150 6 10", {{Key(5), 255, 0x11}, {Key(6), 26, 0x11}}, {ErrLEVEL3}, 0},
        {"CHAN 5 H1FF 6 10", {{Key(5), 255, 0x11}, {Key(6), 26, 0x11}}, {ErrLEVEL}, 0},
        {"CHAN 5 1000 6 10", {}, {ErrLEVEL}, 1},
        {"CHAN 4 20 0 50", {{Key(4), 51, 0x11}}, {ErrCHAN}, 1},
        {"CHAN 10000 50", {}, {ErrCHAN}, 1},
        {"CHAN H5 50", {}, {ErrCHAN}, 1},
        {"CHAN 5", {}, {ErrNO_LEVEL}, 1},
        {"CHAN 5 X", {}, {ErrLEVEL}, 1},
        {"CHAN 1/FL 2/fl 3/H7F 4@50",
         {{Key(1), 255, 0x11}, {Key(2), 255, 0x11}, {Key(3), 127, 0x11}, {Key(4), 128, 0x11}},
         {},
         0},
        {"CHAN 5 FLX 6 10", {}, {ErrLEVEL}, 1},
        {"$$ATTR 12.3 FL", {{Key(12, 3), 255, 0x21}}, {}, 0},
        {"$$PRFOCUS 12.1 FL", {}, {ErrLEVEL}, 1}, // a preset number, not a level
        {"$$ATTR 12.3 H40 12.03 50", {{Key(12, 3), 128, 0x21}}, {}, 0},
        {"$$ATTR 12.3 H40 13.4 10", {{Key(12, 3), 64, 0x21}, {Key(13, 4), 26, 0x21}}, {}, 0},
        {"$$ATTR 12 50", {}, {ErrCHAN}, 1},
        {"$$ATTR 12.0 50", {}, {ErrCHAN}, 1},
        {"$$ATTR 12.100 50", {}, {ErrCHAN}, 1},
        {"$$ATTR 12. 50", {}, {ErrCHAN}, 1},
        {"$$PRFOCUS 12.1=042", {{Key(12), 42, 0x51}}, {}, 0},
        {"$$PRFOCUS 12.2 749 13. 7", {{Key(12, 2), 749, 0x61}, {Key(13), 7, 0x51}}, {}, 0},
        {"$$PRFOCUS 12.1 750", {}, {ErrPRFOCUS}, 1},
        {"$$PRFOCUS 12 5", {}, {ErrCHAN}, 1},
        {"$$PRFOCUS 12.2 H1FF", {{Key(12, 2), 255, 0x61}}, {ErrLEVEL}, 0},
    };
    for (const ChannelCase& c : cases) {
        // The channel list outlives Load, so the levels of the case before have to be cleared
        // first.
        ClearChans(ControlBlock.pChans);
        T_KeyCode key = Load(std::string(c.record) + "\n");
        uint16_t rc = key == K_CHAN     ? ReadChanLevels(&ControlBlock, ControlBlock.pChans)
                      : key == K_msATTR ? ReadChanAttrLevels(&ControlBlock, ControlBlock.pChans)
                                        : ReadChanPrFocus(&ControlBlock, ControlBlock.pChans);
        EXPECT_EQ(rc, c.result) << c.record;
        EXPECT_EQ(Levels(ControlBlock.pChans), c.levels) << c.record;
        EXPECT_EQ(Codes(), c.codes) << c.record;
    }
}

// The limit is taken from the control block at each read: 512 itself is allowed, 600 is refused,
// and the pair before it stays in the list.
TEST_F(ScannerTest, ChannelLimitFollowsTheControlBlock) {
    ControlBlock.MaxChanNum = 512;
    Load("CHAN 512 50 600 50\n");
    EXPECT_EQ(ReadChanLevels(&ControlBlock, ControlBlock.pChans), 1);
    EXPECT_EQ(Levels(ControlBlock.pChans), (std::vector<Level>{{Key(512), 128, 0x11}}));
    EXPECT_TRUE(Reported(ErrCHAN, "600"));
}

// The list has room for two channels. The third pair gives the result 2, which tells a fatal fault
// from the 1 of a refused pair, and the two levels already stored remain. The checks are EXPECT,
// so FreeChans is reached even when one fails.
TEST_F(ScannerTest, FullChannelListStopsTheRecord) {
    T_Chans* small = CreateChans(2);
    Load("CHAN 1 10 2 20 3 30\n");
    EXPECT_EQ(ReadChanLevels(&ControlBlock, small), 2); // ErrMEMORY is fatal
    EXPECT_EQ(Levels(small).size(), 2u);
    EXPECT_EQ(Codes(), std::vector<int>{ErrMEMORY});
    FreeChans(&small);
}

} // namespace
} // namespace quillary::test
