// Show items: the intermediate representation every reader fills and every
// writer empties, and the one conversion control block.
//
// The item records are stored byte for byte in the store files: packed, no
// alignment gaps, little-endian, in this field order. Units:
//   - times are tenths of a second (3599999 = 99:59:59.9 is the largest read);
//   - cue, link, remote and group numbers are tenths (cue 12.5 is 125);
//   - channel keys are channel number * 256 + attribute (1 = intensity);
//   - levels inside items are percent, levels in channel lists 0..255.
#pragma once

#include <cstdint>
#include <cstdio>

// Special values.
constexpr uint32_t TIME_NONE = 0xFFFFFFFE;    // cue and submaster times: not given
constexpr uint32_t TIME_FX_NONE = 0xFFFFFFFD; // effect head and step times: not given
constexpr uint32_t TIME_MANUAL = 0x02000000;  // manual time ("Man")
constexpr uint32_t TIME_MAX = 3599999;        // 99:59:59.9
constexpr uint16_t U16_NONE = 0xFFFE;         // uEffect, uMacro, uHigh, uLow: none
constexpr uint16_t U16_NOT_GIVEN = 0xFFFD; // patch operations: leave unchanged; effects: not given

constexpr unsigned TEXT_SIZE = 76;  // item texts, NUL included
constexpr unsigned TITLE_SIZE = 70; // show title, NUL included

// Item kind; its low 16 bits with bit 15 set form the record tag in store files.
enum T_Item : uint32_t {
    E_itemNone = 0,
    E_itemCue = 0x7001,
    E_itemSub = 0x7002,
    E_itemGroup = 0x7003,
    E_itemPatch = 0x7004,
    E_itemDimmer = 0x7005,
    E_itemSetup = 0x7006,
    E_itemEffect = 0x7007,
    E_itemFxHead = 0x7008,
    E_itemFxStep = 0x7009,
    E_itemMacro = 0x700A,
    E_itemProfile = 0x700B,
    E_itemLevel = 0x700C,
};

enum T_QMode : uint32_t { E_QTracking = 0, E_QBlocking = 1 };

enum T_PartStat : uint32_t {
    E_partNone = 0,   // cue without parts
    E_partFirst = 1,  // first part of a cue with parts
    E_partOther = 2,  // a later part
    E_partIgnore = 3, // the cue's remaining parts are ignored
};

enum T_BumpMode : uint32_t { E_BumpNone = 0, E_BumpInd = 1, E_BumpOut = 2, E_BumpQuickLoad = 3 };

enum T_FxLevel : uint32_t {
    E_FxLevelNorm = 0,
    E_FxLevelInv = 1,
    E_FxLevelRnd = 2,
    E_FxLevelNormInv = 3,
    E_FxLevelInvNorm = 4,
};
enum T_FxMAS : uint32_t {
    E_FxMASMan = 0,
    E_FxMASFader = 1,
    E_FxMASCyc = 2,
    E_FxMASTime = 3,
    E_FxMASEndCyc = 4,
};
enum T_FxUser : uint32_t {
    E_FxUserManual = 0,
    E_FxUserAuto = 1,
    E_FxUserAudio = 2,
    E_FxUserMidi = 3
};
enum T_FxType : uint32_t { E_FxTypeChase = 0, E_FxTypeBuild = 1 };
enum T_FxDir : uint32_t {
    E_FxDirForward = 0,
    E_FxDirReverse = 1,
    E_FxDirBounce = 2,
    E_FxDirRandom = 3
};

enum T_Manufact : uint32_t {
    E_ManufactNone = 0,
    E_ManufactKelmar = 1,
    E_ManufactAvab = 2,
    E_ManufactETC = 3,
    E_ManufactADB = 4,
    E_ManufactUnknown = 5,
};
enum T_Console : uint32_t {
    E_consoleNone = 0,
    E_consoleQL = 1,
    E_consoleMX = 2,
    E_consoleZEMBLA = 3,
    E_consoleTARRAN = 4,
    E_consoleUnknown = 5,
};

