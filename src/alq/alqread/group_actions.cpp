// Group keywords.
//
//   GROUP number [page]        number in tenths (0.1 .. 999.9), page 1 only
//   TEXT text
//   CHAN, $$ATTR, $$PRFOCUS    the group's levels
#include "alq/alqread/action_support.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/keyword_actions.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/core/str_printf.h"
#include "alq/store/typed_access.h"

namespace {
// Zero is refused separately in GroupNew, because this bound covers only the upper end.
constexpr uint16_t GROUP_NUMBER_MAX = 9999; // tenths: group 999.9
} // namespace

uint16_t GroupNew(T_Control* pControl) {
    if (!quillary::NoItemOpen(pControl)) return E_statFatal;
    quillary::Opening opening{pControl};
    uint16_t number = 0;
    // The number is held in tenths, so group 12.5 arrives as 125. Zero needs its own test, being
    // below the smallest group, 0.1.
    if (GetFldTenths(pControl, &number) != E_typeNum || number == 0 || number > GROUP_NUMBER_MAX) {
        opening.Report(ErrINV_QG_NUM, pControl->pLastStr);
    } else {
        // The page is read only after a good number, so a record gets at most one of the two
        // reports. A missing page is accepted; "GROUP 5 2" gives ErrPAGE.
        uint16_t page = 0;
        T_Type type = GetFldVal(pControl, &page);
        if (type != E_typeNull && (type != E_typeNum || page != 1))
            opening.Report(ErrPAGE, pControl->pLastStr);
    }
    if (!opening.bReported) {
        pControl->uGrpPage = 1;
        T_Group& group = pControl->pItem->Group;
        // The defaults must go in before the number, or the copy would overwrite it. The page that
        // GroupDone later passes on is not set here but comes from DefGroup.
        group = DefGroup;
        group.uNumber = number;
        pControl->eItemType = E_itemGroup;
    }
    return opening.Finish();
}

uint16_t GroupText(T_Control* pControl) {
    T_EveryItem* item = quillary::OpenItem(pControl, E_itemGroup);
    if (item == nullptr) return E_statFatal;
    GetFldText(pControl, item->Group.sText, TEXT_SIZE);
    return 0;
}

uint16_t GroupDone(T_Control* pControl) {
    // A refused GROUP record never sets eItemType, so there is nothing to store and closing is a
    // harmless 0.
    if (pControl->eItemType != E_itemGroup) return 0;
    const T_Group& group = pControl->pItem->Group;
    return quillary::CloseItem(pControl, E_itemGroup, group.uPage, group.uNumber, &group, true,
                               quillary::StrPrintf("Group %d", group.uNumber));
}
