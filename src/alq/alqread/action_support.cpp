/*
 * Lets keyword actions open, fill and store one item at a time through the shared T_Control. An
 * opening action checks NoItemOpen, gathers any refusal in an Opening and ends with Finish; the
 * bSkipSeconds it sets tells CloseItem whether to store the record. The field readers turn a bad
 * field into a report and return its severity.
 */
#include "alq/alqread/action_support.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/store/store_files.h"

#include <algorithm>

namespace quillary {

T_EveryItem* OpenItem(T_Control* pControl, T_Item eKind) {
    if (pControl->eItemType != eKind || pControl->pItem == nullptr) {
        SH_ASSERT_FAILED();
        return nullptr;
    }
    return pControl->pItem;
}

bool NoItemOpen(T_Control* pControl) {
    // The buffer must exist even while nothing is open: CueNew goes on to write its defaults
    // through pItem.
    if (pControl->eItemType != E_itemNone || pControl->pItem == nullptr) {
        SH_ASSERT_FAILED();
        return false;
    }
    return true;
}

void Opening::Report(uint16_t code, const char* detail) {
    Refused(static_cast<uint16_t>(AlqReport(pControl, code, detail)));
}

void Opening::Refused(uint16_t uSeverity) {
    // Kept apart from uOutcome, so a report of severity 0 still refuses the item.
    bReported = true;
    uOutcome = uSeverity;
}

uint16_t Opening::Finish() {
    // Written on success too, which clears the flag left by an earlier refused opening.
    pControl->bSkipSeconds = bReported ? 1 : 0;
    return uOutcome;
}

uint16_t StoreItem(T_Control* pControl, T_Item eFileKind, uint16_t uPage, uint32_t ulKey,
                   const void* pRecord, T_Chans* pChans, const std::string& sDuplicate) {
    switch (StoPut(eFileKind, uPage, ulKey, pRecord, pChans)) {
    case RC_OK:
        return 0;
    case RC_DUPLICATE:
        AlqReport(pControl, ErrDUPLICATE, sDuplicate.c_str());
        return 0;
    case RC_MEMORY:
        return static_cast<uint16_t>(AlqReport(pControl, ErrMEMORY, ""));
    default:
        return static_cast<uint16_t>(AlqReport(pControl, ErrINTFILE, ""));
    }
}

uint16_t CloseItem(T_Control* pControl, T_Item eFileKind, uint16_t uPage, uint32_t ulKey,
                   const void* pRecord, bool bLevels, const std::string& sDuplicate) {
    T_Chans* pChans = bLevels ? pControl->pChans : nullptr;
    uint16_t result = 0;
    if (!pControl->bSkipSeconds)
        result = StoreItem(pControl, eFileKind, uPage, ulKey, pRecord, pChans, sDuplicate);
    // Cleared after StoreItem has been given the list, and for a refused item as well; otherwise
    // its levels would pass to the next item.
    if (pChans != nullptr) ClearChans(pChans);
    pControl->eItemType = E_itemNone;
    return result;
}

uint16_t ReadRanged(T_Control* pControl, uint16_t uMin, uint16_t uMax, uint16_t* puVal) {
    uint16_t v = 0;
    if (GetFldVal(pControl, &v) != E_typeNum)
        return static_cast<uint16_t>(AlqReport(pControl, ErrINTEGER, pControl->pLastStr));
    // The caller's value is written after both checks, so a refused field leaves it unchanged.
    if (v < uMin || v > uMax)
        return static_cast<uint16_t>(AlqReport(pControl, ErrVALUE, pControl->pLastStr));
    *puVal = v;
    return 0;
}

uint16_t ReadTime(T_Control* pControl, uint32_t* puTime) {
    if (GetFldTime(pControl, puTime) != E_typeNum)
        return static_cast<uint16_t>(AlqReport(pControl, ErrTIME, pControl->pLastStr));
    return 0;
}

} // namespace quillary
