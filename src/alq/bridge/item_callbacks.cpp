// Groups, submasters with their extras, effects with their steps, and
// profiles, each into the stored item.
#include "alq/bridge/bridge_support.h"
#include "alq/bridge/ksf_read_bridge.h"
#include "alq/core/utilities.h"
#include "alq/store/typed_access.h"
#include "lc/work_area.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace quillary::bridge;

constexpr std::uint16_t kGroupPage = 1;
constexpr std::uint16_t kProfilePage = 1;
constexpr std::uint32_t kStepsPerEffect = 100; // step handle = effect x 100 + step
// The step is the remainder of a division by 100, so it runs from 0 to 99. A remainder of 0 names
// no step, and lcPutFxStep refuses it.
constexpr std::uint32_t kLastStep = 99;
constexpr std::uint16_t kCfgInhibit = 0x0008;
constexpr std::uint16_t kNoneWord = 0xFFFF;
// Places of the macro and effect words in the User array of LC_SMCFG; lcCfgSM puts no other User
// word into the item.
constexpr int kCfgMacroWord = 1;
constexpr int kCfgEffectWord = 4;
// The complement is taken on a 32-bit value and cut back to a byte, leaving 0xEF: every bit of
// LType except 0x10 takes part in the choice of FxLevelOf.
constexpr std::uint8_t kFxLevelBits = static_cast<std::uint8_t>(~0x10u);

// Every record of a group, submaster, effect or profile carries its number
// as its handle.
bool Matches(const void* Rec, std::uint32_t hStruct, std::uint32_t Key) {
    // An absent record matches any key. Callers can therefore pass 0 as the handle of a null
    // record and still use one check for each of their optional records.
    return Rec == nullptr || hStruct == Key;
}

// A 16-bit "none" of the console is the item's none.
std::uint16_t NoneToItem(std::uint16_t Word) {
    return Word == kNoneWord ? U16_NONE : Word;
}

// Store pages run from 1 to STO_PAGE_MAX.
bool ValidPage(std::uint32_t Page) {
    // Callers test the page as a 32-bit number, before it is cut to the 16 bits the store calls
    // take.
    return Page >= 1 && Page <= STO_PAGE_MAX;
}

// --- groups ---

template <class Fn> std::uint16_t UpdateGroup(std::uint32_t hGroup, Fn Apply) {
    // Fetches the group, lets Apply change it and stores it again. If Apply fails, the return
    // comes before StoreGroup, so a half-entered change is not stored. The levels travel through
    // the control block (ctl->pChans), not through the T_Group, so a level group has to be entered
    // between the fetch and the store.
    T_Control* ctl = Control();
    if (ctl == nullptr || !Fits16(hGroup)) return BRIDGE_FAILED();
    T_Group group{};
    if (GetGroupStore(kGroupPage, hGroup, &group, ctl->pChans) != RC_OK) return BRIDGE_FAILED();
    if (Apply(group) != RC_OK) return BRIDGE_FAILED();
    if (StoreGroup(&group, ctl) != RC_OK) return BRIDGE_FAILED();
    return 0;
}

// --- submasters ---

template <class Fn> std::uint16_t UpdateSub(std::uint32_t Page, std::uint32_t hSub, Fn Apply) {
    // The same fetch, change and store as UpdateGroup, but the page comes from the caller and must
    // be checked before the cast below.
    T_Control* ctl = Control();
    if (ctl == nullptr || !ValidPage(Page) || !Fits16(hSub)) return BRIDGE_FAILED();
    T_Sub sub{};
    const auto page = static_cast<std::uint16_t>(Page);
    if (GetSubStore(page, hSub, &sub, ctl->pChans) != RC_OK) return BRIDGE_FAILED();
    if (Apply(sub) != RC_OK) return BRIDGE_FAILED();
    if (StoreSub(&sub, ctl) != RC_OK) return BRIDGE_FAILED();
    return 0;
}

// A submaster time of 0 is no time.
std::uint32_t SubTime(std::uint32_t Time) {
    // The test for 0 comes after the conversion, so a time too short for a tenth also becomes
    // none: 19 units are 95 ms, which truncates to 0 tenths. 200 units give 10 tenths, and a
    // manual time passes through as its marker.
    const std::uint32_t t = TenthsOf(Time);
    return t == 0 || t == LC_TIME_NOT_GIVEN ? TIME_NONE : t;
}

