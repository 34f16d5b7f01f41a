// The CSV reader's field scanners: what each accepts, its value, and where
// the next field starts.
#include "alq/csv/csv_fields.h"
#include "alq/csv/csv_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Chooses the function Scan calls, so that one table can hold the cases of all six scanners.
enum Scanner : uint8_t { INT, TENTHS, SUBNUM, CHAN, YESNO, STRING };

// For a case with ok false, value and rest are mere fillers: the test stops before it compares
// them.
struct FieldCase {
    Scanner scanner;
    const char* input;
    bool ok;
    int64_t value;    // the scanner's value (STRING: the text's length)
    const char* rest; // what is left for the next field
};

// Runs one scanner; the value as int64 and the rest, or null.
const char* Scan(Scanner s, const char* in, int64_t& value) {
    // The scanners report a refusal by returning null; otherwise they return the start of the next
    // field. Their results differ in type and are widened to int64_t, which holds both -2147483648
    // and 0xFFFFFFFF, so one table column serves all.
    const char* next = nullptr;
    switch (s) {
    case INT: {
        int32_t v = 0;
        next = IntField(in, &v);
        value = v;
        break;
    }
    case TENTHS:
        next = TenthsField(in, &value);
        break;
    case SUBNUM: {
        int32_t v = 0;
        next = SubNumField(in, &v);
        value = v;
        break;
    }
    case CHAN: {
        uint32_t v = 0;
        next = ChanAttrField(in, &v);
        value = v;
        break;
    }
    case YESNO: {
        bool b = false;
        next = YesNoField(in, &b);
        value = b;
        break;
    }
    case STRING: {
        const char* text = nullptr;
        int len = 0;
        next = StringField(in, &text, &len);
        // Only the length is handed on; where the text starts is not checked here.
        value = len;
        break;
    }
    }
    return next;
}

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, ScansItsField) {
    const FieldCase& c = GetParam();
    // No case expects -999, so a TENTHS scan that succeeded without writing its value would fail
    // the comparison.
    int64_t value = -999;
    const char* next = Scan(c.scanner, c.input, value);
    ASSERT_EQ(next != nullptr, c.ok) << "'" << c.input << "'";
    if (!c.ok) return;
    EXPECT_EQ(value, c.value) << "'" << c.input << "'";
    EXPECT_STREQ(next, c.rest) << "'" << c.input << "'";
}

