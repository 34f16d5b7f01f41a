// The file being written: its header, its directory of sections, and the
// two records every file has (show details and channel patch).
#include "alq/bridge/ksf_write_bridge.h"
#include "alq/core/diagnostics.h"
#include "apps/disk_io.h"
#include "apps/eus_result.h"
#include "apps/ksf_format.h"
#include "apps/ksf_headers.h"
#include "apps/record_savers.h"
#include "lc/work_area.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Each CRC starts from this value, so ResetCrc has to run before every record that carries its
// own.
constexpr std::uint16_t kCrcStart = 0xFFFF;
constexpr int kWriteFailed = 4;
// Result of euaSectionChange for a refused entry. Its other results, 0 and 1, are both successes,
// so callers compare with this value and do not test for nonzero.
constexpr int kRefused = 2;
constexpr std::uint16_t kSectionResumed = 6;
constexpr std::uint16_t kSectionFull = 7;
constexpr std::size_t kTitleChars = LC_TEXT_LEN - 1;

// A negative handle means that no file is open.
int gHandle = -1;

// Valid only once a section has been entered: iCurSect is -1 after opening, and callers that may
// run earlier test for that first.
EUS_SECTION_HEADER& CurrentSection() {
    return SdRdWr.eusSectionData[EuaState.iCurSect];
}

void ResetCrc() {
    EuaState.AccCrc = kCrcStart;
}

// The entity must lie between EUA_ENT_FIRST and EUA_ENT_LAST; a smaller one would wrap to a huge
// index.
std::size_t Row(std::uint16_t Entity) {
    return static_cast<std::size_t>(Entity - EUA_ENT_FIRST);
}

} // namespace

namespace {

// Each row gives version, section type and the highest count of items. A row left at zero has a
// MaxNumber of 0, by which euaSectionChange knows an entity that cannot be written.
constexpr std::array<EUA_SECTION_DATA, EUA_ENTITIES> MakeSectionData() {
    std::array<EUA_SECTION_DATA, EUA_ENTITIES> t{}; // entities without a section stay zero
    const auto set = [&](std::uint16_t Entity, EUA_SECTION_DATA Row) {
        t[Entity - EUA_ENT_FIRST] = Row;
    };
    set(EUA_ENT_GROUPS, {2, EUS_SECT_GROUPS, 2000});
    set(EUA_ENT_CUES, {3, EUS_SECT_CUES, 2001});
    set(EUA_ENT_SUBS, {3, EUS_SECT_SUBS, 54});
    set(EUA_ENT_EFFECTS, {4, EUS_SECT_EFFECTS, 600});
    set(EUA_ENT_CHAN_PAT, {1, EUS_SECT_CHAN_PAT, 1});
    set(EUA_ENT_LAWS, {1, EUS_SECT_LAWS, 200});
    set(EUA_ENT_PATCH, {3, EUS_SECT_PATCH, 16384});
    set(EUA_ENT_MACROS, {2, EUS_SECT_MACROS, 2000});
    set(EUA_ENT_FIXTURES, {1, EUS_SECT_FIXTURES, 99});
    set(EUA_ENT_CONSOLE, {1, EUS_SECT_CONSOLE_21, 1});
    set(EUA_ENT_ATT_PAGES, {1, EUS_SECT_ATC_PAGES, 1});
    set(EUA_ENT_NOTES, {1, EUS_SECT_NOTES, 1});
    set(EUA_ENT_SETUP, {4, EUS_SECT_SETUP, 1});
    set(EUA_ENT_SHOW, {2, EUS_SECT_SHOW, 1});
    set(EUA_ENT_ERR_LOG, {1, EUS_SECT_ERR_LOG, 100});
    return t;
}

} // namespace

// Built at compile time, so the table is ready before any code runs, whatever the order in which
// files are initialised.
constinit const std::array<EUA_SECTION_DATA, EUA_ENTITIES> SectionDataTb = MakeSectionData();

// Shared by all writers of the file. AccSz counts the bytes written so far and so doubles as the
// address of the next one; section starts and ends are taken from it.
EUA_WRITE_STATE EuaState;

// Returns 1 when the file cannot be opened and 4 when its header cannot be written; in the second
// case the file is still open and euaAbandonKsf closes it.
int euaOpenSaveKsf(const char* Filename) {
    std::fill(std::begin(EuaState.EntityUsed), std::end(EuaState.EntityUsed), false);
    EuaState.LastEnt = 0;
    EuaState.iCurSect = -1;
    EuaState.hLastDim = 0;
    EuaState.LastPage = 0;
    euaForgetEffectBlock();
    gHandle = eusOpenSaveFile(Filename);
    if (gHandle < 0) return 1;
    EuaState.AccSz = 0;
    eusInitHeaders();
    ResetCrc();
    // The section addresses are not known yet. This header holds the place at the start of the
    // file, and euaCloseSaveKsf writes the final one over it.
    int rc = eusSaveHeaderData(1, &EuaState.AccSz, &EuaState.AccCrc);
    if (rc == EUS_OK) rc = eusSaveCRC(1, &EuaState.AccCrc, &EuaState.AccSz);
    return rc == EUS_OK ? 0 : kWriteFailed;
}

