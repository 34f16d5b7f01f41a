#include "alq/csv/csv_writer.h"

#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/csv/csv_row_writers.h"
#include "alq/store/chan_list.h"
#include "platform/paths.h"

#include <array>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <sys/stat.h>
#include <vector>

using quillary::CsvFilePtr;

uint8_t bCsvKeepExisting = 0;

namespace {

// Pages the set can hold.
constexpr uint16_t SUB_PAGE_LAST = 6;
constexpr uint16_t EFFECT_LAST = 999;

// The open files of one kind, headers written.
class KindFiles {
  public:
    // False (after reporting ErrOUTPUT) when any of them cannot be created.
    bool Open(const std::string& set, T_Control* pControl, std::initializer_list<T_CsvFile> names) {
        for (T_CsvFile name : names) {
            CsvFilePtr file = CreateCsvFile(set, name);
            if (!file) {
                Exception(pControl, ErrOUTPUT, "");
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
        bool bFailed = false;
        for (CsvFilePtr& file : files_) {
            bFailed |= std::ferror(file.get()) != 0;
            bFailed |= std::fclose(file.release()) != 0;
        }
        files_.clear();
        if (!bFailed) return rc;
        Exception(pControl, ErrOUTPUT, "");
        return RC_FATAL;
    }

  private:
    std::vector<CsvFilePtr> files_;
};

// Writes every item of pages first..last of one kind through `row` (which
// gets the page), clearing each page once written. Returns 0, or the store's
// failure; the break flag ends the writing at once.
T_RC WritePages(T_Control* pControl, T_Item eKind, uint16_t first, uint16_t last,
                const std::function<void(uint16_t)>& row) {
    for (uint32_t page = first; page <= last; ++page) {
        const auto uPage = static_cast<uint16_t>(page);
        if (StoRewind(eKind, uPage) != RC_OK) continue;
        T_RC rc;
        while ((rc = StoGetNext(eKind, uPage, pControl->pItem, pControl->uIBSize,
                                pControl->pChans)) == RC_OK) {
            if (bGlobalBreak) return RC_OK;
            row(uPage);
            ClearChans(pControl->pChans);
            pControl->pItem->eItem = E_itemNone;
            Progress(1);
        }
        if (rc != RC_NOMORE) return rc;
        StoClear(eKind, uPage);
    }
    return RC_OK;
}

// One kind: open its files, write its pages, close the files.
T_RC WriteKind(const std::string& set, T_Control* pControl, std::initializer_list<T_CsvFile> names,
               T_Item eKind, uint16_t last,
               const std::function<void(const KindFiles&, uint16_t)>& row) {
    KindFiles files;
    if (!files.Open(set, pControl, names)) return RC_FATAL;
    pControl->pItem->eItem = E_itemNone;
    const T_RC rc = WritePages(pControl, eKind, 1, last, [&](uint16_t page) { row(files, page); });
    return files.Close(rc, pControl);
}

bool Stopped() {
    return bGlobalBreak != 0;
}

} // namespace

CsvFilePtr CreateCsvFile(const std::string& BaseFname, T_CsvFile file) {
    struct stat st {};
    if (stat(BaseFname.c_str(), &st) != 0) mkdir(BaseFname.c_str(), 0777);
    const std::string path = quillary::CsvFilePath(BaseFname, file);
    if (quillary::FileExists(path)) {
        // One backup beside the set: after a rewrite it holds the last file
        // replaced.
        const std::string backup = quillary::ReplaceExtension(BaseFname, ".bak");
        std::remove(backup.c_str());
        std::rename(path.c_str(), backup.c_str());
    }
    return CsvFilePtr(std::fopen(path.c_str(), "wb"));
}

T_RC CueCsvOutput(const std::string& BaseFname, T_Control* pControl) {
    return WriteKind(BaseFname, pControl, {CSV_CUELIST, CSV_CUELEV}, E_itemCue, 1,
                     [pControl](const KindFiles& f, uint16_t) {
                         OutCsvCuePart(f[0], f[1], &pControl->pItem->Cue, pControl->pChans,
                                       pControl->eConsole);
                     });
}

T_RC GroupCsvOutput(const std::string& BaseFname, T_Control* pControl) {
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
    for (unsigned list = 0; list < 2 && !Stopped(); ++list) {
        if (OutCsvPatchList(files[0], list + 1, pControl->pDimmers[list]))
            FreeDimmerList(&pControl->pDimmers[list]);
    }
    return files.Close(RC_OK, pControl);
}

int CsvOutput(T_Control* pControl, const char* fname, uint16_t Options) {
    if (pControl->pItem == nullptr || pControl->pChans == nullptr || fname == nullptr) {
        SH_ASSERT_FAILED();
        return E_statFatal;
    }
    const std::string display = quillary::LastComponent(fname);
    const std::string set = quillary::CsvSetDirectory(fname, pControl->sTitle);
    Message(0, quillary::StrPrintf("%s '%s'\n", ShGetMessage("Writing"), set.c_str()).c_str());
    if (bCsvKeepExisting && quillary::FileExists(set)) {
        const T_Status severity = Exception(pControl, ErrOUTPUT, set.c_str());
        return severity != E_statOK ? severity : E_statFatal;
    }

    StartProgress(ShGetMessage("Writing"), display.c_str(), ulStoreCount + 5);
    ClearChans(pControl->pChans);
    Progress(0);

    struct KindWriter {
        uint16_t option;
        T_RC (*write)(const std::string&, T_Control*);
        const char* name; // message naming the kind in the diagnostic
    };
    static const std::array<KindWriter, 4> kinds = {{
        {0x01, CueCsvOutput, "RecCues"},
        {0x02, GroupCsvOutput, "RecGroups"},
        {0x04, SubCsvOutput, "RecSubs"},
        {0x08, EffectCsvOutput, "RecEffects"},
    }};
    int result = 0;
    for (const KindWriter& kind : kinds) {
        if ((Options & kind.option) == 0) continue;
        const T_RC rc = kind.write(set, pControl);
        if (Stopped()) return 0;
        if (rc == RC_OK || rc == RC_NOMORE || result != 0) continue;
        const T_Status severity = Exception(pControl, ErrINTFILE, "");
        if (severity != E_statOK) {
            result = severity;
            Diagnostic(1, __FILE__, __LINE__, "ASSERT", ShGetMessage(kind.name),
                       static_cast<uint16_t>(rc));
        }
    }
    // A patch file that could not be written leaves a set that cannot be read
    // back: it fails the writing too.
    if ((Options & 0x10) != 0 && PatchCsvOutput(set, pControl) != RC_OK && result == 0)
        result = E_statFatal;
    if (Stopped()) return 0;

    Progress(5);
    if (StoRewind(STO_ALL_KINDS, STO_ALL_PAGES) == RC_OK) {
        Message(2, quillary::StrPrintf("%d-I %s\n", ErrUNUSED, ShGetMessage("Unused")).c_str());
        StoClear(STO_ALL_KINDS, STO_ALL_PAGES);
    }
    return result;
}

int ShWriteCsvFile(const char* OutFile, uint16_t Options) {
    const int result = CsvOutput(&ControlBlock, OutFile, Options);
    delete ControlBlock.pItem;
    ControlBlock.pItem = nullptr;
    ControlBlock.uIBSize = 0;
    FreeChans(&ControlBlock.pChans);
    return result != 0 ? 5 : 0;
}
