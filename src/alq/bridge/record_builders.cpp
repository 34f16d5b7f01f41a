// Console records from store items: each put operation builds one record in
// the work area, checks it, reduces its handles to their file form and has
// the saver write it as a block of the current section.
#include "alq/bridge/bridge_support.h"
#include "alq/bridge/ksf_write_bridge.h"
#include "alq/core/diagnostics.h"
#include "alq/core/str_printf.h"
#include "alq/core/tenths_text.h"
#include "alq/store/chan_list.h"
#include "apps/eus_result.h"
#include "apps/ksf_headers.h"
#include "apps/record_savers.h"
#include "lc/group_bits.h"
#include "lc/record_checks.h"
#include "lc/work_area.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>

namespace {

using quillary::StrPrintf;

constexpr std::uint16_t kWritten = 0;
constexpr std::uint16_t kLeftOut = 1;
constexpr std::uint16_t kWriteFailed = 4;
constexpr int kRefused = 2;
constexpr std::uint16_t kCrcStart = 0xFFFF;
constexpr std::uint32_t kUnitsPerTenth = 20;
constexpr std::uint16_t kNoneWord = 0xFFFF;
constexpr std::size_t kTextChars = LC_TEXT_LEN - 1;

constexpr std::uint32_t kLastCue = 9999; // tenths: 999.9
constexpr std::uint32_t kLastPart = 255;
constexpr std::uint32_t kLastGroup = 9999; // tenths
constexpr std::uint32_t kLastSub = 54;
constexpr std::uint32_t kLastEffect = 600;
constexpr std::uint32_t kLastStep = 99; // step handle: effect x 100 + step
constexpr std::uint32_t kLastProfile = 200;

constexpr std::uint16_t kSubTextCtrl = 0x8000;
constexpr std::uint16_t kFxTextCtrl = 0x8000;
constexpr std::uint16_t kSubLevelsCtrl = 0x2000;
constexpr std::uint16_t kCfgInhibit = 0x0008;
constexpr int kCfgMacroWord = 1;
constexpr int kCfgInhibitWord = 2;
constexpr int kCfgEffectWord = 4;
constexpr std::uint16_t kCmdMacro = 1;
constexpr std::uint16_t kCmdEffect = 2;
constexpr std::uint8_t kFxLevelBit = 0x10;
constexpr std::uint32_t kMuxInput = 256;

DISK_STORE_BUF& Buf() {
    return SdRdWr.eusdStb;
}

void ResetCrc() {
    EuaState.AccCrc = kCrcStart;
}

// A time in tenths as 5 ms units; the manual and not-given markers pass.
std::uint32_t Units(std::uint32_t Tenths) {
    if (Tenths == TIME_MANUAL || Tenths == TIME_FX_NONE || Tenths == TIME_NONE) return Tenths;
    const std::uint64_t units = std::uint64_t{Tenths} * kUnitsPerTenth;
    // Beyond anything the record checks pass: the check refuses it.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(units, 0xFFFFFF00u));
}

// A patch maximum or minimum: above 100 % the level runs on past 255.
std::uint16_t PatchLevel(std::uint16_t Percent) {
    return static_cast<std::uint16_t>(egLevel(Percent) + (Percent > 100 ? 256 : 0));
}

void CopyText(LC_CMTSTR& Text, const char* Src, std::uint32_t hStruct) {
    std::memset(&Text, 0, sizeof Text);
    Text.hStruct = hStruct;
    std::memcpy(Text.Str, Src, strnlen(Src, kTextChars));
}

// What the record checks' error numbers stand for, in a warning.
const char* RuleOf(std::uint16_t Error) {
    switch (Error) {
    case 1007:
    case 1038:
        return "time";
    case 1008:
        return "profile";
    case 1017:
        return "link";
    case 1036:
        return "number";
    case 1037:
        return "flags";
    case 1041:
    case 1066:
        return "mode";
    case 1042:
        return "channel";
    case 1048:
        return "scale";
    case 1050:
        return "multiplex";
    case 1051:
        return "maximum";
    case 1052:
        return "minimum";
    case 1053:
        return "delay";
    case 1054:
    case 1057:
        return "type";
    case 1058:
        return "direction";
    case 1059:
        return "level type";
    case 1060:
        return "master mode";
    case 1061:
        return "count";
    case 1063:
        return "next effect";
    case 1064:
        return "level";
    case 1065:
        return "step time";
    case 1080:
        return "auto mode";
    case 1091:
        return "preset";
    default:
        return "record";
    }
}

void Report(std::uint16_t Code, const std::string& Detail) {
    if (T_Control* ctl = quillary::bridge::Control()) Exception(ctl, Code, Detail.c_str());
}

// A record that failed its checks is left out with a warning ("Value out of
// range") naming it and
// the rule it broke; the kind goes on.
std::uint16_t LeftOut(const std::string& Item, std::uint16_t Error) {
    Report(ErrVALUE, Item + ": " + RuleOf(Error));
    return kLeftOut;
}

// The item the levels being built belong to, for reports about them.
std::string gLevelsOf;

std::string CueName(const T_Cue& Cue) {
    return Cue.ePartStat == E_partNone
               ? "Cue " + StrTenths(Cue.uNumber)
               : StrPrintf("Cue %s/%u", StrTenths(Cue.uNumber).c_str(), Cue.uPart);
}

// Takes back a registration whose record is then left out, so that the
// section counts only the records it holds.
void UncountRecord() {
    EUS_SECTION_HEADER& s = SdRdWr.eusSectionData[EuaState.iCurSect];
    if (s.Count > 0) --s.Count;
}

// The effect block (head and steps) still waiting for its CRC.
bool gFxOpen = false;

int SaveBlock(int (*Saver)(std::uint8_t, std::uint16_t*, std::uint32_t*)) {
    int rc = Saver(1, &EuaState.AccCrc, &EuaState.AccSz);
    if (rc == EUS_OK) rc = eusSaveCRC(1, &EuaState.AccCrc, &EuaState.AccSz);
    return rc;
}

} // namespace

