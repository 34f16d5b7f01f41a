// Typed item access: store an item under its natural key, or fetch one by
// page and number, getting a complete default item when the store has none.
//
//   kind         file kind     page              key
//   cue part     E_itemCue     the cue's page    CueKey(uNumber, uPart)
//   group        E_itemGroup   the group's page  uNumber
//   submaster    E_itemSub     the sub's page    uNumber
//   profile      E_itemProfile 1                 uNumber
//   effect head  E_itemEffect  effect number     0
//   effect step  E_itemEffect  effect number     uStep
#pragma once

#include "alq/core/show_items.h"
#include "alq/store/chan_list.h"
#include "alq/store/store_files.h"

#include <cstdint>

// Store key of a cue part: ascending by cue number, then part. Any 16-bit
// part keeps its own key.
constexpr uint32_t CueKey(uint16_t uNumber, uint16_t uPart) {
    return uint32_t{uNumber} * 65536u + uPart;
}

// The default records handed out for missing items.
extern const T_Cue DefCue;
extern const T_Group DefGroup;
extern const T_Sub DefSub;
extern const T_Profile DefProfile;
extern const T_FxHead DefFxHead;
extern const T_FxStep DefStep;

// Store functions: 0 on success (a replaced item included). RC_MEMORY is
// reported as ErrMEMORY, any other failure as ErrINTFILE, and returned.
T_RC StoreCue(const T_Cue* pCue, T_Control* pControl);
T_RC StoreGroup(const T_Group* pGroup, T_Control* pControl);
T_RC StoreSub(const T_Sub* pSub, T_Control* pControl);
T_RC StoreProfile(const T_Profile* pProfile, T_Control* pControl);
T_RC StoreFxHead(const T_FxHead* pFxHead, T_Control* pControl);
// uPage is the effect number.
T_RC StoreFxStep(uint16_t uPage, const T_FxStep* pFxStep, T_Control* pControl);

// Fetch functions: the stored item, or the kind's default with its identity
// set (and 0). Lists given are cleared first, whatever the outcome.
// GetCueStore takes the part number from pCue->uPart.
T_RC GetCueStore(uint16_t uPage, uint32_t ulNumber, T_Cue* pCue, T_Chans* pChans);
T_RC GetGroupStore(uint16_t uPage, uint32_t ulNumber, T_Group* pGroup, T_Chans* pChans);
T_RC GetSubStore(uint16_t uPage, uint32_t ulNumber, T_Sub* pSub, T_Chans* pChans);
T_RC GetProfileStore(uint16_t uPage, uint32_t ulNumber, T_Profile* pProfile);
// uPage is the effect number; the head's key is 0.
T_RC GetFxHeadStore(uint16_t uPage, uint32_t ulNumber, T_FxHead* pFxHead);
T_RC GetFxStepStore(uint16_t uPage, uint32_t ulNumber, T_FxStep* pFxStep, T_Chans* pChans);