// Tenths scale plain numbers but leave the markers alone: "12" gives 120, "-2" gives -2.
// 429496729.5 is 0xFFFFFFFF tenths, the last that fits 32 bits. The scan takes blanks before the
// comma and the comma itself but not the blanks after it, so " \t 7.0 , y" leaves " y". Submaster
// 3.6 is 7 * 3 + 6 = 27; a page 7 would give 28, the key of 4.0. The attribute is read as a whole
// number, so "12.05" is attribute 5, key 3077. Channel 16777216 times 256 would no longer fit 32
// bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldTest,
    ::testing::Values(
        // Tenths: one decimal at most, negative values are the markers.
        FieldCase{TENTHS, "1.5,x", true, 15, "x"}, FieldCase{TENTHS, "12", true, 120, ""},
        FieldCase{TENTHS, "0", true, 0, ""},
        FieldCase{TENTHS, "3355443.2\r\n", true, 0x02000000, ""},
        FieldCase{TENTHS, "-2,", true, -2, ""}, FieldCase{TENTHS, "-3", true, -3, ""},
        FieldCase{TENTHS, " \t 7.0 , y", true, 70, " y"},
        FieldCase{TENTHS, "429496729.5", true, 0xFFFFFFFF, ""},
        FieldCase{TENTHS, "429496729.6", false, 0, ""},
        FieldCase{TENTHS, "99999999999999999999", false, 0, ""},
        FieldCase{TENTHS, "1.25", false, 0, ""}, FieldCase{TENTHS, "1.", false, 0, ""},
        FieldCase{TENTHS, "1.x", false, 0, ""}, FieldCase{TENTHS, "1 2", false, 0, ""},
        FieldCase{TENTHS, "", false, 0, ""}, FieldCase{TENTHS, "  \n", false, 0, ""},
        FieldCase{TENTHS, "-", false, 0, ""},
        // Integers: 32 bits signed.
        FieldCase{INT, "-2,", true, -2, ""}, FieldCase{INT, "+7", true, 7, ""},
        FieldCase{INT, "2147483647", true, 2147483647, ""},
        FieldCase{INT, "-2147483648", true, -2147483648LL, ""},
        FieldCase{INT, "2147483648", false, 0, ""}, FieldCase{INT, "1.5", false, 0, ""},
        FieldCase{INT, "abc", false, 0, ""},
        // Submaster keys: 7 * number + page, pages 0..6 only.
        FieldCase{SUBNUM, "3", true, 21, ""}, FieldCase{SUBNUM, "3.6", true, 27, ""},
        FieldCase{SUBNUM, "3.1,", true, 22, ""}, FieldCase{SUBNUM, "3.7", false, 0, ""},
        FieldCase{SUBNUM, "-3.1", false, 0, ""}, FieldCase{SUBNUM, "3.", false, 0, ""},
        FieldCase{SUBNUM, "65536", false, 0, ""},
        // Channels: attribute 1..255, 1 when absent.
        FieldCase{CHAN, "12", true, 12 * 256 + 1, ""},
        FieldCase{CHAN, "12.05", true, 12 * 256 + 5, ""},
        FieldCase{CHAN, "12.120,", true, 12 * 256 + 120, ""},
        FieldCase{CHAN, "12.255", true, 12 * 256 + 255, ""},
        FieldCase{CHAN, "10000", true, 10000 * 256 + 1, ""}, FieldCase{CHAN, "12.0", false, 0, ""},
        FieldCase{CHAN, "12.256", false, 0, ""}, FieldCase{CHAN, "-12", false, 0, ""},
        FieldCase{CHAN, "16777216", false, 0, ""},
        // yes and no: quoted, lower case.
        FieldCase{YESNO, "\"yes\",", true, 1, ""}, FieldCase{YESNO, " \"no\" \r\n", true, 0, ""},
        FieldCase{YESNO, "\"Yes\"", false, 0, ""}, FieldCase{YESNO, "yes", false, 0, ""},
        FieldCase{YESNO, "\"yes \"", false, 0, ""},
        // Texts: no escaping, commas inside are text.
        FieldCase{STRING, "\"a, b\",1", true, 4, "1"}, FieldCase{STRING, "\"\"", true, 0, ""},
        FieldCase{STRING, "\"open", false, 0, ""}, FieldCase{STRING, "plain", false, 0, ""},
        FieldCase{STRING, "\"a\"b", false, 0, ""}));

// An index means something only with its table: "Random" is 3 among the directions and 2 among the
// level types. "Rand" and "Builder" show that neither a beginning of a name nor a longer word
// matches, and "build" that case counts. The length is passed beside the pointer, the form in
// which StringField returns a text.
TEST(InterpretStringTest, MatchesOnlyTheTablesOwnNamesExactly) {
    const struct {
        const char* name;
        const char* const* table;
        unsigned count;
        uint16_t index;
    } cases[] = {
        {"Random", DirnNames, DIRN_COUNT, 3},
        {"Random", LevTypeNames, LEV_TYPE_COUNT, 2},
        {"InvNorm", LevTypeNames, LEV_TYPE_COUNT, 4},
        {"Chase", LevTypeNames, LEV_TYPE_COUNT, NAME_NOT_FOUND},
        {"Rand", DirnNames, DIRN_COUNT, NAME_NOT_FOUND},
        {"build", TypeNames, TYPE_COUNT, NAME_NOT_FOUND},
        {"Builder", TypeNames, TYPE_COUNT, NAME_NOT_FOUND},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterpretString(c.name, static_cast<int>(std::strlen(c.name)), c.table, c.count),
                  c.index)
            << c.name;
}

} // namespace
