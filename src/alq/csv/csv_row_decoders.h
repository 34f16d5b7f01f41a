// Row decoders of the CSV reader: one per file of the set. Each returns true
// when the whole row decoded.
//
// List rows ("cuelist", "grplist", "sublist", "fxlist", "fxstep") describe a
// whole item: the decoder fetches the item by its key from the store (the
// kind's defaults when it is new, its levels into the given list), overwrites
// the fields the row carries, and the caller stores it. A row therefore never
// erases what the set does not carry.
//
// Level rows ("cuelev", "grplev", "sublev", "fxlev") add one channel entry
// each to the item being gathered; a row with another key stores that item
// and fetches (or starts) the one of the new key, so the rows of one item
// need not be adjacent.
//
// Numbers are checked against the fields they go to: keys are 0..65535
// (effect numbers at most the highest store page, steps from 1), other
// 16-bit fields 0..65535, times 0..0xFFFFFFFF, and a negative value is taken
// only as the not-given marker -2 or -3.
#pragma once

#include "alq/core/show_items.h"
#include "alq/store/chan_list.h"

#include <cstdint>

bool DecodeCueListRec(const char* InBuff, T_Cue* pCue, T_Chans* pChans);
bool DecodeGroupListRec(const char* InBuff, T_Group* pGroup, T_Chans* pChans);
bool DecodeSubListRec(const char* InBuff, T_Sub* pSub, T_Chans* pChans);
bool DecodeEffectListRec(const char* InBuff, T_FxHead* pFxHead);
// *pFxNum receives the effect number the step is stored under.
bool DecodeEffectStepRec(const char* InBuff, uint16_t* pFxNum, T_FxStep* pFxStep, T_Chans* pChans);

// The item whose levels are being gathered in the control block's list.
template <class T> struct T_Gathering {
    bool bActive = false; // an item is being gathered
    uint16_t uFxNum = 0;  // effect steps: the effect number (the store page)
    T Item{};
};

bool DecodeCueChannelRec(const char* InBuff, T_Gathering<T_Cue>* pCue, T_Control* pCtrl);
bool DecodeGroupRec(const char* InBuff, T_Gathering<T_Group>* pGroup, T_Control* pCtrl);
bool DecodeSubChanRec(const char* InBuff, T_Gathering<T_Sub>* pSub, T_Control* pCtrl);
bool DecodeEffectChanRec(const char* InBuff, T_Gathering<T_FxStep>* pFxStep, T_Control* pCtrl);
// Stores the item still being gathered at the end of a level file.
void StoreGathered(T_Gathering<T_Cue>* pCue, T_Control* pCtrl);
void StoreGathered(T_Gathering<T_Group>* pGroup, T_Control* pCtrl);
void StoreGathered(T_Gathering<T_Sub>* pSub, T_Control* pCtrl);
void StoreGathered(T_Gathering<T_FxStep>* pFxStep, T_Control* pCtrl);

// A "patch" row into dimmer list Patch (1 or 2; any other page fails the
// row). A channel of 0 is an unpatched dimmer. The channel is also entered
// into the control block's list; if the list refuses it the row fails, but
// the dimmer is entered all the same.
bool DecodePatchRec(const char* InBuff, T_Control* pCtrl);
