// Conversions under injected file system faults, through every writer: a
// disk that fills while the output or the store is written, a directory
// where nothing can be created, a rename that is refused. Whatever fails,
// the conversion says so naming the file and returns a failure, the
// previous output stays under its name as it was, and neither a staged
// output nor a store file is left behind.
#include "alq/alqread/key_codes.h"
#include "alq/alqwrite/alq_writer.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/driver/driver.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "platform/file_calls.h"
#include "support/show_generator.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace quillary::test {
namespace {

namespace fs = std::filesystem;

struct Writer {
    const char* what;
    E_SH_FORMAT format;
    const char* output;
    const char* backup;
};

void PrintTo(const Writer& w, std::ostream* os) {
    *os << w.what;
}

const Writer kWriters[] = {
    {"alq", SH_FORMAT_ALQ, "out.alq", "out.BAK"},
    {"csv", SH_FORMAT_CSV, "out.csv", "out.bak"},
    {"ksf", SH_FORMAT_KSF, "out.ksf", "out.BAK"},
};

// Every file under a path (itself when it is a file), by name inside it.
std::map<std::string, std::string> Contents(const std::string& path) {
    std::map<std::string, std::string> files;
    if (fs::is_directory(path)) {
        for (const auto& e : fs::directory_iterator(path))
            files[e.path().filename().string()] = ReadFile(e.path().string());
    } else if (fs::exists(path)) {
        files[""] = ReadFile(path);
    }
    return files;
}

class WriteFaultTest : public ::testing::TestWithParam<Writer> {
  protected:
    void SetUp() override {
        SortKeyTable(&ktKeyWords);
        ASSERT_EQ(ShLoadMessageFile(QUILLARY_SOURCE_DIR "/data/quillary.msg"), 0);
        store = storeBase.File("s");
        fs::create_directory(store);
        setenv("ALQTMP", store.c_str(), 1);
        // The faults are the disk's: every store file goes there.
        StoHoldInMemory(0);
        bGlobalBreak = 0;
        ASSERT_TRUE(ShInitControlBlock(&ControlBlock, 9999, 8192));
        GenerateShow(&ControlBlock, 60, 11);
        // No title: a set is written under the name it is given.
        ControlBlock.sTitle[0] = '\0';
        input = work.File("show.alq");
        ASSERT_EQ(ShWriteAlqFile(input.c_str(), OPT_ALL), 0);
        ShFreeControlBlock(&ControlBlock);
        StoClearAll();

        // The complete output, and what its writing puts on disk.
        ArmFileFaults({reference.Path()});
        ASSERT_EQ(Convert(reference.File(GetParam().output)), SH_RESULT_OK) << reports.All();
        written = FaultedBytesWritten();
        DisarmFileFaults();
        ArmFileFaults({store});
        ASSERT_EQ(Convert(reference.File(GetParam().output)), SH_RESULT_OK) << reports.All();
        storeWritten = FaultedBytesWritten();
        DisarmFileFaults();
        complete = Contents(reference.File(GetParam().output));
        ASSERT_FALSE(complete.empty());

        out = work.File(GetParam().output);
        if (GetParam().format == SH_FORMAT_CSV) {
            fs::create_directory(out);
            WriteFile(out + "/cuelist.csv", "previous set");
        } else {
            WriteFile(out, "previous file");
        }
        previous = Contents(out);
        reports.Clear();
    }
    void TearDown() override {
        DisarmFileFaults();
        bGlobalBreak = 0;
        ShFreeControlBlock(&ControlBlock);
        StoClearAll();
        StoHoldInMemory(STO_HELD_FILES_DEFAULT);
        unsetenv("ALQTMP");
        ShUnloadMessageFile();
    }

    int Convert(const std::string& to) {
        return ShConvertFile(input.c_str(), to.c_str(), OPT_ALL, GetParam().format);
    }
    int ConvertUnder(const FileFaults& faults) {
        ScopedFileFaults armed(faults);
        return Convert(out);
    }

