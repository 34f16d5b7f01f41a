// The lines of each item kind in an ALQ file.
#pragma once

#include "alq/alqwrite/alq_text_out.h"
#include "alq/core/show_items.h"
#include "alq/store/chan_list.h"

void OutSetUp(quillary::AlqTextOut& out, const char* sTitle, uint32_t MaxChan, uint16_t uMaxDim);
// bFirstOfCue: the first part of its cue that is written, which carries the
// "Cue" line whatever its part status. ulCarriedDownDelay: the down delay a
// reader holds from the cue's earlier parts (delays carry over between
// parts), which a "Down" line must reset when it differs.
void OutCuePart(quillary::AlqTextOut& out, const T_Cue* pCue, T_Chans* pChans, bool bFirstOfCue,
                uint32_t ulCarriedDownDelay);
void OutGroup(quillary::AlqTextOut& out, const T_Group* pGroup, T_Chans* pChans);
void OutSub(quillary::AlqTextOut& out, const T_Sub* pSub, T_Chans* pChans);
void OutFxHead(quillary::AlqTextOut& out, const T_FxHead* pFx);
void OutFxStep(quillary::AlqTextOut& out, const T_FxStep* pFx, T_Chans* pChans);
void OutFxTimes(quillary::AlqTextOut& out, uint32_t in, uint32_t dwell, uint32_t out_);
void OutMacro(quillary::AlqTextOut& out, const T_Macro* pMacro);
void OutProfile(quillary::AlqTextOut& out, const T_Profile* pProfile);