// --- effects ---

template <class Fn> std::uint16_t UpdateFxHead(std::uint32_t hFxList, Fn Apply) {
    T_Control* ctl = Control();
    // The effect number is itself the store page, so it is held to the page range and not merely
    // to 16 bits.
    if (ctl == nullptr || !ValidPage(hFxList)) return BRIDGE_FAILED();
    T_FxHead head{};
    const auto effect = static_cast<std::uint16_t>(hFxList);
    if (GetFxHeadStore(effect, 0, &head) != RC_OK) return BRIDGE_FAILED();
    // Apply returns nothing here: setting head fields cannot fail, so only the fetch and the store
    // can.
    Apply(head);
    if (StoreFxHead(&head, ctl) != RC_OK) return BRIDGE_FAILED();
    return 0;
}

// Bit 0x10 is masked off first, so 0x01 and 0x11 both give E_FxLevelNorm, and 0x19 is read as 9.
// Any value not listed, 0 included, falls to E_FxLevelInvNorm.
T_FxLevel FxLevelOf(std::uint8_t LType) {
    switch (LType & kFxLevelBits) {
    case 1:
        return E_FxLevelNorm;
    case 2:
        return E_FxLevelInv;
    case 3:
        return E_FxLevelRnd;
    case 9:
        return E_FxLevelNormInv;
    default:
        return E_FxLevelInvNorm;
    }
}

// Values outside 1 to 4, 0 included, become E_FxMASEndCyc, so a record cannot leave the item
// without a valid mode.
T_FxMAS FxMasOf(std::uint8_t MasMode) {
    switch (MasMode) {
    case 1:
        return E_FxMASMan;
    case 2:
        return E_FxMASFader;
    case 3:
        return E_FxMASCyc;
    case 4:
        return E_FxMASTime;
    default:
        return E_FxMASEndCyc;
    }
}

// Values outside 1 to 3, 0 included, become E_FxDirRandom.
T_FxDir FxDirOf(std::uint8_t Dirn) {
    switch (Dirn) {
    case 1:
        return E_FxDirForward;
    case 2:
        return E_FxDirReverse;
    case 3:
        return E_FxDirBounce;
    default:
        return E_FxDirRandom;
    }
}

// These two values survive TenthsOf unchanged and are marks, not durations, so they must be kept
// out of any arithmetic on times.
bool IsMarker(std::uint32_t Tenths) {
    return Tenths == LC_TIME_MANUAL || Tenths == LC_TIME_NOT_GIVEN;
}

// A manual dwell is what the step leaves after its fade-in. Without a step
// time there is nothing to take it from, and the dwell stays manual.
std::uint32_t DwellOf(std::uint32_t Dwell, std::uint32_t Step, std::uint32_t FadeIn) {
    if (Dwell != LC_TIME_MANUAL || IsMarker(Step)) return Dwell;
    // With a step of 30 and a fade-in of 10 tenths the dwell is 20. A fade-in as long as the step
    // or longer gives 0; the comparison keeps the unsigned subtraction from wrapping to a huge
    // time. A fade-in that is the manual marker also gives 0 against such a step, being the larger
    // number.
    return FadeIn < Step ? Step - FadeIn : 0;
}

void PutFxHeadData(T_FxHead& Head, const LC_FXLIST& Rec) {
    Head.eFxLevel = FxLevelOf(Rec.LType);
    Head.eFxMAS = FxMasOf(Rec.MasMode);
    // Only type 1 is a chase; every other value is taken as a build.
    Head.eFxType = Rec.Type == 1 ? E_FxTypeChase : E_FxTypeBuild;
    Head.eFxDir = FxDirOf(Rec.Dirn);
    Head.uHigh = static_cast<std::uint16_t>(Level2Percent(Rec.IntHiMs));
    Head.uLow = static_cast<std::uint16_t>(Level2Percent(Rec.IntLoMs));
    Head.timeStep = TenthsOf(Rec.StepTime);
    Head.timeFadeIn = TenthsOf(Rec.IntInTime);
    Head.timeFadeOut = TenthsOf(Rec.IntOutTime);
    // Must follow the step and fade-in lines, because it reads their converted values back from
    // the head. StepTime 600 and IntInTime 200 have become 30 and 10 tenths, so a manual dwell is
    // stored as 20.
    Head.timeDwell = DwellOf(TenthsOf(Rec.DwellTime), Head.timeStep, Head.timeFadeIn);
}

