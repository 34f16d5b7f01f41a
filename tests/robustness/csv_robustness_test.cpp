// The CSV reader on damaged sets: every set returns, leaves nothing behind,
// and a missing file or a bad row is reported.
#include "alq/core/diagnostics.h"
#include "alq/csv/csv_reader.h"
#include "alq/csv/csv_set.h"
#include "mutator.h"
#include "reader_inputs.h"
#include "robust_fixture.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillary::test {
namespace {

namespace fs = std::filesystem;

// Used as a directory in spite of its suffix: CsvFilePath yields the path of each single file of
// the set from it.
const std::string kFixture = QUILLARY_FIXTURES "/csv/first_night.csv";

// The report code of each file's bad rows.
uint16_t CodeOf(T_CsvFile file) {
    // The two group files share one code, so a report does not tell which of them was bad. The
    // patch file has no case of its own and takes the default, as would any file kind added later
    // without a case here.
    switch (file) {
    case CSV_CUELIST:
        return ErrBAD_CSV_CL;
    case CSV_CUELEV:
        return ErrBAD_CSV_CC;
    case CSV_GRPLEV:
    case CSV_GRPLIST:
        return ErrBAD_CSV_GR;
    case CSV_SUBLIST:
        return ErrBAD_CSV_SL;
    case CSV_SUBLEV:
        return ErrBAD_CSV_SC;
    case CSV_FXLIST:
        return ErrBAD_CSV_EL;
    case CSV_FXSTEP:
        return ErrBAD_CSV_ES;
    case CSV_FXLEV:
        return ErrBAD_CSV_EC;
    default:
        return ErrBAD_CSV_PA;
    }
}

// Each line keeps its line end, so Join(Lines(text)) gives back the text byte for byte.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line feed is taken up to the end of the text. For "a\nb" the
        // second round has start 2 and end 2, takes "b", and moves start to 3, which ends the
        // loop.
        if (end == std::string::npos) end = text.size() - 1;
        lines.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l;
    return all;
}

// The fields of a row without its line end; commas inside quotes belong to
// the field.
std::vector<std::string> Fields(std::string row) {
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
    // Starting with one empty field means the result is never empty; callers rely on that when
    // they drop the last field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : row) {
        // The quote only switches the state and is still stored below, so Row can write the field
        // back unchanged. A doubled quote switches twice and leaves the state as it was.
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The reverse of Fields for a row that ends in CR LF. Fields are written as they are, so one that
// needs quotes must already carry them.
std::string Row(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) row += (i ? "," : "") + fields[i];
    return row + "\r\n";
}

// Fixture for the CSV tests. A test takes a fresh copy from Valid, damages one or more of its
// texts, and hands it to ReadSet, which writes the files and applies the checks common to all
// sets.
class CsvRobustTest : public RobustTest {
  protected:
    // The set as ten texts, from the fixture.
    using Set = std::map<T_CsvFile, std::string>;
    static Set Valid() {
        Set set;
        for (int f = 0; f < CSV_FILE_COUNT; ++f) {
            const auto file = static_cast<T_CsvFile>(f);
            set[file] = ReadFile(CsvFilePath(kFixture, file));
        }
        return set;
    }

    // Writes the set as "x.csv" (files absent from `set` are not written)
    // and reads it; returns the reader's result.
    int ReadSet(const std::string& what, const Set& set) {
        const std::string dir = work.File("x.csv");
        // The directory is emptied first, since files of the set read before would otherwise stand
        // in for those missing from this one.
        fs::remove_all(dir);
        fs::create_directory(dir);
        for (const auto& [file, text] : set) WriteFile(CsvFilePath(dir, file), text);
        const int rc = Run(what, [&] { return ShReadCsvFile(dir.c_str()); });
        // A CSV set may only give 0 or 1; a failure must also be explained by a report.
        EXPECT_TRUE(rc == 0 || rc == 1) << what << ": result " << rc;
        ExpectFailureExplained(rc, what);
        return rc;
    }

