// Writing a show file: the file staged and opened, the show details and the
// channel patch written, then the store walked kind by kind in the file's
// section order, each item handed to its put operation.
#include "alq/bridge/ksf_read_bridge.h"
#include "alq/bridge/ksf_write_bridge.h"
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/store/chan_list.h"
#include "alq/store/control_block.h"
#include "alq/store/writer_frame.h"
#include "lc/record_checks.h"
#include "platform/paths.h"

#include <string>

namespace {

constexpr std::uint16_t kPutFailed = 4;
constexpr std::uint32_t kPatchProgress = 5;

// Keys of the conversion's channel list when the channel patch was
// written: every level group is laid out by their positions.
std::uint16_t gListChans = 0;
// Levels of channels the channel patch has no place for.
unsigned long gLostLevels = 0;

std::string KeyText(std::uint32_t Key) {
    const std::uint32_t attribute = Key & 0xFF;
    return attribute == 1 ? quillary::StrPrintf("%u", Key >> 8)
                          : quillary::StrPrintf("%u.%u", Key >> 8, attribute);
}

// The levels of an item beyond the channel patch's places are counted, to
// be reported once.
void CountLostLevels(const T_Chans* pChans) {
    for (std::uint16_t i = EuaState.TotChans; i < pChans->uCntChans; ++i)
        if ((pChans->pFlgs[i] & CHAN_USED) != 0) ++gLostLevels;
}

// A put operation's result for the walk: written or left out (reported
// already) go on; a failed write ends the kind.
T_RC Walked(T_Control* pControl, std::uint16_t Put, const char* Kind) {
    if (Put != kPutFailed) return RC_OK;
    Exception(pControl, ErrOUTPUT, Kind);
    return RC_FATAL;
}

// An item with levels: they are laid out by the channel list's positions,
// which must not have moved since the channel patch was written.
template <class Put> T_RC WithLevels(T_Control* pControl, const char* Kind, Put PutItem) {
    T_Chans* chans = pControl->pChans;
    if (chans->uCntChans != gListChans) {
        SH_ASSERT_FAILED();
        return RC_FATAL;
    }
    CountLostLevels(chans);
    return Walked(pControl, PutItem(chans->pLvls, chans->pFlgs), Kind);
}

void FreeDimmerLists(T_Control* pControl) {
    FreeDimmerList(&pControl->pDimmers[0]);
    FreeDimmerList(&pControl->pDimmers[1]);
}

// The channel patch: the conversion's channel list, position by position.
bool PutChannels(T_Control* pControl) {
    T_Chans* chans = pControl->pChans;
    OrderChanKeys(chans);
    gListChans = chans->uCntChans;
    gLostLevels = 0;
    if (euaPutChanList(chans->uCntChans, chans->pNums) != 0) return false;
    if (chans->uCntChans > LC_CHANNELS) {
        const unsigned left = chans->uCntChans - LC_CHANNELS;
        Exception(
            pControl, ErrCHAN,
            quillary::StrPrintf("%u keys from %s", left, KeyText(chans->pNums[LC_CHANNELS]).c_str())
                .c_str());
    }
    return true;
}

} // namespace

uint32_t CueKsfOutput(T_Control* pControl) {
    return WriteStorePagesUntil(pControl, E_itemCue, 1, 1, true, [&](uint16_t) {
        return WithLevels(pControl, "Cue", [&](const uint16_t* l, const uint8_t* f) {
            return euaPutCue(&pControl->pItem->Cue, l, f);
        });
    });
}

uint32_t GroupKsfOutput(T_Control* pControl) {
    return WriteStorePagesUntil(pControl, E_itemGroup, 1, 1, true, [&](uint16_t) {
        return WithLevels(pControl, "Group", [&](const uint16_t* l, const uint8_t* f) {
            return euaPutGroup(&pControl->pItem->Group, l, f);
        });
    });
}

uint32_t SubKsfOutput(T_Control* pControl) {
    return WriteStorePagesUntil(pControl, E_itemSub, 1, 6, true, [&](uint16_t page) {
        pControl->pItem->Sub.uPage = page;
        return WithLevels(pControl, "Sub", [&](const uint16_t* l, const uint8_t* f) {
            return euaPutSub(&pControl->pItem->Sub, l, f);
        });
    });
}

