/*
 * Writes the show store out as a CSV set, one kind of item at a time. CsvOutput works out the
 * set's directory, lets a WriterFrame provide a path to write under, and runs the selected kinds
 * against that path, not the final one. The cue, group, submaster and effect writers go through
 * WriteKind, which opens the kind's files, walks its store pages and passes each item to a row
 * writer; the patch comes from the control block's dimmer lists instead. Items reach the row
 * writers through the control block's one item buffer and channel list, so the kinds run one after
 * another. The frame's Finish must come last, since it settles the result and puts the set under
 * its own name.
 */
#include "alq/csv/csv_writer.h"

#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/csv/csv_row_writers.h"
#include "alq/store/chan_list.h"
#include "alq/store/writer_frame.h"
#include "platform/file_calls.h"
#include "platform/paths.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <vector>

using quillary::CsvFilePtr;

namespace {

// Pages the set can hold.
constexpr uint16_t SUB_PAGE_LAST = 6;
constexpr uint16_t EFFECT_LAST = 999;

// The open files of one kind, headers written.
class KindFiles {
  public:
    // False (after reporting ErrOUTPUT) when any of them cannot be created.
    bool Open(const std::string& set, T_Control* pControl, std::initializer_list<T_CsvFile> names) {
        // The order of the names fixes the index each file later has in operator[], so a caller's
        // list and its row writer must agree.
        for (T_CsvFile name : names) {
            CsvFilePtr file = CreateCsvFile(set, name);
            if (!file) {
                Exception(pControl, ErrOUTPUT, "");
                // Closes the files already opened, so a failed Open leaves no half-filled list
                // behind.
                files_.clear();
                return false;
            }
            std::fputs(CsvHeader(name), file.get());
            std::fputs("\r\n", file.get());
            files_.push_back(std::move(file));
        }
        return true;
    }
    FILE* operator[](std::size_t i) const { return files_[i].get(); }
    // Closes every file; a write that failed on the way reports ErrOUTPUT
    // and makes the kind fail.
    T_RC Close(T_RC rc, T_Control* pControl) {
        // Write errors are gathered here, not after each row: ferror stays set once a write has
        // failed, and closing can still fail when buffered data is flushed. Using |= keeps the
        // loop going after a failure, so each file is closed.
        bool bFailed = false;
        for (CsvFilePtr& file : files_) {
            bFailed |= std::ferror(file.get()) != 0;
            bFailed |= !quillary::CloseNow(file);
        }
        files_.clear();
        // With sound files the store walk's own result passes through unchanged; a file failure
        // replaces it with RC_FATAL, even when the walk succeeded.
        if (!bFailed) return rc;
        Exception(pControl, ErrOUTPUT, "");
        return RC_FATAL;
    }

  private:
    std::vector<CsvFilePtr> files_;
};

// One kind: open its files, write its pages, close the files.
T_RC WriteKind(const std::string& set, T_Control* pControl, std::initializer_list<T_CsvFile> names,
               T_Item eKind, uint16_t last,
               const std::function<void(const KindFiles&, uint16_t)>& row) {
    KindFiles files;
    if (!files.Open(set, pControl, names)) return RC_FATAL;
    pControl->pItem->eItem = E_itemNone;
    // The result is held until the files are closed, because a walk that ended early must still go
    // through Close and its error check.
    const T_RC rc =
        WriteStorePages(pControl, eKind, 1, last, true, [&](uint16_t page) { row(files, page); });
    return files.Close(rc, pControl);
}

} // namespace

CsvFilePtr CreateCsvFile(const std::string& BaseFname, T_CsvFile file) {
    return quillary::Buffered(quillary::OpenWriteStream(quillary::CsvFilePath(BaseFname, file)));
}

T_RC CueCsvOutput(const std::string& BaseFname, T_Control* pControl) {
    return WriteKind(BaseFname, pControl, {CSV_CUELIST, CSV_CUELEV}, E_itemCue, 1,
                     [pControl](const KindFiles& f, uint16_t) {
                         OutCsvCuePart(f[0], f[1], &pControl->pItem->Cue, pControl->pChans,
                                       pControl->eConsole);
                     });
}

