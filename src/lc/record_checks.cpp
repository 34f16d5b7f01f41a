/*
 * Tests console records field by field and refuses the ones that break a rule. A check goes from
 * null pointer to handle shape, then forbidden Ctrl bits, then the kind's own fields, built from
 * small predicates for handles, profile references, times and bit masks. A broken rule leaves
 * through Fail, which stores the error number, calls the installed report and yields false, so
 * later rules are not tried. The report pointer is the sole state the checks share; records are
 * taken by const pointer and stay as they are.
 */
#include "lc/record_checks.h"

#include "lc/group_bits.h"

#include <initializer_list>

namespace {

// The source name every failure is reported under; the line numbers given
// with each rule below identify the rule within it.
constexpr const char* kSource = "lc/csrc/lcchk";

// Read without a lock by Fail, so set it before checks run on another thread.
LcCheckReport InstalledReport = nullptr;

constexpr std::uint16_t kLevelRule = 1;
constexpr std::uint16_t kLevelMissing = 3;

// Error numbers.
constexpr std::uint16_t kErrMissing = 65535;
constexpr std::uint16_t kErrTime = 1007;
constexpr std::uint16_t kErrProfile = 1008;
constexpr std::uint16_t kErrLoopCue = 1017;
constexpr std::uint16_t kErrHandle = 1036;
constexpr std::uint16_t kErrCtrl = 1037;
constexpr std::uint16_t kErrProgTime = 1038;
constexpr std::uint16_t kErrRm = 1041;
constexpr std::uint16_t kErrChannel = 1042;
constexpr std::uint16_t kErrScale = 1048;
constexpr std::uint16_t kErrMux = 1050;
constexpr std::uint16_t kErrMax = 1051;
constexpr std::uint16_t kErrMin = 1052;
constexpr std::uint16_t kErrDelay = 1053;
constexpr std::uint16_t kErrAssType = 1054;
constexpr std::uint16_t kErrFxType = 1057;
constexpr std::uint16_t kErrFxDirn = 1058;
constexpr std::uint16_t kErrFxLType = 1059;
constexpr std::uint16_t kErrFxMasMode = 1060;
constexpr std::uint16_t kErrFxCount = 1061;
constexpr std::uint16_t kErrNextFx = 1063;
constexpr std::uint16_t kErrStepLevel = 1064;
constexpr std::uint16_t kErrStepTime = 1065;
constexpr std::uint16_t kErrFxMode = 1066;
constexpr std::uint16_t kErrAutoMode = 1080;
constexpr std::uint16_t kErrPresets = 1091;

// Shifted left by 8 this is 0x7FFFFF00, so a handle with its top bit set fails the handle tests.
constexpr std::uint32_t kLastNumber = 0x7FFFFF; // largest upper part of a handle
constexpr std::uint32_t kLastProfile = 200;     // profiles 1..200
constexpr std::uint32_t kLoopCueNone = 0xFFFFFFFF;
constexpr std::uint32_t kLevelLimit = 1024;      // largest patch Max/Min and submaster scale
constexpr std::uint32_t kEffectTimeMax = 0xFFFF; // largest default time of an effect
constexpr std::uint32_t kMuxHandleMax = 256;
constexpr std::uint32_t kMuxChannelMax = 0x20000;
constexpr std::uint32_t kStepLevelMax = 255;

// Returns false in every case, so a rule can test, report and leave in one statement. Callers that
// don't need the number may pass a null pError.
bool Fail(std::uint16_t* pError, std::uint16_t Error, unsigned Line,
          std::uint16_t Level = kLevelRule) {
    if (pError) *pError = Error;
    if (InstalledReport) InstalledReport(Level, Error, kSource, Line);
    return false;
}

bool Missing(std::uint16_t* pError, unsigned Line) {
    return Fail(pError, kErrMissing, Line, kLevelMissing);
}

std::uint32_t Upper(std::uint32_t Handle) {
    return Handle >> 8;
}
std::uint32_t Low(std::uint32_t Handle) {
    return Handle & 0xFF;
}

// A check passes the bits it forbids as Mask; LcChkGROUP also uses it the other way round, to
// demand that a bit is set.
bool HasNone(unsigned Bits, unsigned Mask) {
    return (Bits & Mask) == 0;
}

// Number 5 is 0x500 and passes, 0x501 does not. Non-zero with a clear low byte already means an
// upper part of at least 1.
bool IsPlainHandle(std::uint32_t Handle) {
    return Handle != 0 && Handle <= (kLastNumber << 8) && Low(Handle) == 0;
}

// Number 1 with sub-number 2 is 0x102 and passes; 0x100 fails for its empty low byte, so no handle
// is both plain and part.
bool IsPartHandle(std::uint32_t Handle) {
    return Upper(Handle) >= 1 && Upper(Handle) <= kLastNumber && Low(Handle) != 0;
}

// A reference to another record by its number x 256; 0 = none.
bool IsReference(std::uint32_t Handle) {
    return Handle <= (kLastNumber << 8) && Low(Handle) == 0;
}

bool AreProfileRefs(std::initializer_list<std::uint32_t> Handles) {
    for (const std::uint32_t h : Handles) {
        if (h > (kLastProfile << 8) || Low(h) != 0) return false;
    }
    return true;
}

// The special time values a rule takes besides the values up to its limit.
enum TimeAlso : unsigned { kPlain = 0, kManual = 1, kNotGiven = 2 };

// Both special values are far above any limit used here, so they pass only when Also has their
// bit; without it they fail as times that are too long.
bool AreTimesUpTo(std::uint32_t Max, unsigned Also, std::initializer_list<std::uint32_t> Times) {
    for (const std::uint32_t t : Times) {
        const bool special = ((Also & kManual) && t == LC_TIME_MANUAL) ||
                             ((Also & kNotGiven) && t == LC_TIME_NOT_GIVEN);
        if (t > Max && !special) return false;
    }
    return true;
}

bool AreTimes(unsigned Also, std::initializer_list<std::uint32_t> Times) {
    return AreTimesUpTo(LC_TIME_MAX, Also, Times);
}

bool IsStepLevel(std::uint16_t Level) {
    return Level <= kStepLevelMax || Level == LC_STEP_LEVEL_OF_EFFECT;
}

} // namespace

