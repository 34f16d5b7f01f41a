// Cue keywords. "CUE" opens a cue in the item buffer; its secondary records
// fill it; "PART" splits it into parts, each stored as one record (key
// CueKey(number, part), on the cue's page) with the levels collected for it.
//
//   CUE number [page]          number in tenths (0.1 .. 999.9); only the cues
//                              of the page the conversion reads (1 unless
//                              the front end chose another) are taken
//   PART n                     1..12; only before any other secondary record
//                              of the cue, or after a PART
//   UP time [delay]            DOWN time [delay]            FOLLOWON time
//   LINK cue                   $$REMOTE cue                 TEXT text
//   $$EFFECT n | $$MACRO n     one or the other, 1..999
//   $$PROFILE up [down]        $$LOOPCOUNT n
//   $$BLOCKED | $$TRACKING     $$SPLITFADER
//   CHAN, $$ATTR, $$PRFOCUS    the part's levels
#include "alq/alqread/action_support.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/keyword_actions.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/str_printf.h"
#include "alq/store/typed_access.h"

namespace {

using quillary::AlqReport;

constexpr uint16_t CUE_NUMBER_MAX = 9999; // tenths: cue 999.9
constexpr uint16_t PART_MAX = 12;
constexpr uint16_t REFERENCE_MAX = 999; // effects, macros, profiles, loops

uint16_t Report(T_Control* pControl, uint16_t code, const char* detail) {
    return static_cast<uint16_t>(AlqReport(pControl, code, detail));
}

T_Cue* OpenCue(T_Control* pControl) {
    T_EveryItem* item = quillary::OpenItem(pControl, E_itemCue);
    return item ? &item->Cue : nullptr;
}

// A cue starts an effect or a macro, never both: reads the effect's number
// (bEffect) or the macro's unless the other one is already set. The record is
// packed: its fields are read and assigned by name, never through a pointer.
uint16_t CueStarts(T_Control* pControl, bool bEffect) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    const uint16_t other = bEffect ? pCue->uMacro : pCue->uEffect;
    if (other != U16_NONE) return Report(pControl, ErrCUEMACROFX, pControl->pLastStr);
    uint16_t n = 0;
    if (uint16_t rc = quillary::ReadRanged(pControl, 1, REFERENCE_MAX, &n)) return rc;
    if (bEffect)
        pCue->uEffect = n;
    else
        pCue->uMacro = n;
    return 0;
}

// The part's own values go back to their start values; number, page, the
// delays and the part status carry over to the next part.
void ResetForNextPart(T_Cue* pCue) {
    pCue->eQMode = E_QTracking;
    pCue->timeFollowOn = TIME_NONE;
    pCue->timeUp = TIME_NONE;
    pCue->timeDown = TIME_NONE;
    pCue->uEffect = U16_NONE;
    pCue->uMacro = U16_NONE;
    pCue->uLoops = 0;
    pCue->uLink = 0;
    pCue->uRemote = 0;
    pCue->uProfileAttr = 0;
    pCue->uProfileUp = 0;
    pCue->uProfileDown = 0;
    pCue->bSplitFader = 0;
    pCue->sText[0] = '\0';
    pCue->uPart = 0;
}

// A cue number in tenths, 0.1 to 999.9; false with the severity of the
// report made.
bool ReadCueNumber(T_Control* pControl, uint16_t* puNumber, uint16_t* puSeverity) {
    if (GetFldTenths(pControl, puNumber) != E_typeNum) {
        *puSeverity = Report(pControl, ErrNO_CUENUM, pControl->pLastStr);
        return false;
    }
    if (*puNumber == 0 || *puNumber > CUE_NUMBER_MAX) {
        *puSeverity = Report(pControl, ErrINV_QG_NUM, pControl->pLastStr);
        return false;
    }
    return true;
}

// The page of a "CUE" record, 1 when none is given. The console has one cue
// list: the cues of the page the conversion reads (ConvertOptions.uCuePage)
// go into it, as page 1; a cue of another page is refused with ErrPAGE and
// the page as detail, the same report for every cue of that page, so that a
// front end can count them in one line.
void ReadCuePage(quillary::Opening* pOpening) {
    T_Control* pControl = pOpening->pControl;
    char field[ALQ_FIELD_BUFFER];
    uint32_t page = 1;
    switch (GetFldStr(pControl, field, sizeof field)) {
    case E_typeNull:
        break;
    case E_typeNum:
        // Read in full: page 65537 must not pass as page 1.
        page = quillary::DecimalValue(field);
        if (page != 0) break;
        [[fallthrough]];
    default:
        pOpening->Report(ErrPAGE, pControl->pLastStr);
        return;
    }
    if (page != ConvertOptions.uCuePage)
        pOpening->Report(ErrPAGE, quillary::StrPrintf("%u", page).c_str());
}

// UP and DOWN: the main time (also the other direction's while that is not
// given) and an optional delay.
uint16_t CueFade(T_Control* pControl, bool bUp) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    uint32_t time = 0;
    if (uint16_t rc = quillary::ReadTime(pControl, &time)) return rc;
    if (bUp) {
        pCue->timeUp = time;
        if (pCue->timeDown == TIME_NONE) pCue->timeDown = time;
        pCue->timeUpDelay = 0;
    } else {
        pCue->timeDown = time;
        if (pCue->timeUp == TIME_NONE) pCue->timeUp = time;
        pCue->timeDownDelay = 0;
    }
    uint32_t delay = 0;
    switch (GetFldTime(pControl, &delay)) {
    case E_typeNull:
        return 0;
    case E_typeNum:
        if (bUp)
            pCue->timeUpDelay = delay;
        else
            pCue->timeDownDelay = delay;
        return 0;
    default:
        return Report(pControl, ErrTIME, pControl->pLastStr);
    }
}