T_RC GroupCsvOutput(const std::string& BaseFname, T_Control* pControl) {
    // The level file comes first here, unlike in the other kinds: f[0] is grplev and f[1] is
    // grplist. Swapping the names without swapping the arguments below would put rows under the
    // wrong header.
    return WriteKind(BaseFname, pControl, {CSV_GRPLEV, CSV_GRPLIST}, E_itemGroup, 1,
                     [pControl](const KindFiles& f, uint16_t) {
                         OutCsvGroup(f[0], f[1], &pControl->pItem->Group, pControl->pChans);
                     });
}

T_RC SubCsvOutput(const std::string& BaseFname, T_Control* pControl) {
    return WriteKind(BaseFname, pControl, {CSV_SUBLIST, CSV_SUBLEV}, E_itemSub, SUB_PAGE_LAST,
                     [pControl](const KindFiles& f, uint16_t) {
                         OutCsvSub(f[0], f[1], &pControl->pItem->Sub, pControl->pChans);
                     });
}

T_RC EffectCsvOutput(const std::string& BaseFname, T_Control* pControl) {
    // An effect's page is its number: its steps are written under it even
    // when the effect has no head.
    return WriteKind(BaseFname, pControl, {CSV_FXLIST, CSV_FXSTEP, CSV_FXLEV}, E_itemEffect,
                     EFFECT_LAST, [pControl](const KindFiles& f, uint16_t page) {
                         T_EveryItem* item = pControl->pItem;
                         // Heads and steps share the effect pages, so the item's type picks the
                         // file: a head goes to fxlist, a step to fxstep with its channels in
                         // fxlev. An item of another type is reported and writes no row.
                         if (item->eItem == E_itemFxHead)
                             OutCsvFxHead(f[0], &item->FxHead);
                         else if (item->eItem == E_itemFxStep)
                             OutCsvFxStep(f[1], f[2], page, &item->FxStep, pControl->pChans);
                         else
                             Diagnostic(2, __FILE__, __LINE__, ShGetMessage("BadFxData"), nullptr,
                                        0);
                     });
}

T_RC PatchCsvOutput(const std::string& BaseFname, T_Control* pControl) {
    KindFiles files;
    if (!files.Open(BaseFname, pControl, {CSV_PATCH})) return RC_FATAL;
    // The index is zero-based but the Patch column is not: list 0 is written as patch 1 and list 1
    // as patch 2. A break ends the loop before the next list, and the file is still closed below.
    for (unsigned list = 0; list < 2 && !bGlobalBreak; ++list) {
        // A list is freed only when its rows were written; otherwise it stays with the control
        // block.
        if (OutCsvPatchList(files[0], list + 1, pControl->pDimmers[list]))
            FreeDimmerList(&pControl->pDimmers[list]);
    }
    return files.Close(RC_OK, pControl);
}

int CsvOutput(T_Control* pControl, const char* fname, uint16_t Options) {
    // The row writers use the item buffer and the channel list without checking them, so both must
    // exist before a kind is started.
    if (pControl->pItem == nullptr || pControl->pChans == nullptr || fname == nullptr) {
        SH_ASSERT_FAILED();
        return E_statFatal;
    }
    const std::string set = quillary::CsvSetDirectory(fname, pControl->sTitle);
    MessageNamed("Writing", set);
    WriterFrame frame(pControl, Options);
    if (!frame.Begin(set, quillary::OutputShape::Directory, quillary::LastComponent(fname)))
        return frame.Result();

    // Each kind must write below this path and not below the set's final name, or a set already
    // there would be changed before the new one is complete.
    const std::string& staged = frame.Path();
    frame.Kind(OPT_CUES, "RecCues", [&] { return CueCsvOutput(staged, pControl); });
    frame.Kind(OPT_GROUPS, "RecGroups", [&] { return GroupCsvOutput(staged, pControl); });
    frame.Kind(OPT_SUBS, "RecSubs", [&] { return SubCsvOutput(staged, pControl); });
    frame.Kind(OPT_EFFECTS, "RecEffects", [&] { return EffectCsvOutput(staged, pControl); });
    // A patch file that could not be written leaves a set that cannot be read
    // back: it fails the writing too.
    if (frame.Selected(OPT_PATCH) && !frame.Stopped() && PatchCsvOutput(staged, pControl) != RC_OK)
        frame.Fail(E_statFatal);
    if (!frame.Stopped()) Progress(5);
    return frame.Finish(quillary::ReplaceExtension(set, ".bak"));
}

int ShWriteCsvFile(const char* OutFile, uint16_t Options) {
    return EndWriterEntry(CsvOutput(&ControlBlock, OutFile, Options));
}
