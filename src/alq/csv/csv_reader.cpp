/*
 * Loads a CSV set into the show store and control block, one kind of item after another. Each
 * kind's function gives ReadRows a file and a decoder; ReadRows cuts the file into rows, reports
 * those refused and carries on. List rows are stored one by one, while level rows are gathered per
 * item by ReadLevels. All kinds share one T_Control and its channel list, so they must run one at
 * a time. A file error ends the run, except for the group list.
 */
#include "alq/csv/csv_reader.h"

#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/utilities.h"
#include "alq/csv/csv_row_decoders.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "alq/store/typed_access.h"
#include "platform/paths.h"
#include "platform/text_line.h"

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using quillary::CsvFilePtr;

namespace {

// These values leave through ShReadCsvFile as its documented results, so they cannot be renumbered
// freely.
constexpr int READ_OK = 0;
constexpr int READ_NO_FILE = 1;
constexpr int READ_NO_MEMORY = 6;

// The row as a report's detail: its text without the line end.
std::string Detail(const char* row) {
    // Works on a copy, and strips both characters of a CR LF line end.
    std::string text(row);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Hands every data row of one file to `decode`, reporting the rows it
// refuses with `code` and their line in the file. 0, or 1 when the file
// cannot be opened or read. The break flag ends the reading early.
int ReadRows(const std::string& set, T_CsvFile file, uint16_t code, T_Control* pCtrl,
             const std::function<bool(const char*)>& decode) {
    CsvFilePtr fp = OpenCsvFile(set, file);
    if (!fp) return READ_NO_FILE;
    char row[CSV_ROW_SIZE];
    unsigned line = 1;
    bool bHeader = true;
    std::size_t stored = 0;
    while (!bGlobalBreak && quillary::ReadTextLine(fp.get(), row, sizeof row, &stored)) {
        const std::size_t len = std::strlen(row);
        if (!bHeader) {
            // Reports carry the line within this file. A row holding a NUL
            // byte is refused whole rather than read up to the NUL.
            pCtrl->uSourceLine = static_cast<uint32_t>(line);
            if (len != stored || !decode(row)) Exception(pCtrl, code, Detail(row).c_str());
        }
        bHeader = false;
        if (stored > 0 && row[stored - 1] == '\n') ++line;
    }
    // Zero means no line number, so later reports do not carry a stale one.
    pCtrl->uSourceLine = 0;
    // The loop ends alike at the end of the file and on a read error; only ferror tells them
    // apart. Rows decoded before the error stay stored.
    if (std::ferror(fp.get())) {
        MessageNamed("NoOpen", quillary::CsvFilePath(set, file));
        return READ_NO_FILE;
    }
    return READ_OK;
}

// Reads a level file, gathering each item's rows in the control block's
// channel list.
template <class T>
int ReadLevels(const std::string& set, T_CsvFile file, uint16_t code, T_Control* pCtrl,
               bool (*decode)(const char*, T_Gathering<T>*, T_Control*)) {
    T_Gathering<T> gathering;
    const int rc = ReadRows(set, file, code, pCtrl,
                            [&](const char* row) { return decode(row, &gathering, pCtrl); });
    // No further row follows the last item, so what is still gathered is stored here. This also
    // happens after a break or read error, and rc is returned unchanged.
    StoreGathered(&gathering, pCtrl);
    return rc;
}

// A cue's parts in store order: number, then part.
void DerivePartStatus(T_Control* pCtrl) {
    // Works in two passes: all keys are collected first, so the walk through the store is over
    // before StoreCue writes to it again.
    if (StoRewind(E_itemCue, 1) != RC_OK) return;
    std::vector<std::pair<uint16_t, uint16_t>> parts;
    T_Cue cue{};
    while (StoGetNext(E_itemCue, 1, &cue, sizeof cue, nullptr) == RC_OK)
        parts.emplace_back(cue.uNumber, cue.uPart);
    for (std::size_t first = 0; first < parts.size();) {
        // Finds the run of parts with one cue number, relying on store order. For (10,1), (10,2),
        // (20,1) the first run covers indexes 0 and 1: part 1 becomes E_partFirst and part 2
        // E_partOther. Cue 20 is a run of its own.
        std::size_t end = first + 1;
        while (end < parts.size() && parts[end].first == parts[first].first) ++end;
        // A lone part 1 is a cue without parts and is not rewritten. A lone part 2 still counts as
        // a first part.
        const bool bNoParts = end - first == 1 && parts[first].second == 1;
        for (std::size_t i = first; i < end && !bNoParts; ++i) {
            cue.uPart = parts[i].second;
            // The part must be set before the call, as the number alone does not tell parts apart.
            // A part that cannot be fetched is passed over, leaving its record as it was.
            if (GetCueStore(1, parts[i].first, &cue, pCtrl->pChans) != RC_OK) continue;
            cue.ePartStat = i == first ? E_partFirst : E_partOther;
            StoreCue(&cue, pCtrl);
        }
        first = end;
    }
    // The groups are read next with this same list, so levels of the last cue must not remain in
    // it.
    ClearChans(pCtrl->pChans);
}

} // namespace

CsvFilePtr OpenCsvFile(const std::string& BaseFname, T_CsvFile file) {
    const std::string path = quillary::CsvFilePath(BaseFname, file);
    // Binary mode delivers the bytes as they are in the file, carriage returns included.
    CsvFilePtr fp = quillary::Buffered(std::fopen(path.c_str(), "rb"));
    if (!fp) MessageNamed("NoOpen", path);
    return fp;
}

// The list is read before the levels, and part status comes last because it needs every part in
// the store. After a break the parts may be incomplete, so the status is not derived.
int CueCsvInput(const std::string& BaseFname, T_Control* pCtrl) {
    int rc = ReadRows(BaseFname, CSV_CUELIST, ErrBAD_CSV_CL, pCtrl, [pCtrl](const char* row) {
        T_Cue cue{};
        if (!DecodeCueListRec(row, &cue, pCtrl->pChans)) return false;
        StoreCue(&cue, pCtrl);
        return true;
    });
    if (rc == READ_OK)
        rc = ReadLevels(BaseFname, CSV_CUELEV, ErrBAD_CSV_CC, pCtrl, DecodeCueChannelRec);
    if (rc == READ_OK && !bGlobalBreak) DerivePartStatus(pCtrl);
    return rc;
}

// Here the levels come first, the reverse of the other kinds. The result of reading the list is
// dropped, though a failed open still shows its message.
int GroupCsvInput(const std::string& BaseFname, T_Control* pCtrl) {
    const int rc = ReadLevels(BaseFname, CSV_GRPLEV, ErrBAD_CSV_GR, pCtrl, DecodeGroupRec);
    if (rc != READ_OK) return rc;
    // Without "grplist" the groups only lack their texts.
    ReadRows(BaseFname, CSV_GRPLIST, ErrBAD_CSV_GR, pCtrl, [pCtrl](const char* row) {
        T_Group group{};
        if (!DecodeGroupListRec(row, &group, pCtrl->pChans)) return false;
        StoreGroup(&group, pCtrl);
        return true;
    });
    return READ_OK;
}

int SubCsvInput(const std::string& BaseFname, T_Control* pCtrl) {
    const int rc = ReadRows(BaseFname, CSV_SUBLIST, ErrBAD_CSV_SL, pCtrl, [pCtrl](const char* row) {
        T_Sub sub{};
        if (!DecodeSubListRec(row, &sub, pCtrl->pChans)) return false;
        StoreSub(&sub, pCtrl);
        return true;
    });
    if (rc != READ_OK) return rc;
    return ReadLevels(BaseFname, CSV_SUBLEV, ErrBAD_CSV_SC, pCtrl, DecodeSubChanRec);
}

// Reads heads, then steps, then levels; a failure in one file leaves the later ones unread.
int EffectCsvInput(const std::string& BaseFname, T_Control* pCtrl) {
    int rc = ReadRows(BaseFname, CSV_FXLIST, ErrBAD_CSV_EL, pCtrl, [pCtrl](const char* row) {
        T_FxHead head{};
        if (!DecodeEffectListRec(row, &head)) return false;
        StoreFxHead(&head, pCtrl);
        return true;
    });
    if (rc != READ_OK) return rc;
    rc = ReadRows(BaseFname, CSV_FXSTEP, ErrBAD_CSV_ES, pCtrl, [pCtrl](const char* row) {
        T_FxStep step{};
        // T_FxStep has no field for its effect, so the number travels beside it to StoreFxStep.
        uint16_t effect = 0;
        if (!DecodeEffectStepRec(row, &effect, &step, pCtrl->pChans)) return false;
        StoreFxStep(effect, &step, pCtrl);
        return true;
    });
    if (rc != READ_OK) return rc;
    return ReadLevels(BaseFname, CSV_FXLEV, ErrBAD_CSV_EC, pCtrl, DecodeEffectChanRec);
}

// The patch lives in the control block's dimmer lists, so the decoder gets pCtrl itself and no
// store call follows.
int PatchCsvInput(const std::string& BaseFname, T_Control* pCtrl) {
    return ReadRows(BaseFname, CSV_PATCH, ErrBAD_CSV_PA, pCtrl,
                    [pCtrl](const char* row) { return DecodePatchRec(row, pCtrl); });
}

int CsvInput(T_Control* pCtrl, const char* InFile) {
    // pItem is dereferenced at once, so the control block must have been set up before this call.
    pCtrl->pItem->eItem = E_itemNone;
    const std::string set = InFile;
    const std::string display = quillary::LastComponent(set);
    // The limit of 5 matches the five kinds in the loop below; change both together.
    StartProgress(ShGetMessage("Reading"), display.c_str(), 5);
    Progress(0);
    for (int (*kind)(const std::string&, T_Control*) :
         {CueCsvInput, GroupCsvInput, SubCsvInput, EffectCsvInput, PatchCsvInput}) {
        // A break is not an error: the result is READ_OK, with whatever was read so far kept.
        if (bGlobalBreak) break;
        const int rc = kind(set, pCtrl);
        if (rc != READ_OK) return rc;
        Progress(1);
    }
    return READ_OK;
}

int ShReadCsvFile(const char* InFile) {
    if (!ShInitControlBlock(&ControlBlock, 0, 0)) {
        Diagnostic(0, __FILE__, __LINE__, ShGetMessage("InsuffMem"), nullptr, 0);
        return READ_NO_MEMORY;
    }
    // A std::string cannot be built from a null pointer, so a null name is replaced by an empty
    // one.
    return CsvInput(&ControlBlock, InFile ? InFile : "");
}
