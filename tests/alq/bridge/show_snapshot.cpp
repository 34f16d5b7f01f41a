/*
 * Reads a show file with the reader for its format and turns what the reader left in the global
 * ControlBlock and the store into lines of text, which SnapshotDiff can compare. Walk steps
 * through the stored items and hands each to a function that prints one line for it. Small helpers
 * first bring different forms of the same value to one form, so that they print alike.
 * ShowSnapshot empties the shared state before it returns, so calls must not overlap.
 */
#include "show_snapshot.h"

#include "alq/alqread/key_codes.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/driver/format_entries.h"
#include "alq/store/chan_list.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace quillary::test {
namespace {

constexpr std::size_t kConsoleText = 25;
// Lies just above the 16 bits that LevelText prints as the number, so a preset mark and its number
// fit in one value.
constexpr std::uint32_t kPresetBit = 0x10000;

using Levels = std::map<std::uint32_t, std::uint32_t>; // key -> level, kPresetBit for a preset

// The length is capped because text that fills all 25 characters may have no terminating zero.
std::string Text25(const char* Text) {
    return std::string(Text, strnlen(Text, kConsoleText));
}

// Overwrites the keys found in the list and keeps the others in State, which lets Cues build up
// levels over several parts.
void AddLevels(T_Chans* pChans, Levels& State) {
    RewindChans(pChans);
    T_ChanRec r{};
    while (GetNextChanRec(pChans, &r))
        State[r.Num] = r.Level | ((r.Flags & CHAN_PRESET) != 0 ? kPresetBit : 0);
}

std::string LevelText(const Levels& State) {
    std::string s;
    for (const auto& [key, level] : State) {
        // A channel at level 0 prints the same as one not listed. Preset 0 still prints, as its
        // preset bit makes the value nonzero.
        if (level == 0) continue;
        // The key's high part and low byte are printed apart: key 0x0105 at preset 7 gives "
        // 1.5=p7". The map keeps the channels in key order whatever order they were read in.
        s += StrPrintf(" %u.%u=%s%u", key >> 8, key & 0xFF, (level & kPresetBit) ? "p" : "",
                       level & 0xFFFF);
    }
    return s;
}

std::uint32_t CueTime(std::uint32_t Time) {
    return Time == TIME_NONE ? 0 : Time;
}

bool IsMarker(std::uint32_t Time) {
    return Time == TIME_MANUAL || Time == TIME_FX_NONE;
}

// A step that has no fade-in, dwell or fade-out waits for the operator.
std::uint32_t StepDwell(std::uint32_t In, std::uint32_t Dwell, std::uint32_t Out) {
    return In == 0 && Dwell == 0 && Out == 0 ? TIME_MANUAL : Dwell;
}

// An effect's fade that is not given is no fade.
std::uint32_t HeadFade(std::uint32_t Time) {
    return Time == TIME_FX_NONE ? 0 : Time;
}

// An effect's manual dwell lasts what its step time leaves after the fade-in.
std::uint32_t HeadDwell(const T_FxHead& H) {
    const std::uint32_t in = HeadFade(H.timeFadeIn);
    const std::uint32_t d = StepDwell(in, H.timeDwell, HeadFade(H.timeFadeOut));
    // A step time that is itself a marker cannot be subtracted from, so the dwell then stays
    // manual.
    if (d != TIME_MANUAL || IsMarker(H.timeStep)) return d;
    // With a step time of 30 and a fade-in of 10 the dwell is 20. A fade-in as long as the step or
    // longer gives 0 instead of wrapping below zero.
    return in < H.timeStep ? H.timeStep - in : 0;
}

// None is what a missing level stands for; Effects passes 100 for the high level and 0 for the low
// one.
std::uint16_t HeadLevel(std::uint16_t Percent, std::uint16_t None) {
    return Percent == U16_NONE || Percent == U16_NOT_GIVEN ? None : Percent;
}

// Values above 100 all become the one "not given" value, so different out-of-range values print
// alike.
std::uint16_t StepLevel(std::uint16_t Percent) {
    return Percent > 100 ? U16_NOT_GIVEN : Percent;
}

// Calls Visit for each item of Kind on pages First to Last and skips a page that cannot be
// rewound. The item and its channel list sit in ControlBlock buffers that the next read reuses, so
// Visit must copy whatever it wants to keep.
template <class Fn>
void Walk(T_Item Kind, std::uint16_t First, std::uint16_t Last, bool Chans, Fn Visit) {
    T_Control& c = ControlBlock;
    if (c.pChans) ClearChans(c.pChans); // a reader may leave its last item's levels
    // The counter is wider than the page number so that a Last of 65535 would still end the loop.
    for (std::uint32_t page = First; page <= Last; ++page) {
        const auto p = static_cast<std::uint16_t>(page);
        if (StoRewind(Kind, p) != RC_OK) continue;
        while (StoGetNext(Kind, p, c.pItem, c.uIBSize, Chans ? c.pChans : nullptr) == RC_OK) {
            Visit(p, *c.pItem);
            // Levels are cleared after each visit so that the next item does not show them as its
            // own.
            if (c.pChans) ClearChans(c.pChans);
        }
    }
}

void Cues(std::vector<std::string>& Out) {
    Levels state;
    Walk(E_itemCue, 1, 1, true, [&](std::uint16_t, const T_EveryItem& item) {
        const T_Cue& q = item.Cue;
        // Later parts of a cue add to the levels of the parts before them. If one part sets 1.5
        // and the next, marked E_partOther, sets 1.6, the second line lists both. Any other part
        // status starts afresh.
        if (q.ePartStat != E_partOther) state.clear();
        AddLevels(ControlBlock.pChans, state);
        const bool macro = q.uMacro != U16_NONE;
        // A manual follow-on and no follow-on print as the same value.
        const std::uint32_t follow = q.timeFollowOn == TIME_MANUAL ? TIME_NONE : q.timeFollowOn;
        // A cue without parts prints as part 1, only the low byte of the loop count is shown, and
        // a macro, when there is one, is printed in place of the effect.
        Out.push_back(StrPrintf(
            "cue %u/%u stat %u up %u down %u delays %u %u follow %u link %u loops %u "
            "profiles %u %u cmd %s%u '%s' levels%s",
            q.uNumber, q.ePartStat == E_partNone ? 1 : q.uPart, q.ePartStat, CueTime(q.timeUp),
            CueTime(q.timeDown), CueTime(q.timeUpDelay), CueTime(q.timeDownDelay), follow, q.uLink,
            q.uLoops & 0xFF, q.uProfileUp, q.uProfileDown, macro ? "m" : "e",
            macro ? q.uMacro : q.uEffect, Text25(q.sText).c_str(), LevelText(state).c_str()));
    });
}

void Groups(std::vector<std::string>& Out) {
    Walk(E_itemGroup, 1, 1, true, [&](std::uint16_t, const T_EveryItem& item) {
        Levels l;
        AddLevels(ControlBlock.pChans, l);
        Out.push_back(StrPrintf("group %u '%s' levels%s", item.Group.uNumber,
                                Text25(item.Group.sText).c_str(), LevelText(l).c_str()));
    });
}

void Subs(std::vector<std::string>& Out) {
    Walk(E_itemSub, 1, 6, true, [&](std::uint16_t page, const T_EveryItem& item) {
        const T_Sub& s = item.Sub;
        Levels l;
        AddLevels(ControlBlock.pChans, l);
        Out.push_back(StrPrintf("sub %u.%u '%s' inhibit %u effect %u macro %u levels%s", page,
                                s.uNumber, Text25(s.sText).c_str(), s.bInhibit ? 1 : 0, s.uEffect,
                                s.uMacro, LevelText(l).c_str()));
    });
}

void Effects(std::vector<std::string>& Out) {
    // An effect's head and steps come from the same page, so eItem tells them apart. A step's line
    // takes its effect number from the page.
    Walk(E_itemEffect, 1, 999, true, [&](std::uint16_t page, const T_EveryItem& item) {
        if (item.eItem == E_itemFxHead) {
            const T_FxHead& h = item.FxHead;
            Out.push_back(StrPrintf("effect %u '%s' level %u mas %u type %u dir %u high %u low %u "
                                    "times %u %u %u %u",
                                    h.uNumber, Text25(h.sText).c_str(), h.eFxLevel, h.eFxMAS,
                                    h.eFxType, h.eFxDir, HeadLevel(h.uHigh, 100),
                                    HeadLevel(h.uLow, 0), h.timeStep, HeadFade(h.timeFadeIn),
                                    HeadDwell(h), HeadFade(h.timeFadeOut)));
        } else {
            const T_FxStep& s = item.FxStep;
            Levels l;
            AddLevels(ControlBlock.pChans, l);
            Out.push_back(StrPrintf("effect %u step %u high %u low %u times %u %u %u %u levels%s",
                                    page, s.uStep, StepLevel(s.uHigh), StepLevel(s.uLow),
                                    s.timeStep, s.timeFadeIn,
                                    StepDwell(s.timeFadeIn, s.timeDwell, s.timeFadeOut),
                                    s.timeFadeOut, LevelText(l).c_str()));
        }
    });
}

void Profiles(std::vector<std::string>& Out) {
    Walk(E_itemProfile, 1, 1, false, [&](std::uint16_t, const T_EveryItem& item) {
        const T_Profile& p = item.Profile;
        std::uint16_t used[16];
        std::memcpy(used, p.Used, sizeof used);
        std::string points;
        // Used holds one bit for each of 256 points, 16 to a word: point 35 is bit 3 of word 2.
        // Only marked points are printed, as index@value.
        for (int i = 0; i < 256; ++i)
            if ((used[i / 16] >> (i % 16)) & 1) points += StrPrintf(" %d@%u", i, p.aiCurve[i]);
        Out.push_back(StrPrintf("profile %u%s", p.uNumber, points.c_str()));
    });
}

void Dimmers(std::vector<std::string>& Out) {
    for (int page = 1; page <= 2; ++page) {
        for (const T_Dimmer* d = ControlBlock.pDimmers[page - 1]; d; d = d->pNext) {
            if ((d->ChanNum >> 8) == 0) continue; // a dimmer of no channel is not carried
            const bool mux = (d->Flags & DIM_MUX) != 0;
            // Dimmer numbers are brought into 1 to 8192, so 8193 prints as 1. For a mux dimmer the
            // low byte of the channel number is dropped, and DIM_USED is left out of the flags.
            Out.push_back(StrPrintf("dimmer %d/%u chan %u level %u min %u threshold %u profile %u "
                                    "fixture %u flags %02X",
                                    page, (d->uDimNum - 1) % 8192 + 1,
                                    mux ? d->ChanNum & ~0xFFu : d->ChanNum, d->Level, d->MinLevel,
                                    d->Threshold, d->uProfNum, d->uFixture, d->Flags & ~DIM_USED));
        }
    }
}

} // namespace