bool euaCloseEffectBlock() {
    if (!gFxOpen) return true;
    gFxOpen = false;
    return eusSaveCRC(1, &EuaState.AccCrc, &EuaState.AccSz) == EUS_OK;
}

void euaForgetEffectBlock() {
    gFxOpen = false;
}

std::uint8_t egLevel(std::uint16_t Value) {
    const unsigned percent = Value & 0xFF;
    return static_cast<std::uint8_t>((percent * 255 + 50) / 100);
}

std::uint16_t euaPutLevs(LC_GROUP_NORM* pGroup, LC_GROUP_NORM* pPreset, const std::uint16_t* pLevs,
                         const std::uint8_t* pFlags, bool Tracking, bool CarryUnused) {
    std::memset(pGroup, 0, sizeof *pGroup);
    pGroup->Ctrl = static_cast<std::uint16_t>(LC_GROUP_MADE | (Tracking ? 0 : LC_GROUP_BLOCKED));
    if (pPreset != nullptr) {
        std::memset(pPreset, 0, sizeof *pPreset);
        pPreset->Ctrl = LC_GROUP_MADE;
    }
    LC_GROUP_NORM& last = EuaState.LastGrp;
    const int count = EuaState.TotChans;
    const auto visit = [&](int i) {
        const std::uint8_t flags = pFlags[i];
        std::uint16_t level = pLevs[i];
        if (CarryUnused && (flags & CHAN_USED) == 0) level = last.Val[i];
        std::uint8_t bank = 0;
        if ((flags & CHAN_PRESET) != 0) {
            // A preset n is bank (n - 1) / 250 + 1 and n's place in it; the
            // level group holds the place, the preset group the bank.
            if (pPreset != nullptr && level >= 1 && level <= quillary::kLastPreset) {
                bank = static_cast<std::uint8_t>((level - 1) / quillary::kPresetsPerBank + 1);
                level = static_cast<std::uint16_t>(level - (bank - 1) * quillary::kPresetsPerBank);
            } else {
                const std::uint32_t key = SdRdWr.eushUChan[i];
                Report(ErrPRFOCUS, StrPrintf("%s ch %u preset %u", gLevelsOf.c_str(), key >> 8,
                                             static_cast<unsigned>(level)));
                level = 0;
            }
        }
        const auto value = static_cast<std::uint8_t>(level);
        pGroup->Val[i] = value;
        const bool recorded = (value != last.Val[i]) | ((flags & CHAN_BLOCKED) != 0) |
                              (!Tracking & ((flags & CHAN_USED) != 0));
        // Without a branch: whether a level is recorded follows the levels
        // and cannot be foreseen, and a level not recorded equals the one
        // written last, so that one may be written whatever the case.
        pGroup->Used[i / 8] = static_cast<std::uint8_t>(pGroup->Used[i / 8] | recorded << (i % 8));
        last.Val[i] = value;
        if (bank != 0) {
            pGroup->Ctrl |= LC_GROUP_PRESETS;
            pPreset->Ctrl |= LC_GROUP_PRESETS;
            pPreset->Val[i] = value;
            quillary::SetBankCode(*pPreset, i, bank);
        }
    };
    // Eight channels at a time, visiting only those in use (a flag, or a
    // level where a later part does not carry the others on). The others
    // keep the levels written last when a later part carries them on, and
    // otherwise go to 0, recorded where the level written last was not.
    if (CarryUnused) std::memcpy(pGroup->Val, last.Val, static_cast<std::size_t>(count));
    // Most items use few channels: after an empty block, stretches of 32
    // channels without a flag, a level or (unless a later part carries the
    // levels on) a level written last are passed at once.
    constexpr int kStretch = 32;
    const auto quiet = [&](int from) {
        std::uint64_t any = 0;
        for (int k = from; k < from + kStretch; k += 8) {
            any |= quillary::EightBytes(pFlags + k);
            if (!CarryUnused)
                any |= quillary::EightBytes(pLevs + k) | quillary::EightBytes(pLevs + k + 4) |
                       quillary::EightBytes(last.Val + k);
        }
        return any == 0;
    };
    int first = 0;
    for (; first + 8 <= count; first += 8) {
        const std::uint64_t flags = quillary::EightBytes(pFlags + first);
        const std::uint64_t levels[2] = {quillary::EightBytes(pLevs + first),
                                         quillary::EightBytes(pLevs + first + 4)};
        unsigned inUse = 0;
        if ((flags | (CarryUnused ? 0 : levels[0] | levels[1])) != 0) {
            inUse = quillary::NonZeroBytes(flags);
            if (!CarryUnused)
                inUse |=
                    quillary::NonZeroShorts(levels[0]) | (quillary::NonZeroShorts(levels[1]) << 4);
        }
        if (!CarryUnused) {
            const std::uint64_t lastLevels = quillary::EightBytes(last.Val + first);
            const unsigned dropped =
                lastLevels == 0 ? 0 : quillary::NonZeroBytes(lastLevels) & ~inUse;
            pGroup->Used[first / 8] = static_cast<std::uint8_t>(dropped);
            for (unsigned m = dropped; m != 0; m &= m - 1)
                last.Val[first + std::countr_zero(m)] = 0;
        }
        for (unsigned m = inUse; m != 0; m &= m - 1) visit(first + std::countr_zero(m));
        if (inUse == 0)
            while (first + 8 + kStretch <= count && quiet(first + 8)) first += kStretch;
    }
    for (; first < count; ++first) visit(first);
    return kWritten;
}