    bool Reported(uint16_t code) const {
        char prefix[8];
        // Reports are recognised by the start of their line: the code padded to four digits and a
        // dash, so 57 is sought as "0057-". Five digits, the largest a 16-bit code has, still fit
        // the buffer with dash and terminator.
        std::snprintf(prefix, sizeof prefix, "%04u-", code);
        for (const auto& l : reports.lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    static std::string CsvFilePath(const std::string& dir, T_CsvFile file) {
        // The qualification is needed: without it the name would find this member and call itself
        // without end.
        return quillary::CsvFilePath(dir, file);
    }
};

TEST_F(CsvRobustTest, ValidSetReadsWithoutReports) {
    EXPECT_EQ(ReadSet("valid set", Valid()), 0);
    EXPECT_TRUE(reports.lines.empty()) << reports.All();
}

TEST_F(CsvRobustTest, LfSetReadsAsTheCrLfSet) {
    Set set = Valid();
    // Removes every carriage return in the text, not just those before a line feed.
    for (auto& [file, text] : set) std::erase(text, '\r');
    EXPECT_EQ(ReadSet("LF set", set), 0);
    EXPECT_TRUE(reports.lines.empty()) << reports.All();
}

TEST_F(CsvRobustTest, MissingOrUnreadableFileIsReported) {
    for (int f = 0; f < CSV_FILE_COUNT; ++f) {
        const auto file = static_cast<T_CsvFile>(f);
        const std::string name = CsvFileName(file);
        Set set = Valid();
        set.erase(file);
        // Without "grplist" the groups only lack their texts.
        const int expected = file == CSV_GRPLIST ? 0 : 1;
        EXPECT_EQ(ReadSet("without " + name, set), expected) << name;
        EXPECT_NE(reports.All().find(name + ".csv"), std::string::npos) << name << reports.All();

        // A directory in the file's place opens but cannot be read.
        const std::string dir = work.File("x.csv");
        fs::remove_all(dir);
        fs::create_directory(dir);
        for (const auto& [other, text] : set) WriteFile(CsvFilePath(dir, other), text);
        // The path is free because the file was erased from the set above. ReadSet cannot be used
        // for this case, as it clears the directory and writes only files.
        fs::create_directory(CsvFilePath(dir, file));
        const int rc = Run("directory for " + name, [&] { return ShReadCsvFile(dir.c_str()); });
        EXPECT_EQ(rc, expected) << name;
        EXPECT_NE(reports.All().find(name + ".csv"), std::string::npos) << name << reports.All();
    }
}

TEST_F(CsvRobustTest, RowWithAColumnTooFewOrTooManyIsReported) {
    for (int f = 0; f < CSV_FILE_COUNT; ++f) {
        const auto file = static_cast<T_CsvFile>(f);
        const Set valid = Valid();
        const std::vector<std::string> lines = Lines(valid.at(file));
        ASSERT_GE(lines.size(), 2u) << CsvFileName(file);
        std::vector<std::string> fields = Fields(lines[1]);
        std::vector<std::vector<std::string>> variants;
        variants.emplace_back(fields.begin(), fields.end() - 1);
        // Text and level rows end with their last field's own terminator
        // and ignore what follows; the others must end there.
        if (file == CSV_CUELIST || file == CSV_SUBLIST || file == CSV_FXSTEP || file == CSV_PATCH) {
            variants.push_back(fields);
            variants.back().push_back("1");
        }
        for (const auto& variant : variants) {
            Set set = valid;
            std::vector<std::string> damaged = lines;
            // Only this row changes; the header and the rows after it stay valid, so the report
            // must come from the damaged row.
            damaged[1] = Row(variant);
            set[file] = Join(damaged);
            const std::string what = std::string(CsvFileName(file)) + ": " + Shown(damaged[1]);
            ReadSet(what, set);
            EXPECT_TRUE(Reported(CodeOf(file))) << what << "\n" << reports.All();
        }
    }
}

TEST_F(CsvRobustTest, GarbageInAnyFieldIsSurvivedAndOutsideTextsReported) {
    // Letters, nothing, an unpaired quote, a number past 32 bits, a number with two points, and
    // bytes outside ASCII.
    const char* const garbage[] = {"zz", "", "\"", "99999999999", "1.2.3", "\xff\xfe"};
    for (int f = 0; f < CSV_FILE_COUNT; ++f) {
        const auto file = static_cast<T_CsvFile>(f);
        const Set valid = Valid();
        const std::vector<std::string> lines = Lines(valid.at(file));
        // The header's fields keep their quotes, which is why the column name below is compared
        // with the quotes included.
        const std::vector<std::string> header = Fields(lines[0]);
        const std::vector<std::string> fields = Fields(lines[1]);
        for (std::size_t column = 0; column < fields.size(); ++column) {
            for (const char* g : garbage) {
                std::vector<std::string> damaged = fields;
                damaged[column] = g;
                std::vector<std::string> all = lines;
                all[1] = Row(damaged);
                Set set = valid;
                set[file] = Join(all);
                const std::string what = std::string(CsvFileName(file)) + ": " + Shown(all[1]);
                ReadSet(what, set);
                // Letters where a number, a flag or a name belongs.
                if (std::string(g) == "zz" && header[column] != "\"Text\"") {
                    // Only the letters must be reported, and only outside text columns, where they
                    // are valid content. The other garbage has to be survived, with no particular
                    // report asked for.
                    EXPECT_TRUE(Reported(CodeOf(file))) << what << "\n" << reports.All();
                }
            }
        }
    }
}

TEST_F(CsvRobustTest, RowsOf300CharactersAreReported) {
    for (int f = 0; f < CSV_FILE_COUNT; ++f) {
        const auto file = static_cast<T_CsvFile>(f);
        const Set valid = Valid();
        const std::vector<std::string> lines = Lines(valid.at(file));
        std::string first = lines[1];
        while (!first.empty() && (first.back() == '\n' || first.back() == '\r')) first.pop_back();
        // Three ways to reach 300 characters: digits without a comma, a valid row with one more
        // field, and a valid row padded with blanks. For a row of 20 characters the second adds a
        // comma and 279 digits. The row taken from the fixture must be shorter than 300, or the
        // unsigned subtraction wraps.
        const std::string rows[] = {
            std::string(300, '1') + "\r\n",
            first + "," + std::string(300 - first.size() - 1, '7') + "\r\n",
            first + std::string(300 - first.size(), ' ') + "\r\n",
        };
        for (const std::string& row : rows) {
            Set set = valid;
            // The row is appended after all valid rows. This needs a text that ends with a line
            // end; otherwise the row would merge with the last one.
            set[file] += row;
            const std::string what = std::string(CsvFileName(file)) + ": " + Shown(row, 40);
            ReadSet(what, set);
            EXPECT_TRUE(Reported(CodeOf(file))) << what << "\n" << reports.All();
        }
    }
}

TEST_F(CsvRobustTest, SeededRowDamageIsSurvived) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Mutator m(seed);
        Set set = Valid();
        std::string what = "seed " + std::to_string(seed);
        // One to three rounds of damage, each on a file drawn anew, so the same file can be hit
        // more than once.
        for (std::uint32_t n = 1 + m.Below(3); n > 0; --n) {
            const auto file = static_cast<T_CsvFile>(m.Below(CSV_FILE_COUNT));
            if (m.OneIn(12)) {
                set.erase(file);
                what += std::string(" -") + CsvFileName(file);
                continue;
            }
            // A file dropped in an earlier round can be drawn again. Without this check, set[file]
            // would put it back as an empty text, and the set would no longer match its
            // description.
            if (set.count(file) == 0) continue;
            std::vector<std::string> lines = Lines(set[file]);
            if (lines.empty()) continue;
            // The header is among the lines that can be drawn, so its damage is covered too.
            const std::uint32_t at = m.Below(static_cast<std::uint32_t>(lines.size()));
            lines[at] = m.Mutate(lines[at], 1 + m.Below(4));
            set[file] = Join(lines);
            what += std::string(" ") + CsvFileName(file) + ":" + Shown(lines[at], 80);
        }
        ReadSet(what, set);
    }
}

TEST_F(CsvRobustTest, RegressionSetsAreSurvived) {
    const auto files = RegressionFiles("csv");
    for (const auto& file : files) {
        const std::string what = file.filename().string();
        // A stored input holds a whole set in one file; robust::RunCsv gets its bytes and the work
        // directory. The result is not held to 0 or 1 as in ReadSet.
        const int rc =
            Run(what, [&] { return robust::RunCsv(ReadFile(file.string()), work.Path()); });
        ExpectFailureExplained(rc, what);
    }
}

} // namespace
} // namespace quillary::test
