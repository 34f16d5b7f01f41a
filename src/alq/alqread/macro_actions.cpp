// Macro keywords.
//
//   $MACRO n                   0..999
//   TEXT text                  the first one is the macro; later ones are
//                              reported and ignored
#include "alq/alqread/action_support.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/keyword_actions.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/core/str_printf.h"

#include <cstring>

namespace {
// Macro 0 is valid, unlike group 0 or profile 0.
constexpr uint16_t MACRO_MAX = 999;
constexpr uint16_t MACRO_PAGE = 1;
} // namespace

uint16_t MacroNew(T_Control* pControl) {
    if (!quillary::NoItemOpen(pControl)) return E_statFatal;
    quillary::Opening opening{pControl};
    uint16_t number = 0;
    // The type test is what catches a missing number: the variable starts at 0, which would
    // otherwise pass as macro 0.
    if (GetFldVal(pControl, &number) != E_typeNum || number > MACRO_MAX)
        opening.Report(ErrMACRO, pControl->pLastStr);
    if (!opening.bReported) {
        T_Macro& macro = pControl->pItem->Macro;
        // Besides removing leftovers, the zero fill empties sText, which MacroText takes to mean
        // that no text has been given yet. It must come before the fields below are set.
        std::memset(&macro, 0, sizeof macro);
        macro.eItem = E_itemMacro;
        macro.uNumber = number;
        pControl->eItemType = E_itemMacro;
    }
    return opening.Finish();
}

uint16_t MacroText(T_Control* pControl) {
    T_EveryItem* item = quillary::OpenItem(pControl, E_itemMacro);
    if (item == nullptr) return E_statFatal;
    // As long as sText is empty, a TEXT record counts as the first one. A later one is reported
    // but returns 0, so the reading goes on.
    if (item->Macro.sText[0] == '\0')
        GetFldText(pControl, item->Macro.sText, TEXT_SIZE);
    else
        quillary::AlqReport(pControl, ErrMACROTEXT, "");
    return 0;
}

// Macros have no levels: the channel list is left alone.
uint16_t MacroDone(T_Control* pControl) {
    // True after a refused $MACRO record, which leaves eItemType unset.
    if (pControl->eItemType != E_itemMacro) return 0;
    const T_Macro& macro = pControl->pItem->Macro;
    return quillary::CloseItem(pControl, E_itemMacro, MACRO_PAGE, macro.uNumber, &macro, false,
                               quillary::StrPrintf("Macro %d", macro.uNumber));
}
