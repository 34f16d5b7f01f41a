// Token tables of the show file's structures.
//
// A structure's data tokens fill fields through its type's table: a token's
// row number is the index of a row in the table, and the row names the field
// in the work area, its element size and count and the value a fresh record
// has there. A field holding its row's default is not written. The token word
// and the structure types are in apps/ksf_format.h.
#pragma once

#include "apps/ksf_format.h"
#include "lc/lc_records.h"

#include <array>
#include <cstdint>

// How a list row's elements are read and written.
enum EUS_LIST : std::uint8_t {
    EUS_LIST_NONE,       // no list reader: a list given for the row is passed over
    EUS_LIST_LEVELS,     // channel levels of the LC_GROUP_NORM at Addr
    EUS_LIST_USED,       // used channels of the LC_GROUP_NORM at Addr
    EUS_LIST_PRESETS,    // preset references into the LC_GROUP_NORM at Addr
    EUS_LIST_TEXT,       // characters of a 26-byte text at Addr
    EUS_LIST_POINTS,     // PntCount curve points into the profile's Pnt at Addr
    EUS_LIST_SET_POINTS, // point numbers marked in the profile's Used at Addr
    EUS_LIST_HANDLES,    // channel handles into eushUChan
    EUS_LIST_MACRO,      // key events of a macro
    EUS_LIST_ATT_PAGE,   // (attribute, value) pairs of an attribute page
    EUS_LIST_NOTES,      // bytes of the notes text, to the notes file
    EUS_LIST_FIXTURE,    // a count, then one field per fixture attribute
    EUS_LIST_SETUP,      // (item, value) pairs of a setup list
};

struct EUS_SEC_TOK_TABLE {
    void* Addr;         // the field the row fills; null for an empty row
    std::uint8_t Size;  // element size; 0 for an empty row
    std::uint8_t Count; // elements; 0 = variable-length list
    std::uint8_t Func;  // 1 = two adjacent fields stored second first
    std::uint32_t DefaultValue;
    EUS_LIST List;
};

inline constexpr std::uint16_t EUS_NO_TABLE = 0xFFFF;

// Rows the reader takes at their own element size whatever a token says: the
// level lists, and Max and Min of a version-1 patch section.
inline constexpr int EUS_LEVEL_GROUP_ROW_LEVELS = 6;
inline constexpr int EUS_FX_STEP_ROW_LEVELS = 11;
inline constexpr int EUS_PATCH_ROW_MAX = 7;
inline constexpr int EUS_PATCH_ROW_MIN = 8;

extern const EUS_SEC_TOK_TABLE eusCueTok[20];
extern const EUS_SEC_TOK_TABLE eusSubTok[14];
extern const EUS_SEC_TOK_TABLE eusSubExtraTok[7];
extern const EUS_SEC_TOK_TABLE eusFxListTok[29];
extern const EUS_SEC_TOK_TABLE eusFxStepTok[20];
extern const EUS_SEC_TOK_TABLE eusPatchTok[14];
extern const EUS_SEC_TOK_TABLE eusGpNHTok[10];
extern const EUS_SEC_TOK_TABLE eusCmdTok[7];
extern const EUS_SEC_TOK_TABLE eusTextTok[6];
extern const EUS_SEC_TOK_TABLE eusGroupTok[4];
extern const EUS_SEC_TOK_TABLE eusLawTok[7];
extern const EUS_SEC_TOK_TABLE eusShowTok[2];
extern const EUS_SEC_TOK_TABLE eusChanPatTok[1];
extern const EUS_SEC_TOK_TABLE eusMacroTok[6];
extern const EUS_SEC_TOK_TABLE eusFixtureTok[10];
extern const EUS_SEC_TOK_TABLE eusATCPagesTok[5];
extern const EUS_SEC_TOK_TABLE eusEventTok[10];
extern const EUS_SEC_TOK_TABLE eusErrLogTok[6];
extern const EUS_SEC_TOK_TABLE eusNotesTok[1];
extern const EUS_SEC_TOK_TABLE eusConfigTok[1];
// Setup: version 2 and later, and version-1 setup sections.
extern const std::array<EUS_SEC_TOK_TABLE, EG_CFG_ROWS> eusSetBufV2Tok;
extern const std::array<EUS_SEC_TOK_TABLE, 70> eusSetupTok;

// The table of each structure type (EUS_STRUCT) and its last row
// (EUS_NO_TABLE for none).
extern const std::array<const EUS_SEC_TOK_TABLE*, EUS_STRUCT_TYPES> eusTok;
extern const std::array<std::uint16_t, EUS_STRUCT_TYPES> eusLastTok;

// The table a structure of the given type reads with in a section of the
// given version: the version-1 setup table for setup, else eusTok. Null when
// the type has none.
const EUS_SEC_TOK_TABLE* eusTableFor(std::uint8_t Type, std::uint16_t SectionVersion,
                                     std::uint16_t* pLastRow);

// Exchanges the Size bytes at Field with the Size bytes that follow them.
void eusSwp(void* Field, int Size);

// Sets every fixed row 0..LastRow to its default, element by element.
void eusSetTokDefaults(const EUS_SEC_TOK_TABLE* Table, std::uint16_t LastRow);
