/*
 * Turns typed show records into keyed store operations and back. The store functions choose file
 * kind, page and key, then pass the store's answer through Stored, which counts a replaced item as
 * success and reports real failures. The fetch functions share Fetch, which positions the store
 * with StoFind and reads that item with StoGetNext, so nothing may move the store between the two
 * calls. When the key is missing, Fetch copies in a default record and sets a flag, and the caller
 * then writes the requested number into it.
 */
#include "alq/store/typed_access.h"

#include "alq/core/diagnostics.h"

#include <cstring>

// Effect, macro and the up, down and follow-on times start at their NONE markers, so "not given"
// stays distinct from 0, while delays, link and loops start at a plain 0. C++ requires the
// designators to keep the members' declared order.
const T_Cue DefCue = {
    .eItem = E_itemCue,
    .uNumber = 0,
    .uPage = 1,
    .uPart = 1,
    .eQMode = E_QTracking,
    .uEffect = U16_NONE,
    .timeFollowOn = TIME_NONE,
    .timeUp = TIME_NONE,
    .timeDown = TIME_NONE,
    .timeUpDelay = 0,
    .timeDownDelay = 0,
    .uLink = 0,
    .uLoops = 0,
    .uMacro = U16_NONE,
    .uProfileAttr = 0,
    .uProfileUp = 0,
    .uProfileDown = 0,
    .uRemote = 0,
    .bSplitFader = 0,
    .ePartStat = E_partNone,
    .sText = "",
};

const T_Group DefGroup = {.eItem = E_itemGroup, .uNumber = 0, .uPage = 1, .sText = ""};

const T_Sub DefSub = {
    .eItem = E_itemSub,
    .uNumber = 0,
    .uPage = 1,
    .eBumpMode = E_BumpInd,
    .bInhibit = 0,
    .uEffect = U16_NONE,
    .uGroup = 0,
    .bOverRange = 0,
    .uMacro = U16_NONE,
    .timeUp = TIME_NONE,
    .timeDown = TIME_NONE,
    .sText = "",
};

const T_Profile DefProfile = {
    .eItem = E_itemProfile, .uNumber = 0, .Used = {}, .aiCurve = {}, .sText = ""};

// Effect times not given are TIME_FX_NONE, as everywhere else in effects.
const T_FxHead DefFxHead = {
    .eItem = E_itemFxHead,
    .uNumber = 0,
    .eFxLevel = E_FxLevelNorm,
    .eFxMAS = E_FxMASMan,
    .eFxUser = E_FxUserManual,
    .eFxType = E_FxTypeChase,
    .eFxDir = E_FxDirForward,
    .uHigh = U16_NONE,
    .uLow = U16_NONE,
    .timeStep = TIME_FX_NONE,
    .timeFadeIn = TIME_FX_NONE,
    .timeDwell = TIME_FX_NONE,
    .timeFadeOut = TIME_FX_NONE,
    .bHeadDone = 1,
    .sText = "",
};

const T_FxStep DefStep = {
    .eItem = E_itemFxStep,
    .uStep = 0,
    .uHigh = U16_NONE,
    .uLow = U16_NONE,
    .timeStep = TIME_FX_NONE,
    .timeFadeIn = TIME_FX_NONE,
    .timeDwell = TIME_FX_NONE,
    .timeFadeOut = TIME_FX_NONE,
};

namespace {

// A replaced item is no failure here: the newer one is what the caller wants.
T_RC Stored(T_RC rc, T_Control* pControl) {
    if (rc == RC_OK || rc == RC_DUPLICATE) return RC_OK;
    // What Exception answers is not used here: the caller gets the store's own code back.
    Exception(pControl, rc == RC_MEMORY ? ErrMEMORY : ErrINTFILE, "");
    return rc;
}

// Fetches the item under `key`, or leaves the default for the caller to give
// its identity (bDefault set).
template <class T>
T_RC Fetch(T_Item eFile, uint16_t uPage, uint32_t key, T* pItem, T_Chans* pChans, const T& def,
           bool& bDefault) {
    bDefault = false;
    const T_RC found = StoFind(eFile, uPage, key);
    // Cleared before the result is looked at, so neither a default item nor a failure comes back
    // with levels from an earlier item.
    if (pChans != nullptr) ClearChans(pChans);
    if (found == RC_OK) return StoGetNext(eFile, uPage, pItem, sizeof(T), pChans);
    // Only RC_NOMORE means the key is missing. Any other failure leaves *pItem untouched and
    // bDefault false, so the caller adds no identity to it.
    if (found != RC_NOMORE) return found;
    std::memcpy(static_cast<void*>(pItem), &def, sizeof(T));
    bDefault = true;
    return RC_OK;
}

} // namespace

