/*
 * Pins down the fixed numbers of the show-file format: the fields of a token word, the marker
 * words, the table that eusTableFor picks for a type, and the mapping between section slots and
 * types. The expected values are written out as literals rather than taken from the code, so a
 * shifted row or a renumbered type fails here. No file is read or written.
 */
#include "apps/ksf_format.h"
#include "apps/ksf_headers.h"
#include "apps/token_tables.h"
#include "lc/work_area.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct TokenCase {
    std::uint16_t word;
    EUS_TOKEN_KIND kind;
    int size, count, index;
};

// The top two bits give the kind, the next three the size, the next three the count and the low
// byte the index. 0xA20A is 10 100 010 00001010: data, size 4, count 2, index 10. Words starting
// with 00 or 11 are neither data nor marker, but their fields are still split out.
TEST(KsfFormat, TokenWordFields) {
    const TokenCase cases[] = {
        {0xA20A, EUS_TOKEN_DATA, 4, 2, 10},   // a cue's up delay and time
        {0x9100, EUS_TOKEN_DATA, 2, 1, 0},    // configuration token 0
        {0x80FF, EUS_TOKEN_DATA, 0, 0, 255},  // end of the configuration tokens
        {0x9806, EUS_TOKEN_DATA, 3, 0, 6},    // a level list
        {0xBF00, EUS_TOKEN_DATA, 7, 7, 0},    // widest size and count
        {0x4010, EUS_TOKEN_MARKER, 0, 0, 16}, // CRC marker
        {0x4000, EUS_TOKEN_MARKER, 0, 0, 0},  // cue marker
        {0x0012, EUS_TOKEN_NOTHING, 0, 0, 0x12}, {0xC907, EUS_TOKEN_NOTHING, 1, 1, 7},
        {0xFFFF, EUS_TOKEN_NOTHING, 7, 7, 0xFF},
    };
    for (const TokenCase& c : cases) {
        const EUS_TOKEN t = eusDecodeToken(c.word);
        EXPECT_EQ(t.Kind, c.kind) << std::hex << c.word;
        EXPECT_EQ(t.Size, c.size) << std::hex << c.word;
        EXPECT_EQ(t.Count, c.count) << std::hex << c.word;
        EXPECT_EQ(t.Index, c.index) << std::hex << c.word;
        // Only data words can be rebuilt from size, count and index; markers have their own
        // function, tested next.
        if (c.kind == EUS_TOKEN_DATA) {
            EXPECT_EQ(eusDataToken(c.size, c.count, c.index), c.word) << std::hex << c.word;
        }
    }
}

TEST(KsfFormat, MarkersNameTheirStructureType) {
    const std::pair<EUS_STRUCT, std::uint16_t> cases[] = {
        {EUS_STRUCT_CUE, 0x4000},        {EUS_STRUCT_LEVEL_GROUP, 0x400E},
        {EUS_STRUCT_CRC, 0x4010},        {EUS_STRUCT_TEXT, 0x4012},
        {EUS_STRUCT_GROUP, 0x4013},      {EUS_STRUCT_EVENT, 0x4018},
        {EUS_STRUCT_CONSOLE_32, 0x4020},
    };
    // A marker is 0x4000 plus the type, so type 18 (text) gives 0x4012.
    for (const auto& [type, word] : cases) {
        EXPECT_EQ(eusMarkerToken(type), word) << std::hex << word;
        const EUS_TOKEN t = eusDecodeToken(word);
        EXPECT_EQ(t.Kind, EUS_TOKEN_MARKER) << std::hex << word;
        EXPECT_EQ(t.Index, type) << std::hex << word;
    }
    EXPECT_EQ(EUS_CRC_MARKER, 0x4010);
    EXPECT_EQ(EUS_CONFIG_END, 0x80FF);
}

struct TableCase {
    int type;
    const EUS_SEC_TOK_TABLE* table;
    // Index of the last row, not the number of rows: a table of 70 rows has 69 here.
    int lastRow;
};

