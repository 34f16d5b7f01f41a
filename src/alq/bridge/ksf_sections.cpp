// The file being written: its header, its directory of sections, and the
// two records every file has (show details and channel patch).
#include "alq/bridge/ksf_write_bridge.h"
#include "alq/core/diagnostics.h"
#include "apps/disk_io.h"
#include "apps/eus_result.h"
#include "apps/ksf_headers.h"
#include "apps/record_savers.h"
#include "lc/work_area.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t kCrcStart = 0xFFFF;
constexpr int kWriteFailed = 4;
constexpr int kRefused = 2;
constexpr std::uint16_t kSectionResumed = 6;
constexpr std::uint16_t kSectionFull = 7;
constexpr std::size_t kTitleChars = LC_TEXT_LEN - 1;

int gHandle = -1;

EUS_SECTION_HEADER& CurrentSection() {
    return SdRdWr.eusSectionData[EuaState.iCurSect];
}

void ResetCrc() {
    EuaState.AccCrc = kCrcStart;
}

std::size_t Row(std::uint16_t Entity) {
    return static_cast<std::size_t>(Entity - EUA_ENT_FIRST);
}

} // namespace

constinit const EUA_SECTION_DATA SectionDataTb[EUA_ENT_LAST - EUA_ENT_FIRST + 1] = {
    /* 50 groups */ {2, 19, 2000},
    /* 51 cues */ {3, 0, 2001},
    /* 52 submasters */ {3, 1, 54},
    /* 53 */ {0, 0, 0},
    /* 54 effects */ {4, 2, 600},
    /* 55 channel patch */ {1, 7, 1},
    /* 56 profiles */ {1, 20, 200},
    /* 57 dimmer patch */ {3, 3, 16384},
    /* 58..71 */ {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    /* 72 macros */ {2, 6, 2000},
    /* 73 fixtures */ {1, 8, 99},
    /* 74 console use */ {1, 21, 1},
    /* 75 attribute pages */ {1, 9, 1},
    /* 76 */ {0, 0, 0},
    /* 77 notes */ {1, 23, 1},
    /* 78 setup */ {4, 4, 1},
    /* 79 show details */ {2, 22, 1},
    /* 80 error log */ {1, 5, 100},
};

EUA_WRITE_STATE EuaState;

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
    int rc = eusSaveHeaderData(1, &EuaState.AccSz, &EuaState.AccCrc);
    if (rc == EUS_OK) rc = eusSaveCRC(1, &EuaState.AccCrc, &EuaState.AccSz);
    return rc == EUS_OK ? 0 : kWriteFailed;
}

int euaCloseSaveKsf() {
    if (!euaCloseEffectBlock()) return kWriteFailed;
    if (EuaState.iCurSect >= 0) CurrentSection().EndAddr = EuaState.AccSz - 1;
    std::uint32_t size = 0;
    ResetCrc();
    int rc = eusWrtBuffer();
    if (rc == EUS_OK) rc = eusDiskFileDataSeek(0);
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

int euaSectionChange(std::uint16_t Entity, std::uint32_t hThisEnt, bool IncCount) {
    if (Entity < EUA_ENT_FIRST || Entity > EUA_ENT_LAST ||
        SectionDataTb[Row(Entity)].MaxNumber == 0)
        return kRefused;
    const EUA_SECTION_DATA& row = SectionDataTb[Row(Entity)];
    if (EuaState.LastEnt != 0 && Entity != EuaState.LastEnt && EuaState.EntityUsed[Row(Entity)]) {
        AlqError(1, kSectionResumed, __FILE__, __LINE__);
        return kRefused;
    }
    int result = 0;
    if (Entity != EuaState.LastEnt) {
        std::memset(&EuaState.LastGrp, 0, sizeof EuaState.LastGrp);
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
    if (number != 0) {
        if (s.First == 0 || number < s.First) s.First = number;
        if (s.Last == 0 || number > s.Last) s.Last = number;
    }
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
    if (pSTitle != nullptr) std::memcpy(show.ShowTitle, pSTitle, strnlen(pSTitle, kTitleChars));
    show.ShowAuthor[0] = ' ';
    int rc = eusSaveShowDetailsData(1, &EuaState.AccCrc, &EuaState.AccSz);
    if (rc == EUS_OK) rc = eusSaveCRC(1, &EuaState.AccCrc, &EuaState.AccSz);
    return rc == EUS_OK ? 0 : kWriteFailed;
}

int euaPutChanList(std::uint16_t NumChans, const std::uint32_t* pChanList) {
    ResetCrc();
    if (euaSectionChange(EUA_ENT_CHAN_PAT, 1, true) == kRefused) return kWriteFailed;
    const std::uint16_t count = std::min<std::uint16_t>(NumChans, LC_CHANNELS);
    EuaState.TotChans = count;
    std::memset(SdRdWr.eushUChan, 0, sizeof SdRdWr.eushUChan);
    for (std::uint16_t i = 0; i < count; ++i) {
        if (pChanList[i] < 256) return 1;
        SdRdWr.eushUChan[i] = pChanList[i];
    }
    ResetCrc();
    eusSaveChanPatData(1, &EuaState.AccCrc, &EuaState.AccSz);
    eusSaveCRC(1, &EuaState.AccCrc, &EuaState.AccSz);
    ResetCrc();
    return 0;
}
