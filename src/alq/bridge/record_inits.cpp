// The defaults the loader presets a record with before its tokens are read.
#include "alq/bridge/ksf_read_bridge.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::uint16_t kFreshCueCtrl = 0x6010;
constexpr std::uint16_t kFreshCtrl = 0x6000; // submaster pages, groups and effect steps
constexpr std::uint8_t kAssTypeDefault = 5;
constexpr std::uint8_t kFullLevel = 255;
constexpr std::uint16_t kFullScale = 256;
constexpr std::uint16_t kNoneWord = 0xFFFF;
constexpr std::uint8_t kFxChase = 1;
constexpr std::uint8_t kFxForward = 1;
constexpr std::uint8_t kFxLevelNormal = 0x11;
constexpr std::uint8_t kFxMasFader = 2;
constexpr std::uint8_t kFxModeDefault = 1;
constexpr std::uint16_t kFxUserDefault = 1;
constexpr std::uint32_t kStepTimeManual = 0xFFFF; // the step time asked for as manual

} // namespace

// The whole record is cleared before the defaults go in, so a field not set here starts at zero
// and nothing of an earlier cue survives. A null pointer is ignored.
void lcInitCue(LC_CUE* pCue) {
    if (pCue == nullptr) return;
    *pCue = LC_CUE{};
    pCue->Ctrl = kFreshCueCtrl;
    pCue->AssType = kAssTypeDefault;
    pCue->IntLev = kFullLevel;
    pCue->AttLev = kFullLevel;
    pCue->Time = LC_TIME_MANUAL;
}

// Page and configuration are preset independently, and either pointer may be null. The page is
// cleared first, while the configuration keeps all but a few words.
void lcInitSub(LC_SMPAGE* pSub, LC_SMCFG* pSubCfg) {
    if (pSub != nullptr) {
        *pSub = LC_SMPAGE{};
        pSub->Ctrl = kFreshCtrl;
        pSub->IntScale = kFullScale;
        pSub->AttScale = kFullScale;
    }
    if (pSubCfg != nullptr) {
        // Only the extras words are preset; word 5 keeps the console's setting.
        const std::uint16_t user[5] = {0, kNoneWord, 0, kNoneWord, kNoneWord};
        // Copies 10 bytes, the five words of user, to the start of User; a longer copy would
        // overwrite the setting in word 5.
        std::memcpy(reinterpret_cast<std::uint8_t*>(pSubCfg) + offsetof(LC_SMCFG, User), user,
                    sizeof user);
    }
}

void lcInitGroup(LC_GROUP_NORM* pGroup) {
    if (pGroup == nullptr) return;
    std::memset(pGroup, 0, sizeof *pGroup);
    pGroup->Ctrl = kFreshCtrl;
}

void lcInitFxList(LC_FXLIST* pFxList) {
    if (pFxList == nullptr) return;
    *pFxList = LC_FXLIST{};
    pFxList->Type = kFxChase;
    pFxList->Dirn = kFxForward;
    pFxList->LType = kFxLevelNormal;
    pFxList->MasMode = kFxMasFader;
    pFxList->IntHiMs = kFullLevel;
    pFxList->DwellTime = LC_TIME_MANUAL;
    pFxList->Mode = kFxModeDefault;
    pFxList->User = kFxUserDefault;
}

// Changes just these three fields, so it has to run after lcInitFxList, which would clear them
// again.
void lcInitFxType(std::uint8_t FxType, std::uint8_t FxDir, std::uint32_t StepTime,
                  LC_FXLIST* pFxList) {
    if (pFxList == nullptr) return;
    pFxList->Type = FxType;
    pFxList->Dirn = FxDir;
    // A StepTime of 0xFFFF becomes LC_TIME_MANUAL; another value, such as 1000, is stored as it
    // is.
    pFxList->StepTime = StepTime == kStepTimeManual ? LC_TIME_MANUAL : StepTime;
}

void lcInitFxStep(LC_FXSTEP* pFxStep, LC_GROUP_NORM* pGroup) {
    if (pFxStep != nullptr) {
        *pFxStep = LC_FXSTEP{};
        // The clear leaves zeros, so the times need an explicit marker to be told from a time of
        // zero.
        pFxStep->StepTime = LC_TIME_NOT_GIVEN;
        pFxStep->IntInTime = LC_TIME_NOT_GIVEN;
        pFxStep->AttInTime = LC_TIME_NOT_GIVEN;
        pFxStep->DwellTime = LC_TIME_NOT_GIVEN;
        pFxStep->IntOutTime = LC_TIME_NOT_GIVEN;
        pFxStep->IntHiMs = LC_STEP_LEVEL_OF_EFFECT;
        pFxStep->IntLoMs = LC_STEP_LEVEL_OF_EFFECT;
        pFxStep->Ctrl = kFreshCtrl;
    }
    if (pGroup != nullptr) {
        // lcInitGroup zeroes the whole group, levels included, so the full levels must be set
        // after it.
        lcInitGroup(pGroup);
        pGroup->IntLev = kFullLevel;
        pGroup->AttLev = kFullLevel;
    }
}

void lcInitPatch(LC_PA*) {}