    // A failed conversion: a failure result, a report naming `named`, the
    // previous output in place, nothing staged and no store file left.
    void ExpectFailedCleanly(int rc, const std::string& named, const std::string& what) {
        EXPECT_NE(rc, SH_RESULT_OK) << what;
        EXPECT_NE(reports.All().find(named), std::string::npos)
            << what << ": no report names " << named << "\n"
            << reports.All();
        EXPECT_EQ(reports.All().find("Completed"), std::string::npos) << what;
        EXPECT_TRUE(Contents(out) == previous) << what << ": the previous output was lost";
        ExpectNothingLeft(what);
    }
    void ExpectNothingLeft(const std::string& what) {
        for (const auto& e : fs::directory_iterator(work.Path())) {
            const std::string name = e.path().filename().string();
            if (name == "show.alq" || name == GetParam().output) continue;
            // A backup may stand only as a copy of the previous output.
            if (name == GetParam().backup) {
                EXPECT_TRUE(Contents(e.path().string()) == previous) << what << ": backup";
                continue;
            }
            ADD_FAILURE() << what << ": left behind: " << name;
        }
        EXPECT_TRUE(fs::is_empty(store)) << what << ": store files left behind";
    }

    TempDir work;
    TempDir storeBase;
    TempDir reference;
    std::string store;
    std::string input;
    std::string out;
    long long written = 0;      // by the writing of the output
    long long storeWritten = 0; // into the store
    std::map<std::string, std::string> complete;
    std::map<std::string, std::string> previous;
    CapturedReports reports;
};

TEST_P(WriteFaultTest, FullDiskWhileWritingTheOutputKeepsThePreviousOne) {
    ASSERT_GT(written, 1000);
    for (long long budget : {0LL, 1LL, 100LL, 1000LL, written / 3, written / 2, written - 1}) {
        const std::string what = "disk full after " + std::to_string(budget) + " bytes";
        reports.Clear();
        const int rc = ConvertUnder({work.Path(), budget});
        EXPECT_EQ(rc, SH_RESULT_CANNOT_WRITE) << what;
        ExpectFailedCleanly(rc, out, what);
    }
}

TEST_P(WriteFaultTest, DiskWithJustEnoughRoomTakesTheWholeOutput) {
    const int rc = ConvertUnder({work.Path(), written});
    ASSERT_EQ(rc, SH_RESULT_OK) << reports.All();
    std::map<std::string, std::string> got = Contents(out);
    if (GetParam().format == SH_FORMAT_KSF) {
        // The show file carries the date of its writing.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[""].size(), complete[""].size());
    } else {
        EXPECT_EQ(got, complete);
    }
    EXPECT_EQ(Contents(work.File(GetParam().backup)), previous);
}

TEST_P(WriteFaultTest, OutputDirectoryWhereNothingCanBeCreated) {
    for (int error : {EACCES, EROFS, ENOSPC}) {
        const std::string what = std::string("creating fails with ") + std::strerror(error);
        reports.Clear();
        FileFaults faults{work.Path()};
        faults.createError = error;
        const int rc = ConvertUnder(faults);
        EXPECT_EQ(rc, SH_RESULT_CANNOT_WRITE) << what;
        ExpectFailedCleanly(rc, out, what);
    }
}

TEST_P(WriteFaultTest, RefusedRenamesNeverLoseThePreviousOutput) {
    enum Outcome {
        FAILS,               // the previous output in place, nothing new
        SUCCEEDS,            // the new output in place, the previous one its backup
        PREVIOUS_AS_BACKUP,  // fails; the previous output only under the backup name
        NEW_BESIDE_PREVIOUS, // fails; the new set in place, the previous one staged
    };
    struct Case {
        const char* what;
        int linkError; // hard links refused, as on file systems without them
        int allowed;   // renames that succeed before the refused ones
        int refused;   // renames refused (negative: every one after)
        Outcome file;  // for a file
        Outcome set;   // for a set
    };
    // A file is replaced by one rename after it is linked to its backup name,
    // else by two renames; a set swaps names with the staged set, which then
    // moves to the backup name.
    const Case cases[] = {
        {"first refused", 0, 0, 1, FAILS, FAILS},
        {"every one refused", 0, 0, -1, FAILS, FAILS},
        {"second refused", 0, 1, 1, SUCCEEDS, FAILS},
        {"second and every one after refused", 0, 1, -1, SUCCEEDS, NEW_BESIDE_PREVIOUS},
        {"no links, first refused", EPERM, 0, 1, FAILS, FAILS},
        {"no links, second refused", EPERM, 1, 1, FAILS, FAILS},
        {"no links, second and every one after refused", EPERM, 1, -1, PREVIOUS_AS_BACKUP,
         NEW_BESIDE_PREVIOUS},
    };
    const bool set = GetParam().format == SH_FORMAT_CSV;
    const std::string backup = work.File(GetParam().backup);
    for (const Case& c : cases) {
        reports.Clear();
        for (const auto& e : fs::directory_iterator(work.Path()))
            if (e.path() != input) fs::remove_all(e.path());
        if (set) {
            fs::create_directory(out);
            WriteFile(out + "/cuelist.csv", "previous set");
        } else {
            WriteFile(out, "previous file");
        }
        FileFaults faults{work.Path()};
        faults.renameError = EIO;
        faults.renamesAllowed = c.allowed;
        faults.renamesRefused = c.refused;
        faults.linkError = c.linkError;
        const int rc = ConvertUnder(faults);
        const std::string name = std::string(c.what) + " (" + out + ")";
        switch (set ? c.set : c.file) {
        case FAILS:
            EXPECT_EQ(rc, SH_RESULT_CANNOT_WRITE) << name;
            ExpectFailedCleanly(rc, out, name);
            break;
        case SUCCEEDS:
            EXPECT_EQ(rc, SH_RESULT_OK) << name;
            EXPECT_EQ(Contents(out).size(), complete.size()) << name;
            EXPECT_TRUE(Contents(backup) == previous) << name;
            break;
        case PREVIOUS_AS_BACKUP:
            EXPECT_EQ(rc, SH_RESULT_CANNOT_WRITE) << name;
            EXPECT_FALSE(fs::exists(out)) << name;
            EXPECT_TRUE(Contents(backup) == previous) << name;
            break;
        case NEW_BESIDE_PREVIOUS: {
            EXPECT_EQ(rc, SH_RESULT_CANNOT_WRITE) << name;
            EXPECT_EQ(Contents(out).size(), complete.size()) << name;
            int kept = 0;
            for (const auto& e : fs::directory_iterator(work.Path()))
                kept += Contents(e.path().string()) == previous;
            EXPECT_EQ(kept, 1) << name << ": the previous set is gone";
            break;
        }
        }
        EXPECT_TRUE(fs::is_empty(store)) << name;
    }
}

TEST_P(WriteFaultTest, FullDiskWhileTheStoreIsWritten) {
    // The store takes the show while it is read and gives it back while the
    // output is written; a disk that fills under it anywhere fails the
    // conversion before anything stands at the output's name.
    ASSERT_GT(storeWritten, 1000);
    for (long long budget : {0LL, 24LL, 1000LL, storeWritten / 2, storeWritten - 1}) {
        const std::string what = "store disk full after " + std::to_string(budget) + " bytes";
        reports.Clear();
        const int rc = ConvertUnder({store, budget});
        ExpectFailedCleanly(rc, "", what);
        EXPECT_NE(reports.All().find("show.alq"), std::string::npos) << what;
    }
}

TEST_P(WriteFaultTest, TemporaryDirectoryWhereNothingCanBeCreated) {
    FileFaults faults{store};
    faults.createError = EACCES;
    const int rc = ConvertUnder(faults);
    ExpectFailedCleanly(rc, store, "temporary directory refused");
}

INSTANTIATE_TEST_SUITE_P(Writers, WriteFaultTest, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace quillary::test