void LcSetCheckReport(LcCheckReport Report) {
    InstalledReport = Report;
}

std::uint16_t LcMapChan2I(std::uint32_t) {
    return 1;
}

bool LcChkCUE(const LC_CUE* pCue, std::uint16_t* pError) {
    if (!pCue) return Missing(pError, 564);
    const LC_CUE& c = *pCue;
    if (!IsPartHandle(c.hStruct)) return Fail(pError, kErrHandle, 567);
    // Bits 1, 6, 7 and 9 must be clear; LC_CUE_FRESH_CTRL, 0x6C10, has none of them.
    if (!HasNone(c.Ctrl, 0x02C2)) return Fail(pError, kErrCtrl, 569);
    // Leaves bits 0 and 2 free, so AssType can be 0, 1, 4 or 5.
    if (!HasNone(c.AssType, 0xFA)) return Fail(pError, kErrAssType, 574);
    // A delay is never manual.
    if (!AreTimes(kNotGiven, {c.IntUpDelay, c.IntDnDelay, c.AttUpDelay, c.AttDnDelay}))
        return Fail(pError, kErrDelay, 579);
    if (!AreTimes(kManual, {c.Time}) ||
        !AreTimes(kManual | kNotGiven, {c.IntUpTime, c.IntDnTime, c.AttUpTime, c.AttDnTime}))
        return Fail(pError, kErrTime, 585);
    if (!AreProfileRefs({c.hIntUpLaw, c.hIntDnLaw, c.hAttUpLaw, c.hAttDnLaw}))
        return Fail(pError, kErrProfile, 590);
    if (!IsReference(c.hLoopCue) && c.hLoopCue != kLoopCueNone)
        return Fail(pError, kErrLoopCue, 593);
    const unsigned mode = c.AutoMode;
    // AutoMode packs two fields, bits 0-1 and bits 4-5, each 0 to 2, and the other bits must be
    // clear. 0x21 passes, 0x31 fails because its upper field is 3.
    if (!HasNone(mode, 0xCC) || (mode & 0x03) == 0x03 || (mode & 0x30) == 0x30)
        return Fail(pError, kErrAutoMode, 599);
    return true;
}

