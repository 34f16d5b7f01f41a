// Channel lines of ALQ items: "Chan", "$$Blocked", "$$Attr", "$$PrFocus" for
// cue parts, groups and submasters, and "$$Control" for effect steps. The
// separator before each level (' ' same, '/' up, '>' down) comes from the
// level tracking of the section being written.
#pragma once

#include "alq/alqwrite/alq_text_out.h"
#include "alq/store/chan_list.h"

// The four blocks of a cue part, group or submaster.
void OutChans(quillary::AlqTextOut& out, T_Chans* pChans);
void OutNonBlkChanIntensities(quillary::AlqTextOut& out, T_Chans* pChans, bool* pbAttrPresent,
                              bool* pbBlkChanPresent);
void OutBlockedChanIntensities(quillary::AlqTextOut& out, T_Chans* pChans);
void OutChanAttributes(quillary::AlqTextOut& out, T_Chans* pChans);
void OutChanPresets(quillary::AlqTextOut& out, T_Chans* pChans);

// The channels of an effect step.
void OutCtrlChans(quillary::AlqTextOut& out, T_Chans* pChans);
void OutCtrlChanIntensities(quillary::AlqTextOut& out, T_Chans* pChans, bool* pbAttrPresent);