// The part sits in the low 16 bits of the key: cue 5 part 2 is stored under 5 * 65536 + 2 =
// 327682, directly after part 1 at 327681.
T_RC StoreCue(const T_Cue* pCue, T_Control* pControl) {
    return Stored(
        StoPut(E_itemCue, pCue->uPage, CueKey(pCue->uNumber, pCue->uPart), pCue, pControl->pChans),
        pControl);
}

T_RC StoreGroup(const T_Group* pGroup, T_Control* pControl) {
    return Stored(StoPut(E_itemGroup, pGroup->uPage, pGroup->uNumber, pGroup, pControl->pChans),
                  pControl);
}

T_RC StoreSub(const T_Sub* pSub, T_Control* pControl) {
    return Stored(StoPut(E_itemSub, pSub->uPage, pSub->uNumber, pSub, pControl->pChans), pControl);
}

T_RC StoreProfile(const T_Profile* pProfile, T_Control* pControl) {
    return Stored(StoPut(E_itemProfile, 1, pProfile->uNumber, pProfile, nullptr), pControl);
}

// Each effect has its own page, and key 0 there belongs to the head, so a step stored with uStep 0
// would land on the same key.
T_RC StoreFxHead(const T_FxHead* pFxHead, T_Control* pControl) {
    return Stored(StoPut(E_itemEffect, pFxHead->uNumber, 0, pFxHead, nullptr), pControl);
}

T_RC StoreFxStep(uint16_t uPage, const T_FxStep* pFxStep, T_Control* pControl) {
    return Stored(StoPut(E_itemEffect, uPage, pFxStep->uStep, pFxStep, pControl->pChans), pControl);
}

T_RC GetCueStore(uint16_t uPage, uint32_t ulNumber, T_Cue* pCue, T_Chans* pChans) {
    // Narrowed before the key is built, because CueKey has 16 bits for the number: 65541 looks up
    // cue 5.
    const auto number = static_cast<uint16_t>(ulNumber);
    bool bDefault = false;
    // The part is read from the caller's record while the key is built, before Fetch overwrites
    // that record.
    const T_RC rc =
        Fetch(E_itemCue, uPage, CueKey(number, pCue->uPart), pCue, pChans, DefCue, bDefault);
    if (bDefault) {
        pCue->uPage = uPage;
        pCue->uNumber = number;
    }
    return rc;
}

T_RC GetGroupStore(uint16_t uPage, uint32_t ulNumber, T_Group* pGroup, T_Chans* pChans) {
    bool bDefault = false;
    const T_RC rc = Fetch(E_itemGroup, uPage, ulNumber, pGroup, pChans, DefGroup, bDefault);
    if (bDefault) {
        pGroup->uPage = uPage;
        pGroup->uNumber = static_cast<uint16_t>(ulNumber);
    }
    return rc;
}

T_RC GetSubStore(uint16_t uPage, uint32_t ulNumber, T_Sub* pSub, T_Chans* pChans) {
    bool bDefault = false;
    const T_RC rc = Fetch(E_itemSub, uPage, ulNumber, pSub, pChans, DefSub, bDefault);
    if (bDefault) {
        pSub->uPage = uPage;
        pSub->uNumber = static_cast<uint16_t>(ulNumber);
    }
    return rc;
}

T_RC GetProfileStore(uint16_t uPage, uint32_t ulNumber, T_Profile* pProfile) {
    bool bDefault = false;
    const T_RC rc = Fetch(E_itemProfile, uPage, ulNumber, pProfile, nullptr, DefProfile, bDefault);
    if (bDefault) pProfile->uNumber = static_cast<uint16_t>(ulNumber);
    return rc;
}

T_RC GetFxHeadStore(uint16_t uPage, uint32_t ulNumber, T_FxHead* pFxHead) {
    bool bDefault = false;
    const T_RC rc = Fetch(E_itemEffect, uPage, ulNumber, pFxHead, nullptr, DefFxHead, bDefault);
    // The effect number is the page here, so the default takes its number from uPage; ulNumber
    // served only as the key.
    if (bDefault) pFxHead->uNumber = uPage;
    return rc;
}

T_RC GetFxStepStore(uint16_t uPage, uint32_t ulNumber, T_FxStep* pFxStep, T_Chans* pChans) {
    bool bDefault = false;
    const T_RC rc = Fetch(E_itemEffect, uPage, ulNumber, pFxStep, pChans, DefStep, bDefault);
    if (bDefault) pFxStep->uStep = static_cast<uint16_t>(ulNumber);
    return rc;
}
