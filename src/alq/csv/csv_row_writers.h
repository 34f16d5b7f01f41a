// The rows of a CSV set: one function per kind of row, each writing whole
// lines ended by CR LF.
#pragma once

#include "alq/core/show_items.h"
#include "alq/store/chan_list.h"

#include <cstdint>
#include <cstdio>

// A "cuelist" row to fpl and the part's "cuelev" rows to fpc.
void OutCsvCuePart(FILE* fpl, FILE* fpc, const T_Cue* pCue, T_Chans* pChans, T_Console ConsoleType);
// The "grplist" row to fpl and the group's "grplev" rows to fp.
void OutCsvGroup(FILE* fp, FILE* fpl, const T_Group* pGroup, T_Chans* pChans);
// The "sublist" row to fpm and the submaster's "sublev" rows to fps.
void OutCsvSub(FILE* fpm, FILE* fps, const T_Sub* pSub, T_Chans* pChans);
// The "fxlist" row of an effect head.
void OutCsvFxHead(FILE* fp, const T_FxHead* pFx);
// The "fxstep" row of step pFx of effect FxNum to fpv, its "fxlev" rows to fpf.
void OutCsvFxStep(FILE* fpv, FILE* fpf, uint16_t FxNum, const T_FxStep* pFx, T_Chans* pChans);
// One "patch" row per dimmer of the list; Patch is the patch page (1 or 2).
// Stops early (false) when the break flag is set.
bool OutCsvPatchList(FILE* fp, unsigned Patch, const T_Dimmer* pDimmer);

// One level row per channel entry in use, each starting with the key text
// InitRec: cue levels carry Blocked and Preset, the others Preset only.
void OutCsvCueChanList(FILE* fp, const char* InitRec, T_Chans* pChans);
void OutCsvChanList(FILE* fp, const char* InitRec, T_Chans* pChans);
