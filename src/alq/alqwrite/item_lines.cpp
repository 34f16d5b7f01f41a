/*
 * Turns one show item at a time into its block of ALQ text. An item's function writes the head
 * line, then the fields that hold a value, then any levels through OutChans or OutCtrlChans, and
 * closes with a blank line. Nothing is remembered between calls, so what a reader carries over
 * from earlier cue parts comes in as an argument. Reading a channel list moves the list's own
 * position, so it is rewound before each walk.
 */
#include "alq/alqwrite/item_lines.h"

#include "alq/alqwrite/channel_lines.h"
#include "alq/core/message_file.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"

#include <cstring>
#include <string>

using quillary::AlqLineBuilder;
using quillary::AlqTextOut;
using quillary::StrPrintf;

namespace {

// An item text, up to its NUL or the end of its field.
std::string Text(const char* s, std::size_t size) {
    // A field filled to its last byte has no NUL, so the length is bounded by the field size.
    return std::string(s, strnlen(s, size));
}

// Taking the array by reference makes the compiler refuse a field of any size but TEXT_SIZE. An
// empty text gives no line.
void OutText(AlqTextOut& out, const char (&sText)[TEXT_SIZE]) {
    std::string text = Text(sText, TEXT_SIZE);
    if (!text.empty()) out.Put("Text " + text + "\n");
}

bool FxTimeGiven(uint32_t t) {
    return t != TIME_FX_NONE;
}
// Effect levels above 100 are not given.
bool FxLevelGiven(uint16_t level) {
    return level <= 100;
}

// True when the list holds an intensity level (not a preset-focus number,
// which never takes the blocked flag) whose blocked flag is `blocked`.
bool HasIntensity(T_Chans* pChans, bool blocked) {
    // No list counts as no intensity for either value of blocked; OutCuePart relies on this, as it
    // asks before its own null check.
    if (pChans == nullptr) return false;
    RewindChans(pChans);
    T_ChanRec r{};
    // Num is channel * 256 + attribute, and attribute 1 is the intensity: the intensity of channel
    // 12 is 3073, remainder 1.
    while (GetNextChanRec(pChans, &r))
        if (r.Num % 256 == 1 && !(r.Flags & CHAN_PRESET) &&
            ((r.Flags & CHAN_BLOCKED) != 0) == blocked)
            return true;
    return false;
}

constexpr uint16_t DIMMERS_WHEN_NONE = 8192;

// Page 1 goes unsaid; page 2 of submaster 7 gives "Sub 7  2".
std::string PageSuffix(uint16_t uPage) {
    return uPage != 1 ? StrPrintf("  %u", uPage) : "";
}

} // namespace

void OutSetUp(AlqTextOut& out, const char* sTitle, uint32_t MaxChan, uint16_t uMaxDim) {
    out.Put(StrPrintf("! %s\n", ShGetMessage("ALQHead1")));
    out.Put(StrPrintf("! %s (%s)\n", ShGetMessage("ALQHead2"), "v2.4"));
    out.Put(StrPrintf("! %s\n", ShGetMessage("ALQHead3")));
    out.Put(StrPrintf("! %s\n", ShGetMessage("ALQHead4")));
    out.Put("!" + std::string(79, '*') + "\n\n");
    out.Put(StrPrintf("Ident %u:%u\n", 3u, 0u));
    out.Put("Manufacturer Kelmar\n");
    out.Put(StrPrintf("Console %s\n", "MIRANTEX"));
    std::string title = Text(sTitle, TITLE_SIZE);
    if (!title.empty()) out.Put("Set $Title " + title + "\n");
    out.Put("Clear All\n");
    out.Put(StrPrintf("Set Channels %lu\n", static_cast<unsigned long>(MaxChan)));
    // "Set Dimmers" takes 1..8192. A show without dimmers (read from a
    // show file without a patch, or a CSV set) has no limit to give: the
    // largest is written, which is what a reader assumes without the line,
    // so that the text reads back as it was written.
    out.Put(StrPrintf("Set Dimmers %u\n", uMaxDim != 0 ? uMaxDim : DIMMERS_WHEN_NONE));
    out.Put("\n");
}

