// The keyword actions of the ALQ reader. Each takes the control block,
// reads the remaining fields of the current record and returns a severity:
// 0 (E_statOK), 1 (E_statExcept) or 2 (E_statFatal, the reading ends).
#pragma once

#include "alq/core/show_items.h"

#include <cstdint>

using KeyAction = uint16_t (*)(T_Control* pControl);

// Setup keywords; accepted in the setup section and inside any open item.
uint16_t BasicClear(T_Control* pControl);
uint16_t BasicConsole(T_Control* pControl);
// Runs in MS_END, which ENDDATA leads to, or when the input ends in the setup state. Both ways go
// on to MS_TERMINATE, so its result is the one ReadAlqFile returns.
uint16_t BasicDone(T_Control* pControl);
uint16_t BasicIdent(T_Control* pControl);
uint16_t BasicManufact(T_Control* pControl);
uint16_t BasicPatch(T_Control* pControl);
// $PATCHATTR and $PATCHXTRA have primary codes (0x1201, 0x1202) but stand among the setup events,
// so they leave an open item open. The main loop still resets uSecKeys after them.
uint16_t PatchAttr(T_Control* pControl);
// The second parameter keeps this from being a KeyAction, so a dispatch table cannot name it.
uint16_t GenPatch(T_Control* pControl, bool PatchAtts);
uint16_t PatchXtras(T_Control* pControl);
uint16_t BasicSet(T_Control* pControl);
// The main loop asks UseMSKeys about secondary keys only, so the maker's basic keywords get here
// without that test.
uint16_t BasicDmrNames(T_Control* pControl);
uint16_t BasicDmrProfile(T_Control* pControl);
uint16_t BasicDmr6K(T_Control* pControl);
// Default entry of the setup state: option words and secondary keywords that the loop lets through
// come here. Names absent from the keyword table do not, since the loop drops K_NOTFOUND.
uint16_t BasicWrongKey(T_Control* pControl);

// Channel lists of cues, groups, submasters and effect steps: problems are
// reported but never stop the reading, so these always return 0.
uint16_t ProcChans(T_Control* pControl);
uint16_t ProcChanAttrs(T_Control* pControl);
uint16_t ProcChanPrFocus(T_Control* pControl);

// Cues.
uint16_t CueNew(T_Control* pControl);
// Attached to each key that leaves MS_CUE_COL, K_EXIT and K_FOREIGN included. A fatal result ends
// the reading before the next item can open.
uint16_t CueDone(T_Control* pControl);
uint16_t CuePartDone(T_Control* pControl);
uint16_t CuePart(T_Control* pControl);
uint16_t CueUp(T_Control* pControl);
uint16_t CueDown(T_Control* pControl);
uint16_t CueFollow(T_Control* pControl);
uint16_t CueLink(T_Control* pControl);
uint16_t CueText(T_Control* pControl);
uint16_t CueEffect(T_Control* pControl);
uint16_t CueMacro(T_Control* pControl);
uint16_t CueProfile(T_Control* pControl);
uint16_t CueRemote(T_Control* pControl);
uint16_t CueLoop(T_Control* pControl);
uint16_t CueBlock(T_Control* pControl);
uint16_t CueTrack(T_Control* pControl);
uint16_t CueSplit(T_Control* pControl);
uint16_t CueWrongKey(T_Control* pControl);

// Effects.
uint16_t FxNew(T_Control* pControl);
uint16_t FxDone(T_Control* pControl);
uint16_t FxStepDone(T_Control* pControl, T_FxHead* pFxHead, T_FxStep* pFxStep);
uint16_t FxStep(T_Control* pControl);
uint16_t FxHigh(T_Control* pControl);
uint16_t FxLow(T_Control* pControl);
uint16_t FxIn(T_Control* pControl);
uint16_t FxDwell(T_Control* pControl);
uint16_t FxOut(T_Control* pControl);
uint16_t FxInDwellOut(T_Control* pControl);
uint16_t FxStepTime(T_Control* pControl);
uint16_t FxTime(T_Control* pControl);
uint16_t FxNegative(T_Control* pControl);
uint16_t FxAlternate(T_Control* pControl);
uint16_t FxLevRandom(T_Control* pControl);
uint16_t FxBuild(T_Control* pControl);
uint16_t FxReverse(T_Control* pControl);
uint16_t FxBounce(T_Control* pControl);
uint16_t FxRandom(T_Control* pControl);
uint16_t FxText(T_Control* pControl);
uint16_t FxControl(T_Control* pControl);
uint16_t FxWrongKey(T_Control* pControl);

// Groups.
uint16_t GroupNew(T_Control* pControl);
uint16_t GroupText(T_Control* pControl);
uint16_t GroupDone(T_Control* pControl);
uint16_t GroupWrongKey(T_Control* pControl);

// Submasters.
uint16_t SubNew(T_Control* pControl);
uint16_t SubUp(T_Control* pControl);
uint16_t SubDown(T_Control* pControl);
uint16_t SubText(T_Control* pControl);
uint16_t SubInhibit(T_Control* pControl);
uint16_t SubOverRange(T_Control* pControl);
uint16_t SubNoBump(T_Control* pControl);
uint16_t SubBumpInd(T_Control* pControl);
uint16_t SubBumpOut(T_Control* pControl);
uint16_t SubBumpQuick(T_Control* pControl);
uint16_t SubLoadEffect(T_Control* pControl);
uint16_t SubLoadGroup(T_Control* pControl);
uint16_t SubMacro(T_Control* pControl);
uint16_t SubDone(T_Control* pControl);
uint16_t SubWrongKey(T_Control* pControl);

// Macros.
uint16_t MacroNew(T_Control* pControl);
uint16_t MacroText(T_Control* pControl);
uint16_t MacroDone(T_Control* pControl);
// CHAN inside a macro lands here, because TEXT is the only secondary keyword in the macro table.
uint16_t MacroWrongKey(T_Control* pControl);

// Dimmer profiles.
uint16_t ProfileNew(T_Control* pControl);
// Each pair is stored as soon as both levels are read, so pairs ahead of a bad field stay in the
// curve. "H10 H20" writes 32 to aiCurve[16] and sets bit 0 of Used[1], from 16 / 16 and 16 % 16.
uint16_t ProfileCurve(T_Control* pControl);
uint16_t ProfileDone(T_Control* pControl);
uint16_t ProfileWrongKey(T_Control* pControl);
