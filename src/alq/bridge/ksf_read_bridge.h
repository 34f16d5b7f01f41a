// The reading bridge: console records from a show file into show items.
//
// The show-file loader (apps/section_loader.h) decodes each record of a
// section and hands it to the callbacks below; each callback fetches the item
// it belongs to from the store (its default when new), overwrites the fields
// the record carries, adds a level group to the item's levels and stores the
// item again. An item is built over several callbacks (a cue part's timing,
// levels, command and text arrive apart), so every callback works on the
// stored state.
//
// Units on the way in:
//   time    5 ms units -> tenths (x 5 / 100, truncating); manual 0x02000000
//           and not given 0xFFFFFFFD pass unchanged
//   level   0..255 in level groups stays 0..255 in the channel list; effect
//           high/low and patch maximum, minimum and threshold become percent
//   preset  bank 1..3 and Val -> preset (bank - 1) x 250 + Val, flag 0x40
//   channel internal index i of a level group -> handle SdRdWr.eushUChan[i]
//
// Every callback returns 0, or 0xFFFF after an "ASSERT" diagnostic when a
// record does not belong to its key, the store fails, or a level group cannot
// be entered; what was stored before stays stored. While ShLcError is set,
// level groups are refused at once.
#pragma once

#include "alq/core/show_items.h"
#include "apps/chan_bridge.h"
#include "apps/lc_bridge.h"

#include <cstdint>

// A callback's failure.
inline constexpr std::uint16_t LC_FAILED = 0xFFFF;

// The driver's entry for ".ksf" input: reads InFile into ControlBlock.
int ShReadKsfFile(const char* InFile);

// Sets up *pCtrl (no channel or dimmer limit yet: they rise to the highest
// numbers met), installs the bridge's tables and loads the sections in the
// order show details, channel patch, dimmer patch, cues, groups, effects,
// submasters, profiles. Returns 0; 2 when memory runs out, a section cannot
// be loaded (the file cannot be opened, or is damaged) or a callback failed.
// Nothing read is to be written then.
int ShReadKsfData(T_Control* pCtrl, const char* InFile);

// The block the callbacks fill (ShReadKsfData sets it; tests may too).
void ShLcSetControl(T_Control* pCtrl);
T_Control* ShLcControl();

// The tables ShReadKsfData installs.
const EUS_LC_BRIDGE& ShLcBridgeTable();
const EUS_CHAN_BRIDGE& ShChanBridgeTable();

// Requests this system does not serve are counted, not reported one by one;
// this reports each kind once with its count ("lcAddChanQuick (8000)")
// and starts counting afresh. ShReadKsfData calls it at the end of a file.
void ShLcReportRefused();
// Forgets the counts without reporting them.
void ShLcResetRefused();

// Record initialisers.
void lcInitCue(LC_CUE* pCue);
void lcInitSub(LC_SMPAGE* pSub, LC_SMCFG* pSubCfg);
void lcInitGroup(LC_GROUP_NORM* pGroup);
void lcInitFxList(LC_FXLIST* pFxList);
void lcInitFxType(std::uint8_t FxType, std::uint8_t FxDir, std::uint32_t StepTime,
                  LC_FXLIST* pFxList);
void lcInitFxStep(LC_FXSTEP* pFxStep, LC_GROUP_NORM* pGroup);
void lcInitPatch(LC_PA* pPa);

// Cue parts: hCue is the cue number, each record's hStruct cue x 256 + part;
// a cue number of 0 makes no cue (its text names the show).
std::uint16_t lcCuePut(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                       std::uint16_t Ctrl, LC_CUE* pCue, LC_GROUP_NORM* pGroup, ELC_CMDSTR* pCmd,
                       LC_CMTSTR* pText);
