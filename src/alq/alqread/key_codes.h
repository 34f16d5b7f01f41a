// Key codes and the keyword table of the ALQ reader.
//
// The class of a code is its value & 0xF00; bit 0x1000 marks the maker's own
// keywords (written with "$" or "$$"). Option words are table entries too,
// but only "CLEAR" and "SET" read them; as the first word of a record they
// fall to the default entry of the state.
#pragma once

#include <cstdint>

enum T_KeyCode : uint16_t {
    // special
    K_NONE = 0x000,
    K_DEFAULT = 0x000, // in dispatch tables: any other key
    K_NOTFOUND = 0x001,
    K_EXIT = 0x002,
    K_FOREIGN = 0x003, // a record of another maker: it closes the open item, and
                       // the secondary records after it are skipped with it
    // basic
    K_CLEAR = 0x100,
    K_CONSOLE = 0x101,
    K_ENDDATA = 0x102,
    K_IDENT = 0x103,
    K_MANUFACTURER = 0x104,
    K_PATCH = 0x105,
    K_SET = 0x106,
    // primary
    K_CUE = 0x200,
    K_GROUP = 0x201,
    K_SUB = 0x202,
    // secondary
    K_CHAN = 0x300,
    K_DOWN = 0x301,
    K_FOLLOWON = 0x302,
    K_LINK = 0x303,
    K_PART = 0x304,
    K_TEXT = 0x305,
    K_UP = 0x306,
    // options
    K_oALL = 0x400,
    K_oCUES = 0x401,
    K_oCHANNELS = 0x402,
    K_oDIMMERS = 0x403,
    K_oGROUPS = 0x404,
    K_oSUBMASTERS = 0x405,
    // maker's basic
    K_mbDMRNAMES = 0x1100,
    K_mbDMRPROFILES = 0x1101,
    K_mbDMR6K = 0x1102,
    // maker's primary
    K_mpEFFECT = 0x1200,
    K_mpPATCHATTR = 0x1201,
    K_mpPATCHXTRA = 0x1202,
    K_mpPROFILE = 0x1203,
    K_mpMACRO = 0x1204,
    // maker's secondary
    K_msALTERNATE = 0x1300,
    K_msATTR = 0x1301,
    K_msBLOCKED = 0x1302,
    K_msBOUNCE = 0x1303,
    K_msBUILD = 0x1304,
    K_msBUMPIND = 0x1305,
    K_msBUMPOUT = 0x1306,
    K_msBUMPQUICKL = 0x1307,
    K_msCONTROL = 0x1308,
    K_msCURVE = 0x1309,
    K_msDWELL = 0x130A,
    K_msEFFECT = 0x130B,
    K_msHIGH = 0x130C,
    K_msIN = 0x130D,
    K_msINHIBIT = 0x130E,
    K_msLOADEFFECT = 0x130F,
    K_msLOADGROUP = 0x1310,
    K_msLOOPCOUNT = 0x1311,
    K_msLOW = 0x1312,
    K_msMACRO = 0x1313,
    K_msNEGATIVE = 0x1314,
    K_msNOBUMP = 0x1315,
    K_msOUT = 0x1316,
    K_msOVERRANGE = 0x1317,
    K_msPROFILE = 0x1318,
    K_msRANDOM = 0x1319,
    K_msLEVRANDOM = 0x131A,
    K_msREMOTE = 0x131B,
    K_msREVERSE = 0x131C,
    K_msSPLITFADER = 0x131D,
    K_msSTEP = 0x131E,
    K_msSTEPTIME = 0x131F,
    K_msTIME = 0x1320,
    K_msTRACKING = 0x1321,
    K_msINDWELLOUT = 0x1322,
    K_msPRFOCUS = 0x1323,
    // maker's options
    K_moEFFECTS = 0x1400,
    K_moPROFILES = 0x1401,
    K_moMACROS = 0x1402,
    K_moTITLE = 0x1403,
};

constexpr uint16_t KEY_CLASS_MASK = 0xF00;
constexpr uint16_t KEY_CLASS_BASIC = 0x100;
constexpr uint16_t KEY_CLASS_PRIMARY = 0x200;
constexpr uint16_t KEY_CLASS_SECONDARY = 0x300;
constexpr uint16_t KEY_MAKERS = 0x1000;

// Keywords are compared on at most this many characters.
constexpr unsigned KEY_SIGNIFICANT = 10;

struct T_KeyDef {
    const char* sKeyName; // in capitals
    uint16_t uKeyValue;
};

struct T_KeyTable {
    uint16_t uKeyCount;
    T_KeyDef* pKeyList; // sorted by SortKeyTable before any lookup
};

// The reader's keyword table (71 entries).
extern T_KeyTable ktKeyWords;

// Sorts a table ascending by the byte values of its names. Called once at
// start-up with &ktKeyWords, before any ALQ file is read.
void SortKeyTable(T_KeyTable* pTableInfo);

// The code of sKey (case-insensitive, first 10 characters significant) in a
// sorted table, K_NOTFOUND when absent.
T_KeyCode KeyLookup(const char* sKey, const T_KeyTable* pTable);
