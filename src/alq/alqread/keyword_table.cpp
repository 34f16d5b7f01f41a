// The keyword table, its start-up sort and the lookup by bisection.
#include "alq/alqread/key_codes.h"
#include "alq/core/diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace {

// Declared in class order; SortKeyTable puts it in name order at start-up.
T_KeyDef KeyTable[] = {
    {"CLEAR", K_CLEAR},
    {"CONSOLE", K_CONSOLE},
    {"ENDDATA", K_ENDDATA},
    {"IDENT", K_IDENT},
    {"MANUFACTURER", K_MANUFACTURER},
    {"PATCH", K_PATCH},
    {"SET", K_SET},
    {"CUE", K_CUE},
    {"GROUP", K_GROUP},
    {"SUB", K_SUB},
    {"CHAN", K_CHAN},
    {"DOWN", K_DOWN},
    {"FOLLOWON", K_FOLLOWON},
    {"LINK", K_LINK},
    {"PART", K_PART},
    {"TEXT", K_TEXT},
    {"UP", K_UP},
    {"ALL", K_oALL},
    {"CUES", K_oCUES},
    {"CHANNELS", K_oCHANNELS},
    {"DIMMERS", K_oDIMMERS},
    {"GROUPS", K_oGROUPS},
    {"SUBMASTERS", K_oSUBMASTERS},
    {"$$DIMMERNAMES", K_mbDMRNAMES},
    {"$$DIMMERPROFILES", K_mbDMRPROFILES},
    {"$$DIMMER6K", K_mbDMR6K},
    {"$EFFECT", K_mpEFFECT},
    {"$PATCHATTR", K_mpPATCHATTR},
    {"$PATCHXTRA", K_mpPATCHXTRA},
    {"$PROFILE", K_mpPROFILE},
    {"$MACRO", K_mpMACRO},
    {"$$ALTERNATE", K_msALTERNATE},
    {"$$ATTR", K_msATTR},
    {"$$BLOCKED", K_msBLOCKED},
    {"$$BOUNCE", K_msBOUNCE},
    {"$$BUILD", K_msBUILD},
    {"$$BUMPIND", K_msBUMPIND},
    {"$$BUMPOUT", K_msBUMPOUT},
    {"$$BUMPQUICKLOAD", K_msBUMPQUICKL},
    {"$$CONTROL", K_msCONTROL},
    {"$$CURVE", K_msCURVE},
    {"$$DWELL", K_msDWELL},
    {"$$EFFECT", K_msEFFECT},
    {"$$HIGH", K_msHIGH},
    {"$$IN", K_msIN},
    {"$$INHIBIT", K_msINHIBIT},
    {"$$LOADEFFECT", K_msLOADEFFECT},
    {"$$LOADGROUP", K_msLOADGROUP},
    {"$$LOOPCOUNT", K_msLOOPCOUNT},
    {"$$LOW", K_msLOW},
    {"$$MACRO", K_msMACRO},
    {"$$NEGATIVE", K_msNEGATIVE},
    {"$$NOBUMP", K_msNOBUMP},
    {"$$OUT", K_msOUT},
    {"$$OVERRANGE", K_msOVERRANGE},
    {"$$PROFILE", K_msPROFILE},
    {"$$RANDOM", K_msRANDOM},
    {"$$LEVRANDOM", K_msLEVRANDOM},
    {"$$REMOTE", K_msREMOTE},
    {"$$REVERSE", K_msREVERSE},
    {"$$SPLITFADER", K_msSPLITFADER},
    {"$$STEP", K_msSTEP},
    {"$$STEPTIME", K_msSTEPTIME},
    {"$$TIME", K_msTIME},
    {"$$TRACKING", K_msTRACKING},
    {"$$INDWELLOUT", K_msINDWELLOUT},
    {"$$PRFOCUS", K_msPRFOCUS},
    {"$EFFECTS", K_moEFFECTS},
    {"$PROFILES", K_moPROFILES},
    {"$MACROS", K_moMACROS},
    {"$TITLE", K_moTITLE},
};
// Update the count together with the table. A new name must also differ from the others within its
// first 10 characters, as $$DIMMERNAMES and $$DIMMERPROFILES do at the ninth; otherwise KeyLookup
// could return either entry.
static_assert(std::size(KeyTable) == 71);

} // namespace

T_KeyTable ktKeyWords = {static_cast<uint16_t>(std::size(KeyTable)), KeyTable};

// Reorders the caller's array in place, so pKeyList must point to writable entries.
void SortKeyTable(T_KeyTable* pTableInfo) {
    std::sort(pTableInfo->pKeyList, pTableInfo->pKeyList + pTableInfo->uKeyCount,
              [](const T_KeyDef& a, const T_KeyDef& b) {
                  // Comparing whole names also orders their 10-character prefixes, which is what
                  // the bisection in KeyLookup relies on.
                  return std::strcmp(a.sKeyName, b.sKeyName) < 0;
              });
}

T_KeyCode KeyLookup(const char* sKey, const T_KeyTable* pTable) {
    // Without this test high would start at -1 and an empty table would look just like an unknown
    // keyword.
    if (pTable->uKeyCount == 0) {
        SH_ASSERT_FAILED();
        return K_NOTFOUND;
    }
    // The extra zeroed byte keeps the copy terminated even when sKey has 10 characters or more.
    // "manufacturer" becomes "MANUFACTUR".
    char key[KEY_SIGNIFICANT + 1] = {};
    for (unsigned i = 0; i < KEY_SIGNIFICANT && sKey[i] != '\0'; ++i)
        key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(sKey[i])));

    int low = 0;
    // Signed on purpose: a key below the first entry brings high to -1, which ends the loop, where
    // an unsigned value would wrap. With 71 entries the first probe is 35, and seven probes are
    // enough.
    int high = pTable->uKeyCount - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        const T_KeyDef& def = pTable->pKeyList[mid];
        // The terminator takes part in the comparison, so a short key matches only a whole name:
        // "CUE" sorts before "CUES" and is not taken as its abbreviation.
        int cmp = std::strncmp(key, def.sKeyName, KEY_SIGNIFICANT);
        if (cmp == 0) return static_cast<T_KeyCode>(def.uKeyValue);
        if (cmp < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    // ReadAlqFile dispatches nothing for this code and goes on to the next record.
    return K_NOTFOUND;
}
