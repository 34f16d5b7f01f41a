// The console's records as the show file carries them.
//
// Every record is a packed structure with its fields in the console's order,
// no alignment gaps, integers little-endian. Token values are copied into
// these fields byte by byte at the field's width, low byte first, so the
// records must be read on a little-endian host.
//
// Every console record but the error-log entry starts with the common header:
//   ChkSum  u16  checksum slot, carried as found (normally 0)
//   hStruct u32  the record's handle
//   Ctrl    u16  flag word, bits per kind
//
// Units: times are u32 in 5 ms units (20 per tenth of a second),
// LC_TIME_MANUAL = no automatic time, LC_TIME_NOT_GIVEN = an effect step takes
// its effect's time; levels are u8 0..255; patch Max/Min are u16 on the same
// scale, above 255 for more than 100 %; submaster scales are u16 with 256 =
// 100 %.
//
// Handles: most records carry number x 256 + sub-number while they are being
// made and the bare number in the file; a channel handle is channel x 256 +
// attribute (1 = intensity, 2 and above = an attribute); 0 = none.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "show-file records hold their fields in file byte order");

inline constexpr std::uint32_t LC_TIME_MANUAL = 0x02000000;
inline constexpr std::uint32_t LC_TIME_NOT_GIVEN = 0xFFFFFFFD;
inline constexpr std::uint32_t LC_TIME_MAX = 719800; // 59 min 59 s
inline constexpr std::uint16_t LC_STEP_LEVEL_OF_EFFECT = 0xFFFE;

inline constexpr int LC_CHANNELS = 8000;    // internal channel indexes 0..7999
inline constexpr int LC_DIMMERS = 8192;     // dimmers per patch page
inline constexpr int LC_TEXT_LEN = 26;      // console texts, NUL-terminated when shorter
inline constexpr int LC_MACRO_KEYS = 121;   // key events of a macro
inline constexpr int LC_FIXTURE_ATTS = 99;  // attributes of a fixture
inline constexpr int LC_ATC_PAGE_ATTS = 15; // attributes of an attribute page
inline constexpr int LC_LAW_POINTS = 256;   // points of a profile curve
inline constexpr int LC_EVENT_ENTRIES = 3;  // four-byte entries of an event
inline constexpr int LC_OLD_SETUP_WORDS = 239;

// Cue Ctrl bits.
inline constexpr std::uint16_t LC_CUE_MADE = 0x0010;
inline constexpr std::uint16_t LC_CUE_MULTIPART = 0x0100;
inline constexpr std::uint16_t LC_CUE_FIRST_PART = 0x0400;
inline constexpr std::uint16_t LC_CUE_HAS_CMD = 0x1000;
inline constexpr std::uint16_t LC_CUE_HAS_TEXT = 0x8000;
inline constexpr std::uint16_t LC_CUE_FRESH_CTRL = 0x6C10;

// Level group Ctrl bits.
inline constexpr std::uint16_t LC_GROUP_DIMMER = 0x0001;
inline constexpr std::uint16_t LC_GROUP_BLOCKED = 0x0004;
inline constexpr std::uint16_t LC_GROUP_MADE = 0x6000;
inline constexpr std::uint16_t LC_GROUP_PRESETS = 0x8000;

#pragma pack(push, 1)

// Channel level group: the levels of a cue part, submaster, effect step or
// group, indexed by internal channel index.
//   Used        bit i of byte k  = index 8k + i is recorded
//   PresetUsed  bits 2j, 2j+1 of byte k = bank code of index 4k + j:
//               0 plain level, 1..3 preset reference in that bank
//   Val         level 0..255, or for a preset reference its number 1..250
//               within the bank (preset (bank - 1) x 250 + Val)
struct LC_GROUP_NORM {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t IntLev;
    std::uint8_t AttLev;
    std::uint8_t Used[LC_CHANNELS / 8];
    std::uint8_t PresetUsed[LC_CHANNELS / 4];
    std::uint8_t Val[LC_CHANNELS];
};
static_assert(sizeof(LC_GROUP_NORM) == 11010);

struct LC_GROUP_SKEL {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t IntLev;
    std::uint8_t AttLev;
    std::uint8_t Used[LC_CHANNELS / 8];
};
static_assert(sizeof(LC_GROUP_SKEL) == 1010);