bool LcChkGROUP(const LC_GROUP_NORM* pGroup, std::uint16_t* pError) {
    if (!pGroup) return Missing(pError, 247);
    const LC_GROUP_NORM& g = *pGroup;
    if (!IsPartHandle(g.hStruct)) return Fail(pError, kErrHandle, 250);
    // At least one of the two LC_GROUP_MADE bits, 13 and 14, must be set; either alone is enough.
    // Of the rest, bits 0, 2, 4 and 15 are free.
    if (!HasNone(g.Ctrl, 0x1FEA) || HasNone(g.Ctrl, LC_GROUP_MADE))
        return Fail(pError, kErrCtrl, 253);
    // Dimmer levels hold no preset references, and nothing else is checked.
    if (g.Ctrl & LC_GROUP_DIMMER) {
        if (g.Ctrl & LC_GROUP_PRESETS) return Fail(pError, kErrPresets, 292);
        return true;
    }
    bool hasPreset = false;
    // The callback notes that a preset reference was met before it judges the number, which must
    // be 1 to kPresetsPerBank, so 0 is refused.
    const bool numbered = quillary::ForEachPresetIndex(g, [&](int i) {
        hasPreset = true;
        return g.Val[i] >= 1 && g.Val[i] <= quillary::kPresetsPerBank;
    });
    if (!numbered) return Fail(pError, kErrPresets, 278);
    // This works one way: references need the LC_GROUP_PRESETS flag, but the flag without
    // references passes.
    if (hasPreset && !(g.Ctrl & LC_GROUP_PRESETS)) return Fail(pError, kErrPresets, 288);
    return true;
}

bool LcChkSMPAGE(const LC_SMPAGE* pPage, std::uint16_t* pError) {
    if (!pPage) return Missing(pError, 328);
    const LC_SMPAGE& p = *pPage;
    if (!IsPartHandle(p.hStruct)) return Fail(pError, kErrHandle, 331);
    if (!HasNone(p.Ctrl, 0x0FDF)) return Fail(pError, kErrCtrl, 333);
    // With 256 as 100 %, the limit of 1024 allows a scale of up to 400 %.
    if (p.IntScale > kLevelLimit || p.AttScale > kLevelLimit) return Fail(pError, kErrScale, 336);
    if (!AreTimes(kNotGiven, {p.IntUpTime, p.IntDnTime, p.AttUpTime, p.AttDnTime}))
        return Fail(pError, kErrTime, 341);
    if (!AreProfileRefs({p.hIntLaw, p.hAttLaw})) return Fail(pError, kErrProfile, 344);
    return true;
}

bool LcChkSMCFG(const LC_SMCFG* pCfg, std::uint16_t* pError) {
    if (!pCfg) return Missing(pError, 814);
    const LC_SMCFG& c = *pCfg;
    if (!IsPlainHandle(c.hStruct)) return Fail(pError, kErrHandle, 816);
    if (!HasNone(c.Ctrl, 0x02F5)) return Fail(pError, kErrCtrl, 818);
    if (!AreTimes(kPlain, {c.ProgTime})) return Fail(pError, kErrProgTime, 820);
    if (c.Rm > 2) return Fail(pError, kErrRm, 822);
    return true;
}

bool LcChkFXLIST(const LC_FXLIST* pFx, std::uint16_t* pError) {
    if (!pFx) return Missing(pError, 407);
    const LC_FXLIST& f = *pFx;
    if (!IsPlainHandle(f.hStruct)) return Fail(pError, kErrHandle, 409);
    if (!HasNone(f.Ctrl, 0x0FFF)) return Fail(pError, kErrCtrl, 411);
    if (f.Type != 1 && f.Type != 2) return Fail(pError, kErrFxType, 414);
    if (f.Dirn < 1 || f.Dirn > 4) return Fail(pError, kErrFxDirn, 419);
    const unsigned pattern = f.LType & 0x03;
    const unsigned marks = f.LType & 0x30;
    // Bits 0-1 must not be 0, bit 4 must be set, bit 5 is optional and bit 3 is not tested. So
    // 0x11 and 0x39 pass, while 0x10 lacks a pattern and 0x21 lacks bit 4.
    if (pattern == 0 || (marks != 0x10 && marks != 0x30) || !HasNone(f.LType, 0xC4))
        return Fail(pError, kErrFxLType, 427);
    if (f.MasMode < 1 || f.MasMode > 5) return Fail(pError, kErrFxMasMode, 433);
    if (f.Mode < 1 || f.Mode > 3) return Fail(pError, kErrFxMode, 438);
    if (f.Count > LC_TIME_MAX) return Fail(pError, kErrFxCount, 446);
    if (!AreTimes(kPlain, {f.UpTime, f.DnTime})) return Fail(pError, kErrTime, 449);
    if (!AreProfileRefs({f.hLaw})) return Fail(pError, kErrProfile, 451);
    if (!IsReference(f.hNextFx)) return Fail(pError, kErrNextFx, 452);
    // The three groups of times differ in the special values they take: StepTime both, DwellTime
    // manual alone, and the in and out times neither.
    if (!AreTimesUpTo(kEffectTimeMax, kManual | kNotGiven, {f.StepTime}))
        return Fail(pError, kErrStepTime, 455);
    if (!AreTimesUpTo(kEffectTimeMax, kManual, {f.DwellTime})) return Fail(pError, kErrTime, 458);
    if (!AreTimesUpTo(kEffectTimeMax, kPlain, {f.IntInTime, f.AttInTime, f.IntOutTime}))
        return Fail(pError, kErrTime, 463);
    return true;
}