TEST(KsfFormat, EveryStructureTypeReadsWithItsTable) {
    const TableCase cases[] = {
        {0, eusCueTok, 19},
        {1, eusSubTok, 13},
        {2, eusFxListTok, 28},
        {3, eusPatchTok, 13},
        {4, eusSetBufV2Tok.data(), 232},
        {5, eusErrLogTok, 5},
        {6, eusMacroTok, 5},
        {7, eusChanPatTok, 0},
        {8, eusFixtureTok, 9},
        {9, eusATCPagesTok, 4},
        {12, eusSubExtraTok, 6},
        {13, eusFxStepTok, 19},
        {14, eusGpNHTok, 9},
        {17, eusCmdTok, 6},
        {18, eusTextTok, 5},
        {19, eusGroupTok, 3},
        {20, eusLawTok, 6},
        {22, eusShowTok, 1},
        {23, eusNotesTok, 0},
        {24, eusEventTok, 9},
    };
    // Gathers the types tested above, so that the next loop can take all the other byte values.
    std::set<int> withTable;
    for (const TableCase& c : cases) {
        withTable.insert(c.type);
        std::uint16_t last = 0;
        EXPECT_EQ(eusTableFor(static_cast<std::uint8_t>(c.type), 2, &last), c.table) << c.type;
        EXPECT_EQ(last, c.lastRow) << c.type;
    }
    // Counts in an int, as an 8-bit counter would wrap after 255 and never end the loop.
    for (int type = 0; type <= 255; ++type) {
        if (withTable.count(type) != 0) continue;
        std::uint16_t last = 0;
        EXPECT_EQ(eusTableFor(static_cast<std::uint8_t>(type), 2, &last), nullptr) << type;
        // An explicit value is needed, because 0 is a real last row, as for types 7 and 23.
        EXPECT_EQ(last, EUS_NO_TABLE) << type;
    }
    // A version-1 setup section has the older table of 70 words.
    std::uint16_t last = 0;
    EXPECT_EQ(eusTableFor(EUS_STRUCT_SETUP, 1, &last), eusSetupTok.data());
    EXPECT_EQ(last, 69);
}

TEST(KsfFormat, SectionSlotsAndTheirTypes) {
    // Types 12, 13, 14, 17 and 18 have a token table but no slot; 21 and 32 have a slot but no
    // table.
    const int types[EUS_SECTIONS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 19, 20, 21, 22, 23, 24, 32};
    for (int slot = 0; slot < EUS_SECTIONS; ++slot) {
        EXPECT_EQ(SectToDsk[slot], types[slot]) << slot;
        EXPECT_EQ(DskToSect[types[slot]], slot) << slot;
    }
    // The loop above found a slot for each listed type, so an equal total means that no other type
    // has one.
    int sections = 0;
    for (int type = 0; type < EUS_STRUCT_TYPES; ++type) sections += DskToSect[type] != EUS_NO_SLOT;
    EXPECT_EQ(sections, EUS_SECTIONS);
}

TEST(KsfFormat, RowsReadAtTheirOwnSizeAreTheLevelListsAndPatchLimits) {
    // The row constants are plain indexes, so a row inserted earlier in a table would leave them
    // pointing at the wrong entry.
    EXPECT_EQ(eusGpNHTok[EUS_LEVEL_GROUP_ROW_LEVELS].List, EUS_LIST_LEVELS);
    EXPECT_EQ(eusFxStepTok[EUS_FX_STEP_ROW_LEVELS].List, EUS_LIST_LEVELS);
    EXPECT_EQ(eusPatchTok[EUS_PATCH_ROW_MAX].Addr,
              static_cast<void*>(&SdRdWr.eusdStb.uPatch.Pa.Max));
    EXPECT_EQ(eusPatchTok[EUS_PATCH_ROW_MIN].Addr,
              static_cast<void*>(&SdRdWr.eusdStb.uPatch.Pa.Min));
}

} // namespace
