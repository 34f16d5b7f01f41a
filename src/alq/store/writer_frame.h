// The frame every writer runs in. It stages the output beside its final
// name, starts the progress phase, walks the store kind by kind (the kinds
// the item-selection mask selects) and page by page in key order, reports a
// kind whose walk failed, stops at the break, reports and clears what is left
// in the store (the "Unused" line), and moves the output into place only when
// the writing has succeeded: a failed or aborted writing leaves the previous
// output as it was and nothing half-written behind.
//
// A writer: Begin, then Kind for each section in its order (and its own
// writing in between), then Finish. Its entry ends with EndWriterEntry.
#pragma once

#include "alq/core/show_items.h"
#include "alq/store/store_files.h"
#include "platform/staged_output.h"

#include <cstdint>
#include <functional>
#include <string>

class WriterFrame {
  public:
    WriterFrame(T_Control* pControl, uint16_t Options) : pControl_(pControl), options_(Options) {}

    // Stages the output `finalName` (a file, or a directory for a set) and
    // starts the progress phase, showing `shownName`. An empty `finalName`
    // stages nothing: the writer writes to standard output. False after
    // reporting when the output may not or cannot be written.
    bool Begin(const std::string& finalName, quillary::OutputShape shape,
               const std::string& shownName);
    // Where the writer writes: the staged output ("" for standard output).
    const std::string& Path() const { return staged_.Path(); }

    // True when the mask selects `mask` (0: always written).
    bool Selected(uint16_t mask) const { return mask == 0 || (options_ & mask) != 0; }
    // True once the user has asked to stop.
    bool Stopped() const;

    // Writes one section when the mask selects it and the writing goes on.
    // A failure of the store (a result other than RC_OK and RC_NOMORE) is
    // reported with ErrINTFILE and a diagnostic naming the section
    // (`failToken`); the first one decides the writer's result.
    void Kind(uint16_t mask, const char* failToken, const std::function<T_RC()>& write);
    // Records a failure of the writer's own (the first one counts).
    void Fail(int severity);
    int Result() const { return result_; }

    // Ends the writing: reports and clears what the store still holds, then
    // moves the output into place, the previous one going to `backupName`.
    // After a failure or the break the staged output is removed instead.
    // Returns 0, or the severity of the first failure.
    int Finish(const std::string& backupName);

  private:
    T_Control* pControl_;
    uint16_t options_;
    std::string final_;
    quillary::StagedOutput staged_;
    int result_ = 0;
};

// Walks pages first..last of kind in key order, handing each item (in
// pControl->pItem, its levels in pControl->pChans when withChans) to `write`
// with its page, and clears each page once all of it is written. Stops at
// once at the break. Returns RC_OK, or the store's failure.
T_RC WriteStorePages(T_Control* pControl, T_Item kind, uint16_t first, uint16_t last,
                     bool withChans, const std::function<void(uint16_t page)>& write);

// As WriteStorePages, but `write` may end the walk: a result other than
// RC_OK stops it at once, leaving the page in the store, and is returned.
T_RC WriteStorePagesUntil(T_Control* pControl, T_Item kind, uint16_t first, uint16_t last,
                          bool withChans, const std::function<T_RC(uint16_t page)>& write);

// The end of a writer's entry: frees the item buffer and the channel list of
// ControlBlock. Returns 0, or 5 when the writer's result was a failure.
int EndWriterEntry(int result);
