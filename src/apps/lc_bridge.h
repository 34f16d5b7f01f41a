// What the show-file loader hands to the reading bridge, record by record.
//
// The loader decodes each record of a section into the work area and calls
// the bridge through this table: the initialisers that preset a record before
// its tokens are read, and the callbacks that take finished records. The
// channel functions (lcFindHCH, lcAddChanQuick and the notices around channel
// additions) sit beside it in apps/chan_bridge.h. The bridge installs both
// tables before it asks for the first section.
//
// Every callback returns 0 for success; its result goes through eusLcError,
// which sets ShLcError for anything else and lets the load go on.
//
// Numbers as the loader passes them: hCue is the cue number and the cue
// record's hStruct is cue x 256 + part; every other record carries its own
// number as hStruct (an effect step effect x 100 + step), equal to the
// number argument. hPage of a submaster is page - 1. A text's Str holds up to
// 26 characters and has no NUL when it is 26 long; the show details' title
// and author are always NUL-terminated.
#pragma once

#include "lc/lc_records.h"

#include <cstdint>

// The Ctrl argument the loader gives with most records.
inline constexpr std::uint16_t LC_PUT_CTRL = 16;
// GrpCtrl of lcGroupPut: the Ctrl a loaded group's levels get.
inline constexpr std::uint16_t LC_GROUP_PUT_CTRL = 0x6000;
// Ent of lcGetCfg: the submaster configuration entry.
inline constexpr std::uint16_t LC_CFG_ENTRY_SUB = 60;

struct EUS_LC_BRIDGE {
    // Initialisers: set a record to the bridge's defaults (everything else 0).
    void (*lcInitCue)(LC_CUE* pCue);
    // Either record may be null.
    void (*lcInitSub)(LC_SMPAGE* pSub, LC_SMCFG* pSubCfg);
    void (*lcInitFxList)(LC_FXLIST* pFxList);
    void (*lcInitFxType)(std::uint8_t FxType, std::uint8_t FxDir, std::uint32_t StepTime,
                         LC_FXLIST* pFxList);
    // Either record may be null.
    void (*lcInitFxStep)(LC_FXSTEP* pFxStep, LC_GROUP_NORM* pGroup);
    void (*lcInitPatch)(LC_PA* pPa);
    void (*lcInitGroup)(LC_GROUP_NORM* pGroup);

    // Cue parts: any of the record, levels, command and text (null when absent).
    std::uint16_t (*lcCuePut)(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                              std::uint16_t Ctrl, LC_CUE* pCue, LC_GROUP_NORM* pGroup,
                              ELC_CMDSTR* pCmd, LC_CMTSTR* pText);
    std::uint16_t (*lcPutCue)(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                              LC_CUE* pCue);
    std::uint16_t (*lcPutCueGroup)(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                                   std::uint16_t Ctrl, LC_GROUP_NORM* Group);
    std::uint16_t (*lcPutCueCmd)(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                                 std::uint16_t Ctrl, ELC_CMDSTR* Cmd);
    // A cue part without a command: its command, if any, goes.
    std::uint16_t (*lcDelCueCmd)(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                                 std::uint16_t Ctrl);

    // Groups: levels or text; the levels' Ctrl becomes GrpCtrl.
    std::uint16_t (*lcGroupPut)(std::uint16_t hApp, std::uint32_t hGroup, std::uint16_t Ctrl,
                                std::uint16_t GrpCtrl, LC_GROUP_NORM* pGroup, LC_CMTSTR* pText);

    // Submasters: page record, levels and/or text on page hPage + 1.
    std::uint16_t (*lcSubPut)(std::uint16_t hApp, std::uint16_t hPage, std::uint32_t hSub,
                              LC_SMPAGE* pSub, LC_GROUP_NORM* pGroup, LC_CMTSTR* pText);
    std::uint16_t (*lcPutSub)(std::uint16_t hApp, std::uint16_t hPage, std::uint32_t hSub,
                              std::uint16_t Ctrl, LC_SMPAGE* pSub);
    std::uint16_t (*lcPutSubGroup)(std::uint16_t hApp, std::uint16_t hPage, std::uint32_t hSub,
                                   std::uint16_t Ctrl, LC_GROUP_NORM* pGroup);
    // Fills the current configuration record of submaster hStruct.
    std::uint16_t (*lcGetCfg)(std::uint16_t hApp, std::uint16_t Ent, std::uint32_t hStruct,
                              LC_SMCFG* pMem);
    // A submaster's extras; the block's page - 1 is in SdRdWr.eusSubPage.
    std::uint16_t (*lcCfgSM)(std::uint16_t hApp, std::uint32_t hSM, LC_SMCFG* Cfg);

    // Effects: the record and/or its text; steps with their levels.
    std::uint16_t (*lcPutFxList)(std::uint16_t hApp, std::uint32_t hFxList, std::uint16_t Ctrl,
                                 LC_FXLIST* pFxList, LC_CMTSTR* pText);
    std::uint16_t (*lcPutFxStep)(std::uint16_t hApp, std::uint32_t hFxStep, std::uint16_t Ctrl,
                                 LC_FXSTEP* pFxStep, LC_GROUP_NORM* pGroup);

    // Profiles: the record and/or its text.
    std::uint16_t (*lcLawPut)(std::uint16_t hApp, std::uint32_t hLaw, std::uint16_t Ctrl,
                              LC_LAW* pLaw, LC_CMTSTR* pText);

    // A dimmer patch entry, its hStruct the dimmer number (page 2 from 8193).
    std::uint16_t (*lcPutPatch)(std::uint16_t hApp, std::uint32_t hPa, std::uint16_t Ctrl,
                                LC_PA* pPa);

    // Show title and author; path, name, time and node are always null.
    std::uint16_t (*lcShowDetailsPut)(std::uint16_t hApp, const char* pTitle, const char* pAuthor,
                                      const char* pPath, const char* pName, const char* pTime,
                                      const char* pNode);

    // Macros and fixtures: the record and/or its text.
    std::uint16_t (*lcPutMacro)(std::uint16_t hApp, std::uint32_t hMacro, std::uint16_t Ctrl,
                                ELC_MACROSTR* pMacro, LC_CMTSTR* pText);
    std::uint16_t (*lcFixturePut)(std::uint16_t hApp, std::uint32_t hFixture, std::uint16_t Ctrl,
                                  LC_FIXTURE* pFixture, LC_CMTSTR* pText);
};

// Installs the bridge's table (null: none).
void eusSetLcBridge(const EUS_LC_BRIDGE* Bridge);
const EUS_LC_BRIDGE* eusLcBridge();

// Set when a callback has failed; the reading bridge clears it before a
// reading and loads no further section once it is set.
extern std::uint8_t ShLcError;

// A result other than 0 and other than Mask (an answer that is no failure)
// sets ShLcError and gives 1; otherwise 0.
std::uint16_t eusLcError(std::uint16_t Originator, std::uint16_t Result, std::uint16_t Mask);
