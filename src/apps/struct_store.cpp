// Handing a finished structure to the reading bridge (eusStoreStruct).
#include "apps/chan_bridge.h"
#include "apps/eus_result.h"
#include "apps/ksf_format.h"
#include "apps/lc_bridge.h"
#include "apps/patch_store.h"
#include "apps/section_loader.h"
#include "lc/group_bits.h"
#include "lc/work_area.h"

#include <cstring>

namespace {

// Upper bound for cue numbers after the Offset is added, and also for ordinary group numbers in
// StoreLevelGroup and StoreText.
constexpr std::int64_t kLastCue = 9999;
constexpr std::int64_t kLastEffect = 600;
constexpr std::int64_t kLastLaw = 200;
constexpr std::int64_t kMacroLimit = 2000; // macros are numbered below this
// Groups 30091 to 30101 lie above kLastCue, so they fail the ordinary number check and are let in
// by their own test; their texts are taken only up to 30096.
constexpr std::uint32_t kFirstSpecialGroup = 30091;
constexpr std::uint32_t kLastSpecialGroup = 30101;
constexpr std::uint32_t kLastSpecialGroupText = 30096;
constexpr std::uint32_t kStepsPerEffect = 100; // step handle = effect x 100 + step
constexpr std::uint32_t kLastStep = 99;
constexpr std::uint16_t kOldEffectsBelow = 3; // effects sections before version 3
constexpr std::uint32_t kOldEffectTimeLimit = 3000;
constexpr std::uint8_t kMasModeFader = 2;
constexpr std::uint8_t kMasModeManual = 1;
constexpr std::uint16_t kStepGroupDimmer = LC_GROUP_DIMMER;
// When this bit of a macro's Ctrl is clear, StoreMacro hands over a blank text together with the
// keys.
constexpr std::uint16_t kMacroHasText = 0x8000;
constexpr std::uint16_t kOldSubModeWord = 2;
constexpr std::uint16_t kLastSubReference = 12;
// Eight characters padded with blanks and no terminating zero, so it has to be compared by length,
// not as a C string.
constexpr char kOwnSubCreator[8] = {'Z', 'A', 'V', ' ', ' ', ' ', ' ', ' '};
constexpr std::uint16_t kNone16 = 0xFFFF;

const EUS_LC_BRIDGE& Lc() {
    return *eusLcBridge();
}

DISK_STORE_BUF& Buf() {
    return SdRdWr.eusdStb;
}

// Takes the number as the file gives it, before the Offset is added; both ends belong to the
// range.
bool InRange(const EUS_LOAD& L, std::int64_t Number) {
    return Number >= L.hStart && Number <= L.hFinish;
}

// Works in 64 bits so that a negative Offset cannot wrap: number 3 with Offset -5 gives -2, which
// fails a lower limit of 1 instead of turning into a huge unsigned number.
bool Within(std::int64_t Number, std::int64_t First, std::int64_t Last) {
    return Number >= First && Number <= Last;
}

bool SpecialGroup(std::uint32_t Number) {
    return Within(Number, kFirstSpecialGroup, kLastSpecialGroup);
}

bool PageWanted(const EUS_LOAD& L, std::uint16_t Page) {
    return L.Page == EUS_ALL_PAGES || L.Page == Page;
}

bool SubPageWanted(const EUS_LOAD& L) {
    // eusSubPage counts from 0 and the wanted page from 1, so page 0 of the file answers to L.Page
    // 1.
    return PageWanted(L, static_cast<std::uint16_t>(SdRdWr.eusSubPage + 1));
}

void Report(const EUS_LOAD& L, std::uint16_t Result) {
    // The result goes to the application only; the store functions carry on and their own return
    // value does not change.
    eusLcError(L.hApp, Result, 0);
}

// Preset references kept apart while loading go into the levels: bank and
// number within the bank from the preset number.
void MergePresets(LC_GROUP_NORM& Levels, const LC_GROUP_NORM& Presets) {
    // The token tables read preset references into a group of their own, so the levels get them
    // only through this copy. Callers run it just before handing the levels to the bridge.
    quillary::ForEachPresetIndex(Presets, [&](int i) {
        quillary::SetPreset(Levels, i, quillary::PresetNumber(Presets, i));
        return true;
    });
}

void StoreCue(EUS_LOAD& L) {
    LC_CUE& cue = Buf().uCue.Cue;
    const std::uint32_t number = cue.hStruct;
    // Set before any check and without the Offset: the level groups, command and text that follow
    // carry the file's number and are refused with EUS_ERR_HANDLE if it differs, even when the cue
    // itself is skipped.
    L.hLastSect = number;
    const std::uint16_t part = SdRdWr.TempPart;
    // Cue 0 is no cue, whatever the Offset.
    if (part == 0 || number == 0 || !InRange(L, number)) return;
    if (cue.Time > LC_TIME_MAX) cue.Time = LC_TIME_MANUAL;
    const std::int64_t moved = number + std::int64_t{L.Offset};
    // The link holds its cue number above the low byte. With Offset 10, 0x0500 (cue 5) becomes 15
    // and is stored as 0x0F00; a link moved outside 1 to 9999 is cleared. The values 0 and
    // 0xFFFFFFFF stay as they are.
    if (L.Offset != 0 && cue.hLoopCue != 0 && cue.hLoopCue != 0xFFFFFFFF) {
        const std::int64_t link = (cue.hLoopCue >> 8) + std::int64_t{L.Offset};
        cue.hLoopCue = Within(link, 1, kLastCue) ? static_cast<std::uint32_t>(link) << 8 : 0;
    }
    if (!Within(moved, 1, kLastCue)) return;
    const auto n = static_cast<std::uint32_t>(moved);
    // The stored handle packs cue and part: cue 12, part 1 gives 12 x 256 + 1 = 3073.
    cue.hStruct = n * 256 + part;
    Report(L, Lc().lcPutCue(L.hApp, n, part, &cue));
    // A cue without a command must not keep one already held under the same number and part. When
    // the flag is set, StoreCommand puts the new command later.
    if ((cue.Ctrl & LC_CUE_HAS_CMD) == 0) Report(L, Lc().lcDelCueCmd(L.hApp, n, part, 0));
}

void StoreSub(EUS_LOAD& L) {
    LC_SMPAGE& sub = Buf().uSub.SmPage;
    L.hLastSect = sub.hStruct;
    // Submasters are filtered by page as well as by number, and keep their number because the
    // Offset is not applied to them.
    if (!InRange(L, sub.hStruct) || !SubPageWanted(L)) return;
    Report(L, Lc().lcPutSub(L.hApp, SdRdWr.eusSubPage, sub.hStruct, LC_PUT_CTRL, &sub));
}

// Effects of sections before version 3 keep their step time in InDur, have
// no dwell and time their fades on a shorter scale.
void UpgradeOldEffect(DSB_FXLIST& Fx) {
    LC_FXLIST& f = Fx.FxList;
    // InDur lies outside the FxList record that goes to the bridge, so it is copied in here, and
    // before the loop below so that the limit covers it too.
    f.StepTime = Fx.InDur;
    if (f.MasMode == kMasModeFader) f.MasMode = kMasModeManual;
    f.DwellTime = kOldEffectTimeLimit;
    // Cuts each of the four times to 3000: 5000 becomes 3000, while 250 stays.
    for (std::uint32_t* t : {&f.StepTime, &f.IntInTime, &f.AttInTime, &f.IntOutTime}) {
        if (*t > kOldEffectTimeLimit) *t = kOldEffectTimeLimit;
    }
}

void StoreEffect(EUS_LOAD& L) {
    DSB_FXLIST& fx = Buf().uFxList;
    const std::uint32_t number = fx.FxList.hStruct;
    // Keeps the file's number, not the moved one, because StoreFxStep and StoreText compare
    // against it.
    L.hLastSect = number;
    if (!InRange(L, number)) return;
    // Has to come before the put, as it changes the record in place.
    if (L.SectionVersion < kOldEffectsBelow) UpgradeOldEffect(fx);
    const std::int64_t moved = number + std::int64_t{L.Offset};
    if (!Within(moved, 1, kLastEffect)) return;
    fx.FxList.hStruct = static_cast<std::uint32_t>(moved);
    Report(L, Lc().lcPutFxList(L.hApp, fx.FxList.hStruct, LC_PUT_CTRL, &fx.FxList, nullptr));
}

void StoreFxStep(const EUS_LOAD& L) {
    DSB_FXSTEP& s = Buf().uFxStep;
    // Handle 1205 is step 5 of effect 12; with Offset 10 it is stored as 22 x 100 + 5 = 2205. Only
    // the effect moves, the step number stays.
    const std::uint32_t effect = s.FxStep.hStruct / kStepsPerEffect;
    const std::uint32_t step = s.FxStep.hStruct % kStepsPerEffect;
    // A step of another effect than the one just stored is passed over.
    if (effect != L.hLastSect) return;
    // Step 0, a handle that is an exact multiple of 100, is dropped.
    if (!InRange(L, effect) || !Within(step, 1, kLastStep)) return;
    s.FxGroup.Ctrl &= static_cast<std::uint16_t>(~kStepGroupDimmer);
    const std::int64_t moved = effect + std::int64_t{L.Offset};
    if (!Within(moved, 1, kLastEffect)) return;
    const auto handle = static_cast<std::uint32_t>(moved) * kStepsPerEffect + step;
    s.FxStep.hStruct = handle;
    // The step and its level group are separate records and both must carry the moved handle.
    s.FxGroup.hStruct = handle;
    MergePresets(s.FxGroup, s.FxNormPF);
    Report(L, Lc().lcPutFxStep(L.hApp, handle, LC_PUT_CTRL, &s.FxStep, &s.FxGroup));
}

void StoreMacro(EUS_LOAD& L) {
    DSB_MACRO& m = Buf().uMacro;
    // The text that follows is matched by the record's handle, whereas the number to store under
    // is taken from hMacNum.
    L.hLastSect = m.MacBuf.hStruct;
    // Only the low byte counts in version 1: 0x0105 becomes 5, which is macro 4 after the
    // subtraction below.
    if (L.SectionVersion == 1) m.hMacNum &= 0xFF;
    // hMacNum counts from 1 and the bridge number from 0. Without an Offset, hMacNum 0 turns into
    // -1 and the macro is dropped.
    const std::int64_t number = std::int64_t{m.hMacNum} - 1;
    const std::int64_t moved = number + L.Offset;
    if (!InRange(L, number) || !Within(moved, 0, kMacroLimit - 1)) return;
    LC_CMTSTR noText{};
    noText.hStruct = m.MacBuf.hStruct;
    // With the bit set, nullptr is passed here and the text arrives as a structure of its own
    // through StoreText.
    LC_CMTSTR* text = (m.MacBuf.Ctrl & kMacroHasText) == 0 ? &noText : nullptr;
    Report(L, Lc().lcPutMacro(L.hApp, static_cast<std::uint32_t>(moved), 0, &m.MacBuf, text));
}

void StoreChanPatch(const EUS_LOAD& L) {
    const EUS_CHAN_BRIDGE& chan = *eusChanBridge();
    // The handles are added between the Prep call and the closing call, and the map is made last,
    // once the additions are finished. The asked range and Offset play no part, and hLastSect is
    // left alone.
    Report(L, chan.lcGroupSpecialNewChanAddPrep(L.hApp));
    for (const std::uint32_t handle : SdRdWr.eushUChan) eusAddChan(L.hApp, handle);
    Report(L, chan.lcGroupSpecialNewChanAdd(L.hApp));
    eusMapChanPatch(L.hApp);
}

void StoreFixture(EUS_LOAD& L) {
    LC_FIXTURE& f = Buf().uFixture.Fixtures;
    L.hLastSect = f.hStruct;
    // The fixture number is the low byte of the handle, so 0x0103 is fixture 3. hLastSect keeps
    // the whole handle, which is what StoreText compares.
    const std::uint32_t number = f.hStruct & 0xFF;
    if (InRange(L, number)) Report(L, Lc().lcFixturePut(L.hApp, number, LC_PUT_CTRL, &f, nullptr));
}

void StoreSubExtras(const EUS_LOAD& L) {
    DSB_SUB& s = Buf().uSub;
    if (!InRange(L, s.SubHandle) || !SubPageWanted(L)) return;
    LC_SMCFG& cfg = s.SmCfg;
    // Starts from the configuration already held so that fields not set below keep their values;
    // if it cannot be got, the failure is reported and the record is initialised instead.
    const std::uint16_t get = Lc().lcGetCfg(L.hApp, LC_CFG_ENTRY_SUB, s.SubHandle, &cfg);
    Report(L, get);
    if (get != 0) Lc().lcInitSub(nullptr, &cfg);
    // The packed records are copied word by word, never read through a pointer.
    std::uint16_t x[6];
    std::memcpy(x, s.SubExtras, sizeof x);
    std::uint16_t user[6];
    user[0] = x[0];
    // Macro numbers from 2000 up, 0xFFFF among them, are stored as none.
    user[1] = x[1] < kMacroLimit ? x[1] : kNone16;
    user[2] = x[2];
    user[5] = x[5];
    // References outside 1 to 12 are stored as none; the block below may still replace the result.
    user[3] = Within(x[3], 1, kLastSubReference) ? x[3] : kNone16;
    user[4] = x[4];
    // Files of other makers keep the reference in the handle.
    if (x[0] == kOldSubModeWord &&
        std::memcmp(SdRdWr.eusFHdr.CreatorName, kOwnSubCreator, sizeof kOwnSubCreator) != 0) {
        // Goes past the 1 to 12 check above: mode word 2 with handle 40 gives reference 40 and
        // mode 0.
        user[3] = s.SubHandle;
        user[0] = 0;
    }
    std::memcpy(cfg.User, user, sizeof user);
    // Ctrl is derived afresh from the third word, replacing what lcGetCfg or lcInitSub left there:
    // 1 gives 10, 2 gives 2, 3 gives 0x0100 and other values give 0.
    switch (user[2]) {
    case 1:
        cfg.Ctrl = 10;
        break;
    case 2:
        cfg.Ctrl = 2;
        break;
    case 3:
        cfg.Ctrl = 0x0100;
        break;
    default:
        cfg.Ctrl = 0;
        break;
    }
    cfg.hStruct = s.SubHandle;
    Report(L, Lc().lcCfgSM(L.hApp, s.SubHandle, &cfg));
}

int StoreLevelGroup(EUS_LOAD& L) {
    LC_GROUP_NORM& g = SdRdWr.TempNormHalf;
    const std::uint32_t number = g.hStruct;
    // Levels carry no owner type of their own: the open section tells it, and the number must be
    // that of the structure last recorded. Levels arriving without their owner are an error.
    if (number != L.hLastSect) return EUS_ERR_HANDLE;
    switch (L.CurrentSection) {
    case EUS_STRUCT_CUE: {
        const std::int64_t moved = number + std::int64_t{L.Offset};
        if (!InRange(L, number) || !Within(moved, 1, kLastCue)) break;
        const auto n = static_cast<std::uint32_t>(moved);
        g.hStruct = n * 256 + SdRdWr.TempPart;
        MergePresets(g, SdRdWr.TempNormPF);
        Report(L, Lc().lcPutCueGroup(L.hApp, n, SdRdWr.TempPart, LC_PUT_CTRL, &g));
        break;
    }
    case EUS_STRUCT_SUB:
        if (!InRange(L, number) || !SubPageWanted(L)) break;
        MergePresets(g, SdRdWr.TempNormPF);
        Report(L, Lc().lcPutSubGroup(L.hApp, SdRdWr.eusSubPage, number, LC_PUT_CTRL, &g));
        break;
    case EUS_STRUCT_GROUP:
        // Special groups are taken even outside the asked range; other groups must lie in it and
        // in 1 to 9999 as well.
        if ((InRange(L, number) || SpecialGroup(number)) &&
            (Within(number, 1, kLastCue) || SpecialGroup(number))) {
            Report(L, Lc().lcGroupPut(L.hApp, number, LC_PUT_CTRL, LC_GROUP_PUT_CTRL, &g, nullptr));
        }
        break;
    default:
        break;
    }
    // A group left out by range, page or number still counts as success, so loading goes on.
    return EUS_OK;
}

int StoreCommand(const EUS_LOAD& L) {
    ELC_CMDSTR& cmd = SdRdWr.TempCmd;
    const std::uint32_t number = cmd.hStruct;
    if (number != L.hLastSect) return EUS_ERR_HANDLE;
    const std::int64_t moved = number + std::int64_t{L.Offset};
    // Cue 0 is dropped before the Offset could turn it into a real cue number.
    if (number == 0 || !InRange(L, number) || !Within(moved, 1, kLastCue)) return EUS_OK;
    const auto n = static_cast<std::uint32_t>(moved);
    cmd.hStruct = n * 256 + SdRdWr.TempPart;
    Report(L, Lc().lcPutCueCmd(L.hApp, n, SdRdWr.TempPart, LC_PUT_CTRL, &cmd));
    return EUS_OK;
}

int StoreText(const EUS_LOAD& L) {
    LC_CMTSTR& text = SdRdWr.TempText;
    const std::uint32_t handle = text.hStruct;
    if (handle != L.hLastSect) return EUS_ERR_HANDLE;
    const std::uint32_t number = L.CurrentSection == EUS_STRUCT_EVENT ? SdRdWr.nEvents : handle;
    const bool groupText = L.CurrentSection == EUS_STRUCT_GROUP;
    if (!InRange(L, number) && !(groupText && SpecialGroup(number))) return EUS_OK;
    const std::int64_t moved = number + std::int64_t{L.Offset};
    // May wrap when moved is negative, so each case below checks moved before it uses n.
    const auto n = static_cast<std::uint32_t>(moved);
    switch (L.CurrentSection) {
    case EUS_STRUCT_CUE:
        if (!Within(moved, 0, kLastCue)) break;
        text.hStruct = n * 256 + SdRdWr.TempPart;
        // Only the text is given; the other parts of the cue are passed as nullptr.
        Report(L, Lc().lcCuePut(L.hApp, n, SdRdWr.TempPart, LC_PUT_CTRL, nullptr, nullptr, nullptr,
                                &text));
        break;
    case EUS_STRUCT_SUB:
        Report(L, Lc().lcSubPut(L.hApp, SdRdWr.eusSubPage, number, nullptr, nullptr, &text));
        break;
    case EUS_STRUCT_FX_LIST:
        if (!Within(moved, 1, kLastEffect)) break;
        text.hStruct = n;
        Report(L, Lc().lcPutFxList(L.hApp, n, LC_PUT_CTRL, nullptr, &text));
        break;
    case EUS_STRUCT_MACRO:
        // Macros count from 0, so the lower limit is 0 and the highest number 1999.
        if (!Within(moved, 0, kMacroLimit - 1)) break;
        text.hStruct = n;
        Report(L, Lc().lcPutMacro(L.hApp, n, 0, nullptr, &text));
        break;
    case EUS_STRUCT_FIXTURE:
        Report(L, Lc().lcFixturePut(L.hApp, number, LC_PUT_CTRL, nullptr, &text));
        break;
    case EUS_STRUCT_GROUP: {
        const bool ordinary = Within(moved, 1, kLastCue);
        // Ordinary groups move with the Offset, special ones keep their number: with Offset 100,
        // group 5 becomes 105 and 30092 stays. A text for 30098 is dropped.
        if (!ordinary && !Within(number, kFirstSpecialGroup, kLastSpecialGroupText)) break;
        text.hStruct = ordinary ? n : number;
        Report(L, Lc().lcGroupPut(L.hApp, text.hStruct, LC_PUT_CTRL, LC_GROUP_PUT_CTRL, nullptr,
                                  &text));
        break;
    }
    case EUS_STRUCT_LAW:
        if (!Within(moved, 1, kLastLaw)) break;
        text.hStruct = n;
        Report(L, Lc().lcLawPut(L.hApp, n, 0, nullptr, &text));
        break;
    default:
        break;
    }
    return EUS_OK;
}

void StoreLaw(EUS_LOAD& L) {
    LC_LAW& law = Buf().uLaw.Law;
    const std::uint32_t number = law.hStruct;
    L.hLastSect = number;
    const std::int64_t moved = number + std::int64_t{L.Offset};
    // The moved number is checked too: law 199 with Offset 5 would be 204 and is dropped.
    if (!InRange(L, number) || !Within(moved, 1, kLastLaw)) return;
    law.hStruct = static_cast<std::uint32_t>(moved);
    Report(L, Lc().lcLawPut(L.hApp, law.hStruct, 0, &law, nullptr));
}

void StoreShowDetails(EUS_LOAD& L) {
    // Show details have no number, so they are taken only when the asked range starts at 0.
    if (L.hStart != 0) return;
    // The fields are full when 26 characters long: pass terminated copies.
    char title[LC_TEXT_LEN + 1] = {};
    char author[LC_TEXT_LEN + 1] = {};
    std::memcpy(title, Buf().uShow.ShowTitle, LC_TEXT_LEN);
    std::memcpy(author, Buf().uShow.ShowAuthor, LC_TEXT_LEN);
    Report(L, Lc().lcShowDetailsPut(L.hApp, title, author, nullptr, nullptr, nullptr, nullptr));
    L.hLastSect = 0;
}

} // namespace