int euaCloseSaveKsf() {
    if (!euaCloseEffectBlock()) return kWriteFailed;
    // EndAddr is the last byte of the section, not the one after it: a section starting at 1000
    // with 200 bytes ends at 1199.
    if (EuaState.iCurSect >= 0) CurrentSection().EndAddr = EuaState.AccSz - 1;
    std::uint32_t size = 0;
    ResetCrc();
    // Buffered records must reach the disk before the seek, or they would be written at the start
    // of the file.
    int rc = eusWrtBuffer();
    if (rc == EUS_OK) rc = eusDiskFileDataSeek(0);
    // The rewritten header counts into a size of its own, since AccSz already includes the first
    // one.
    if (rc == EUS_OK) rc = eusSaveHeaderData(1, &size, &EuaState.AccCrc);
    if (rc == EUS_OK) rc = eusSaveCRC(1, &EuaState.AccCrc, &size);
    if (rc == EUS_OK) rc = eusWrtBuffer();
    const int closed = eusCloseSaveFile(gHandle);
    gHandle = -1;
    return rc == EUS_OK && closed == EUS_OK ? 0 : kWriteFailed;
}

void euaAbandonKsf() {
    if (gHandle >= 0) eusCloseSaveFile(gHandle);
    gHandle = -1;
}

// Called before each record is written. Returns 0 when the entity's section is already current, 1
// when a new one was begun and 2 when the entry is refused.
int euaSectionChange(std::uint16_t Entity, std::uint32_t hThisEnt, bool IncCount) {
    if (Entity < EUA_ENT_FIRST || Entity > EUA_ENT_LAST ||
        SectionDataTb[Row(Entity)].MaxNumber == 0)
        return kRefused;
    const EUA_SECTION_DATA& row = SectionDataTb[Row(Entity)];
    // A section has one start and one end, so its records must be written together. Cues, then
    // groups, then cues again is refused at the second run of cues.
    if (EuaState.LastEnt != 0 && Entity != EuaState.LastEnt && EuaState.EntityUsed[Row(Entity)]) {
        AlqError(1, kSectionResumed, __FILE__, __LINE__);
        return kRefused;
    }
    int result = 0;
    if (Entity != EuaState.LastEnt) {
        std::memset(&EuaState.LastGrp, 0, sizeof EuaState.LastGrp);
        // Comes before EndAddr is taken, so that whatever closing the effect block adds still
        // counts to the section being left.
        if (!euaCloseEffectBlock()) return kRefused;
        if (EuaState.iCurSect >= 0) CurrentSection().EndAddr = EuaState.AccSz - 1;
        EuaState.iCurSect = static_cast<std::int16_t>(DskToSect[row.SectionType]);
        EUS_SECTION_HEADER& s = CurrentSection();
        s.StartAddr = EuaState.AccSz;
        s.SectionType = row.SectionType;
        s.SectionVersion = row.SectionVersion;
        s.MaxNumber = row.MaxNumber;
        result = 1;
    }
    EUS_SECTION_HEADER& s = CurrentSection();
    const auto number = static_cast<std::uint16_t>(hThisEnt);
    // In First and Last a 0 means not set yet, so item 0 is left out of the range. Items 5, 3 and
    // 9 give First 3 and Last 9.
    if (number != 0) {
        if (s.First == 0 || number < s.First) s.First = number;
        if (s.Last == 0 || number > s.Last) s.Last = number;
    }
    // Callers pass false for a further record of an item already counted. With a MaxNumber of 2000
    // the 2000th item is accepted and the next refused.
    if (IncCount) {
        if (s.Count >= s.MaxNumber) {
            AlqError(1, kSectionFull, __FILE__, __LINE__);
            return kRefused;
        }
        ++s.Count;
    }
    EuaState.EntityUsed[Row(Entity)] = true;
    EuaState.LastEnt = Entity;
    return result;
}

int euaPutShowDetails(const char* pSTitle, const char* pAuthor) {
    (void)pAuthor; // the driver gives no author: the record keeps a space
    if (euaSectionChange(EUA_ENT_SHOW, 1, true) == kRefused) return kWriteFailed;
    ResetCrc();
    DSB_SHOW& show = SdRdWr.eusdStb.uShow;
    std::memset(&show, 0, sizeof show);
    // The record was zeroed just before, so a shorter title is followed by zeros; a longer one is
    // cut to kTitleChars.
    if (pSTitle != nullptr) std::memcpy(show.ShowTitle, pSTitle, strnlen(pSTitle, kTitleChars));
    show.ShowAuthor[0] = ' ';
    int rc = eusSaveShowDetailsData(1, &EuaState.AccCrc, &EuaState.AccSz);
    if (rc == EUS_OK) rc = eusSaveCRC(1, &EuaState.AccCrc, &EuaState.AccSz);
    return rc == EUS_OK ? 0 : kWriteFailed;
}

int euaPutChanList(std::uint16_t NumChans, const std::uint32_t* pChanList) {
    ResetCrc();
    if (euaSectionChange(EUA_ENT_CHAN_PAT, 1, true) == kRefused) return kWriteFailed;
    // Channels beyond the table's LC_CHANNELS places are dropped without an error.
    const std::uint16_t count = std::min<std::uint16_t>(NumChans, LC_CHANNELS);
    EuaState.TotChans = count;
    std::memset(SdRdWr.eushUChan, 0, sizeof SdRdWr.eushUChan);
    for (std::uint16_t i = 0; i < count; ++i) {
        // Handles below 256 are not accepted: 255 ends the call with 1 before the record is
        // written, while 256 passes.
        if (pChanList[i] < 256) return 1;
        SdRdWr.eushUChan[i] = pChanList[i];
    }
    ResetCrc();
    // The saver is given no list, so the handle table has to be filled before this call.
    eusSaveChanPatData(1, &EuaState.AccCrc, &EuaState.AccSz);
    eusSaveCRC(1, &EuaState.AccCrc, &EuaState.AccSz);
    ResetCrc();
    return 0;
}