std::uint16_t lcPutCue(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart, LC_CUE* pCue);
std::uint16_t lcPutCueGroup(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                            std::uint16_t Ctrl, LC_GROUP_NORM* Group);
std::uint16_t lcPutCueCmd(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                          std::uint16_t Ctrl, ELC_CMDSTR* Cmd);
std::uint16_t lcDelCueCmd(std::uint16_t hApp, std::uint32_t hCue, std::uint16_t hPart,
                          std::uint16_t Ctrl);

// Groups (page 1), submasters (page hPage + 1), effects (page = effect
// number), effect steps (handle effect x 100 + step), profiles (page 1).
std::uint16_t lcGroupPut(std::uint16_t hApp, std::uint32_t hGroup, std::uint16_t Ctrl,
                         std::uint16_t GrpCtrl, LC_GROUP_NORM* pGroup, LC_CMTSTR* pText);
std::uint16_t lcSubPut(std::uint16_t hApp, std::uint16_t hPage, std::uint32_t hSub, LC_SMPAGE* pSub,
                       LC_GROUP_NORM* pGroup, LC_CMTSTR* pText);
std::uint16_t lcPutSub(std::uint16_t hApp, std::uint16_t hPage, std::uint32_t hSub,
                       std::uint16_t Ctrl, LC_SMPAGE* pSub);
std::uint16_t lcPutSubGroup(std::uint16_t hApp, std::uint16_t hPage, std::uint32_t hSub,
                            std::uint16_t Ctrl, LC_GROUP_NORM* pGroup);
std::uint16_t lcGetCfg(std::uint16_t hApp, std::uint16_t Ent, std::uint32_t hStruct,
                       LC_SMCFG* pMem);
// The extras of the submaster of the block just read: page
// SdRdWr.eusSubPage + 1. A submaster the store does not hold gets none.
std::uint16_t lcCfgSM(std::uint16_t hApp, std::uint32_t hSM, LC_SMCFG* Cfg);
std::uint16_t lcPutFxList(std::uint16_t hApp, std::uint32_t hFxList, std::uint16_t Ctrl,
                          LC_FXLIST* pFxList, LC_CMTSTR* pText);
std::uint16_t lcPutFxStep(std::uint16_t hApp, std::uint32_t hFxStep, std::uint16_t Ctrl,
                          LC_FXSTEP* pFxStep, LC_GROUP_NORM* pGroup);
std::uint16_t lcLawPut(std::uint16_t hApp, std::uint32_t hLaw, std::uint16_t Ctrl, LC_LAW* pLaw,
                       LC_CMTSTR* pText);

// A dimmer of patch page User1 (1 or 2); always succeeds, reporting entries
// it cannot enter.
std::uint16_t lcPutPatch(std::uint16_t hApp, std::uint32_t hPa, std::uint16_t Ctrl, LC_PA* pPa);
std::uint16_t lcShowDetailsPut(std::uint16_t hApp, const char* pTitle, const char* pAuthor,
                               const char* pPath, const char* pName, const char* pTime,
                               const char* pNode);

// Requests not served: counted for ShLcReportRefused; success.
std::uint16_t lcPutMacro(std::uint16_t hApp, std::uint32_t hMacro, std::uint16_t Ctrl,
                         ELC_MACROSTR* pMacro, LC_CMTSTR* pText);
std::uint16_t lcFixturePut(std::uint16_t hApp, std::uint32_t hFixture, std::uint16_t Ctrl,
                           LC_FIXTURE* pFixture, LC_CMTSTR* pText);
std::uint16_t lcAddChanQuick(std::uint16_t hApp, std::uint32_t hUCh, std::uint16_t Kind);

// 1-based position of a channel handle in SdRdWr.eushUChan, 0 when absent
// (or for handle 0). Every place is searched: a table rebuilt from a dimmer
// patch has empty places between channels.
std::uint16_t lcFindHCH(std::uint16_t hApp, std::uint32_t hUCh);
std::uint16_t lcGroupSpecialNewChanAddPrep(std::uint16_t hApp);
std::uint16_t lcGroupSpecialNewChanAdd(std::uint16_t hApp);