std::uint16_t euaPutCue(const T_Cue* pCue, const std::uint16_t* pLevs, const std::uint8_t* pFlags) {
    const T_Cue& q = *pCue;
    const std::uint32_t part = q.ePartStat != E_partNone ? q.uPart : 1;
    if (q.uNumber < 1 || q.uNumber > kLastCue) {
        Report(ErrINV_QG_NUM, CueName(q));
        return kLeftOut;
    }
    if (part < 1 || part > kLastPart) {
        Report(ErrPART, CueName(q));
        return kLeftOut;
    }
    ResetCrc();
    if (euaSectionChange(EUA_ENT_CUES, q.uNumber, true) == kRefused) return kWriteFailed;
    // A cue left out must not become the one the next cue tracks from.
    static LC_GROUP_NORM tracked;
    tracked = EuaState.LastGrp;

    // The level and preset groups are cleared as their levels are built.
    DSB_CUE& c = Buf().uCue;
    std::memset(&c.Cue, 0, sizeof c.Cue);
    std::memset(&c.Cmd, 0, sizeof c.Cmd);
    std::memset(&c.Text, 0, sizeof c.Text);
    c.bExistNormHalf = c.bExistCmd = c.bExistText = 0;
    LC_CUE& r = c.Cue;
    r.Time = LC_TIME_MANUAL;
    r.IntLev = 255;
    r.AttLev = 255;
    gLevelsOf = CueName(q);
    // A later part moves only its own channels: the others keep the levels
    // the parts before it left them at.
    euaPutLevs(&c.NormHalf, &c.NormPF, pLevs, pFlags, q.eQMode == E_QTracking,
               q.ePartStat == E_partOther);
    c.bExistNormHalf = 1;

    const std::uint32_t handle = std::uint32_t{q.uNumber} * 256 + part;
    if (q.timeFollowOn != TIME_NONE) r.Time = Units(q.timeFollowOn);
    r.hStruct = handle;
    r.Ctrl = LC_CUE_MADE;
    if (q.sText[0] != '\0') r.Ctrl |= LC_CUE_HAS_TEXT;
    if (q.uMacro != U16_NONE || q.uEffect != U16_NONE) r.Ctrl |= LC_CUE_HAS_CMD;
    if (q.ePartStat == E_partOther) r.Ctrl |= LC_CUE_MULTIPART;
    if (q.ePartStat == E_partFirst) r.Ctrl |= LC_CUE_MULTIPART | LC_CUE_FIRST_PART;
    const std::uint32_t up = q.timeUp != TIME_NONE ? Units(q.timeUp) : 0;
    r.IntUpTime = r.AttUpTime = up;
    if (q.timeDown != TIME_NONE) r.IntDnTime = r.AttDnTime = Units(q.timeDown);
    if (q.timeUpDelay != TIME_NONE) r.IntUpDelay = r.AttUpDelay = Units(q.timeUpDelay);
    if (q.timeDownDelay != TIME_NONE) r.IntDnDelay = r.AttDnDelay = Units(q.timeDownDelay);
    if (q.uLink != 0) r.hLoopCue = std::uint32_t{q.uLink} * 256;
    r.LoopCount = static_cast<std::uint8_t>(q.uLoops);
    if (q.uProfileUp != 0) r.hIntUpLaw = std::uint32_t{q.uProfileUp} * 256;
    if (q.uProfileDown != 0) r.hIntDnLaw = std::uint32_t{q.uProfileDown} * 256;
    c.NormHalf.hStruct = handle;

    if (q.sText[0] != '\0') {
        CopyText(c.Text, q.sText, handle);
        c.bExistText = 1;
    }
    if (q.uMacro != U16_NONE || q.uEffect != U16_NONE) {
        c.bExistCmd = 1;
        c.Cmd.hStruct = handle;
        // A cue keeps its macro when it has both.
        c.Cmd.Type = q.uMacro != U16_NONE ? kCmdMacro : kCmdEffect;
        c.Cmd.Han = q.uMacro != U16_NONE ? q.uMacro : q.uEffect;
    }

    std::uint16_t error = 0;
    const bool cueOk = LcChkCUE(&r, &error);
    const bool levelsOk = LcChkGROUP(&c.NormHalf, &error);

    SdRdWr.TempPart = static_cast<std::uint16_t>(handle & 0xFF);
    r.hStruct >>= 8;
    r.hIntUpLaw >>= 8;
    r.hIntDnLaw >>= 8;
    r.hAttUpLaw >>= 8;
    r.hAttDnLaw >>= 8;
    c.Text.hStruct >>= 8;
    c.Cmd.hStruct >>= 8;
    c.NormHalf.hStruct >>= 8;
    if (!cueOk || !levelsOk) {
        EuaState.LastGrp = tracked;
        UncountRecord();
        return LeftOut(CueName(q), error);
    }
    return SaveBlock(eusSaveCueData) == EUS_OK ? kWritten : kWriteFailed;
}

