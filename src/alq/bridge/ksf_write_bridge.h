// The writing bridge: show items from the store into a console show file.
//
// WriteKSF opens the file, writes the show details and the channel patch,
// then hands every item of the selected kinds to its put operation, which
// builds the console record in the work area, checks it and has the saver
// write it as one block of the current section. The sections follow one
// another in the order show details, channel patch, cues, groups,
// submasters, dimmer patch, effects, profiles; each is written in one run,
// and the directory is written over the header's placeholder at the close.
//
// Units on the way out:
//   time    tenths -> 5 ms units (x 20); manual 0x02000000 stays manual
//   level   channel list level 0..255 -> its low byte; effect and threshold
//           percent -> egLevel; patch maximum and minimum percent -> egLevel
//           of its low byte, + 256 above 100 %
//   preset  n of 1..750 -> bank (n - 1) / 250 + 1 and Val n - (bank - 1) x 250
//   channel position i of the conversion's channel list = internal index i
//           of every level group and entry i of the channel patch
//   handles in-memory form (number x 256 + sub-number) while a record is
//           made and checked, the file form (the number) when it is saved
//
// Items the file cannot carry (numbers beyond the console's ranges, records
// that fail their checks, presets outside 1..750, channels beyond the
// channel patch's 8000) are reported as warnings and left out; the kind goes
// on with its next item.
#pragma once

#include "alq/core/show_items.h"
#include "lc/lc_records.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The driver's entry for ".ksf" output: writes ControlBlock's store to
// OutFile. Returns 0, or 5 when the file could not be written completely.
int ShWriteKsfFile(const char* OutFile, uint16_t Options);

// Writes the file; 0 or the severity of the first failure.
int WriteKSF(T_Control* pControl, const char* pszShowFile, uint16_t Options);

// Kind writers: every item of one kind to its put operation, in store
// order. RC_OK, a store failure, or RC_FATAL when a record could not be
// written (reported with ErrOUTPUT naming the kind). The dimmer patch writer
// frees both dimmer lists.
uint32_t CueKsfOutput(T_Control* pControl);
uint32_t GroupKsfOutput(T_Control* pControl);
uint32_t SubKsfOutput(T_Control* pControl);
uint32_t EffectKsfOutput(T_Control* pControl);
uint32_t ProfileKsfOutput(T_Control* pControl);
uint32_t PatchKsfOutput(T_Control* pControl);

// Entities: the kinds of section the bridge writes (rows of SectionDataTb).
enum EUA_ENTITY : std::uint16_t {
    EUA_ENT_FIRST = 50,
    EUA_ENT_GROUPS = 50,
    EUA_ENT_CUES = 51,
    EUA_ENT_SUBS = 52,
    EUA_ENT_EFFECTS = 54,
    EUA_ENT_CHAN_PAT = 55,
    EUA_ENT_LAWS = 56,
    EUA_ENT_PATCH = 57,
    EUA_ENT_MACROS = 72,
    EUA_ENT_FIXTURES = 73,
    EUA_ENT_CONSOLE = 74,
    EUA_ENT_ATT_PAGES = 75,
    EUA_ENT_NOTES = 77,
    EUA_ENT_SETUP = 78,
    EUA_ENT_SHOW = 79,
    EUA_ENT_ERR_LOG = 80,
    EUA_ENT_LAST = 80,
};

struct EUA_SECTION_DATA {
    std::uint16_t SectionVersion;
    std::uint16_t SectionType;
    std::uint16_t MaxNumber;
};

inline constexpr std::size_t EUA_ENTITIES = EUA_ENT_LAST - EUA_ENT_FIRST + 1;

// Rows for entities 50..80 (row = entity - 50); an entity without a section
// is all zeros.
extern const std::array<EUA_SECTION_DATA, EUA_ENTITIES> SectionDataTb;

// The bridge's state for the file being written; euaOpenSaveKsf resets it.
struct EUA_WRITE_STATE {
    std::uint16_t AccCrc = 0; // CRC register of the block being written
    std::uint32_t AccSz = 0;  // file offset of the next byte
    std::uint16_t TotChans = 0;
    bool EntityUsed[EUA_ENTITIES] = {};
    std::uint16_t LastEnt = 0;
    std::int16_t iCurSect = -1;
    std::uint32_t hLastFx = 0; // effect number x 256 of the effect written last
    LC_GROUP_NORM LastGrp{};   // levels written last, for tracking
    std::int32_t hLastDim = 0;
    std::int32_t LastPage = 0;
};
extern EUA_WRITE_STATE EuaState;

// Opens the file and writes the header region: 0, 1 when the file cannot be
// opened, 4 when writing fails.
int euaOpenSaveKsf(const char* Filename);
// Ends the last block and section, writes the final directory over the
// header and closes the file: 0 or 4.
int euaCloseSaveKsf();
// Closes the file without finishing it (after a failure).
void euaAbandonKsf();
// The block of the effect written last ends with its steps: its CRC is
// written when the next effect, the next section or the close comes. False
// when that write fails.
bool euaCloseEffectBlock();
void euaForgetEffectBlock();
// Registers a record of Entity numbered hThisEnt before it is written:
// 0 same section, 1 a new section started, 2 refused (a section would be
// resumed, or it is full; reported).
int euaSectionChange(std::uint16_t Entity, std::uint32_t hThisEnt, bool IncCount);

// 0, 1 (a channel value below 256) or 4.
int euaPutShowDetails(const char* pSTitle, const char* pAuthor);
int euaPutChanList(std::uint16_t NumChans, const std::uint32_t* pChanList);

// Put operations: 0 written, 1 the record failed its checks (reported,
// nothing written), 4 the section change was refused or writing failed.
// Levels: a channel is recorded when its level differs from the one written
// last (LastGrp), when it is blocked, or (Tracking false) when it is in use.
// A channel not in use has level 0, unless CarryUnused (a later part of a
// cue): then it keeps the level written last.
std::uint16_t euaPutLevs(LC_GROUP_NORM* pGroup, LC_GROUP_NORM* pPreset, const std::uint16_t* pLevs,
                         const std::uint8_t* pFlags, bool Tracking, bool CarryUnused = false);
std::uint16_t euaPutCue(const T_Cue* pCue, const std::uint16_t* pLevs, const std::uint8_t* pFlags);
std::uint16_t euaPutGroup(const T_Group* pGroup, const std::uint16_t* pLevs,
                          const std::uint8_t* pFlags);
std::uint16_t euaPutSub(const T_Sub* pSub, const std::uint16_t* pLevs, const std::uint8_t* pFlags);
std::uint16_t euaPutFx(const T_FxHead* pFxList);
std::uint16_t euaPutFxStep(const T_FxStep* pFxStep, const std::uint16_t* pLevs,
                           const std::uint8_t* pFlags);
std::uint16_t euaPutPatch(const T_Dimmer* pPatch, std::uint16_t uPage);
std::uint16_t euaPutLaw(const T_Profile* pLaw);
// Macros have no console record here: reports and returns 4.
std::uint16_t euaPutMacro(const T_Macro* pMacro);

// Percent to console level: (Value x 255 + 50) / 100 on the percentage's
// low byte, kept to 8 bits.
std::uint8_t egLevel(std::uint16_t Value);