std::vector<std::string> ShowSnapshot(const std::string& Path, E_SH_FORMAT Format) {
    if (Format == SH_FORMAT_ALQ) SortKeyTable(&ktKeyWords);
    std::vector<std::string> out;
    const int rc = EntriesOf(Format).read(Path.c_str());
    // EXPECT_EQ records a failure without leaving the function, so the clean-up below still runs
    // and the caller gets an empty list.
    EXPECT_EQ(rc, 0) << Path;
    if (rc == 0) {
        out.push_back("title '" + Text25(ControlBlock.sTitle) + "'");
        Cues(out);
        Groups(out);
        Subs(out);
        Effects(out);
        Profiles(out);
        Dimmers(out);
    }
    // Runs after a failed read too, so nothing half-read stays for the next snapshot. The lines in
    // out are copies and outlive what is freed here.
    StoClearAll();
    FreeDimmerList(&ControlBlock.pDimmers[0]);
    FreeDimmerList(&ControlBlock.pDimmers[1]);
    ShFreeControlBlock(&ControlBlock);
    return out;
}

// Lists lines found only in A with "-", then those only in B with "+". Order and repeats do not
// count: {x, y} against {y, x, x} gives an empty string.
std::string SnapshotDiff(const std::vector<std::string>& A, const std::vector<std::string>& B) {
    std::string s;
    for (const std::string& a : A)
        if (std::find(B.begin(), B.end(), a) == B.end()) s += "- " + a + "\n";
    for (const std::string& b : B)
        if (std::find(A.begin(), A.end(), b) == A.end()) s += "+ " + b + "\n";
    return s;
}

} // namespace quillary::test
