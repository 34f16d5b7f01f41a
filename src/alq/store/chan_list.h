// Channel level lists: the levels of one item (cue part, group, submaster,
// effect step) while it is collected or written.
//
// A list is an array of channel keys (channel number * 256 + attribute,
// attribute 1 the intensity) with a level and a flag byte per key, a table
// that gives each key's place at once, and the list of places in use, so
// that a walk or a clearing costs the levels of the item and not every key
// met so far. A new key is added after the others; a walk returns the keys
// added since the list was last ordered in their places among the others,
// and merges them all into key order once they are many: an item that
// brings hundreds of new keys costs one pass over the list, not one per key,
// and an item that brings a few costs no pass. Clearing keeps the keys
// already seen and drops only their levels and in-use marks, so the next
// item touching the same channels finds its places without adding: a
// conversion's list therefore holds at most CHANS_CONVERSION_CAPACITY
// distinct keys over the whole conversion.
#pragma once

#include "alq/store/chan_key_table.h"

#include <cstdint>

// Flag bits of a list entry; SetChan always adds CHAN_USED.
constexpr uint8_t CHAN_USED = 0x01;      // set since the last ClearChans
constexpr uint8_t CHAN_BLOCKED = 0x02;   // hard level of a blocking cue
constexpr uint8_t CHAN_INTENSITY = 0x10; // intensity entry
constexpr uint8_t CHAN_ATTRIBUTE = 0x20; // attribute entry
constexpr uint8_t CHAN_PRESET = 0x40;    // the level is a preset-focus number

constexpr uint32_t CHAN_KEY_MIN = 256; // channel 1, attribute 0
constexpr uint32_t CHAN_NUMBER_MAX = 9999;
// Capacities must stay below this: counters are 16-bit and the stored
// channel count is taken as a u16.
constexpr uint16_t CHANS_CAPACITY_LIMIT = 16384;
// The control block's list: as many keys as the counters allow, since every
// key met in a conversion stays in it and a large show with moving lights
// easily has more than 4000 channel and attribute keys.
constexpr uint16_t CHANS_CONVERSION_CAPACITY = CHANS_CAPACITY_LIMIT - 1;

// One level as the walk returns it; stored as 7 bytes (u32, u16, u8).
struct T_ChanRec {
    uint32_t Num; // channel key
    uint16_t Level;
    uint8_t Flags;
};
constexpr unsigned CHANREC_STORED_SIZE = 7;

struct T_Chans {
    uint16_t uMaxChan;    // capacity: distinct keys the list can hold
    uint16_t uCntChans;   // distinct keys held, in use or not
    uint16_t uCntUsed;    // keys with CHAN_USED set
    uint16_t uCntOrdered; // places 0..uCntOrdered-1 hold keys in ascending order
    // [uMaxChan] the keys held: ascending up to uCntOrdered, then the keys
    // added since in the order they came, places from uCntChans on unused
    uint32_t* pNums;
    uint16_t* pLvls; // [uMaxChan] level of each key
    uint8_t* pFlgs;  // [uMaxChan] flag byte of each key; 0 and level 0 when not in use
    uint16_t* pUsed; // [uMaxChan] the uCntUsed places in use, in the order they were set
    quillary::ChanKeyTable<uint16_t>* pPlaces; // place + 1 of each key held, 0 for others
    bool bUsedSorted;                          // pUsed is in ascending key order
    uint16_t uCurrent;                         // walk position in pUsed
    uint16_t uCntLeft;                         // in-use keys the walk has not returned yet
    // Changes with each SetChan and ClearChans call, to a number that no list
    // had before: a caller that kept it can tell the list has not changed
    // since, and is not another list made since in its place.
    uint32_t uChanges;
};

// A new empty list of capacity uMax (< CHANS_CAPACITY_LIMIT), or null when
// uMax is too large (assertion) or memory runs out. Free it with FreeChans.
T_Chans* CreateChans(uint16_t uMax);
// Drops every level and in-use mark; keys and uCntChans stay.
void ClearChans(T_Chans* pChans);
// Frees the list and sets *ppChans to null; a null *ppChans does nothing.
void FreeChans(T_Chans** ppChans);
// Sets the level and flags (| CHAN_USED) of key Num; false for a key outside
// channels 1..9999 or when the list is full. Resets any walk.
bool SetChan(T_Chans* pChans, uint32_t Num, uint16_t Level, uint8_t Flags);
// Reports a call without a list (an assertion); false.
bool ChanListMissing();
// Puts every key held in ascending order of place (keys added since the
// list was last ordered move to theirs); what reads pNums, pLvls and pFlgs
// by place calls it first.
void OrderChanKeys(T_Chans* pChans);
// Starts a walk; returns the number of keys in use.
uint16_t RewindChans(T_Chans* pChans);
// The next in-use entry in ascending key order; false at the end. Inline:
// every writer calls it for every level.
inline bool GetNextChanRec(T_Chans* pChans, T_ChanRec* pRec) {
    if (pChans == nullptr) return ChanListMissing();
    if (pChans->uCntLeft == 0 || pChans->uCurrent >= pChans->uCntUsed) return false;
    const uint16_t place = pChans->pUsed[pChans->uCurrent];
    pRec->Num = pChans->pNums[place];
    pRec->Level = pChans->pLvls[place];
    pRec->Flags = pChans->pFlgs[place];
    --pChans->uCntLeft;
    ++pChans->uCurrent;
    return true;
}

// Whether an entry in use has a flag of Flags, in no particular order: a
// writer that has nothing to write without one asks before it walks.
inline bool AnyChanFlag(const T_Chans* pChans, uint8_t Flags) {
    if (pChans == nullptr) return ChanListMissing();
    for (uint16_t i = 0; i < pChans->uCntUsed; ++i)
        if ((pChans->pFlgs[pChans->pUsed[i]] & Flags) != 0) return true;
    return false;
}

// Registers a channel key in the list without marking it in use, so the
// open item keeps exactly its own levels while the key still reaches every
// consumer that walks all keys (the show file's channel patch). A key
// already known is left as it is. False when the list is full or the key is
// not a channel key.
bool RegisterChanKey(T_Chans* pChans, uint32_t Num);