std::uint16_t euaPutGroup(const T_Group* pGroup, const std::uint16_t* pLevs,
                          const std::uint8_t* pFlags) {
    const T_Group& g = *pGroup;
    const std::string name = "Group " + StrTenths(g.uNumber);
    if (g.uNumber < 1 || g.uNumber > kLastGroup) {
        Report(ErrINV_QG_NUM, name);
        return kLeftOut;
    }
    ResetCrc();
    if (euaSectionChange(EUA_ENT_GROUPS, g.uNumber, true) == kRefused) return kWriteFailed;
    DSB_USER& u = Buf().uUser;
    std::memset(&u, 0, sizeof u);
    const std::uint32_t handle = std::uint32_t{g.uNumber} * 256 + 1;
    if (g.sText[0] != '\0') {
        CopyText(u.Text, g.sText, handle);
        u.bExistText = 1;
    }
    std::memset(&EuaState.LastGrp, 0, sizeof EuaState.LastGrp);
    gLevelsOf = name;
    euaPutLevs(&u.NormHalf, nullptr, pLevs, pFlags, false);
    u.NormHalf.hStruct = handle;

    std::uint16_t error = 0;
    const bool ok = LcChkGROUP(&u.NormHalf, &error);
    u.NormHalf.hStruct >>= 8;
    u.Text.hStruct >>= 8;
    if (!ok) {
        UncountRecord();
        return LeftOut(name, error);
    }
    SdRdWr.TempPart = 0;
    return SaveBlock(eusSaveGroupData) == EUS_OK ? kWritten : kWriteFailed;
}

