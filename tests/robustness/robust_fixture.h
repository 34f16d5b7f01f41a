// The frame of every robustness test: the store lives in a private scratch
// directory, reports are captured, and after each reading the conversion's
// data is released and nothing may be left behind. A watchdog ends the test
// program, naming the input, when one reading does not return in time.
#pragma once

#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "reader_inputs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillary::test {

// Ends the process when the guarded scope lasts longer than its limit, after
// writing the input's name on standard error: a hang becomes a failure that
// says which input hung.
class Watchdog {
  public:
    Watchdog(const std::string& what, unsigned seconds) {
        std::strncpy(label_, what.c_str(), sizeof label_ - 1);
        label_[sizeof label_ - 1] = '\0';
        std::signal(SIGALRM, &Watchdog::Fire);
        alarm(seconds);
    }
    ~Watchdog() { alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    static void Fire(int) {
        static const char kMsg[] = "\nreader did not return in time: ";
        (void)!write(2, kMsg, sizeof kMsg - 1);
        (void)!write(2, label_, std::strlen(label_));
        (void)!write(2, "\n", 1);
        _exit(124);
    }
    static inline char label_[256] = {};
};

// One reading may take this long even under the sanitizers; the inputs are
// small, so anything near it is a hang.
constexpr unsigned kReadLimitSeconds = 20;

class RobustTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(StoClearAll(), RC_OK);
        ASSERT_EQ(ShLoadMessageFile(QUILLARY_SOURCE_DIR "/data/quillary.msg"), 0);
        setenv("ALQTMP", storeBase.Path().c_str(), 1);
        bGlobalBreak = 0;
    }
    void TearDown() override {
        ShFreeControlBlock(&ControlBlock);
        EXPECT_EQ(StoClearAll(), RC_OK);
        unsetenv("ALQTMP");
        ShUnloadMessageFile();
    }

    // Runs one reading of the input named `what` from the engine's fresh
    // state (what `read` does first may change it), then releases the
    // conversion as the driver does and checks that nothing is left: no
    // store directory, no file in the store's base directory, no record
    // counted. Returns the reading's result.
    template <class F> int Run(const std::string& what, F read) {
        reports.Clear();
        // As the fuzz targets do: a replayed input reads as it did there.
        robust::ResetEngine();
        int rc = 0;
        {
            Watchdog dog(what, kReadLimitSeconds);
            rc = read();
        }
        ShFreeControlBlock(&ControlBlock);
        EXPECT_EQ(ControlBlock.pItem, nullptr) << what;
        EXPECT_EQ(ControlBlock.pChans, nullptr) << what;
        EXPECT_EQ(StoClearAll(), RC_OK) << what;
        EXPECT_TRUE(StoreDirectory().empty()) << what;
        EXPECT_EQ(ulStoreCount, 0u) << what;
        EXPECT_TRUE(std::filesystem::is_empty(storeBase.Path()))
            << what << ": store files left behind";
        return rc;
    }

    // A reading that failed must say why.
    void ExpectFailureExplained(int rc, const std::string& what) const {
        if (rc != 0) {
            EXPECT_FALSE(reports.lines.empty()) << what << ": result " << rc << " without a report";
        }
    }

    TempDir storeBase;
    TempDir work;
    CapturedReports reports;
};

// Printable form of a damaged input for failure messages.
inline std::string Shown(const std::string& bytes, std::size_t max = 200) {
    std::string out;
    for (unsigned char c : bytes.substr(0, max)) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (bytes.size() > max) out += "...";
    return out;
}

// The input files of a regression directory, sorted. A replay that reads
// nothing proves nothing: a missing directory, or one without a file, is a
// test failure.
inline std::vector<std::filesystem::path> RegressionFilesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    if (ec) {
        ADD_FAILURE() << "regression directory " << dir << " cannot be read: " << ec.message();
    } else if (files.empty()) {
        ADD_FAILURE() << "regression directory " << dir << " holds no input";
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The inputs replayed for one reader, from tests/fixtures/regress/<reader>:
// the inputs that once made it fail, and at least one valid input.
inline std::vector<std::filesystem::path> RegressionFiles(const std::string& reader) {
    return RegressionFilesIn(std::filesystem::path(QUILLARY_FIXTURES) / "regress" / reader);
}

} // namespace quillary::test