// Severity of a report: whether the caller goes on.
enum T_Status : uint32_t { E_statOK = 0, E_statExcept = 1, E_statFatal = 2 };

// Type of the last field read by the ALQ scanner.
enum T_Type : uint32_t {
    E_typeNull = 0,
    E_typeNum = 1,
    E_typeHex = 2,
    E_typeStr = 3,
    E_typeCmt = 4,
    E_typeBad = 5,
};

// State of the ALQ reader.
enum T_MainState : uint32_t {
    MS_BDS = 0,
    MS_NO_PRIMARY = 1,
    MS_NEW_CUE = 2,
    MS_CUE_COL = 3,
    MS_NEW_GROUP = 4,
    MS_GROUP_COL = 5,
    MS_NEW_SUB = 6,
    MS_SUB_COL = 7,
    MS_NEW_EFFECT = 8,
    MS_EFFECT_COL = 9,
    MS_NEW_MACRO = 10,
    MS_MACRO_COL = 11,
    MS_NEW_PROFILE = 12,
    MS_PROFILE_COL = 13,
    MS_END = 14,
    MS_TERMINATE = 15,
};

#pragma pack(push, 1)

// One part of a cue (a cue without parts is one record).
struct T_Cue {
    T_Item eItem;
    uint16_t uNumber; // tenths
    uint16_t uPage;
    uint16_t uPart;
    T_QMode eQMode;
    uint16_t uEffect; // U16_NONE: none
    uint32_t timeFollowOn;
    uint32_t timeUp;
    uint32_t timeDown;
    uint32_t timeUpDelay;
    uint32_t timeDownDelay;
    uint16_t uLink; // tenths, 0 none
    uint16_t uLoops;
    uint16_t uMacro; // U16_NONE: none
    uint16_t uProfileAttr;
    uint16_t uProfileUp;
    uint16_t uProfileDown;
    uint16_t uRemote; // tenths, 0 none
    uint8_t bSplitFader;
    T_PartStat ePartStat;
    char sText[TEXT_SIZE];
};

struct T_Group {
    T_Item eItem;
    uint16_t uNumber; // tenths
    uint16_t uPage;
    char sText[TEXT_SIZE];
};

struct T_Sub {
    T_Item eItem;
    uint16_t uNumber;
    uint16_t uPage;
    T_BumpMode eBumpMode;
    uint8_t bInhibit;
    uint16_t uEffect; // U16_NONE: none
    uint16_t uGroup;  // tenths, 0 none
    uint8_t bOverRange;
    uint16_t uMacro; // U16_NONE: none
    uint32_t timeUp;
    uint32_t timeDown;
    char sText[TEXT_SIZE];
};

struct T_FxHead {
    T_Item eItem;
    uint16_t uNumber;
    T_FxLevel eFxLevel;
    T_FxMAS eFxMAS;
    T_FxUser eFxUser;
    T_FxType eFxType;
    T_FxDir eFxDir;
    uint16_t uHigh; // percent
    uint16_t uLow;  // percent
    uint32_t timeStep;
    uint32_t timeFadeIn;
    uint32_t timeDwell;
    uint32_t timeFadeOut;
    uint8_t bHeadDone; // the head has been stored
    char sText[TEXT_SIZE];
};

struct T_FxStep {
    T_Item eItem;
    uint16_t uStep; // from 1
    uint16_t uHigh;
    uint16_t uLow;
    uint32_t timeStep;
    uint32_t timeFadeIn;
    uint32_t timeDwell;
    uint32_t timeFadeOut;
};

// The largest record of the effect file; fixes that file's record length.
struct T_Effect {
    T_Item eItem;
    T_FxHead Head;
    T_FxStep Step;
};

// A dimmer profile: a level curve of 256 points.
struct T_Profile {
    T_Item eItem;
    uint16_t uNumber;
    uint16_t Used[16]; // bit (i % 16) of word (i / 16): point i given
    uint8_t aiCurve[256];
    char sText[TEXT_SIZE];
};