std::uint16_t euaPutSub(const T_Sub* pSub, const std::uint16_t* pLevs, const std::uint8_t* pFlags) {
    const T_Sub& s = *pSub;
    const std::string name = StrPrintf("Sub %u", s.uNumber);
    if (s.uNumber < 1 || s.uNumber > kLastSub) {
        Report(ErrSUB_NUMBER, name);
        return kLeftOut;
    }
    ResetCrc();
    SdRdWr.eusSubPage = static_cast<std::uint8_t>(s.uPage - 1);
    const bool counted = s.uPage == 1;
    if (euaSectionChange(EUA_ENT_SUBS, s.uNumber, counted) == kRefused) return kWriteFailed;

    DSB_SUB& d = Buf().uSub;
    std::memset(&d, 0, sizeof d);
    d.SmPage.IntScale = 256;
    d.SmPage.AttScale = 256;
    d.SmCfg.ProgTime = 40;
    d.SmCfg.Rm = 2;
    const std::uint16_t user[6] = {0, kNoneWord, 0, kNoneWord, kNoneWord, 0};
    std::memcpy(d.SmCfg.User, user, sizeof user);
    std::memcpy(d.SubExtras, user, sizeof user);
    d.bExistNormHalf = 1;

    const std::uint32_t handle = std::uint32_t{s.uPage} * 256 + (s.uNumber & 0xFF);
    if (s.sText[0] != '\0') {
        CopyText(d.Text, s.sText, handle);
        d.bExistText = 1;
        d.SmPage.Ctrl |= kSubTextCtrl;
    }
    std::memset(&EuaState.LastGrp, 0, sizeof EuaState.LastGrp);
    gLevelsOf = name;
    euaPutLevs(&d.NormHalf, &d.NormPF, pLevs, pFlags, false);
    d.NormHalf.Ctrl |= kSubLevelsCtrl;
    SdRdWr.TempPart = 1; // a submaster's levels belong to no part

    d.SmPage.hStruct = handle;
    d.NormHalf.hStruct = handle;
    d.SmCfg.hStruct = std::uint32_t{s.uNumber} * 256;
    d.SmCfg.Rm = 0;
    if (s.bInhibit) {
        d.SmCfg.Ctrl |= kCfgInhibit;
        d.SubExtras[kCfgInhibitWord] = 1;
    }
    if (s.uEffect != U16_NONE) d.SubExtras[kCfgEffectWord] = s.uEffect;
    if (s.uMacro != U16_NONE) d.SubExtras[kCfgMacroWord] = s.uMacro;
    if (s.uGroup != 0) Report(ErrMAN_IGNORED, "$$LOADGROUP");

    std::uint16_t error = 0;
    const bool pageOk = LcChkSMPAGE(&d.SmPage, &error);
    const bool cfgOk = LcChkSMCFG(&d.SmCfg, &error);
    const bool levelsOk = LcChkGROUP(&d.NormHalf, &error);
    if (!pageOk || !cfgOk || !levelsOk) {
        if (counted) UncountRecord();
        return LeftOut(name, error);
    }
    d.SmPage.hStruct &= 0xFF;
    d.NormHalf.hStruct &= 0xFF;
    d.Text.hStruct &= 0xFF;
    return SaveBlock(eusSaveSubData) == EUS_OK ? kWritten : kWriteFailed;
}