void OutCuePart(AlqTextOut& out, const T_Cue* pCue, T_Chans* pChans, bool bFirstOfCue,
                uint32_t ulCarriedDownDelay) {
    if (bFirstOfCue) out.Put("Cue " + StrTenths(pCue->uNumber) + PageSuffix(pCue->uPage) + "\n");
    if (pCue->ePartStat == E_partFirst || pCue->ePartStat == E_partOther)
        out.Put(StrPrintf("Part %u\n", pCue->uPart));
    OutText(out, pCue->sText);
    // TIME_NONE suppresses the line, while a time of 0 is a real time and is written. The delay
    // follows only when it is not 0.
    if (pCue->timeUp != TIME_NONE) {
        std::string line = "Up " + StrTime(pCue->timeUp);
        if (pCue->timeUpDelay != 0) line += ", " + StrTime(pCue->timeUpDelay);
        out.Put(line + "\n");
    }
    // The line is left out when the up time already says it. With both times 50 and no delays
    // there is no "Down"; with a delay of 20 carried over from an earlier part it is written
    // without a delay, which sets the reader back to none.
    if (pCue->timeDown != TIME_NONE &&
        (pCue->timeDown != pCue->timeUp || pCue->timeDownDelay != 0 || ulCarriedDownDelay != 0)) {
        std::string line = "Down " + StrTime(pCue->timeDown);
        if (pCue->timeDownDelay != 0) line += ", " + StrTime(pCue->timeDownDelay);
        out.Put(line + "\n");
    }
    if (pCue->timeFollowOn != TIME_NONE) out.Put("FollowOn " + StrTime(pCue->timeFollowOn) + "\n");
    if (pCue->uLink != 0) out.Put("Link " + StrTenths(pCue->uLink) + "\n");
    if (pCue->uLoops != 0) out.Put(StrPrintf("$$LoopCount %u\n", pCue->uLoops));
    if (pCue->uProfileUp != 0 || pCue->uProfileDown != 0) {
        // One number serves both directions: up 4 with down 0 or 4 gives "$$Profile 4". Up 0 with
        // down 6 gives "$$Profile 0 6".
        if (pCue->uProfileDown == 0 || pCue->uProfileDown == pCue->uProfileUp)
            out.Put(StrPrintf("$$Profile %u\n", pCue->uProfileUp));
        else
            out.Put(StrPrintf("$$Profile %u %u\n", pCue->uProfileUp, pCue->uProfileDown));
    }
    if (pCue->uRemote != 0) out.Put("$$Remote " + StrTenths(pCue->uRemote) + "\n");
    // Effect and macro use U16_NONE for none, so number 0 is written here, unlike a link or remote
    // of 0.
    if (pCue->uEffect != U16_NONE) out.Put(StrPrintf("$$Effect %u\n", pCue->uEffect));
    if (pCue->uMacro != U16_NONE) out.Put(StrPrintf("$$Macro %u\n", pCue->uMacro));
    if (pCue->bSplitFader) out.Put("$$SplitFader\n");
    // The first part of a cue is read as blocking (the console line says
    // so): its levels that are not blocked need "$$Tracking" before them, or
    // they would come back blocked.
    if (bFirstOfCue && HasIntensity(pChans, false)) out.Put("$$Tracking\n");
    if (pChans != nullptr && RewindChans(pChans) != 0) OutChans(out, pChans);
    // A later part is read as tracking unless "$$Blocked" comes; a blocking
    // part without blocked levels still needs the line.
    if (!bFirstOfCue && pCue->eQMode == E_QBlocking && !HasIntensity(pChans, true))
        out.Put("$$Blocked\n");
    out.Put("\n");
}

void OutGroup(AlqTextOut& out, const T_Group* pGroup, T_Chans* pChans) {
    // A number above 9999 writes nothing at all, not even the closing blank line.
    if (pGroup->uNumber > 9999) return;
    out.Put("Group " + StrTenths(pGroup->uNumber) + PageSuffix(pGroup->uPage) + "\n");
    OutText(out, pGroup->sText);
    if (pChans != nullptr && RewindChans(pChans) != 0) OutChans(out, pChans);
    out.Put("\n");
}

void OutSub(AlqTextOut& out, const T_Sub* pSub, T_Chans* pChans) {
    static const char* const bumpLines[] = {"$$NoBump\n", "$$BumpInd\n", "$$BumpOut\n",
                                            "$$BumpQuickLoad\n"};
    out.Put(StrPrintf("Sub %u", pSub->uNumber) + PageSuffix(pSub->uPage) + "\n");
    OutText(out, pSub->sText);
    if (pSub->timeUp != TIME_NONE) out.Put("Up " + StrTime(pSub->timeUp) + "\n");
    if (pSub->timeDown != TIME_NONE) out.Put("Down " + StrTime(pSub->timeDown) + "\n");
    // The mode is the index into bumpLines, so the table must keep the order of the enum values. A
    // mode past E_BumpQuickLoad would read beyond the table and gets no line.
    if (pSub->eBumpMode <= E_BumpQuickLoad) out.Put(bumpLines[pSub->eBumpMode]);
    if (pSub->bOverRange) out.Put("$$OverRange\n");
    if (pSub->uEffect != U16_NONE) out.Put(StrPrintf("$$LoadEffect %u\n", pSub->uEffect));
    if (pSub->uGroup != 0) out.Put("$$LoadGroup " + StrTenths(pSub->uGroup) + "\n");
    if (pSub->uMacro != U16_NONE) out.Put(StrPrintf("$$Macro %u\n", pSub->uMacro));
    if (pSub->bInhibit) out.Put("$$Inhibit\n");
    if (pChans != nullptr && RewindChans(pChans) != 0) OutChans(out, pChans);
    out.Put("\n");
}