bool LcChkFXSTEP(const LC_FXSTEP* pStep, std::uint16_t* pError) {
    if (!pStep) return Missing(pError, 508);
    const LC_FXSTEP& s = *pStep;
    if (!IsPartHandle(s.hStruct)) return Fail(pError, kErrHandle, 511);
    if (!HasNone(s.Ctrl, 0x0FFF)) return Fail(pError, kErrCtrl, 513);
    // A bad dwell time counts as kErrStepTime here, while LcChkFXLIST reports it as kErrTime.
    if (!AreTimes(kNotGiven | kManual, {s.DwellTime}) || !AreTimes(kNotGiven, {s.StepTime}))
        return Fail(pError, kErrStepTime, 517);
    if (!AreTimes(kNotGiven, {s.IntInTime, s.AttInTime, s.IntOutTime}))
        return Fail(pError, kErrTime, 521);
    if (!IsStepLevel(s.IntHiMs)) return Fail(pError, kErrStepLevel, 524);
    if (!IsStepLevel(s.IntLoMs)) return Fail(pError, kErrStepLevel, 526);
    return true;
}

bool LcChkPA(const LC_PA* pPa, std::uint16_t* pError) {
    if (!pPa) return Missing(pError, 668);
    const LC_PA& p = *pPa;
    if (!IsPlainHandle(p.hStruct)) return Fail(pError, kErrHandle, 670);
    if (!HasNone(p.Ctrl, 0x0790)) return Fail(pError, kErrCtrl, 672);
    // The channel is checked unless it is unpatched, or belongs to a fixture
    // and has low byte 0.
    const std::uint32_t chan = p.hChan;
    // With a fixture, 0x500 skips this block, hMp included, while 0x501 goes through it; without a
    // fixture both are tested.
    if (chan != 0 && (p.hFixture == 0 || Low(chan) != 0)) {
        if (p.hMp == 0) {
            if (!IsPartHandle(chan) || LcMapChan2I(chan) == 0)
                return Fail(pError, kErrChannel, 688);
        } else {
            // With a mux input the channel is a multiple of 256 up to 0x20000.
            if (p.hMp > kMuxHandleMax || Low(p.hMp) != 0) return Fail(pError, kErrMux, 694);
            // hMp is non-zero in this branch, so 256 is the one value that gets here. chan ends at
            // 512 x 256.
            if (chan > kMuxChannelMax || Low(chan) != 0) return Fail(pError, kErrChannel, 695);
        }
    }
    if (!AreProfileRefs({p.hLaw})) return Fail(pError, kErrProfile, 698);
    if (p.Max > kLevelLimit) return Fail(pError, kErrMax, 700);
    if (p.Min > kLevelLimit) return Fail(pError, kErrMin, 702);
    return true;
}

// Points need no range test: any byte is a level 0 to 255.
bool LcChkLAW(const LC_LAW* pLaw, std::uint16_t* pError) {
    if (!pLaw) return Missing(pError, 630);
    const LC_LAW& l = *pLaw;
    if (!IsPlainHandle(l.hStruct)) return Fail(pError, kErrHandle, 632);
    if (!HasNone(l.Ctrl, 0x0FFF)) return Fail(pError, kErrCtrl, 634);
    return true;
}
