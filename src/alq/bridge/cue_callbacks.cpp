// Cue parts: timing, levels, command and text, each into the stored part.
#include "alq/bridge/bridge_support.h"
#include "alq/bridge/ksf_read_bridge.h"
#include "alq/store/typed_access.h"

namespace {

using namespace quillary::bridge;

constexpr std::uint16_t kCuePage = 1; // the console's single cue list
constexpr std::uint32_t kLastCue = 9999;
constexpr std::uint16_t kCmdMacro = 1;
constexpr std::uint16_t kCmdEffect = 2;
constexpr std::uint16_t kCmdEffectToo = 3;

bool BelongsTo(std::uint32_t hStruct, std::uint32_t hCue) {
    return (hStruct >> 8) == hCue;
}

// A cue time: a time not given is no time of a cue.
std::uint32_t CueTime(std::uint32_t Time) {
    const std::uint32_t t = TenthsOf(Time);
    return t == LC_TIME_NOT_GIVEN ? TIME_NONE : t;
}

// The cue part stored last, while neither the store nor the level list has
// been touched since. A part's records (timing, levels, command, text) come
// one after the other, and each starts from this copy instead of reading the
// part back: the copy and the list hold exactly what the store would return.
struct StoredPart {
    bool bValid = false;
    std::uint32_t hCue = 0;
    std::uint16_t hPart = 0;
    const T_Chans* pChans = nullptr;
    std::uint32_t uChansChanges = 0;
    std::uint64_t ulStoreTouches = 0;
    T_Cue cue{};

    bool Holds(std::uint32_t Cue, std::uint16_t Part, const T_Chans* Chans) const {
        return bValid && hCue == Cue && hPart == Part && Chans != nullptr && pChans == Chans &&
               uChansChanges == Chans->uChanges && ulStoreTouches == StoreTouches();
    }
};
StoredPart LastPart;

// Fetches cue part hPart of cue hCue (its default when new), lets Apply
// change it and stores it again. Apply returns RC_OK or a failure.
template <class Fn> std::uint16_t UpdateCuePart(std::uint32_t hCue, std::uint16_t hPart, Fn Apply) {
    T_Control* ctl = Control();
    if (ctl == nullptr || !Fits16(hCue)) return BRIDGE_FAILED();
    T_Cue cue{};
    if (LastPart.Holds(hCue, hPart, ctl->pChans)) {
        cue = LastPart.cue;
    } else {
        cue.uPart = hPart;
        if (GetCueStore(kCuePage, hCue, &cue, ctl->pChans) != RC_OK) return BRIDGE_FAILED();
        cue.uPart = hPart;
    }
    LastPart.bValid = false;
    if (Apply(cue) != RC_OK) return BRIDGE_FAILED();
    if (StoreCue(&cue, ctl) != RC_OK) return BRIDGE_FAILED();
    if (ctl->pChans != nullptr)
        LastPart = {true, hCue, hPart, ctl->pChans, ctl->pChans->uChanges, StoreTouches(), cue};
    return 0;
}

T_PartStat PartStatOf(std::uint16_t Ctrl) {
    if ((Ctrl & LC_CUE_MULTIPART) == 0) return E_partNone;
    return (Ctrl & LC_CUE_FIRST_PART) != 0 ? E_partFirst : E_partOther;
}

std::uint16_t PutCueData(std::uint16_t hPart, const LC_CUE& Rec) {
    const std::uint32_t number = Rec.hStruct >> 8;
    if (number == 0) return 0;
    return UpdateCuePart(number, hPart, [&](T_Cue& cue) {
        cue.ePartStat = PartStatOf(Rec.Ctrl);
        // A manual wait is no follow-on at all.
        cue.timeFollowOn = Rec.Time == LC_TIME_MANUAL ? TIME_NONE : CueTime(Rec.Time);
        cue.timeUp = CueTime(Rec.IntUpTime);
        cue.timeDown = CueTime(Rec.IntDnTime);
        cue.timeUpDelay = CueTime(Rec.IntUpDelay);
        cue.timeDownDelay = CueTime(Rec.IntDnDelay);
        const std::uint32_t link = Rec.hLoopCue >> 8;
        cue.uLink = static_cast<std::uint16_t>(link <= kLastCue ? link : 0);
        cue.uLoops = Rec.LoopCount;
        cue.uProfileUp = static_cast<std::uint16_t>(Rec.hIntUpLaw & 0xFFFF);
        cue.uProfileDown = static_cast<std::uint16_t>(Rec.hIntDnLaw & 0xFFFF);
        return RC_OK;
    });
}

std::uint16_t PutCueGroupData(std::uint32_t hCue, std::uint16_t hPart, const LC_GROUP_NORM& Group) {
    if (hCue == 0) return 0;
    return UpdateCuePart(hCue, hPart, [&](T_Cue& cue) {
        // Levels recorded in blocking mode make a blocking cue.
        cue.eQMode = (Group.Ctrl & LC_GROUP_BLOCKED) != 0 ? E_QBlocking : E_QTracking;
        return PutGroupChans(Group, true);
    });
}

std::uint16_t PutCueCmdData(std::uint32_t hCue, std::uint16_t hPart, const ELC_CMDSTR& Cmd) {
    if (hCue == 0) return 0;
    return UpdateCuePart(hCue, hPart, [&](T_Cue& cue) {
        switch (Cmd.Type) {
        case kCmdMacro:
            cue.uMacro = Cmd.Han;
            return RC_OK;
        case kCmdEffect:
        case kCmdEffectToo:
            cue.uEffect = Cmd.Han;
            return RC_OK;
        default:
            return RC_FATAL;
        }
    });
}

std::uint16_t PutCueTextData(std::uint32_t hCue, std::uint16_t hPart, const LC_CMTSTR& Text) {
    if (hCue == 0) {
        // The text of cue 0 names the show, unless the show details did.
        T_Control* ctl = Control();
        if (ctl == nullptr) return BRIDGE_FAILED();
        if (ctl->sTitle[0] == '\0')
            CopyText(ctl->sTitle, sizeof ctl->sTitle, Text.Str, LC_TEXT_LEN);
        return 0;
    }
    return UpdateCuePart(hCue, hPart, [&](T_Cue& cue) {
        CopyText(cue.sText, sizeof cue.sText, Text.Str, LC_TEXT_LEN);
        return RC_OK;
    });
}

} // namespace