struct T_Macro {
    T_Item eItem;
    uint16_t uNumber;
    char sText[TEXT_SIZE];
};

union T_EveryItem {
    T_Item eItem;
    T_Cue Cue;
    T_Group Group;
    T_Sub Sub;
    T_FxHead FxHead;
    T_FxStep FxStep;
    T_Effect Effect;
    T_Profile Profile;
    T_Macro Macro;
};

#pragma pack(pop)

static_assert(sizeof(T_Cue) == 131);
static_assert(sizeof(T_Group) == 84);
static_assert(sizeof(T_Sub) == 104);
static_assert(sizeof(T_FxHead) == 123);
static_assert(sizeof(T_FxStep) == 26);
static_assert(sizeof(T_Effect) == 153);
static_assert(sizeof(T_Profile) == 370);
static_assert(sizeof(T_Macro) == 82);
static_assert(sizeof(T_EveryItem) == sizeof(T_Profile));

// Flag bits of a patch entry.
constexpr uint8_t DIM_USED = 0x01;
constexpr uint8_t DIM_6K = 0x02;
constexpr uint8_t DIM_MUX = 0x04;
constexpr uint8_t DIM_FIRST = 0x08;
constexpr uint8_t DIM_LAST = 0x10;
constexpr uint8_t DIM_SWAP_PAN_TILT = 0x20;
constexpr uint8_t DIM_INVERT_PAN = 0x40;
constexpr uint8_t DIM_INVERT_TILT = 0x80;

// One entry of the dimmer patch: a list sorted by uDimNum, one per patch page.
// In memory only; the store's form of it (23 bytes) is written field by field.
struct T_Dimmer {
    T_Dimmer* pNext;
    uint16_t uDimNum;
    uint16_t uProfNum;
    uint16_t uFixture;
    uint16_t Steps;
    uint32_t ChanNum; // channel key
    uint16_t Level;   // percent, 100 full
    uint16_t MinLevel;
    uint16_t Threshold;
    uint8_t Flags;
};
constexpr unsigned DIMMER_STORED_SIZE = 23;

// Item-selection mask of a conversion: which kinds a writer writes. Macros
// are not selected by the mask.
constexpr uint16_t OPT_CUES = 0x01;
constexpr uint16_t OPT_GROUPS = 0x02;
constexpr uint16_t OPT_SUBS = 0x04;
constexpr uint16_t OPT_EFFECTS = 0x08;
constexpr uint16_t OPT_PATCH = 0x10;
constexpr uint16_t OPT_PROFILES = 0x20;
constexpr uint16_t OPT_ALL = 0x3F;

struct T_Chans; // channel level list

// The conversion control block: cleared and filled by every reader, read by
// the writer of the same conversion.
struct T_Control {
    T_MainState eMainState;
    FILE* pSourceFile;
    FILE* pDestFile;
    uint32_t uSourceLine; // lines read; 0: reports carry no line number
    const char* pLastStr; // the last field read
    uint8_t bSkipSeconds; // the open item is being ignored
    T_Type etypeData;
    T_Item eItemType;
    T_EveryItem* pItem;
    uint16_t uIBSize;
    T_Chans* pChans;
    uint16_t eError; // code of the last report, 0 none
    T_Manufact eManufact;
    T_Console eConsole;
    T_QMode eQMode;
    uint8_t bSkipForeign; // a record of another maker is being skipped
    uint16_t uBasKeys;
    uint16_t uPriKeys;
    uint16_t uSecKeys;
    uint32_t MaxChanNum;
    uint16_t uMaxDimNum;
    uint16_t uCuePage;
    uint16_t uGrpPage;
    uint16_t uSubPage;
    uint16_t uDimPage; // 1 or 2
    T_Dimmer* pDimmers[2];
    char sTitle[TITLE_SIZE];
};

extern T_Control ControlBlock;
