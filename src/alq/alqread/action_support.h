// Helpers shared by the keyword actions of every item kind.
#pragma once

#include "alq/store/chan_list.h"
#include "alq/core/show_items.h"

#include <cstdint>
#include <string>

namespace quillary {

// The item buffer when an item of kind eKind is open; otherwise an internal
// assertion is reported and the result is null.
T_EveryItem* OpenItem(T_Control* pControl, T_Item eKind);

// True when no item is open (an opening action may start one); otherwise an
// internal assertion.
bool NoItemOpen(T_Control* pControl);

// The result of an opening action: the severity of the report it made, and
// whether it made one. An item opens only when nothing was reported.
struct Opening {
    T_Control* pControl;
    bool bReported = false;
    uint16_t uOutcome = 0;

    // The opening is refused with a report of this code ...
    void Report(uint16_t code, const char* detail);
    // ... or with a report already made, of this severity.
    void Refused(uint16_t uSeverity);
    // Sets bSkipSeconds (a refused opening skips the item's secondary
    // records) and returns the outcome.
    uint16_t Finish();
};

// Stores a finished record: RC_MEMORY is reported as ErrMEMORY and any other
// failure but RC_DUPLICATE as ErrINTFILE (their severity returned);
// RC_DUPLICATE (the record replaced an earlier one of the same key) is
// reported as ErrDUPLICATE with sDuplicate and returns 0.
uint16_t StoreItem(T_Control* pControl, T_Item eFileKind, uint16_t uPage, uint32_t ulKey,
                   const void* pRecord, T_Chans* pChans, const std::string& sDuplicate);

// Closes the open item: stores it unless its opening was refused (with the
// channel list when bLevels; such kinds then clear the list) and marks no
// item open. Returns the severity of the store's report.
uint16_t CloseItem(T_Control* pControl, T_Item eFileKind, uint16_t uPage, uint32_t ulKey,
                   const void* pRecord, bool bLevels, const std::string& sDuplicate);

// Reads a decimal field from uMin to uMax into *puVal: 0, or the severity of
// ErrINTEGER (not decimal) or ErrVALUE (out of range).
uint16_t ReadRanged(T_Control* pControl, uint16_t uMin, uint16_t uMax, uint16_t* puVal);

// Reads a time field: 0, or the severity of ErrTIME.
uint16_t ReadTime(T_Control* pControl, uint32_t* puTime);

} // namespace quillary