std::uint16_t lcCuePut(std::uint16_t, std::uint32_t hCue, std::uint16_t hPart, std::uint16_t,
                       LC_CUE* pCue, LC_GROUP_NORM* pGroup, ELC_CMDSTR* pCmd, LC_CMTSTR* pText) {
    if ((pCue != nullptr && !BelongsTo(pCue->hStruct, hCue)) ||
        (pGroup != nullptr && !BelongsTo(pGroup->hStruct, hCue)) ||
        (pCmd != nullptr && !BelongsTo(pCmd->hStruct, hCue)) ||
        (pText != nullptr && !BelongsTo(pText->hStruct, hCue))) {
        return BRIDGE_FAILED();
    }
    if (pCue != nullptr)
        if (const std::uint16_t rc = PutCueData(hPart, *pCue); rc != 0) return rc;
    if (pGroup != nullptr)
        if (const std::uint16_t rc = PutCueGroupData(hCue, hPart, *pGroup); rc != 0) return rc;
    if (pCmd != nullptr)
        if (const std::uint16_t rc = PutCueCmdData(hCue, hPart, *pCmd); rc != 0) return rc;
    if (pText != nullptr) return PutCueTextData(hCue, hPart, *pText);
    return 0;
}

std::uint16_t lcPutCue(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart, LC_CUE* pCue) {
    return lcCuePut(hApp, hCue, hPart, 0, pCue, nullptr, nullptr, nullptr);
}

std::uint16_t lcPutCueGroup(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                            std::uint16_t Ctrl, LC_GROUP_NORM* Group) {
    if (ShLcError != 0) return LC_FAILED;
    return lcCuePut(hApp, hCue, hPart, Ctrl, nullptr, Group, nullptr, nullptr);
}

std::uint16_t lcPutCueCmd(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                          std::uint16_t Ctrl, ELC_CMDSTR* Cmd) {
    return lcCuePut(hApp, hCue, hPart, Ctrl, nullptr, nullptr, Cmd, nullptr);
}

std::uint16_t lcDelCueCmd(std::uint16_t, std::uint32_t, std::uint16_t, std::uint16_t) {
    return 0;
}
