/*
 * Carries a writer from staging to commit around one result that keeps the first failure. Begin
 * stages the output and starts the progress, and Kind runs a section's callback and turns a store
 * failure into the result. The page walkers load each item into the control block's buffers, hand
 * it to the writer and clear a page once it is done. Finish therefore takes whatever is still in
 * the store as unused, then commits or discards the staged output.
 */
#include "alq/store/writer_frame.h"

#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/store/chan_list.h"

#include <sys/stat.h>

namespace {

// The writer entry's result for a failed writing.
constexpr int WRITE_FAILED = 5;

// Sent straight to SendReport and kept out of result_, so leftover items do not fail the writing.
void ReportUnused() {
    T_Report report;
    report.uLevel = 2;
    report.uCode = ErrUNUSED;
    report.sText = quillary::StrPrintf("%d-I %s\n", ErrUNUSED, ShGetMessage("Unused"));
    SendReport(report);
}

} // namespace

bool WriterFrame::Stopped() const {
    return bGlobalBreak != 0;
}

void WriterFrame::Fail(int severity) {
    // A result of 0 means no failure, so one handed in as E_statOK is recorded as fatal rather
    // than lost.
    if (result_ == 0) result_ = severity != E_statOK ? severity : static_cast<int>(E_statFatal);
}

bool WriterFrame::Begin(const std::string& finalName, quillary::OutputShape shape,
                        const std::string& shownName) {
    final_ = finalName;
    if (!finalName.empty()) {
        struct stat st {};
        // lstat does not follow links, so a symbolic link whose target is gone still counts as
        // existing.
        const bool exists = lstat(finalName.c_str(), &st) == 0;
        // A set replaces only a set: a file of its name is not the
        // previous output.
        if (exists && (ConvertOptions.bKeepExisting ||
                       (shape == quillary::OutputShape::Directory && !S_ISDIR(st.st_mode)))) {
            Fail(Exception(pControl_, ErrOUTPUT, finalName.c_str()));
            return false;
        }
        if (staged_.Stage(finalName, shape) != 0) {
            MessageNamed("BadWrite", finalName, E_sevError);
            Fail(E_statFatal);
            return false;
        }
    }
    StartProgress(ShGetMessage("Writing"), shownName.c_str(), ulStoreCount + 5);
    if (pControl_->pChans) ClearChans(pControl_->pChans);
    Progress(0);
    return true;
}

void WriterFrame::Kind(uint16_t mask, const char* failToken, const std::function<T_RC()>& write) {
    if (!Selected(mask) || Stopped()) return;
    const T_RC rc = write();
    // RC_NOMORE is the normal end of a walk. After an earlier failure the later sections still
    // run, but their failures are neither reported nor recorded.
    if (rc == RC_OK || rc == RC_NOMORE || result_ != 0) return;
    const T_Status severity = Exception(pControl_, ErrINTFILE, "");
    if (severity == E_statOK) return;
    result_ = severity;
    Diagnostic(1, __FILE__, __LINE__, "ASSERT", ShGetMessage(failToken), static_cast<uint16_t>(rc));
}

int WriterFrame::Finish(const std::string& backupName) {
    // The break is tested first: the result is then 0 and the store is left as it stands.
    if (Stopped()) {
        staged_.Discard();
        return 0;
    }
    if (StoRewind(STO_ALL_KINDS, STO_ALL_PAGES) != RC_NOMORE) {
        ReportUnused();
        StoClear(STO_ALL_KINDS, STO_ALL_PAGES);
    }
    if (result_ != 0) {
        staged_.Discard();
        // The writer's own report may show only the start of the name.
        if (!final_.empty()) MessageNamed("BadWrite", final_, E_sevError);
        return result_;
    }
    // A failed commit comes after a successful writing, so it has to set the result itself.
    if (!final_.empty() && staged_.Commit(backupName) != 0) {
        MessageNamed("BadWrite", final_, E_sevError);
        Fail(E_statFatal);
    }
    return result_;
}

T_RC WriteStorePagesUntil(T_Control* pControl, T_Item kind, uint16_t first, uint16_t last,
                          bool withChans, const std::function<T_RC(uint16_t page)>& write) {
    // The counter is wider than a page number: with last at 65535 a 16-bit counter would wrap to 0
    // and the loop would never end.
    for (uint32_t page = first; page <= last; ++page) {
        const auto uPage = static_cast<uint16_t>(page);
        if (StoRewind(kind, uPage) != RC_OK) continue;
        for (;;) {
            // A break is no store failure, hence RC_OK; Finish tests for it again and discards the
            // output.
            if (bGlobalBreak) return RC_OK;
            const T_RC rc = StoGetNext(kind, uPage, pControl->pItem, pControl->uIBSize,
                                       withChans ? pControl->pChans : nullptr);
            if (rc == RC_NOMORE) break;
            if (rc != RC_OK) return rc;
            if (const T_RC written = write(uPage); written != RC_OK) return written;
            // Levels and kind are reset after each item, so nothing of it shows through in the
            // next one.
            if (pControl->pChans) ClearChans(pControl->pChans);
            pControl->pItem->eItem = E_itemNone;
            Progress(1);
        }
        StoClear(kind, uPage);
    }
    return RC_OK;
}

T_RC WriteStorePages(T_Control* pControl, T_Item kind, uint16_t first, uint16_t last,
                     bool withChans, const std::function<void(uint16_t page)>& write) {
    return WriteStorePagesUntil(pControl, kind, first, last, withChans, [&](uint16_t page) {
        write(page);
        return RC_OK;
    });
}

int EndWriterEntry(int result) {
    delete ControlBlock.pItem;
    ControlBlock.pItem = nullptr;
    ControlBlock.uIBSize = 0;
    FreeChans(&ControlBlock.pChans);
    return result != 0 ? WRITE_FAILED : 0;
}
