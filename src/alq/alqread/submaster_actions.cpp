// Submaster keywords.
//
//   SUB number [page]          1..200, page 1..6
//   UP time  DOWN time         no delays
//   TEXT text
//   $$INHIBIT  $$OVERRANGE  $$NOBUMP  $$BUMPIND  $$BUMPOUT  $$BUMPQUICKLOAD
//   $$LOADEFFECT n             1..999
//   $$LOADGROUP g              group in tenths
//   CHAN, $$ATTR, $$PRFOCUS    the submaster's levels
#include "alq/alqread/action_support.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/keyword_actions.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/core/str_printf.h"
#include "alq/store/typed_access.h"

namespace {

using quillary::AlqReport;

constexpr uint16_t SUB_NUMBER_MAX = 200;
constexpr uint16_t SUB_PAGE_MAX = 6;
constexpr uint16_t EFFECT_MAX = 999;
constexpr uint16_t MACRO_MAX = 999;
constexpr uint16_t GROUP_NUMBER_MAX = 9999; // tenths

T_Sub* OpenSub(T_Control* pControl) {
    T_EveryItem* item = quillary::OpenItem(pControl, E_itemSub);
    return item ? &item->Sub : nullptr;
}

// A time also fills the other direction while that is still TIME_NONE: on a record with neither
// set, UP 5 sets both, and a later DOWN 3 changes only the down time. The field is read before
// anything is assigned, so a faulty time leaves both as they were.
uint16_t SubFade(T_Control* pControl, bool bUp) {
    T_Sub* pSub = OpenSub(pControl);
    if (pSub == nullptr) return E_statFatal;
    uint32_t time = 0;
    if (uint16_t rc = quillary::ReadTime(pControl, &time)) return rc;
    if (bUp) {
        pSub->timeUp = time;
        if (pSub->timeDown == TIME_NONE) pSub->timeDown = time;
    } else {
        pSub->timeDown = time;
        if (pSub->timeUp == TIME_NONE) pSub->timeUp = time;
    }
    return 0;
}

// Checks for an open submaster once for all the simple keywords, so `apply` can rely on getting a
// record and needs no test of its own.
template <typename Apply> uint16_t SubSetting(T_Control* pControl, Apply apply) {
    T_Sub* pSub = OpenSub(pControl);
    if (pSub == nullptr) return E_statFatal;
    apply(*pSub);
    return 0;
}

// The number of an effect or macro the submaster loads, 1..max, handed to
// `keep` with the record. The record is packed: its fields are assigned by
// name, never through a pointer to one of them.
template <typename Keep> uint16_t SubReference(T_Control* pControl, uint16_t max, Keep keep) {
    T_Sub* pSub = OpenSub(pControl);
    if (pSub == nullptr) return E_statFatal;
    uint16_t n = 0;
    if (uint16_t rc = quillary::ReadRanged(pControl, 1, max, &n)) return rc;
    keep(*pSub, n);
    return 0;
}

} // namespace

// Number and page are read first, and the record is built only when nothing was reported; a bad
// number skips the page field altogether. After a report, uSubPage, the record and eItemType are
// left alone here, and Finish supplies the return value.
uint16_t SubNew(T_Control* pControl) {
    if (!quillary::NoItemOpen(pControl)) return E_statFatal;
    quillary::Opening opening{pControl};
    uint16_t number = 0;
    uint16_t page = 1;
    if (GetFldVal(pControl, &number) != E_typeNum) {
        opening.Report(ErrARG, pControl->pLastStr);
    } else if (number == 0 || number > SUB_NUMBER_MAX) {
        opening.Report(ErrVALUE, pControl->pLastStr);
    } else {
        T_Type type = GetFldVal(pControl, &page);
        // A missing page means page 1. It is assigned again because GetFldVal was handed the
        // variable.
        if (type == E_typeNull)
            page = 1;
        else if (type != E_typeNum || page < 1 || page > SUB_PAGE_MAX)
            opening.Report(ErrPAGE, pControl->pLastStr);
    }
    if (!opening.bReported) {
        pControl->uSubPage = page;
        T_Sub& sub = pControl->pItem->Sub;
        // The defaults overwrite the whole record, so nothing of the item before it stays. Number
        // and page therefore have to be set after this line.
        sub = DefSub;
        sub.uNumber = number;
        sub.uPage = page;
        // Set last: from here on the record counts as an open submaster, which SubDone tests for.
        pControl->eItemType = E_itemSub;
    }
    return opening.Finish();
}

uint16_t SubUp(T_Control* pControl) {
    return SubFade(pControl, true);
}
uint16_t SubDown(T_Control* pControl) {
    return SubFade(pControl, false);
}

uint16_t SubText(T_Control* pControl) {
    return SubSetting(pControl, [&](T_Sub& s) { GetFldText(pControl, s.sText, TEXT_SIZE); });
}
uint16_t SubInhibit(T_Control* pControl) {
    return SubSetting(pControl, [](T_Sub& s) { s.bInhibit = 1; });
}
uint16_t SubOverRange(T_Control* pControl) {
    return SubSetting(pControl, [](T_Sub& s) { s.bOverRange = 1; });
}
// The four bump keywords write the same field, so the last one in the item wins. Inhibit and
// overrange are flags of their own and combine with any of them.
uint16_t SubNoBump(T_Control* pControl) {
    return SubSetting(pControl, [](T_Sub& s) { s.eBumpMode = E_BumpNone; });
}
uint16_t SubBumpInd(T_Control* pControl) {
    return SubSetting(pControl, [](T_Sub& s) { s.eBumpMode = E_BumpInd; });
}
uint16_t SubBumpOut(T_Control* pControl) {
    return SubSetting(pControl, [](T_Sub& s) { s.eBumpMode = E_BumpOut; });
}
uint16_t SubBumpQuick(T_Control* pControl) {
    return SubSetting(pControl, [](T_Sub& s) { s.eBumpMode = E_BumpQuickLoad; });
}

uint16_t SubLoadEffect(T_Control* pControl) {
    return SubReference(pControl, EFFECT_MAX, [](T_Sub& s, uint16_t n) { s.uEffect = n; });
}

// Reads tenths, so it cannot go through SubReference, which reads whole numbers: group 12.5 is
// held as 125, and the limit of 9999 is group 999.9. uGroup changes only after the check.
uint16_t SubLoadGroup(T_Control* pControl) {
    T_Sub* pSub = OpenSub(pControl);
    if (pSub == nullptr) return E_statFatal;
    uint16_t group = 0;
    if (GetFldTenths(pControl, &group) != E_typeNum || group == 0 || group > GROUP_NUMBER_MAX)
        return static_cast<uint16_t>(AlqReport(pControl, ErrINV_QG_NUM, pControl->pLastStr));
    pSub->uGroup = group;
    return 0;
}

// The macro a submaster runs; the ALQ writer writes it, so it is read back.
uint16_t SubMacro(T_Control* pControl) {
    return SubReference(pControl, MACRO_MAX, [](T_Sub& s, uint16_t n) { s.uMacro = n; });
}

// Does nothing when the open item is of another kind. Otherwise the page and number come from the
// record itself, where SubNew put them after checking their ranges.
uint16_t SubDone(T_Control* pControl) {
    if (pControl->eItemType != E_itemSub) return 0;
    const T_Sub& sub = pControl->pItem->Sub;
    return quillary::CloseItem(pControl, E_itemSub, sub.uPage, sub.uNumber, &sub, true,
                               quillary::StrPrintf("Sub %d", sub.uNumber));
}