// An effect step level: the effect's own (not given) or percent.
std::uint16_t StepLevel(std::uint16_t Level) {
    // The marker is caught before the percent conversion, which would otherwise turn it into an
    // ordinary level and lose the link to the effect's own.
    return Level == LC_STEP_LEVEL_OF_EFFECT ? U16_NOT_GIVEN
                                            : static_cast<std::uint16_t>(Level2Percent(Level));
}

// Relies on lcPutFxStep having checked both numbers: the effect is cut to 16 bits here without a
// test. Apply may fail, as entering a level group can, and then the step is not stored.
template <class Fn> std::uint16_t UpdateFxStep(std::uint32_t Effect, std::uint32_t Step, Fn Apply) {
    T_Control* ctl = Control();
    if (ctl == nullptr) return BRIDGE_FAILED();
    T_FxStep step{};
    const auto effect = static_cast<std::uint16_t>(Effect);
    if (GetFxStepStore(effect, Step, &step, ctl->pChans) != RC_OK) return BRIDGE_FAILED();
    if (Apply(step) != RC_OK) return BRIDGE_FAILED();
    if (StoreFxStep(effect, &step, ctl) != RC_OK) return BRIDGE_FAILED();
    return 0;
}

// --- profiles ---

template <class Fn> std::uint16_t UpdateProfile(std::uint32_t hLaw, Fn Apply) {
    T_Control* ctl = Control();
    // No channel list is passed in this update, as a profile carries a curve and no levels.
    if (ctl == nullptr || !Fits16(hLaw)) return BRIDGE_FAILED();
    T_Profile profile{};
    if (GetProfileStore(kProfilePage, hLaw, &profile) != RC_OK) return BRIDGE_FAILED();
    Apply(profile);
    if (StoreProfile(&profile, ctl) != RC_OK) return BRIDGE_FAILED();
    return 0;
}

// Turns the record's used flags from bytes into 16-bit words. Point 10 is bit 2 of byte 1 in the
// record and becomes bit 10 of word 0. Working by shifts keeps the result independent of the
// machine's byte order. The 16 words have room for 256 points.
void PutProfileData(T_Profile& Profile, const LC_LAW& Law) {
    std::uint16_t used[16] = {};
    for (int p = 0; p < LC_LAW_POINTS; ++p) {
        if ((Law.Used[p / 8] >> (p % 8)) & 1)
            used[p / 16] |= static_cast<std::uint16_t>(1u << (p % 16));
    }
    std::memcpy(Profile.Used, used, sizeof used);
    // The length is that of the item's curve, so Law.Pnt must hold at least as many bytes, with
    // points of the same width.
    std::memcpy(Profile.aiCurve, Law.Pnt, sizeof Profile.aiCurve);
}

} // namespace

// Levels and text are two separate updates, each with its own fetch and store, so the text is
// added to the group with the levels just stored. Both handles are checked before either update,
// so a mismatch in the text also keeps the levels out.
std::uint16_t lcGroupPut(std::uint16_t, std::uint32_t hGroup, std::uint16_t, std::uint16_t GrpCtrl,
                         LC_GROUP_NORM* pGroup, LC_CMTSTR* pText) {
    if (!Matches(pGroup, pGroup ? pGroup->hStruct : 0, hGroup) ||
        !Matches(pText, pText ? pText->hStruct : 0, hGroup)) {
        return BRIDGE_FAILED();
    }
    if (pGroup != nullptr) {
        if (ShLcError != 0) return LC_FAILED;
        // PutGroupChans is handed only the record, so the control word has to be put into it
        // first. This changes the caller's record.
        pGroup->Ctrl = GrpCtrl;
        const std::uint16_t rc =
            UpdateGroup(hGroup, [&](T_Group&) { return PutGroupChans(*pGroup, false); });
        if (rc != 0) return rc;
    }
    if (pText != nullptr) {
        return UpdateGroup(hGroup, [&](T_Group& group) {
            CopyText(group.sText, sizeof group.sText, pText->Str, LC_TEXT_LEN);
            return RC_OK;
        });
    }
    return 0;
}