namespace {

// Console codes of an effect's level type, master mode and direction.
std::uint8_t LTypeOf(T_FxLevel Level) {
    constexpr std::uint8_t kCodes[] = {1, 2, 3, 9}; // normal, inverted, random, alternating
    return Level < std::size(kCodes) ? kCodes[Level] : 10;
}

std::uint8_t MasModeOf(T_FxMAS Mas) {
    return static_cast<std::uint8_t>(Mas <= E_FxMASTime ? Mas + 1 : 5);
}

std::uint8_t DirnOf(T_FxDir Dir) {
    return static_cast<std::uint8_t>(Dir <= E_FxDirBounce ? Dir + 1 : 4);
}

// A step with no fade-in, dwell or fade-out would never move on: it waits
// for the operator instead.
std::uint32_t DwellUnits(std::uint32_t FadeIn, std::uint32_t Dwell, std::uint32_t FadeOut) {
    if (FadeIn == 0 && Dwell == 0 && FadeOut == 0) return LC_TIME_MANUAL;
    return Units(Dwell);
}

// An effect's high or low level: none keeps the record's default.
std::uint8_t HeadLevel(std::uint16_t Percent, std::uint8_t Default) {
    return Percent == U16_NONE || Percent == U16_NOT_GIVEN ? Default : egLevel(Percent);
}

} // namespace

std::uint16_t euaPutFx(const T_FxHead* pFxList) {
    const T_FxHead& h = *pFxList;
    const std::string name = StrPrintf("Effect %u", h.uNumber);
    if (h.uNumber < 1 || h.uNumber > kLastEffect) {
        Report(ErrEFFECT, name);
        if (!euaCloseEffectBlock()) return kWriteFailed;
        return kLeftOut;
    }
    const int change = euaSectionChange(EUA_ENT_EFFECTS, h.uNumber, true);
    if (change == kRefused) return kWriteFailed;
    if (change == 0 && !euaCloseEffectBlock()) return kWriteFailed;
    ResetCrc();
    DSB_FXLIST& d = Buf().uFxList;
    std::memset(&d, 0, sizeof d);
    LC_FXLIST& r = d.FxList;
    r.StepTime = 1;
    r.DwellTime = LC_TIME_MANUAL;
    r.IntHiMs = 255;
    r.Mode = 1;
    EuaState.hLastFx = std::uint32_t{h.uNumber} * 256;
    r.hStruct = EuaState.hLastFx;
    r.LType = static_cast<std::uint8_t>(LTypeOf(h.eFxLevel) | kFxLevelBit);
    r.MasMode = MasModeOf(h.eFxMAS);
    r.Type = h.eFxType == E_FxTypeChase ? 1 : 2;
    r.Dirn = DirnOf(h.eFxDir);
    r.IntHiMs = HeadLevel(h.uHigh, 255);
    r.IntLoMs = HeadLevel(h.uLow, 0);
    // The head's fades always have a time in the file: one not given is
    // none.
    const std::uint32_t in = h.timeFadeIn == TIME_FX_NONE ? 0 : h.timeFadeIn;
    const std::uint32_t out = h.timeFadeOut == TIME_FX_NONE ? 0 : h.timeFadeOut;
    r.StepTime = Units(h.timeStep);
    r.IntInTime = Units(in);
    r.IntOutTime = Units(out);
    r.DwellTime = DwellUnits(in, h.timeDwell, out);
    if (h.sText[0] != '\0') {
        r.Ctrl |= kFxTextCtrl;
        CopyText(d.Text, h.sText, r.hStruct);
        d.bExistText = 1;
    }
    std::uint16_t error = 0;
    if (!LcChkFXLIST(&r, &error)) {
        UncountRecord();
        return LeftOut(name, error);
    }
    r.hStruct >>= 8;
    d.Text.hStruct >>= 8;
    if (eusSaveFxListData(1, &EuaState.AccCrc, &EuaState.AccSz) != EUS_OK) return kWriteFailed;
    gFxOpen = true;
    return kWritten;
}

