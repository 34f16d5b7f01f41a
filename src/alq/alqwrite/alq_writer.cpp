#include "alq/alqwrite/alq_writer.h"

#include "alq/alqwrite/item_lines.h"
#include "alq/alqwrite/patch_lines.h"
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/store/control_block.h"
#include "alq/store/level_tracking.h"
#include "alq/store/store_files.h"
#include "platform/file_ptr.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

using quillary::AlqTextOut;

namespace {

// Writes a section banner; a failed write is reported and ends the section.
bool Banner(AlqTextOut& out, T_Control* pControl, const char* text) {
    if (out.Put(text)) return true;
    Exception(pControl, ErrOUTPUT, "");
    return false;
}

// Walks pages first..last of a kind in order, handing each record to write
// and clearing each page once all of it is written.
uint32_t WritePages(T_Control* pControl, T_Item kind, uint16_t first, uint16_t last, bool withChans,
                    const std::function<void()>& write) {
    for (uint16_t page = first; page <= last; ++page) {
        if (StoRewind(kind, page) == RC_NOMORE) continue;
        for (;;) {
            if (bGlobalBreak) return 0;
            T_RC rc = StoGetNext(kind, page, pControl->pItem, pControl->uIBSize,
                                 withChans ? pControl->pChans : nullptr);
            if (rc == RC_NOMORE) break;
            if (rc != RC_OK) return rc;
            write();
            if (pControl->pChans) ClearChans(pControl->pChans);
            Progress(1);
        }
        StoClear(kind, page);
    }
    return 0;
}

struct Section {
    uint16_t mask; // 0: always written
    const char* failToken;
    uint32_t (*write)(AlqTextOut&, T_Control*);
};

const Section Sections[] = {
    {0x01, "RecCues", CueAlqOutput},     {0x02, "RecGroups", GroupAlqOutput},
    {0x04, "RecSubs", SubAlqOutput},     {0x08, "RecEffects", EffectAlqOutput},
    {0x00, "RecMacros", MacroAlqOutput}, {0x20, "RecProfiles", ProfileAlqOutput},
};

} // namespace

uint32_t CueAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======== CUES ========\n\n")) return RC_FATAL;
    ClearChanLevelStore();
    // The "Cue" line comes once per cue, before the first of its parts. A
    // reader carries the delays of a part over to the next part of its cue.
    bool any = false;
    uint16_t lastNumber = 0;
    uint32_t carriedDownDelay = 0;
    return WritePages(pControl, E_itemCue, 1, 1, true, [&] {
        const T_Cue* cue = &pControl->pItem->Cue;
        bool first = !any || cue->uNumber != lastNumber;
        if (first) carriedDownDelay = 0;
        OutCuePart(out, cue, pControl->pChans, first, carriedDownDelay);
        if (cue->timeDown != TIME_NONE) carriedDownDelay = cue->timeDownDelay;
        any = true;
        lastNumber = cue->uNumber;
    });
}

uint32_t GroupAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======= GROUPS =======\n\n")) return RC_FATAL;
    ClearChanLevelStore();
    return WritePages(pControl, E_itemGroup, 1, 1, true,
                      [&] { OutGroup(out, &pControl->pItem->Group, pControl->pChans); });
}

uint32_t SubAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======== SUBS ========\n\n")) return RC_FATAL;
    ClearChanLevelStore();
    return WritePages(pControl, E_itemSub, 1, 6, true,
                      [&] { OutSub(out, &pControl->pItem->Sub, pControl->pChans); });
}

uint32_t EffectAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======= EFFECTS ======\n\n")) return RC_FATAL;
    ClearChanLevelStore();
    return WritePages(pControl, E_itemEffect, 1, 999, true, [&] {
        const T_EveryItem* item = pControl->pItem;
        if (item->eItem == E_itemFxHead)
            OutFxHead(out, &item->FxHead);
        else if (item->eItem == E_itemFxStep)
            OutFxStep(out, &item->FxStep, pControl->pChans);
        else
            Diagnostic(2, __FILE__, __LINE__, ShGetMessage("BadFxData"), nullptr, 0);
    });
}

uint32_t MacroAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======= MACROS ======\n\n")) return RC_FATAL;
    return WritePages(pControl, E_itemMacro, 1, 1, false,
                      [&] { OutMacro(out, &pControl->pItem->Macro); });
}

uint32_t ProfileAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======= PROFILES ======\n\n")) return RC_FATAL;
    return WritePages(pControl, E_itemProfile, 1, 1, false,
                      [&] { OutProfile(out, &pControl->pItem->Profile); });
}

int AlqOutput(T_Control* pControl, const char* fname, uint16_t Options) {
    std::string name = fname ? fname : "";
    quillary::FilePtr fp(name.empty() ? stdout : std::fopen(name.c_str(), "wb"));
    if (!fp) return Exception(pControl, ErrOUTPUT, name.c_str());
    AlqTextOut out(fp.get());

    std::string shortName =
        name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    StartProgress(ShGetMessage("Writing"), shortName.c_str(), ulStoreCount + 5);
    OutSetUp(out, pControl->sTitle, pControl->MaxChanNum, pControl->uMaxDimNum);
    if (pControl->pChans) ClearChans(pControl->pChans);
    Progress(0);

    int result = 0;
    for (const Section& s : Sections) {
        if (s.mask != 0 && !(Options & s.mask)) continue;
        uint32_t rc = s.write(out, pControl);
        if (rc != 0 && rc != RC_NOMORE && result == 0) {
            result = Exception(pControl, ErrINTFILE, "");
            if (result != 0)
                Diagnostic(1, __FILE__, __LINE__, "ASSERT", ShGetMessage(s.failToken),
                           static_cast<uint16_t>(rc));
        }
    }
    if (Options & 0x10) PatchAlqOutput(out, pControl);

    if (!out.Put("!======= EndData =======\n\n")) {
        int severity = Exception(pControl, ErrOUTPUT, "");
        if (result == 0) result = severity;
    } else {
        out.Put("EndData\n");
    }
    if (std::fflush(fp.get()) != 0 || !out.Ok()) {
        int severity = Exception(pControl, ErrOUTPUT, name.c_str());
        if (result == 0) result = severity;
    }
    fp.reset();

    if (StoRewind(STO_ALL_KINDS, STO_ALL_PAGES) != RC_NOMORE) {
        Message(2, quillary::StrPrintf("%d-I %s\n", 8866, ShGetMessage("Unused")).c_str());
        StoClear(STO_ALL_KINDS, STO_ALL_PAGES);
    }
    return result;
}

int ShWriteAlqFile(const char* OutFile, uint16_t Options) {
    int result = AlqOutput(&ControlBlock, OutFile, Options);
    delete ControlBlock.pItem;
    ControlBlock.pItem = nullptr;
    FreeChans(&ControlBlock.pChans);
    return result != 0 ? 5 : 0;
}