// Times, levels and text are stored in that order by separate updates. A failure in one skips
// those after it but does not undo those before it.
std::uint16_t lcSubPut(std::uint16_t, std::uint16_t hPage, std::uint32_t hSub, LC_SMPAGE* pSub,
                       LC_GROUP_NORM* pGroup, LC_CMTSTR* pText) {
    if (!Matches(pSub, pSub ? pSub->hStruct : 0, hSub) ||
        !Matches(pGroup, pGroup ? pGroup->hStruct : 0, hSub) ||
        !Matches(pText, pText ? pText->hStruct : 0, hSub)) {
        return BRIDGE_FAILED();
    }
    // Console pages count from 0 and store pages from 1. The sum is kept in 32 bits, so 65535
    // becomes 65536 and does not wrap to 0 before ValidPage sees it.
    const std::uint32_t page = std::uint32_t{hPage} + 1;
    if (pSub != nullptr) {
        const std::uint16_t rc = UpdateSub(page, hSub, [&](T_Sub& sub) {
            sub.timeUp = SubTime(pSub->IntUpTime);
            sub.timeDown = SubTime(pSub->IntDnTime);
            return RC_OK;
        });
        if (rc != 0) return rc;
    }
    if (pGroup != nullptr) {
        // Times given in the same call are already stored when the levels are refused here.
        if (ShLcError != 0) return LC_FAILED;
        const std::uint16_t rc =
            UpdateSub(page, hSub, [&](T_Sub&) { return PutGroupChans(*pGroup, false); });
        if (rc != 0) return rc;
    }
    if (pText != nullptr) {
        return UpdateSub(page, hSub, [&](T_Sub& sub) {
            CopyText(sub.sText, sizeof sub.sText, pText->Str, LC_TEXT_LEN);
            return RC_OK;
        });
    }
    return 0;
}

std::uint16_t lcPutSub(std::uint16_t hApp, std::uint16_t hPage, std::uint32_t hSub, std::uint16_t,
                       LC_SMPAGE* pSub) {
    // The null group and text pass the handle check and skip their updates, so only the two times
    // change.
    return lcSubPut(hApp, hPage, hSub, pSub, nullptr, nullptr);
}

std::uint16_t lcPutSubGroup(std::uint16_t hApp, std::uint16_t hPage, std::uint32_t hSub,
                            std::uint16_t, LC_GROUP_NORM* pGroup) {
    // Without a times record the stored times stay as they are; only levels are entered.
    return lcSubPut(hApp, hPage, hSub, nullptr, pGroup, nullptr);
}

// Reads nothing from the store. The caller gets an empty record bearing the handle asked for,
// which is what lcCfgSM later compares with its key.
std::uint16_t lcGetCfg(std::uint16_t, std::uint16_t, std::uint32_t hStruct, LC_SMCFG* pMem) {
    if (pMem == nullptr) return BRIDGE_FAILED();
    std::memset(pMem, 0, sizeof *pMem);
    pMem->hStruct = hStruct;
    return 0;
}

std::uint16_t lcCfgSM(std::uint16_t, std::uint32_t hSM, LC_SMCFG* Cfg) {
    // The extras are this call's only record, so unlike the optional records elsewhere a null one
    // is a failure.
    if (Cfg == nullptr || Cfg->hStruct != hSM) return BRIDGE_FAILED();
    T_Control* ctl = Control();
    if (ctl == nullptr || !Fits16(hSM)) return BRIDGE_FAILED();
    // The extras belong to the submaster of the block just read; they make
    // no submaster of their own.
    const std::uint32_t page = std::uint32_t{SdRdWr.eusSubPage} + 1;
    // Must come before UpdateSub, whose fetch supplies a default for a missing submaster and whose
    // store would then create it. A missing submaster is no error, and the load goes on.
    if (StoFind(E_itemSub, static_cast<std::uint16_t>(page), hSM) != RC_OK) return 0;
    std::uint16_t user[6];
    // The packed record's words are read by copy.
    std::memcpy(user, reinterpret_cast<const std::uint8_t*>(Cfg) + offsetof(LC_SMCFG, User),
                sizeof user);
    const std::uint16_t ctrl = Cfg->Ctrl;
    return UpdateSub(page, hSM, [&](T_Sub& sub) {
        // Reduces the flag to 0 or 1: a Ctrl of 0x0018 gives 1 and 0x0010 gives 0.
        sub.bInhibit = (ctrl & kCfgInhibit) != 0 ? 1 : 0;
        sub.uEffect = NoneToItem(user[kCfgEffectWord]);
        sub.uMacro = NoneToItem(user[kCfgMacroWord]);
        return RC_OK;
    });
}

