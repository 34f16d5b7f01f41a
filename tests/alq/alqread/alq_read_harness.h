// An ALQ reading test: writes a show text into a scratch file, reads it with
// ShReadAlqFile and gives the reports (parsed) and the store contents.
#pragma once

#include "alq/alqread/alq_reader.h"
#include "alq/alqread/key_codes.h"
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/show_items.h"
#include "alq/store/chan_list.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quillary::test {

// One report line: "0201-<text> <detail> at line    12".
struct Report {
    int code = -1;      // -1: no error code
    std::string detail; // without the angle brackets
    int line = 0;       // 0: no line given
    std::string text;   // the whole line
};

// The manufacturer and console that allow the maker's keywords.
inline const char* const MAKERS = "MANUFACTURER KELMAR\nCONSOLE QUELLARIS\n";

// A copy of a field of a packed record: the assertions take their operands
// by reference, which a packed field cannot give.
template <typename T> T Val(T v) {
    return v;
}

inline uint32_t Key(uint32_t chan, uint32_t attr = 1) {
    return chan * 256 + attr;
}

struct Level {
    uint32_t key;
    uint16_t level;
    uint8_t flags;
    bool operator==(const Level&) const = default;
};

// A record read back from the store, with its key and levels.
struct Stored {
    uint32_t key;
    T_EveryItem item;
    std::vector<Level> levels;
};

class AlqReadTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  public: // also used by tables of cases
    // Writes `text` to a file and reads it; returns ShReadAlqFile's result.
    int Read(const std::string& text, const std::string& name = "show.alq");
    // Reads an existing file.
    int ReadPath(const std::string& path);

    std::vector<Report> Reports() const;
    // The codes of the numbered reports, in order.
    std::vector<int> Codes() const;
    // Whether a report of `code` was made (with `detail`, when given).
    bool Reported(int code, const char* detail = nullptr) const;

    // Every record of a store file in key order, with its levels.
    std::vector<Stored> All(T_Item eFile, uint16_t uPage);

    static std::vector<Level> Levels(T_Chans* pChans);
    // The patch list of a patch page (1 or 2) of ControlBlock.
    static std::vector<T_Dimmer> Dimmers(uint16_t uPage);
    // Whether ControlBlock's channel list holds the key (in use or not).
    static bool KeyKnown(uint32_t key);

    TempDir dir;
    CapturedReports reports;
    T_Chans* readChans = nullptr;
};

} // namespace quillary::test