// LINK and $$REMOTE: the number of another cue.
uint16_t CueReference(T_Control* pControl, bool bLink) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    uint16_t number = 0;
    uint16_t severity = 0;
    if (!ReadCueNumber(pControl, &number, &severity)) return severity;
    if (bLink)
        pCue->uLink = number;
    else
        pCue->uRemote = number;
    return 0;
}

} // namespace

uint16_t CueNew(T_Control* pControl) {
    if (!quillary::NoItemOpen(pControl)) return E_statFatal;
    quillary::Opening opening{pControl};
    uint16_t number = 0;
    uint16_t page = 1;
    uint16_t severity = 0;
    if (!ReadCueNumber(pControl, &number, &severity))
        opening.Refused(severity);
    else
        ReadCuePage(&opening);
    if (!opening.bReported) {
        pControl->uCuePage = page;
        T_Cue& cue = pControl->pItem->Cue;
        cue = DefCue;
        cue.uNumber = number;
        cue.uPage = page;
        cue.eQMode = pControl->eQMode;
        pControl->eItemType = E_itemCue;
    }
    return opening.Finish();
}

uint16_t CueDone(T_Control* pControl) {
    if (pControl->eItemType != E_itemCue) return 0;
    uint16_t result = 0;
    if (!pControl->bSkipSeconds) result = CuePartDone(pControl);
    ClearChans(pControl->pChans);
    pControl->eItemType = E_itemNone;
    return result;
}

uint16_t CuePartDone(T_Control* pControl) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    uint16_t result = 0;
    if (pCue->uPart == 0) {
        result = Report(pControl, ErrPART, "");
    } else {
        std::string duplicate =
            quillary::StrPrintf("Cue %d.%d", pCue->uNumber / 10, pCue->uNumber % 10);
        result = quillary::StoreItem(pControl, E_itemCue, pCue->uPage,
                                     CueKey(pCue->uNumber, pCue->uPart), pCue, pControl->pChans,
                                     duplicate);
    }
    // A refused part's values are dropped with its levels.
    ResetForNextPart(pCue);
    ClearChans(pControl->pChans);
    return result;
}

uint16_t CuePart(T_Control* pControl) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    if (pCue->ePartStat == E_partIgnore) return 0;
    if (pCue->ePartStat == E_partNone && pControl->uSecKeys != 0) {
        pCue->ePartStat = E_partIgnore;
        return Report(pControl, ErrNO_PART, "");
    }
    bool bFirst = true;
    if (pControl->uSecKeys != 0) {
        CuePartDone(pControl);
        bFirst = false;
    }
    // A refused number leaves part 0: the part collects its records and is
    // refused when it is stored.
    pCue->ePartStat = bFirst ? E_partFirst : E_partOther;
    pCue->uPart = 0;
    uint16_t part = 0;
    if (uint16_t rc = quillary::ReadRanged(pControl, 1, PART_MAX, &part)) return rc;
    pCue->uPart = part;
    return 0;
}

uint16_t CueUp(T_Control* pControl) {
    return CueFade(pControl, true);
}

uint16_t CueDown(T_Control* pControl) {
    return CueFade(pControl, false);
}

uint16_t CueFollow(T_Control* pControl) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    uint32_t time = 0;
    if (uint16_t rc = quillary::ReadTime(pControl, &time)) return rc;
    pCue->timeFollowOn = time;
    return 0;
}

uint16_t CueLink(T_Control* pControl) {
    return CueReference(pControl, true);
}

uint16_t CueRemote(T_Control* pControl) {
    return CueReference(pControl, false);
}

uint16_t CueText(T_Control* pControl) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    GetFldText(pControl, pCue->sText, TEXT_SIZE);
    return 0;
}

uint16_t CueEffect(T_Control* pControl) {
    return CueStarts(pControl, true);
}

uint16_t CueMacro(T_Control* pControl) {
    return CueStarts(pControl, false);
}

uint16_t CueProfile(T_Control* pControl) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    uint16_t up = 0;
    if (uint16_t rc = quillary::ReadRanged(pControl, 1, REFERENCE_MAX, &up)) return rc;
    pCue->uProfileUp = up;
    pCue->uProfileDown = up;
    uint16_t down = 0;
    switch (GetFldVal(pControl, &down)) {
    case E_typeNull:
        return 0;
    case E_typeNum:
        pCue->uProfileDown = down;
        return 0;
    default:
        return Report(pControl, ErrINTEGER, pControl->pLastStr);
    }
}

uint16_t CueLoop(T_Control* pControl) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    uint16_t n = 0;
    if (uint16_t rc = quillary::ReadRanged(pControl, 1, REFERENCE_MAX, &n)) return rc;
    pCue->uLoops = n;
    return 0;
}

uint16_t CueBlock(T_Control* pControl) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    pCue->eQMode = E_QBlocking;
    return 0;
}

uint16_t CueTrack(T_Control* pControl) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    pCue->eQMode = E_QTracking;
    return 0;
}

uint16_t CueSplit(T_Control* pControl) {
    T_Cue* pCue = OpenCue(pControl);
    if (pCue == nullptr) return E_statFatal;
    pCue->bSplitFader = 1;
    return 0;
}