union LC_GROUP {
    LC_GROUP_NORM Norm;
    LC_GROUP_SKEL Skel;
};
static_assert(sizeof(LC_GROUP) == sizeof(LC_GROUP_NORM));

// Dimmer levels: one bit and one level byte per dimmer of a page.
struct LC_DIM_GROUP_FULL {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t DimLev;
    std::uint8_t JunkPadding;
    std::uint8_t Used[LC_DIMMERS / 8];
    std::uint8_t Val[LC_DIMMERS];
};
static_assert(sizeof(LC_DIM_GROUP_FULL) == 9226);

// Cue part. Each delay is followed directly by its time: the file keeps the
// pair as one token with the time first.
struct LC_CUE {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t AssType;
    std::uint8_t AssNum;
    std::uint32_t Time;
    std::uint32_t hLoopCue;
    std::uint8_t LoopCount;
    std::uint8_t IntLev;
    std::uint32_t IntUpDelay;
    std::uint32_t IntUpTime;
    std::uint32_t hIntUpLaw;
    std::uint32_t IntDnDelay;
    std::uint32_t IntDnTime;
    std::uint32_t hIntDnLaw;
    std::uint8_t AutoMode;
    std::uint8_t AttLev;
    std::uint32_t AttUpDelay;
    std::uint32_t AttUpTime;
    std::uint32_t hAttUpLaw;
    std::uint32_t AttDnDelay;
    std::uint32_t AttDnTime;
    std::uint32_t hAttDnLaw;
};
static_assert(sizeof(LC_CUE) == 70);
static_assert(offsetof(LC_CUE, IntUpTime) == offsetof(LC_CUE, IntUpDelay) + 4);
static_assert(offsetof(LC_CUE, AttDnTime) == offsetof(LC_CUE, AttDnDelay) + 4);

// Text of the record with the same handle.
struct LC_CMTSTR {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    char Str[LC_TEXT_LEN];
};
static_assert(sizeof(LC_CMTSTR) == 34);

struct LC_CMDSTR {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t Str[4];
};
static_assert(sizeof(LC_CMDSTR) == 12);

// Cue command as files keep it: Type 1 runs macro Han, 2 or 3 starts effect Han.
struct ELC_CMDSTR {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint16_t Type;
    std::uint16_t Han;
};
static_assert(sizeof(ELC_CMDSTR) == 12);

struct LC_SMPAGE {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint16_t IntScale;
    std::uint16_t AttScale;
    std::uint32_t IntUpTime;
    std::uint32_t IntDnTime;
    std::uint32_t hIntLaw;
    std::uint32_t AttUpTime;
    std::uint32_t AttDnTime;
    std::uint32_t hAttLaw;
    std::uint32_t User; // effect run by the submaster, 0xFFFF = none
};
static_assert(sizeof(LC_SMPAGE) == 40);

// User words: 0 mode, 1 macro (0xFFFF none), 2 inhibit, 3 reference 1..12
// or 0xFFFF, 4 effect (0xFFFF none), 5 console setting.
struct LC_SMCFG {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint32_t ProgTime;
    std::uint32_t UpTime;
    std::uint32_t DnTime;
    std::uint32_t hLaw;
    std::uint8_t Rm;
    std::uint16_t User[6];
};
static_assert(sizeof(LC_SMCFG) == 37);

struct LC_FXLIST {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t Type;
    std::uint8_t Dirn;
    std::uint8_t LType;
    std::uint8_t MasMode;
    std::uint32_t Count;
    std::uint32_t UpTime;
    std::uint32_t DnTime;
    std::uint32_t hLaw;
    std::uint32_t hNextFx;
    std::uint32_t StepTime;
    std::uint32_t IntInTime;
    std::uint32_t AttInTime;
    std::uint32_t DwellTime;
    std::uint32_t IntOutTime;
    std::uint8_t IntHiMs;
    std::uint8_t IntLoMs;
    std::uint8_t Mode;
    std::uint8_t Padding;
    std::uint16_t User;
};
static_assert(sizeof(LC_FXLIST) == 58);

struct LC_FXSTEP {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint32_t StepTime;
    std::uint32_t IntInTime;
    std::uint32_t AttInTime;
    std::uint32_t DwellTime;
    std::uint32_t IntOutTime;
    std::uint16_t IntHiMs;
    std::uint16_t IntLoMs;
};
static_assert(sizeof(LC_FXSTEP) == 32);

