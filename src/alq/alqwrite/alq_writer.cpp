/*
 * Writes the stored show as ALQ text. AlqOutput opens the target through a writer frame, writes
 * the setup, runs the sections in table order, then the patch and the end marker, and checks the
 * stream before the frame finishes. A section writes its banner and walks its pages with
 * WriteStorePages, whose callback formats the record found in pItem, with pChans for the kinds
 * that have levels. These functions share the control block, so they have to run one after
 * another.
 */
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
#include "alq/store/writer_frame.h"
#include "platform/file_calls.h"
#include "platform/file_ptr.h"
#include "platform/paths.h"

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

struct Section {
    uint16_t mask; // 0: always written
    const char* failToken;
    uint32_t (*write)(AlqTextOut&, T_Control*);
};

// The order of the rows is the order of the sections in the file.
const Section Sections[] = {
    {OPT_CUES, "RecCues", CueAlqOutput}, {OPT_GROUPS, "RecGroups", GroupAlqOutput},
    {OPT_SUBS, "RecSubs", SubAlqOutput}, {OPT_EFFECTS, "RecEffects", EffectAlqOutput},
    {0, "RecMacros", MacroAlqOutput},    {OPT_PROFILES, "RecProfiles", ProfileAlqOutput},
};

} // namespace

uint32_t CueAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======== CUES ========\n\n")) return RC_FATAL;
    // The sections that pass pChans to their formatter clear the level store before the walk;
    // macros and profiles do not use it.
    ClearChanLevelStore();
    // The "Cue" line comes once per cue, before the first of its parts. A
    // reader carries the delays of a part over to the next part of its cue.
    bool any = false;
    uint16_t lastNumber = 0;
    uint32_t carriedDownDelay = 0;
    return WriteStorePages(pControl, E_itemCue, 1, 1, true, [&](uint16_t) {
        const T_Cue* cue = &pControl->pItem->Cue;
        // The number alone would not do: lastNumber starts at 0, so a first cue numbered 0 would
        // lose its "Cue" line.
        bool first = !any || cue->uNumber != lastNumber;
        if (first) carriedDownDelay = 0;
        OutCuePart(out, cue, pControl->pChans, first, carriedDownDelay);
        // Updated after the part is written, because OutCuePart needs the delay from before it. If
        // part 1 has a down time with delay 20, part 2 is given 20; if part 2 has no down time,
        // part 3 is given 20 as well. A new cue starts from 0.
        if (cue->timeDown != TIME_NONE) carriedDownDelay = cue->timeDownDelay;
        any = true;
        lastNumber = cue->uNumber;
    });
}

uint32_t GroupAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======= GROUPS =======\n\n")) return RC_FATAL;
    ClearChanLevelStore();
    return WriteStorePages(pControl, E_itemGroup, 1, 1, true, [&](uint16_t) {
        OutGroup(out, &pControl->pItem->Group, pControl->pChans);
    });
}

uint32_t SubAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======== SUBS ========\n\n")) return RC_FATAL;
    ClearChanLevelStore();
    return WriteStorePages(pControl, E_itemSub, 1, 6, true,
                           [&](uint16_t) { OutSub(out, &pControl->pItem->Sub, pControl->pChans); });
}

uint32_t EffectAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======= EFFECTS ======\n\n")) return RC_FATAL;
    ClearChanLevelStore();
    // The head and the steps of an effect come as separate records, told apart by eItem. A record
    // of another kind is noted as a diagnostic and not written.
    return WriteStorePages(pControl, E_itemEffect, 1, 999, true, [&](uint16_t) {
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
    return WriteStorePages(pControl, E_itemMacro, 1, 1, false,
                           [&](uint16_t) { OutMacro(out, &pControl->pItem->Macro); });
}

uint32_t ProfileAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!Banner(out, pControl, "!======= PROFILES ======\n\n")) return RC_FATAL;
    return WriteStorePages(pControl, E_itemProfile, 1, 1, false,
                           [&](uint16_t) { OutProfile(out, &pControl->pItem->Profile); });
}

// A null name counts as an empty one, and an empty name writes to standard output. Errors are
// collected with frame.Fail, and the frame supplies the return value on every path.
int AlqOutput(T_Control* pControl, const char* fname, uint16_t Options) {
    const std::string name = fname ? fname : "";
    WriterFrame frame(pControl, Options);
    if (!frame.Begin(name, quillary::OutputShape::File, quillary::LastComponent(name)))
        return frame.Result();
    {
        quillary::FilePtr fp =
            quillary::Buffered(name.empty() ? stdout : quillary::OpenWriteStream(frame.Path()));
        if (!fp) {
            frame.Fail(Exception(pControl, ErrOUTPUT, name.c_str()));
            return frame.Finish("");
        }
        AlqTextOut out(fp.get());
        OutSetUp(out, pControl->sTitle, pControl->MaxChanNum, pControl->uMaxDimNum);
        for (const Section& s : Sections)
            frame.Kind(s.mask, s.failToken,
                       [&] { return static_cast<T_RC>(s.write(out, pControl)); });
        // The patch is not in the table, so the option and stop tests are made here.
        if (frame.Selected(OPT_PATCH) && !frame.Stopped()) PatchAlqOutput(out, pControl);

        if (!out.Put("!======= EndData =======\n\n"))
            frame.Fail(Exception(pControl, ErrOUTPUT, ""));
        else
            out.Put("EndData\n");
        // Buffered text may fail only when it is flushed, so fflush comes before the check. Ok()
        // also catches writes whose result was not looked at, such as the EndData line.
        if (std::fflush(fp.get()) != 0 || !out.Ok())
            frame.Fail(Exception(pControl, ErrOUTPUT, name.c_str()));
        // Closing can still fail, so its result is reported too, and it comes before the Finish
        // below.
        if (!quillary::CloseNow(fp)) frame.Fail(Exception(pControl, ErrOUTPUT, name.c_str()));
    }
    return frame.Finish(quillary::ReplaceExtension(name, ".BAK"));
}

int ShWriteAlqFile(const char* OutFile, uint16_t Options) {
    return EndWriterEntry(AlqOutput(&ControlBlock, OutFile, Options));
}