// Level groups, commands and texts return EUS_ERR_HANDLE when they do not belong to the structure
// last recorded. The other types end in EUS_OK, with bridge failures going through Report.
int eusStoreStruct(EUS_LOAD& Load, std::uint8_t Type) {
    switch (Type) {
    case EUS_STRUCT_CUE:
        StoreCue(Load);
        break;
    case EUS_STRUCT_SUB:
        StoreSub(Load);
        break;
    case EUS_STRUCT_FX_LIST:
        StoreEffect(Load);
        break;
    case EUS_STRUCT_PATCH:
        quillary::StorePatch(Load);
        break;
    case EUS_STRUCT_MACRO:
        StoreMacro(Load);
        break;
    case EUS_STRUCT_CHAN_PAT:
        StoreChanPatch(Load);
        break;
    case EUS_STRUCT_FIXTURE:
        StoreFixture(Load);
        break;
    case EUS_STRUCT_ATC_PAGES:
        // Nothing is handed to the bridge for attribute pages; only the handle is noted.
        Load.hLastSect = Buf().uATCPage.ATCPages.hStruct;
        break;
    case EUS_STRUCT_SUB_EXTRA:
        StoreSubExtras(Load);
        break;
    case EUS_STRUCT_FX_STEP:
        StoreFxStep(Load);
        break;
    case EUS_STRUCT_LEVEL_GROUP:
        return StoreLevelGroup(Load);
    case EUS_STRUCT_CMD:
        return StoreCommand(Load);
    case EUS_STRUCT_TEXT:
        return StoreText(Load);
    case EUS_STRUCT_GROUP:
        // The group record itself is not stored: its handle is noted so that the level group and
        // text that follow can be matched and stored.
        Load.hLastSect = Buf().uUser.NormHalf.hStruct;
        break;
    case EUS_STRUCT_LAW:
        StoreLaw(Load);
        break;
    case EUS_STRUCT_SHOW:
        StoreShowDetails(Load);
        break;
    case EUS_STRUCT_EVENT:
        Load.hLastSect = Buf().uEvent.EvBuf.hStruct;
        // Only events with a handle are counted.
        if (Load.hLastSect != 0) ++SdRdWr.nEvents;
        break;
    default: // setup, error log and the console's own types are not handed on
        break;
    }
    return EUS_OK;
}
