// Effect keywords. "$EFFECT n" opens an effect; the records before the
// first "$$STEP" describe its head, each "$$STEP n" starts a step. The head
// is stored as record 0 and step n as record n of the store page that is
// the effect number; a step carries the levels collected for it.
//
//   $EFFECT n                  0..999
//   $$HIGH level  $$LOW level  percent, 0..100            (head or step)
//   $$IN t  $$DWELL t  $$OUT t  $$INDWELLOUT in dwell out  $$STEPTIME t  $$TIME t
//                                                         (head or step)
//   $$NEGATIVE $$ALTERNATE $$LEVRANDOM  $$BUILD  $$REVERSE $$BOUNCE $$RANDOM
//   TEXT text                                             (head only)
//   $$STEP n                   1..99
//   CHAN, $$ATTR, $$PRFOCUS, $$CONTROL text               (the step's levels)
#include "alq/alqread/action_support.h"
#include "alq/alqread/control_text_parser.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/keyword_actions.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/core/str_printf.h"

#include <cstring>

namespace {

using quillary::AlqReport;

constexpr uint16_t EFFECT_MAX = 999;
constexpr uint16_t STEP_MAX = 99;
constexpr uint16_t PERCENT_FULL = 100;
// Times here are tenths of a second, as GetFldTime returns them, so a head starts with 0.1 s in
// each of its four times.
constexpr uint32_t HEAD_START_TIME = 1;

// Gives null when OpenItem yields no item; the callers turn that into E_statFatal before they
// touch the effect.
T_Effect* OpenEffect(T_Control* pControl) {
    T_EveryItem* item = quillary::OpenItem(pControl, E_itemEffect);
    return item ? &item->Effect : nullptr;
}

// Step number 0 means that no step is open, which FxStepDone tests before storing. Levels and
// times get "not given" markers because 0 percent is a legal level and must stay distinguishable.
// The record's eItem is left alone; FxNew sets it once.
void ResetStep(T_FxStep& step) {
    step.uStep = 0;
    step.uHigh = U16_NOT_GIVEN;
    step.uLow = U16_NOT_GIVEN;
    step.timeStep = TIME_FX_NONE;
    step.timeFadeIn = TIME_FX_NONE;
    step.timeDwell = TIME_FX_NONE;
    step.timeFadeOut = TIME_FX_NONE;
}

// Applies a value keyword to the head before the first step, to the current
// step afterwards.
template <typename Apply> void HeadOrStep(T_Effect* pEffect, Apply apply) {
    // FxStepDone sets bHeadDone at the first "$$STEP". Head and step are different types, so the
    // callers pass generic lambdas that touch only fields both have.
    if (!pEffect->Head.bHeadDone)
        apply(pEffect->Head);
    else
        apply(pEffect->Step);
}

uint16_t FxLevel(T_Control* pControl, bool bHigh) {
    T_Effect* pEffect = OpenEffect(pControl);
    if (pEffect == nullptr) return E_statFatal;
    uint16_t level = 0;
    // GetFldVal holds large numbers at 65535, so 70000 is refused here instead of wrapping to a
    // small value. Hexadecimal, text and absent fields fail the type test.
    if (GetFldVal(pControl, &level) != E_typeNum || level > PERCENT_FULL)
        return static_cast<uint16_t>(AlqReport(pControl, ErrLEVEL, pControl->pLastStr));
    HeadOrStep(pEffect, [&](auto& r) {
        if (bHigh)
            r.uHigh = level;
        else
            r.uLow = level;
    });
    return 0;
}

enum class FxTimeField { In, Dwell, Out, Step };

uint16_t FxSetTime(T_Control* pControl, FxTimeField field) {
    T_Effect* pEffect = OpenEffect(pControl);
    if (pEffect == nullptr) return E_statFatal;
    uint32_t time = 0;
    // A time that can't be read returns before HeadOrStep, so the earlier value stays.
    if (uint16_t rc = quillary::ReadTime(pControl, &time)) return rc;
    HeadOrStep(pEffect, [&](auto& r) {
        switch (field) {
        case FxTimeField::In:
            r.timeFadeIn = time;
            break;
        case FxTimeField::Dwell:
            r.timeDwell = time;
            break;
        case FxTimeField::Out:
            r.timeFadeOut = time;
            break;
        case FxTimeField::Step:
            r.timeStep = time;
            break;
        }
    });
    return 0;
}

// Head-only settings change the item buffer; once the head is stored they
// no longer reach it.
template <typename Apply> uint16_t FxHeadSetting(T_Control* pControl, Apply apply) {
    T_Effect* pEffect = OpenEffect(pControl);
    if (pEffect == nullptr) return E_statFatal;
    apply(pEffect->Head);
    return 0;
}

} // namespace

