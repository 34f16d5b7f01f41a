// Reading a show file: the control block set up, the bridge's tables
// installed, and the sections asked of the loader one after another.
#include "alq/bridge/bridge_support.h"
#include "alq/bridge/ksf_read_bridge.h"
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/utilities.h"
#include "alq/store/control_block.h"
#include "alq/store/level_tracking.h"
#include "alq/store/store_files.h"
#include "apps/eus_result.h"
#include "apps/ksf_format.h"
#include "apps/section_loader.h"
#include "lc/work_area.h"
#include "platform/paths.h"

#include <cstring>
#include <string>

namespace {

constexpr int kReadFailed = 2;
constexpr std::uint16_t kApp = 1; // originator numbers handed to the callbacks
constexpr std::uint16_t kAppSpl = 4;
constexpr std::uint32_t kAll = 0xFFFF;
constexpr std::uint32_t kLastSub = 54;
constexpr std::uint16_t kTrackingEntries = 4000; // shown when a callback failed

// The entries are matched to the members of EUS_LC_BRIDGE by position alone, so their order must
// follow that structure. The table is static because the loader keeps using it through a pointer
// until ShReadKsfData takes it away.
const EUS_LC_BRIDGE kLcTable = {
    lcInitCue,     lcInitSub,   lcInitFxList,     lcInitFxType, lcInitFxStep,
    lcInitPatch,   lcInitGroup, lcCuePut,         lcPutCue,     lcPutCueGroup,
    lcPutCueCmd,   lcDelCueCmd, lcGroupPut,       lcSubPut,     lcPutSub,
    lcPutSubGroup, lcGetCfg,    lcCfgSM,          lcPutFxList,  lcPutFxStep,
    lcLawPut,      lcPutPatch,  lcShowDetailsPut, lcPutMacro,   lcFixturePut,
};

// The last two functions have the same signature, so exchanging them would still compile and the
// loader would call the wrong one.
const EUS_CHAN_BRIDGE kChanTable = {lcFindHCH, lcAddChanQuick, lcGroupSpecialNewChanAddPrep,
                                    lcGroupSpecialNewChanAdd};

// One request to the loader: a section and the range of item numbers wanted from it. The name
// appears only in the diagnostic of a failed load.
struct SectionLoad {
    std::uint16_t section;
    std::uint32_t first;
    std::uint32_t last;
    const char* name;
};

// The show details and channel patch come first: every later section's
// levels are mapped through the channel table.
constexpr SectionLoad kFirstSections[] = {
    {EUS_SECT_SHOW, 0, 0, "show details"},
    {EUS_SECT_CHAN_PAT, 1, kAll, "channel patch"},
};
// Cues start at 0 because the text of cue 0 names the show.
constexpr SectionLoad kItemSections[] = {
    {EUS_SECT_PATCH, 1, kAll, "dimmer patch"},  {EUS_SECT_CUES, 0, kAll, "cues"},
    {EUS_SECT_GROUPS, 0, kAll, "groups"},       {EUS_SECT_EFFECTS, 1, kAll, "effects"},
    {EUS_SECT_SUBS, 1, kLastSub, "submasters"}, {EUS_SECT_LAWS, 1, kAll, "profiles"},
};
// One step for the first sections together and one for each of the six item sections, 7 in all.
// This has to agree with the Progress(1) calls in LoadSections.
constexpr std::uint32_t kProgressSteps = 1 + sizeof kItemSections / sizeof kItemSections[0];

// Codes not listed get a general text, so the diagnostic has a string for any failure.
const char* FailureText(int Rc) {
    switch (Rc) {
    case EUS_ERR_ACCESS:
        return "access denied";
    case EUS_ERR_NOT_FOUND:
        return "file not found";
    case EUS_ERR_FILE:
        return "file error";
    case EUS_ERR_TRUNCATED:
        return "file ends inside a block";
    case EUS_ERR_SEEK_PAST_END:
        return "address past the end";
    case EUS_ERR_HEADER_CHK:
        return "header checksum wrong";
    case EUS_ERR_FILE_TYPE:
        return "not a show file";
    case EUS_ERR_CONFIG_TOKEN:
    case EUS_ERR_CONFIG_DATA:
        return "bad configuration";
    case EUS_ERR_HEADER_CRC_WORD:
    case EUS_ERR_HEADER_CRC:
        return "header CRC wrong";
    case EUS_ERR_PAST_SECTION:
        return "value past section end";
    case EUS_ERR_LIST_LONG:
        return "list too long";
    case EUS_ERR_NO_STRUCTURE:
        return "no structure marker";
    case EUS_ERR_BLOCK_CRC:
        return "block CRC wrong";
    case EUS_ERR_HANDLE:
        return "record of another item";
    default:
        return "cannot be read";
    }
}

// A section that cannot be loaded ends the reading: the file is named, and
// what failed where.
void ReportLoadFailure(T_Control* pCtrl, const char* InFile, const SectionLoad& Load, int Rc) {
    Exception(pCtrl, ErrFILE_ERR, quillary::LastComponent(InFile).c_str());
    // Diagnostic takes an unsigned 16-bit number. Without dropping the sign, a code of -5 would be
    // shown as 65531.
    const int code = Rc < 0 ? -Rc : Rc;
    Diagnostic(1, __FILE__, __LINE__, Load.name, FailureText(Rc), static_cast<std::uint16_t>(code));
}

// 0, or the load's failure after reporting it.
int LoadSection(T_Control* pCtrl, const char* InFile, const SectionLoad& Load) {
    const int rc = eusLoadSection(kApp, kAppSpl, Load.section, EUS_ALL_PAGES, Load.first, Load.last,
                                  0, InFile);
    if (rc != EUS_OK) ReportLoadFailure(pCtrl, InFile, Load, rc);
    return rc;
}

// A result of 0 does not mean that everything was read: a break or a failed callback also ends the
// loop with 0. Only a load failure, already reported by LoadSection, returns kReadFailed, so the
// caller must look at ShLcError itself.
int LoadSections(T_Control* pCtrl, const char* InFile) {
    for (const SectionLoad& s : kFirstSections) {
        if (bGlobalBreak) return 0;
        if (LoadSection(pCtrl, InFile, s) != EUS_OK) return kReadFailed;
    }
    Progress(1);
    for (const SectionLoad& s : kItemSections) {
        // Tested before each section, so an error raised in one keeps the next from being loaded.
        // An error raised in the last section is seen only by ShReadKsfData.
        if (ShLcError != 0 || bGlobalBreak) return 0;
        if (LoadSection(pCtrl, InFile, s) != EUS_OK) return kReadFailed;
        Progress(1);
    }
    return 0;
}

// Nothing of an earlier file's channel table may map this file's levels.
void ClearChannelTables() {
    // The handles are cleared over the full table, not just the places in use, since lcFindHCH
    // searches every place and could find a handle left from before.
    std::memset(SdRdWr.eushUChan, 0, sizeof SdRdWr.eushUChan);
    std::memset(SdRdWr.eusChanMap, 0, sizeof SdRdWr.eusChanMap);
    SdRdWr.UsedInts = 0;
    SdRdWr.UsedAtts = 0;
}

} // namespace

