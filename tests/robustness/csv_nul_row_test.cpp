// A NUL byte inside a CSV row: the row is reported, never read as the part
// before the NUL (rows are decoded as C strings).
#include "alq/core/diagnostics.h"
#include "alq/csv/csv_set.h"
#include "reader_inputs.h"
#include "robust_fixture.h"

#include <string>

namespace quillary::test {
namespace {

// Puts a NUL byte into one row of an otherwise valid CSV set, joins the files of the set into one
// text and runs the reader on it. Each case gives the file, the row to look for and its
// replacement, and passes when at least one report comes back.
class CsvNulRowTest : public RobustTest {};

TEST_F(CsvNulRowTest, RowWithANulByteIsReported) {
    struct Case {
        T_CsvFile file;
        const char* from;
        std::string to;
    };
    // The lengths are given because a string built from a bare literal would end at the NUL: 5
    // characters, the NUL and "0\r\n" make 9. The literal is split so that the digit does not
    // become part of the octal escape.
    const Case cases[] = {
        {CSV_FXLIST, "-2,100\r\n",
         std::string("-2,10\0"
                     "0\r\n",
                     9)},
        {CSV_GRPLIST, "1,\"Front wash\"\r\n", std::string("1,\"Front wash\"\0,junk\r\n", 22)},
        {CSV_CUELEV, "0.5,1,1,128,\"no\",\"no\"\r\n",
         std::string("0.5,1,1,12\0"
                     "8,\"no\",\"no\"\r\n",
                     24)},
    };
    for (const Case& c : cases) {
        std::string blob;
        for (int f = 0; f < CSV_FILE_COUNT; ++f) {
            const auto file = static_cast<T_CsvFile>(f);
            std::string text =
                ReadFile(CsvFilePath(QUILLARY_FIXTURES "/csv/first_night.csv", file));
            if (file == c.file) {
                const auto at = text.find(c.from);
                ASSERT_NE(at, std::string::npos) << c.from;
                text.replace(at, std::strlen(c.from), c.to);
            }
            // The separator goes before every file but the first.
            blob += (f ? std::string(1, robust::kCsvFileSeparator) : "") + text;
        }
        Run(CsvFileName(c.file), [&] { return robust::RunCsv(blob, work.Path()); });
        EXPECT_FALSE(reports.lines.empty()) << CsvFileName(c.file) << ": NUL row read silently";
    }
}

} // namespace
} // namespace quillary::test