uint32_t EffectKsfOutput(T_Control* pControl) {
    return WriteStorePagesUntil(pControl, E_itemEffect, 1, 999, true, [&](uint16_t) {
        const T_EveryItem* item = pControl->pItem;
        if (item->eItem == E_itemFxHead)
            return Walked(pControl, euaPutFx(&item->FxHead), "Effect Head");
        if (item->eItem == E_itemFxStep) {
            return WithLevels(pControl, "Effect Step", [&](const uint16_t* l, const uint8_t* f) {
                return euaPutFxStep(&item->FxStep, l, f);
            });
        }
        Diagnostic(2, __FILE__, __LINE__, ShGetMessage("BadFxData"), nullptr, 0);
        return RC_FATAL;
    });
}

uint32_t ProfileKsfOutput(T_Control* pControl) {
    return WriteStorePagesUntil(pControl, E_itemProfile, 1, 1, false, [&](uint16_t) {
        return Walked(pControl, euaPutLaw(&pControl->pItem->Profile), "Profile");
    });
}

uint32_t PatchKsfOutput(T_Control* pControl) {
    T_RC rc = RC_OK;
    for (uint16_t page = 1; page <= 2 && rc == RC_OK; ++page) {
        for (const T_Dimmer* d = pControl->pDimmers[page - 1]; d != nullptr; d = d->pNext) {
            if (bGlobalBreak) break;
            if (euaPutPatch(d, page) == kPutFailed) {
                Exception(pControl, ErrOUTPUT, "Dimmer Patch");
                rc = RC_FATAL;
                break;
            }
        }
    }
    FreeDimmerLists(pControl);
    return rc;
}

int WriteKSF(T_Control* pControl, const char* pszShowFile, uint16_t Options) {
    const std::string name = pszShowFile ? pszShowFile : "";
    WriterFrame frame(pControl, Options);
    if (name.empty()) {
        // A show file is binary: it is never written to standard output.
        frame.Fail(Exception(pControl, ErrOUTPUT, ""));
        return frame.Result();
    }
    if (!frame.Begin(name, quillary::OutputShape::File, quillary::LastComponent(name)))
        return frame.Result();
    ShLcSetControl(pControl);
    LcSetCheckReport(AlqError);
    if (euaOpenSaveKsf(frame.Path().c_str()) != 0) {
        euaAbandonKsf();
        frame.Fail(Exception(pControl, ErrOUTPUT, name.c_str()));
    } else if (euaPutShowDetails(pControl->sTitle, "") != 0) {
        frame.Fail(Exception(pControl, ErrOUTPUT, "PutShowDetails"));
    } else if (!PutChannels(pControl)) {
        frame.Fail(Exception(pControl, ErrOUTPUT, "PutChanList"));
    } else {
        frame.Kind(OPT_CUES, "RecCues", [&] { return static_cast<T_RC>(CueKsfOutput(pControl)); });
        frame.Kind(OPT_GROUPS, "RecGroups",
                   [&] { return static_cast<T_RC>(GroupKsfOutput(pControl)); });
        frame.Kind(OPT_SUBS, "RecSubs", [&] { return static_cast<T_RC>(SubKsfOutput(pControl)); });
        // A failed patch has been reported ("Dimmer Patch").
        if (frame.Selected(OPT_PATCH) && !frame.Stopped() && PatchKsfOutput(pControl) != RC_OK)
            frame.Fail(E_statFatal);
        FreeDimmerLists(pControl);
        Progress(kPatchProgress);
        frame.Kind(OPT_EFFECTS, "RecEffects",
                   [&] { return static_cast<T_RC>(EffectKsfOutput(pControl)); });
        frame.Kind(OPT_PROFILES, "RecProfiles",
                   [&] { return static_cast<T_RC>(ProfileKsfOutput(pControl)); });
        if (gLostLevels != 0)
            Exception(pControl, ErrCHAN,
                      quillary::StrPrintf("%lu levels left out", gLostLevels).c_str());
    }
    if (frame.Result() == 0 && !frame.Stopped()) {
        if (euaCloseSaveKsf() != 0) frame.Fail(Exception(pControl, ErrOUTPUT, "Close KSF"));
    } else {
        euaAbandonKsf();
    }
    LcSetCheckReport(nullptr);
    FreeDimmerLists(pControl);
    return frame.Finish(quillary::ReplaceExtension(name, ".BAK"));
}

int ShWriteKsfFile(const char* OutFile, uint16_t Options) {
    return EndWriterEntry(WriteKSF(&ControlBlock, OutFile, Options));
}