const EUS_LC_BRIDGE& ShLcBridgeTable() {
    return kLcTable;
}

const EUS_CHAN_BRIDGE& ShChanBridgeTable() {
    return kChanTable;
}

int ShReadKsfData(T_Control* pCtrl, const char* InFile) {
    // Must be cleared before loading: an error left from an earlier file would have every level
    // group refused and the item sections skipped.
    ShLcError = 0;
    if (pCtrl == nullptr || !ShInitControlBlock(pCtrl, 0, 0)) {
        Diagnostic(0, __FILE__, __LINE__, ShGetMessage("InsuffMem"), nullptr, 0);
        return kReadFailed;
    }
    const char* file = InFile != nullptr ? InFile : "";
    // The callbacks reach the store through this block, so it has to be set before the first
    // section is loaded. It stays set after the return.
    ShLcSetControl(pCtrl);
    ShLcResetRefused();
    ClearChanLevelStore();
    ClearChannelTables();
    eusSetLcBridge(&kLcTable);
    eusSetChanBridge(&kChanTable);
    // Notes are never asked for; were they, they would stay in the
    // conversion's private directory.
    eusSetNotesDir(quillary::StoreDirectory().c_str());

    StartProgress(ShGetMessage("Reading"), quillary::LastComponent(file).c_str(), kProgressSteps);
    Progress(0);
    // The result is kept rather than returned at once, so that the refused requests are reported
    // and the tables taken away after a failure too.
    int rc = LoadSections(pCtrl, file);
    ShLcReportRefused();
    // Only when no load failure was reported, so that one failed reading does not give two
    // messages. Here a callback's error becomes the failure result.
    if (rc == 0 && ShLcError != 0) {
        Diagnostic(1, __FILE__, __LINE__, "ASSERT", ShGetMessage("ErrMEMORY"), kTrackingEntries);
        rc = kReadFailed;
    }
    // Later loader calls must not reach these callbacks, which would go on writing to this control
    // block.
    eusSetLcBridge(nullptr);
    eusSetChanBridge(nullptr);
    eusSetNotesDir(nullptr);
    return rc;
}

int ShReadKsfFile(const char* InFile) {
    return ShReadKsfData(&ControlBlock, InFile);
}