uint16_t FxNew(T_Control* pControl) {
    if (!quillary::NoItemOpen(pControl)) return E_statFatal;
    quillary::Opening opening{pControl};
    uint16_t number = 0;
    // The type is tested as well as the value: with no field at all, number would still be 0, a
    // legal effect number.
    if (GetFldVal(pControl, &number) != E_typeNum)
        opening.Report(ErrARG, pControl->pLastStr);
    else if (number > EFFECT_MAX)
        opening.Report(ErrEFFECT, pControl->pLastStr);
    // After a report neither the effect nor eItemType is set up here.
    if (!opening.bReported) {
        T_Effect& fx = pControl->pItem->Effect;
        // Must come before the defaults below; it also leaves sText empty for an effect without a
        // TEXT record.
        std::memset(&fx, 0, sizeof fx);
        fx.eItem = E_itemEffect;
        fx.Head.eItem = E_itemFxHead;
        fx.Head.uNumber = number;
        fx.Head.eFxLevel = E_FxLevelNorm;
        fx.Head.eFxMAS = E_FxMASFader;
        fx.Head.eFxUser = E_FxUserAuto;
        fx.Head.eFxType = E_FxTypeChase;
        fx.Head.eFxDir = E_FxDirForward;
        // The head starts with real values, not markers, so an effect that gives no levels runs
        // from 0 to 100 percent.
        fx.Head.uHigh = PERCENT_FULL;
        fx.Head.uLow = 0;
        fx.Head.timeStep = HEAD_START_TIME;
        fx.Head.timeFadeIn = HEAD_START_TIME;
        fx.Head.timeDwell = HEAD_START_TIME;
        fx.Head.timeFadeOut = HEAD_START_TIME;
        fx.Head.bHeadDone = 0;
        fx.Step.eItem = E_itemFxStep;
        // Needed after the memset, whose zeros would read as given levels of 0 percent.
        ResetStep(fx.Step);
        pControl->eItemType = E_itemEffect;
    }
    return opening.Finish();
}

// Stores whatever is pending: the head on the first call, the current step on later ones. For
// "$EFFECT 5", "$$STEP 1", "$$STEP 2", the first "$$STEP" stores record 0, the second stores
// record 1, and FxDone stores record 2. An effect without steps gets its head stored by FxDone.
uint16_t FxStepDone(T_Control* pControl, T_FxHead* pFxHead, T_FxStep* pFxStep) {
    if (pFxHead == nullptr || pFxStep == nullptr) return E_statExcept;
    std::string duplicate = quillary::StrPrintf("Fx %d", pFxHead->uNumber);
    uint16_t result = 0;
    if (!pFxHead->bHeadDone) {
        result = quillary::StoreItem(pControl, E_itemEffect, pFxHead->uNumber, 0, pFxHead, nullptr,
                                     duplicate);
        // Set whatever StoreItem returned, so the head is tried once and later values go to the
        // step.
        pFxHead->bHeadDone = 1;
    } else if (pFxStep->uStep != 0) {
        result = quillary::StoreItem(pControl, E_itemEffect, pFxHead->uNumber, pFxStep->uStep,
                                     pFxStep, pControl->pChans, duplicate);
    }
    // Levels given before the first step, or to a refused step, go with it.
    ClearChans(pControl->pChans);
    // Back to step number 0, so the next call stores nothing unless FxStep has accepted a number
    // in between. This runs after a failed store too, keeping old values out of the next step.
    ResetStep(*pFxStep);
    return result;
}

// Closes the open effect and stores its last step, which no further "$$STEP" would store. Does
// nothing when another item type, or none, is open.
uint16_t FxDone(T_Control* pControl) {
    if (pControl->eItemType != E_itemEffect) return 0;
    if (!pControl->bSkipSeconds) {
        T_Effect& fx = pControl->pItem->Effect;
        FxStepDone(pControl, &fx.Head, &fx.Step);
    }
    // With bSkipSeconds set FxStepDone is not called, so the collected levels have to be dropped
    // here.
    ClearChans(pControl->pChans);
    pControl->eItemType = E_itemNone;
    return 0;
}