void OutFxTimes(AlqTextOut& out, uint32_t in, uint32_t dwell, uint32_t out_) {
    // The short form needs all three times, and a manual dwell cannot go into it: in 10, dwell
    // manual and out 20 come out as separate $$In, $$Dwell and $$Out lines.
    if (FxTimeGiven(in) && FxTimeGiven(dwell) && FxTimeGiven(out_) && dwell != TIME_MANUAL) {
        out.Put("$$InDwellOut " + StrTime(in) + " " + StrTime(dwell) + " " + StrTime(out_) + "\n");
        return;
    }
    if (FxTimeGiven(in)) out.Put("$$In " + StrTime(in) + "\n");
    if (FxTimeGiven(dwell)) out.Put("$$Dwell " + StrTime(dwell) + "\n");
    if (FxTimeGiven(out_)) out.Put("$$Out " + StrTime(out_) + "\n");
}

void OutFxHead(AlqTextOut& out, const T_FxHead* pFx) {
    out.Put(StrPrintf("$Effect %u\n", pFx->uNumber));
    OutText(out, pFx->sText);
    // The default mode gets no line. E_FxLevelInvNorm is written as the lines of E_FxLevelInv and
    // E_FxLevelNormInv together.
    switch (pFx->eFxLevel) {
    case E_FxLevelInv:
        out.Put("$$Negative\n");
        break;
    case E_FxLevelRnd:
        out.Put("$$LevRandom\n");
        break;
    case E_FxLevelNormInv:
        out.Put("$$Alternate\n");
        break;
    case E_FxLevelInvNorm:
        out.Put("$$Negative\n$$Alternate\n");
        break;
    default:
        break;
    }
    if (pFx->eFxType == E_FxTypeBuild) out.Put("$$Build\n");
    switch (pFx->eFxDir) {
    case E_FxDirReverse:
        out.Put("$$Reverse\n");
        break;
    case E_FxDirBounce:
        out.Put("$$Bounce\n");
        break;
    case E_FxDirRandom:
        out.Put("$$Random\n");
        break;
    default:
        break;
    }
    if (FxLevelGiven(pFx->uHigh)) out.Put(StrPrintf("$$High %u\n", pFx->uHigh));
    if (FxLevelGiven(pFx->uLow)) out.Put(StrPrintf("$$Low %u\n", pFx->uLow));
    if (FxTimeGiven(pFx->timeStep)) out.Put("$$StepTime " + StrTime(pFx->timeStep) + "\n");
    OutFxTimes(out, pFx->timeFadeIn, pFx->timeDwell, pFx->timeFadeOut);
    out.Put("\n");
}

void OutFxStep(AlqTextOut& out, const T_FxStep* pFx, T_Chans* pChans) {
    out.Put(StrPrintf("$$Step %u\n", pFx->uStep));
    if (FxLevelGiven(pFx->uHigh)) out.Put(StrPrintf("  $$High %u\n", pFx->uHigh));
    if (FxLevelGiven(pFx->uLow)) out.Put(StrPrintf("  $$Low %u\n", pFx->uLow));
    if (FxTimeGiven(pFx->timeStep)) out.Put("  $$Time " + StrTime(pFx->timeStep) + "\n");
    OutFxTimes(out, pFx->timeFadeIn, pFx->timeDwell, pFx->timeFadeOut);
    if (pChans != nullptr && RewindChans(pChans) != 0) OutCtrlChans(out, pChans);
    out.Put("\n");
}

void OutMacro(AlqTextOut& out, const T_Macro* pMacro) {
    out.Put(StrPrintf("$Macro %u\n", pMacro->uNumber));
    // The "Text" line is written even for an empty macro, where OutText would leave it out.
    out.Put("Text " + Text(pMacro->sText, TEXT_SIZE) + "\n\n");
}

void OutProfile(AlqTextOut& out, const T_Profile* pProfile) {
    out.Put(StrPrintf("$Profile %u\n", pProfile->uNumber));
    {
        // The inner block ends the builder before the blank line is put, so that anything it still
        // holds goes out first.
        AlqLineBuilder line(out, "$$Curve");
        // Used has one bit per raw level, 16 to a word: level 200 is bit 8 of word 12. Both
        // numbers are written as percentages, so neighbouring levels can share the same left-hand
        // number.
        for (unsigned i = 0; i < 256; ++i)
            if (pProfile->Used[i / 16] & (1u << (i % 16)))
                line.Add(
                    StrPrintf(" %u@%u", Level2Percent(i), Level2Percent(pProfile->aiCurve[i])));
    }
    out.Put("\n");
}
