// Whatever the input, the reader ends with 0 or 2, reports name their line,
// and what it stores stays within the ranges of each item kind.
#include "alq_read_harness.h"

#include <chrono>
#include <random>

namespace quillary::test {
namespace {

// Nothing here compares with an expected show. ReadAndCheck reads a text, then walks whatever was
// stored and tests it against the limits of its kind, so it suits input whose outcome cannot be
// foretold.
class GarbledInputTest : public AlqReadTest {
  protected:
    // Reads `text` and checks the outcome and the store.
    void ReadAndCheck(const std::string& text, bool bCheckLines = true) {
        // Reports alone are no failure of a test. Whichever of the two results comes back, the
        // store is checked, since a read that ended with 2 may have stored items before it
        // stopped.
        int rc = Read(text);
        EXPECT_TRUE(rc == 0 || rc == 2) << rc;
        if (bCheckLines) {
            // Reports with negative codes need no line; all others must name one, counted from 1.
            for (const Report& r : Reports()) EXPECT_TRUE(r.code < 0 || r.line > 0) << r.text;
        }
        CheckStore();
    }

    void CheckLevels(const std::vector<Level>& levels) {
        for (const Level& l : levels) {
            EXPECT_GE(l.key / 256, 1u);
            EXPECT_LE(l.key / 256, CHAN_NUMBER_MAX);
            // Control texts of effects cover channels 1 to 9999 whatever the
            // channel limit; every other entry keeps to the limit.
            if (l.flags != CHAN_USED) {
                // The limit is read from the control block as the read left it, so the checks must
                // run before that block is freed.
                EXPECT_LE(l.key / 256, ControlBlock.MaxChanNum);
            }
            EXPECT_NE(l.key % 256, 0u);
            // Entries with CHAN_PRESET may hold a larger number in the level field, so the limit
            // of 255 applies only to those without the flag.
            if (!(l.flags & CHAN_PRESET)) {
                EXPECT_LE(l.level, 255);
            }
        }
    }

    void CheckStore() {
        for (const Stored& s : All(E_itemCue, 1)) {
            // Cue and group numbers are in tenths, so 1 to 9999 stands for 0.1 to 999.9. Submaster
            // and profile numbers below are whole.
            EXPECT_GE(Val(s.item.Cue.uNumber), 1);
            EXPECT_LE(Val(s.item.Cue.uNumber), 9999);
            EXPECT_GE(Val(s.item.Cue.uPart), 1);
            EXPECT_LE(Val(s.item.Cue.uPart), 12);
            CheckLevels(s.levels);
        }
        for (const Stored& s : All(E_itemGroup, 1)) {
            EXPECT_GE(Val(s.item.Group.uNumber), 1);
            EXPECT_LE(Val(s.item.Group.uNumber), 9999);
            CheckLevels(s.levels);
        }
        // Submasters have pages 1 to 6, and each page is a separate place in the store that has to
        // be asked for by itself.
        for (uint16_t page = 1; page <= 6; ++page) {
            for (const Stored& s : All(E_itemSub, page)) {
                EXPECT_GE(Val(s.item.Sub.uNumber), 1);
                EXPECT_LE(Val(s.item.Sub.uNumber), 200);
                CheckLevels(s.levels);
            }
        }
        for (const Stored& s : All(E_itemProfile, 1)) {
            EXPECT_GE(Val(s.item.Profile.uNumber), 1);
            EXPECT_LE(Val(s.item.Profile.uNumber), 999);
        }
        // The page of an effect is its number, so this loop goes through effects and not through
        // pages of one list.
        for (uint16_t page = 0; page <= 9; ++page)
            for (const Stored& s : All(E_itemEffect, page)) CheckLevels(s.levels);
        for (uint16_t page = 1; page <= 2; ++page) {
            for (const T_Dimmer& d : Dimmers(page)) {
                EXPECT_GE(d.uDimNum, 1);
                EXPECT_LE(d.uDimNum, ControlBlock.uMaxDimNum);
            }
        }
    }
};

TEST_F(GarbledInputTest, OddFiles) {
    // The seed is fixed, so a failure comes back with the same bytes on the next run.
    std::mt19937 random(7);
    std::string binary(20000, '\0');
    for (char& c : binary) c = static_cast<char>(random() & 0xFF);
    const std::string files[] = {
        "",
        std::string(5000, '\0'),
        binary,
        std::string(3000, '\xff') + "\nCUE 1\nENDDATA\n",
        "CUE 1\r\rUP 5\r\nENDDATA",
        std::string(500, '\n'),
        std::string(2000, ','),
        "CUE 1 " + std::string(200, '9') + "\nCHAN " + std::string(300, '1') + " 50\nENDDATA\n",
    };
    // An empty file has no line that a report could name, so only there is the line check left
    // out.
    for (const std::string& f : files) ReadAndCheck(f, !f.empty());
}

TEST_F(GarbledInputTest, OneHugeLine) {
    // Ten megabytes without a line end: read in pieces of 94 characters,
    // each reported; more than 65535 pieces, so line numbers are not checked.
    auto start = std::chrono::steady_clock::now();
    // At 94 characters a piece this makes about 111,550 pieces. The time taken below covers the
    // checks of the store as well as the read.
    ReadAndCheck("CUE 1 " + std::string(10 * 1024 * 1024, 'x'), false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(GarbledInputTest, MutatedShows) {
    const std::string show = ReadFile(QUILLARY_FIXTURES "/alq/studio_show.alq");
    // Without the fixture each round would read an empty text and the test would pass without
    // having tried anything.
    ASSERT_FALSE(show.empty());
    const char* const words[] = {
        "CUE",    "PART",     "CHAN",    "$$STEP",   "$EFFECT", "GROUP",      "SUB",
        "$MACRO", "$PROFILE", "$$CURVE", "PATCH",    "CLEAR",   "ENDDATA",    "0",
        "65535",  "99999",    "H",       "HFFFF",    "1>9999",  "@",          "12.",
        ".5",     "Man",      "1:99:99", "$$ATTR",   "TEXT",    "$$CONTROL",  "-",
        "\xe9",   "!",        "SET",     "CHANNELS", "1",       "$PATCHXTRA", "$$PRFOCUS",
    };
    // One generator runs through all rounds, so the edits of a round depend on those before it. To
    // repeat round 200, the rounds from 0 on must draw their numbers too.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::string text = show;
        int edits = 1 + static_cast<int>(random() % 8);
        // An erase can leave the text empty, and the remainder by its size below would then divide
        // by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            std::size_t at = random() % text.size();
            switch (random() % 4) {
            case 0:
                text[at] = static_cast<char>(random() & 0xFF);
                break;
            case 1:
                // Removes up to 39 characters; a count that reaches past the end is cut to what is
                // there.
                text.erase(at, random() % 40);
                break;
            case 2:
                // The blanks make the word a field of its own instead of part of its neighbour.
                text.insert(at, std::string(" ") + words[random() % std::size(words)] + " ");
                break;
            default:
                // Repeats up to 119 characters of the show at another place, which can give
                // doubled or broken records. substr returns a copy, so the text can be inserted
                // into itself.
                text.insert(at, text.substr(random() % text.size(), random() % 120));
                break;
            }
        }
        SCOPED_TRACE(round);
        ReadAndCheck(text);
        // Done after the checks, which still need the limits in the control block. Each round then
        // starts without the settings or items of the last.
        ShFreeControlBlock(&ControlBlock);
        StoClearAll();
    }
}

} // namespace
} // namespace quillary::test