uint16_t FxStep(T_Control* pControl) {
    T_Effect* pEffect = OpenEffect(pControl);
    if (pEffect == nullptr) return E_statFatal;
    // The previous step must be stored before the new number is read, since both use the same
    // buffer.
    if (uint16_t rc = FxStepDone(pControl, &pEffect->Head, &pEffect->Step)) return rc;
    uint16_t n = 0;
    // The range starts at 1 because record 0 is the head. A refused number leaves uStep at 0, so
    // what follows it is never stored.
    if (uint16_t rc = quillary::ReadRanged(pControl, 1, STEP_MAX, &n)) return rc;
    pEffect->Step.uStep = n;
    return 0;
}

uint16_t FxHigh(T_Control* pControl) {
    return FxLevel(pControl, true);
}
uint16_t FxLow(T_Control* pControl) {
    return FxLevel(pControl, false);
}
uint16_t FxIn(T_Control* pControl) {
    return FxSetTime(pControl, FxTimeField::In);
}
uint16_t FxDwell(T_Control* pControl) {
    return FxSetTime(pControl, FxTimeField::Dwell);
}
uint16_t FxOut(T_Control* pControl) {
    return FxSetTime(pControl, FxTimeField::Out);
}
uint16_t FxStepTime(T_Control* pControl) {
    return FxSetTime(pControl, FxTimeField::Step);
}
// Sets the same field as FxStepTime; when both keywords are given, the later one counts.
uint16_t FxTime(T_Control* pControl) {
    return FxSetTime(pControl, FxTimeField::Step);
}

uint16_t FxInDwellOut(T_Control* pControl) {
    T_Effect* pEffect = OpenEffect(pControl);
    if (pEffect == nullptr) return E_statFatal;
    uint32_t in = 0, dwell = 0, out = 0;
    // All three times are read into locals first, so a bad or absent one changes nothing. "1 2.5
    // 3" gives 10, 25 and 30 tenths.
    if (GetFldTime(pControl, &in) != E_typeNum || GetFldTime(pControl, &dwell) != E_typeNum ||
        GetFldTime(pControl, &out) != E_typeNum)
        return static_cast<uint16_t>(AlqReport(pControl, ErrTIME, pControl->pLastStr));
    HeadOrStep(pEffect, [&](auto& r) {
        r.timeFadeIn = in;
        r.timeDwell = dwell;
        r.timeFadeOut = out;
    });
    return 0;
}

uint16_t FxNegative(T_Control* pControl) {
    return FxHeadSetting(pControl, [](T_FxHead& h) { h.eFxLevel = E_FxLevelInv; });
}
uint16_t FxAlternate(T_Control* pControl) {
    // "$$NEGATIVE" then "$$ALTERNATE" is the inverted-first alternation.
    return FxHeadSetting(pControl, [](T_FxHead& h) {
        // The order of the keywords matters: "$$ALTERNATE" then "$$NEGATIVE" ends as E_FxLevelInv,
        // because FxNegative overwrites the field.
        h.eFxLevel = h.eFxLevel == E_FxLevelInv ? E_FxLevelInvNorm : E_FxLevelNormInv;
    });
}
uint16_t FxLevRandom(T_Control* pControl) {
    return FxHeadSetting(pControl, [](T_FxHead& h) { h.eFxLevel = E_FxLevelRnd; });
}
uint16_t FxBuild(T_Control* pControl) {
    return FxHeadSetting(pControl, [](T_FxHead& h) { h.eFxType = E_FxTypeBuild; });
}
uint16_t FxReverse(T_Control* pControl) {
    return FxHeadSetting(pControl, [](T_FxHead& h) { h.eFxDir = E_FxDirReverse; });
}
// Reverse, bounce and random share eFxDir, so they don't combine and the last one given holds.
uint16_t FxBounce(T_Control* pControl) {
    return FxHeadSetting(pControl, [](T_FxHead& h) { h.eFxDir = E_FxDirBounce; });
}
uint16_t FxRandom(T_Control* pControl) {
    return FxHeadSetting(pControl, [](T_FxHead& h) { h.eFxDir = E_FxDirRandom; });
}
uint16_t FxText(T_Control* pControl) {
    // GetFldText empties sText first, so a bare TEXT clears an earlier text. At most TEXT_SIZE - 1
    // characters are kept.
    return FxHeadSetting(pControl, [&](T_FxHead& h) { GetFldText(pControl, h.sText, TEXT_SIZE); });
}

uint16_t FxControl(T_Control* pControl) {
    T_Effect* pEffect = OpenEffect(pControl);
    if (pEffect == nullptr) return E_statFatal;
    char text[TEXT_SIZE];
    GetFldText(pControl, text, sizeof text);
    // The levels gather in pChans, which FxStepDone stores with the current step.
    ParseCtrl(pControl->pChans, text);
    return 0;
}