struct LC_PA {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t User1; // patch page 1 or 2
    std::uint8_t Steps;
    std::uint32_t hMp;
    std::uint32_t hChan;
    std::uint16_t Max;
    std::uint16_t Min;
    std::uint8_t Thresh;
    std::uint32_t hLaw;
    std::uint32_t hFixture;
};
static_assert(sizeof(LC_PA) == 31);

// Profile: Pnt[i] is the output level at input level i; Used bit i of byte k
// marks point 8k + i as set.
struct LC_LAW {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t Used[LC_LAW_POINTS / 8];
    std::uint8_t Pnt[LC_LAW_POINTS];
};
static_assert(sizeof(LC_LAW) == 296);

struct ELC_MACROKEY {
    std::uint8_t Ctl;
    std::uint8_t Key;
};

struct ELC_MACROSTR {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    ELC_MACROKEY Str[LC_MACRO_KEYS];
};
static_assert(sizeof(ELC_MACROSTR) == 250);

struct LC_MACRO {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t Data[LC_MACRO_KEYS * 2];
};
static_assert(sizeof(LC_MACRO) == sizeof(ELC_MACROSTR));

struct LC_FIXTUREPATCH {
    std::uint8_t Subhan;
    std::uint8_t Steps;
    std::uint8_t Thresh;
    std::uint16_t Max;
    std::uint16_t Min;
    std::uint32_t hLaw;
};
static_assert(sizeof(LC_FIXTUREPATCH) == 11);

struct LC_FIXTURE {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    LC_FIXTUREPATCH Attribute[LC_FIXTURE_ATTS];
};
static_assert(sizeof(LC_FIXTURE) == 1097);

struct LC_ATCPAGE {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t hAtt[LC_ATC_PAGE_ATTS];
};
static_assert(sizeof(LC_ATCPAGE) == 23);

struct LC_EVENT {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
    std::uint8_t Str[LC_EVENT_ENTRIES][4];
};
static_assert(sizeof(LC_EVENT) == 20);

struct LC_USER {
    std::uint16_t ChkSum;
    std::uint32_t hStruct;
    std::uint16_t Ctrl;
};
static_assert(sizeof(LC_USER) == 8);

// Error-log entry of the console: no common header.
struct EE_REPORT {
    std::uint32_t Code;
    std::uint8_t Count;
    std::uint8_t hDiag;
    union {
        std::uint8_t BiggestItem[20];
        std::uint16_t Id;
        char Str[10];
        struct {
            std::uint8_t Page;
            std::uint32_t Addr;
            std::uint16_t Write;
            std::uint16_t Read;
        } Data;
        struct {
            std::uint16_t Min;
            std::uint16_t Val;
            std::uint16_t Max;
        } Range;
        struct {
            char ErrFile[9];
            std::uint16_t ErrLine;
            std::uint16_t Data1;
            std::uint16_t Data2;
        } AssertInfo;
    } Data;
};
static_assert(sizeof(EE_REPORT) == 26);

struct EE_LOG {
    std::uint16_t Time;
    std::uint16_t Date;
    EE_REPORT Error;
};
static_assert(sizeof(EE_LOG) == 30);

// Console setup record. Its options are the console's own and are carried,
// never interpreted: each of the 233 token rows has a slot here, every fixed
// row a u32 that keeps its value zero-extended, every list row a run of up to
// EG_CFG_LIST_ITEMS (item, value) elements of the row's element size.
inline constexpr int EG_CFG_ROWS = 233;
inline constexpr int EG_CFG_LIST_ITEMS = 255;

struct EG_CFG_STP {
    std::uint32_t Option[EG_CFG_ROWS];
    std::uint8_t AttLabel[EG_CFG_LIST_ITEMS][3]; // row 110
    std::uint8_t List111[EG_CFG_LIST_ITEMS][2];
    std::uint8_t List112[EG_CFG_LIST_ITEMS][2];
    std::uint8_t List113[EG_CFG_LIST_ITEMS][2];
    std::uint8_t List116[EG_CFG_LIST_ITEMS][4];
    std::uint8_t List117[EG_CFG_LIST_ITEMS][4];
    std::uint8_t List203[EG_CFG_LIST_ITEMS][2];
    std::uint8_t List204[EG_CFG_LIST_ITEMS][4];
};
static_assert(sizeof(EG_CFG_STP) == EG_CFG_ROWS * 4 + EG_CFG_LIST_ITEMS * 23);

#pragma pack(pop)