std::uint16_t lcPutFxList(std::uint16_t, std::uint32_t hFxList, std::uint16_t, LC_FXLIST* pFxList,
                          LC_CMTSTR* pText) {
    if (!Matches(pFxList, pFxList ? pFxList->hStruct : 0, hFxList) ||
        !Matches(pText, pText ? pText->hStruct : 0, hFxList)) {
        return BRIDGE_FAILED();
    }
    if (pFxList != nullptr) {
        // The update works from a local copy of the record; the caller's stays untouched.
        const LC_FXLIST rec = *pFxList;
        const std::uint16_t rc =
            UpdateFxHead(hFxList, [&](T_FxHead& head) { PutFxHeadData(head, rec); });
        if (rc != 0) return rc;
    }
    if (pText != nullptr) {
        return UpdateFxHead(hFxList, [&](T_FxHead& head) {
            CopyText(head.sText, sizeof head.sText, pText->Str, LC_TEXT_LEN);
        });
    }
    return 0;
}

std::uint16_t lcPutFxStep(std::uint16_t, std::uint32_t hFxStep, std::uint16_t, LC_FXSTEP* pFxStep,
                          LC_GROUP_NORM* pGroup) {
    if (!Matches(pFxStep, pFxStep ? pFxStep->hStruct : 0, hFxStep) ||
        !Matches(pGroup, pGroup ? pGroup->hStruct : 0, hFxStep)) {
        return BRIDGE_FAILED();
    }
    // Handle 1205 is effect 12, step 5. Handle 1200 has step 0 and handle 99 has effect 0, so both
    // are refused below.
    const std::uint32_t effect = hFxStep / kStepsPerEffect;
    const std::uint32_t step = hFxStep % kStepsPerEffect;
    if (!ValidPage(effect) || step < 1 || step > kLastStep) return BRIDGE_FAILED();
    if (pFxStep != nullptr) {
        const LC_FXSTEP rec = *pFxStep;
        const std::uint16_t rc = UpdateFxStep(effect, step, [&](T_FxStep& s) {
            s.uHigh = StepLevel(rec.IntHiMs);
            s.uLow = StepLevel(rec.IntLoMs);
            s.timeStep = TenthsOf(rec.StepTime);
            s.timeFadeIn = TenthsOf(rec.IntInTime);
            // A manual dwell stays manual in a step: it is not worked out from the step time as
            // PutFxHeadData does for the whole effect.
            s.timeDwell = TenthsOf(rec.DwellTime);
            s.timeFadeOut = TenthsOf(rec.IntOutTime);
            return RC_OK;
        });
        if (rc != 0) return rc;
    }
    if (pGroup != nullptr) {
        if (ShLcError != 0) return LC_FAILED;
        // The step's own fields are left alone, so levels may arrive in a call of their own,
        // before or after the timing.
        return UpdateFxStep(effect, step, [&](T_FxStep&) { return PutGroupChans(*pGroup, false); });
    }
    return 0;
}

std::uint16_t lcLawPut(std::uint16_t, std::uint32_t hLaw, std::uint16_t, LC_LAW* pLaw,
                       LC_CMTSTR* pText) {
    if (!Matches(pLaw, pLaw ? pLaw->hStruct : 0, hLaw) ||
        !Matches(pText, pText ? pText->hStruct : 0, hLaw)) {
        return BRIDGE_FAILED();
    }
    if (pLaw != nullptr) {
        // Replaces the used flags and the curve as a whole and leaves the text, just as the text
        // update below leaves the curve.
        const std::uint16_t rc =
            UpdateProfile(hLaw, [&](T_Profile& p) { PutProfileData(p, *pLaw); });
        if (rc != 0) return rc;
    }
    if (pText != nullptr) {
        return UpdateProfile(hLaw, [&](T_Profile& p) {
            CopyText(p.sText, sizeof p.sText, pText->Str, LC_TEXT_LEN);
        });
    }
    return 0;
}