std::uint16_t euaPutFxStep(const T_FxStep* pFxStep, const std::uint16_t* pLevs,
                           const std::uint8_t* pFlags) {
    const T_FxStep& s = *pFxStep;
    const std::uint32_t effect = EuaState.hLastFx >> 8;
    const std::string name = StrPrintf("Effect %u step %u", effect, s.uStep);
    // The steps of an effect left out go with it.
    if (!gFxOpen) return kLeftOut;
    if (s.uStep < 1 || s.uStep > kLastStep) {
        Report(ErrEFFECT, name);
        return kLeftOut;
    }
    // The level and preset groups are cleared as their levels are built.
    DSB_FXSTEP& d = Buf().uFxStep;
    std::memset(&d.FxStep, 0, sizeof d.FxStep);
    std::memset(&EuaState.LastGrp, 0, sizeof EuaState.LastGrp);
    gLevelsOf = name;
    euaPutLevs(&d.FxGroup, &d.FxNormPF, pLevs, pFlags, false);
    LC_FXSTEP& r = d.FxStep;
    r.AttInTime = LC_TIME_NOT_GIVEN;
    const std::uint32_t handle = (EuaState.hLastFx & ~0xFFu) | s.uStep;
    r.hStruct = handle;
    d.FxGroup.hStruct = handle;
    r.IntHiMs = s.uHigh > 100 ? LC_STEP_LEVEL_OF_EFFECT : egLevel(s.uHigh);
    r.IntLoMs = s.uLow > 100 ? LC_STEP_LEVEL_OF_EFFECT : egLevel(s.uLow);
    r.StepTime = Units(s.timeStep);
    r.IntInTime = Units(s.timeFadeIn);
    r.IntOutTime = Units(s.timeFadeOut);
    r.DwellTime = DwellUnits(s.timeFadeIn, s.timeDwell, s.timeFadeOut);

    std::uint16_t error = 0;
    const bool stepOk = LcChkFXSTEP(&r, &error);
    const bool levelsOk = LcChkGROUP(&d.FxGroup, &error);
    if (!stepOk || !levelsOk) return LeftOut(name, error);
    const auto fileHandle = static_cast<std::uint16_t>(effect * 100 + s.uStep);
    r.hStruct = fileHandle;
    d.FxGroup.hStruct = fileHandle;
    return eusSaveFxStepData(1, &EuaState.AccCrc, &EuaState.AccSz) == EUS_OK ? kWritten
                                                                             : kWriteFailed;
}

namespace {

// A dimmer's number within its patch page: a show read from a show file
// numbers page 2 from 8193.
std::uint32_t DimmerInPage(std::uint16_t Number) {
    return (static_cast<std::uint32_t>(Number) - 1) % LC_DIMMERS + 1;
}

std::uint16_t PatchCtrl(std::uint8_t Flags) {
    std::uint16_t ctrl = 0;
    for (const quillary::bridge::PatchFlagBit& f : quillary::bridge::kPatchFlagBits)
        if ((Flags & f.flag) != 0) ctrl |= f.ctrl;
    return ctrl;
}

// An output of the page with no channel, keeping the page's patch dense.
int PutUnpatched(std::uint32_t Dimmer, std::uint16_t Page) {
    ResetCrc();
    DSB_PATCH& d = Buf().uPatch;
    std::memset(&d, 0, sizeof d);
    d.Pa.User1 = static_cast<std::uint8_t>(Page);
    d.Pa.hStruct = Dimmer;
    return SaveBlock(eusSavePatchData);
}

} // namespace

