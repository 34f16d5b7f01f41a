// Loading one section of a show file and handing its records to the reading
// bridge (apps/lc_bridge.h, apps/chan_bridge.h).
//
// A section is a run of structure blocks: a marker word opens a structure,
// data tokens fill it (apps/token_read.h), and it is stored - handed to the
// bridge - when the next marker arrives; every block ends with the marker
// 0x4010 and the CRC of the block's bytes. When a marker of type t arrives:
//   1. t 24 (event) after anything but an event, text or CRC marker: the
//      event counter starts again at 0;
//   2. with no structure open, the buffers are reset for t and t opens (so
//      the first marker of a section stores a fresh, empty structure);
//   3. the structure open is stored;
//   4. the buffers are reset for t, t becomes the open structure and, when
//      it is a section type, the section type;
//   5. t 16: the stored CRC must equal the CRC of the block up to and
//      including the marker word; the next block's CRC starts afresh.
// A marker of a type above 32 stores the open structure and leaves none
// open. Where no structure is open, only a marker of a type up to 32 may
// come. Words that are neither markers nor data tokens are passed over.
//
// Records are handed on only when their number lies in hStart..hFinish and
// within their kind's limits (cues 1..9999, effects 1..600, profiles
// 1..200, macros below 2000, groups 1..9999 and 30091..30101); others are
// passed over. Levels, commands and texts must belong to the record before
// them, or the load fails; an effect step of another effect is passed over.
//
// What each section hands on, in file order:
//   cues           lcPutCue (and lcDelCueCmd without the command flag),
//                  lcPutCueGroup, lcPutCueCmd, lcCuePut with the text
//   submasters     lcPutSub, lcPutSubGroup, lcGetCfg then lcCfgSM, lcSubPut
//   effects        lcPutFxList with the record, then with its text; lcPutFxStep
//   dimmer patch   lcPutPatch
//   groups         lcGroupPut with the levels, then with the text
//   profiles       lcLawPut with the record, then with its text
//   show details   lcShowDetailsPut (asked for with hStart 0 only)
//   macros         lcPutMacro;   fixtures  lcFixturePut
//   channel patch  the notices around eusAddChan for every handle, then
//                  eusMapChanPatch
// The fresh structure stored at a section's first marker has number 0: it is
// handed on only where 0 is a number the kind takes (a fixture, the show
// details).
//
// Dimmer patch entries are renumbered in file order, page 1 from 1 and page
// 2 from 8193, whatever numbers the file gives them. A file without a channel
// patch section has its channel table rebuilt from the dimmer patch when the
// channel patch is asked for.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t EUS_ALL_PAGES = 0xFFFF;
inline constexpr std::uint8_t EUS_NO_STRUCT = 0xFF; // no structure or section type yet

// One section walk.
struct EUS_LOAD {
    std::uint16_t hApp;
    std::uint16_t hAppSpl;
    std::uint16_t Page; // submaster or patch page, EUS_ALL_PAGES for every page
    std::uint32_t hStart;
    std::uint32_t hFinish;
    std::int32_t Offset;          // added to cue, effect, macro and profile numbers
    std::uint16_t SectionVersion; // of the section walked
    std::uint8_t CurrentSection;  // section type of the blocks read, EUS_NO_STRUCT first
    std::uint32_t hLastSect;      // handle of the last record stored, as in the file
};

// Opens the file, reads its header region, walks the section of structure
// type Section and closes the file: 0 or a failure code (apps/eus_result.h).
// A setup section below version 2 is not read. The channel patch of a file
// without one is rebuilt from its dimmer patch. Needs both bridge tables.
int eusLoadSection(std::uint16_t hApp, std::uint16_t hAppSpl, std::uint16_t Section,
                   std::uint16_t Page, std::uint32_t hStart, std::uint32_t hFinish,
                   std::int32_t Offset, const char* FilePath);

// Walks the section of structure type Type whose header region has been
// read: reopens the file at the section's first byte and reads up to its
// last.
int eusLoadIndivid(EUS_LOAD& Load, std::uint8_t Type, const char* FilePath);

// Presets the work area for a structure of the given type: the bridge's
// initialisers, then every fixed row of the type's token table at its
// default (not for setup, channel patch, command, show details and notes).
// A notes structure opens the notes file.
int eusResetStores(std::uint8_t Type);

// Hands the structure of the given type, just closed, to the bridge.
int eusStoreStruct(EUS_LOAD& Load, std::uint8_t Type);

// The submaster number as the bridge knows it: the same.
std::uint16_t eusRemapLCDSub(std::uint16_t hApp, std::uint16_t hSub);

// The directory the notes file "sdnotes.txt" is written in (null or empty:
// notes are read and dropped). Never the current directory unless given.
void eusSetNotesDir(const char* Dir);
