// The show file's structure types, section types and token word.
//
// Inside a section every record is a structure block: a marker word naming
// the structure type, then data tokens, each a token word and its value. The
// token word is a little-endian u16:
//
//   bits    data token                      structure marker
//   15..14  1 0                             0 1
//   13..11  element size in bytes (0..7)    0
//   10..8   element count (0..7);           0
//           0 = a variable-length list
//   7..0    row of the structure's table    structure type (0..32)
//
// A data token is followed by size x count value bytes (the field's bytes,
// low byte first) or, for count 0, by a list of elements of the given size.
// Words whose bits 15..14 are 00 or 11 carry nothing. The marker of
// EUS_STRUCT_CRC (0x4010) is followed by the block's CRC.
//
// A section holds the blocks of one structure type, and its directory entry
// names that type as its SectionType.
#pragma once

#include <cstdint>

// Structure types, as a marker names them. Each type with records has a
// token table (apps/token_tables.h); the others are passed over.
enum EUS_STRUCT : std::uint8_t {
    EUS_STRUCT_CUE = 0,          // cue part
    EUS_STRUCT_SUB = 1,          // submaster
    EUS_STRUCT_FX_LIST = 2,      // effect
    EUS_STRUCT_PATCH = 3,        // dimmer patch entry
    EUS_STRUCT_SETUP = 4,        // console setup
    EUS_STRUCT_ERR_LOG = 5,      // error-log entry
    EUS_STRUCT_MACRO = 6,        // macro
    EUS_STRUCT_CHAN_PAT = 7,     // channel patch list
    EUS_STRUCT_FIXTURE = 8,      // fixture
    EUS_STRUCT_ATC_PAGES = 9,    // attribute pages
    EUS_STRUCT_SUB_EXTRA = 12,   // submaster extras
    EUS_STRUCT_FX_STEP = 13,     // effect step with its levels
    EUS_STRUCT_LEVEL_GROUP = 14, // levels of a cue part, submaster or group
    EUS_STRUCT_CRC = 16,         // end of a block: its CRC follows
    EUS_STRUCT_CMD = 17,         // cue command
    EUS_STRUCT_TEXT = 18,        // text of the record before it
    EUS_STRUCT_GROUP = 19,       // group header
    EUS_STRUCT_LAW = 20,         // profile with its points
    EUS_STRUCT_CONSOLE_21 = 21,  // the console's own; no table
    EUS_STRUCT_SHOW = 22,        // show details: title and author
    EUS_STRUCT_NOTES = 23,       // notes text
    EUS_STRUCT_EVENT = 24,       // event
    EUS_STRUCT_CONSOLE_32 = 32,  // the console's own; no table
};

inline constexpr int EUS_STRUCT_TYPES = EUS_STRUCT_CONSOLE_32 + 1; // types 0..32

// Section types: SectionType of a directory entry, the structure type of the
// section's records.
enum EUS_SECTION_TYPE : std::uint16_t {
    EUS_SECT_CUES = EUS_STRUCT_CUE,
    EUS_SECT_SUBS = EUS_STRUCT_SUB,
    EUS_SECT_EFFECTS = EUS_STRUCT_FX_LIST, // effects with their steps
    EUS_SECT_PATCH = EUS_STRUCT_PATCH,     // dimmer patch
    EUS_SECT_SETUP = EUS_STRUCT_SETUP,
    EUS_SECT_ERR_LOG = EUS_STRUCT_ERR_LOG,
    EUS_SECT_MACROS = EUS_STRUCT_MACRO,
    EUS_SECT_CHAN_PAT = EUS_STRUCT_CHAN_PAT, // channel patch
    EUS_SECT_FIXTURES = EUS_STRUCT_FIXTURE,
    EUS_SECT_ATC_PAGES = EUS_STRUCT_ATC_PAGES,
    EUS_SECT_GROUPS = EUS_STRUCT_GROUP,
    EUS_SECT_LAWS = EUS_STRUCT_LAW, // profiles
    EUS_SECT_CONSOLE_21 = EUS_STRUCT_CONSOLE_21,
    EUS_SECT_SHOW = EUS_STRUCT_SHOW,
    EUS_SECT_NOTES = EUS_STRUCT_NOTES,
    EUS_SECT_EVENTS = EUS_STRUCT_EVENT,
    EUS_SECT_CONSOLE_32 = EUS_STRUCT_CONSOLE_32,
};

// What a token word is, by its bits 15..14.
enum EUS_TOKEN_KIND : std::uint16_t {
    EUS_TOKEN_NOTHING = 0x0000, // 00 or 11: carries nothing
    EUS_TOKEN_MARKER = 0x4000,  // 01: a structure marker
    EUS_TOKEN_DATA = 0x8000,    // 10: a data token
};

// A token word's fields.
struct EUS_TOKEN {
    EUS_TOKEN_KIND Kind;
    std::uint8_t Size;  // element size in bytes, 0..7
    std::uint8_t Count; // elements, 0..7; 0 = a variable-length list
    std::uint8_t Index; // row of a data token, structure type of a marker
};

inline constexpr std::uint16_t EUS_TOKEN_KIND_BITS = 0xC000;
inline constexpr int EUS_TOKEN_SIZE_SHIFT = 11;
inline constexpr int EUS_TOKEN_COUNT_SHIFT = 8;
inline constexpr std::uint16_t EUS_TOKEN_FIELD_BITS = 7; // size and count
inline constexpr std::uint16_t EUS_TOKEN_INDEX_BITS = 0xFF;

constexpr EUS_TOKEN eusDecodeToken(std::uint16_t Word) {
    const auto kind = static_cast<std::uint16_t>(Word & EUS_TOKEN_KIND_BITS);
    return {
        kind == EUS_TOKEN_DATA || kind == EUS_TOKEN_MARKER ? static_cast<EUS_TOKEN_KIND>(kind)
                                                           : EUS_TOKEN_NOTHING,
        static_cast<std::uint8_t>((Word >> EUS_TOKEN_SIZE_SHIFT) & EUS_TOKEN_FIELD_BITS),
        static_cast<std::uint8_t>((Word >> EUS_TOKEN_COUNT_SHIFT) & EUS_TOKEN_FIELD_BITS),
        static_cast<std::uint8_t>(Word & EUS_TOKEN_INDEX_BITS),
    };
}

// The data token of Row with elements of Size bytes (0..7), Count of them
// (0..7, 0 for a list).
constexpr std::uint16_t eusDataToken(int Size, int Count, int Row) {
    return static_cast<std::uint16_t>(Size << EUS_TOKEN_SIZE_SHIFT | EUS_TOKEN_DATA |
                                      Count << EUS_TOKEN_COUNT_SHIFT | Row);
}

constexpr std::uint16_t eusMarkerToken(EUS_STRUCT Type) {
    return static_cast<std::uint16_t>(std::uint16_t{EUS_TOKEN_MARKER} | Type);
}