std::uint16_t euaPutPatch(const T_Dimmer* pPatch, std::uint16_t uPage) {
    const T_Dimmer& p = *pPatch;
    const std::uint32_t dimmer = DimmerInPage(p.uDimNum);
    const std::string name = StrPrintf("Dimmer %u/%u", dimmer, uPage);
    if (euaSectionChange(EUA_ENT_PATCH, dimmer, true) == kRefused) return kWriteFailed;
    if (static_cast<std::int32_t>(uPage) != EuaState.LastPage) {
        EuaState.hLastDim = 0;
        EuaState.LastPage = uPage;
    }
    for (auto gap = static_cast<std::uint32_t>(EuaState.hLastDim + 1); gap < dimmer; ++gap)
        if (PutUnpatched(gap, uPage) != EUS_OK) return kWriteFailed;
    EuaState.hLastDim = static_cast<std::int32_t>(dimmer);
    ResetCrc();

    DSB_PATCH& d = Buf().uPatch;
    std::memset(&d, 0, sizeof d);
    LC_PA& r = d.Pa;
    const bool mux = (p.Flags & DIM_MUX) != 0;
    r.hStruct = dimmer * 256;
    r.hMp = mux ? kMuxInput : 0;
    // A multiplexed input names a channel, never one of its attributes.
    if ((p.ChanNum >> 8) != 0) r.hChan = mux ? p.ChanNum & ~0xFFu : p.ChanNum;
    r.User1 = static_cast<std::uint8_t>(uPage);
    r.Max = PatchLevel(p.Level);
    r.Min = PatchLevel(p.MinLevel);
    r.Thresh = egLevel(p.Threshold);
    if (p.uFixture != 0) r.hFixture = std::uint32_t{p.uFixture} * 256 + 1;
    if (p.uProfNum != 0) r.hLaw = std::uint32_t{p.uProfNum} * 256;
    r.Ctrl = PatchCtrl(p.Flags);

    std::uint16_t error = 0;
    if (!LcChkPA(&r, &error)) {
        UncountRecord();
        // The output stays in the page, without a channel.
        if (PutUnpatched(dimmer, uPage) != EUS_OK) return kWriteFailed;
        return LeftOut(name, error);
    }
    r.hLaw >>= 8;
    r.hStruct >>= 8;
    return SaveBlock(eusSavePatchData) == EUS_OK ? kWritten : kWriteFailed;
}

std::uint16_t euaPutLaw(const T_Profile* pLaw) {
    const T_Profile& p = *pLaw;
    const std::string name = StrPrintf("Profile %u", p.uNumber);
    if (p.uNumber < 1 || p.uNumber > kLastProfile) {
        Report(ErrPROFILE, name);
        return kLeftOut;
    }
    if (euaSectionChange(EUA_ENT_LAWS, p.uNumber, true) == kRefused) return kWriteFailed;
    ResetCrc();
    DSB_LAW& d = Buf().uLaw;
    std::memset(&d, 0, sizeof d);
    d.PntCount = LC_LAW_POINTS;
    d.Law.hStruct = std::uint32_t{p.uNumber} * 256;
    std::uint16_t used[16];
    std::memcpy(used, p.Used, sizeof used);
    for (int point = 0; point < LC_LAW_POINTS; ++point)
        if ((used[point / 16] >> (point % 16)) & 1) quillary::SetBit(d.Law.Used, point);
    std::memcpy(d.Law.Pnt, p.aiCurve, sizeof d.Law.Pnt);
    std::uint16_t error = 0;
    if (!LcChkLAW(&d.Law, &error)) {
        UncountRecord();
        return LeftOut(name, error);
    }
    d.Law.hStruct >>= 8;
    return SaveBlock(eusSaveLawData) == EUS_OK ? kWritten : kWriteFailed;
}

std::uint16_t euaPutMacro(const T_Macro*) {
    AlqError(1, 4, __FILE__, __LINE__);
    return kWriteFailed;
}
