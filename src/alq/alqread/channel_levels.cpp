/*
 * Reads the pairs of a channel record one after the other and enters each in the channel list as
 * soon as both halves are valid. The three public readers share one loop shape: read a channel
 * key, read its value as a LevelField, then call Enter with the flags of that record kind. A
 * LevelField says whether the record goes on, so a value that can be cut to full is reported
 * without losing the pairs behind it.
 */
#include "alq/alqread/channel_levels.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/core/utilities.h"

namespace {

constexpr uint16_t LEVEL_FULL = 255;
constexpr uint16_t PERCENT_FULL = 100;
constexpr uint16_t PERCENT_REPORTED = 1000; // 101..999 are read as full
constexpr uint16_t PRESET_LIMIT = 750;      // preset numbers stay below this
constexpr uint32_t ATTRIBUTE_MAX = 99;

// Outcome of reading the second field of a pair.
struct LevelField {
    // Separate from uResult, so a report of severity 0 still ends the record.
    bool bStop;       // the record ends here
    uint16_t uResult; // severity to return when stopping
    uint16_t uLevel;
};

LevelField Stop(T_Control* pControl, uint16_t code, const char* detail) {
    return {true, static_cast<uint16_t>(quillary::AlqReport(pControl, code, detail)), 0};
}

// A hexadecimal level is on the 0..255 scale already.
LevelField HexLevel(T_Control* pControl, uint16_t v) {
    // Too large a value is cut and the record goes on: 300 is reported and counts as 255.
    if (v > LEVEL_FULL) {
        quillary::AlqReport(pControl, ErrLEVEL, pControl->pLastStr);
        v = LEVEL_FULL;
    }
    return {false, 0, v};
}

// A level in percent, hexadecimal or "FL" (full) after a channel field.
LevelField ReadLevel(T_Control* pControl) {
    uint16_t v = 0;
    switch (GetFldVal(pControl, &v)) {
    case E_typeNull:
        return Stop(pControl, ErrNO_LEVEL, "");
    case E_typeNum:
        // Three bands, tested from the lowest up: 50 goes through Percent2Level, 150 is reported
        // and counts as 255, and 1000 stops the record. The second test relies on the first having
        // returned.
        if (v <= PERCENT_FULL) return {false, 0, static_cast<uint16_t>(Percent2Level(v))};
        if (v < PERCENT_REPORTED) {
            quillary::AlqReport(pControl, ErrLEVEL3, pControl->pLastStr);
            return {false, 0, LEVEL_FULL};
        }
        return Stop(pControl, ErrLEVEL, pControl->pLastStr);
    case E_typeHex:
        return HexLevel(pControl, v);
    case E_typeStr:
        if (quillary::IsFullLevel(pControl->pLastStr)) return {false, 0, LEVEL_FULL};
        return Stop(pControl, ErrLEVEL, pControl->pLastStr);
    default:
        return Stop(pControl, ErrLEVEL, pControl->pLastStr);
    }
}

// A preset number after a channel field: taken as it is.
LevelField ReadPreset(T_Control* pControl) {
    uint16_t v = 0;
    switch (GetFldVal(pControl, &v)) {
    case E_typeNull:
        return Stop(pControl, ErrNO_LEVEL, "");
    case E_typeNum:
        // The preset limit applies to decimal fields: 749 passes unchanged, 750 stops the record.
        // A hexadecimal field is held to 255 by HexLevel instead, and "FL" is refused here like
        // other text.
        if (v >= PRESET_LIMIT) return Stop(pControl, ErrPRFOCUS, pControl->pLastStr);
        return {false, 0, v};
    case E_typeHex:
        return HexLevel(pControl, v);
    default:
        return Stop(pControl, ErrLEVEL, pControl->pLastStr);
    }
}

// Reads "n.m" as a channel key; with bAttrOne, "n." is attribute 1.
bool ReadChannelAttribute(T_Control* pControl, bool bAttrOne, uint32_t* pKey) {
    char buf[ALQ_FIELD_BUFFER];
    uint32_t n = 0, m = 0;
    // False covers the end of the record as well as a bad field; the callers tell the two apart by
    // etypeData.
    if (GetFldStr(pControl, buf, sizeof buf) != E_typeStr) return false;
    std::optional<uint32_t> noAttribute;
    if (bAttrOne) noAttribute = 1;
    if (!quillary::ReadNumberPair(buf, '.', &n, &m, noAttribute)) return false;
    // Attributes stay below 256, so each channel and attribute pair has a key of its own: 5.2
    // gives 5 * 256 + 2 = 1282.
    if (n < 1 || n > pControl->MaxChanNum || m < 1 || m > ATTRIBUTE_MAX) return false;
    *pKey = n * 256 + m;
    return true;
}

uint16_t Enter(T_Control* pControl, T_Chans* pChans, uint32_t key, uint16_t level, uint8_t flags) {
    if (SetChan(pChans, key, level, flags)) return 0;
    return static_cast<uint16_t>(quillary::AlqReport(pControl, ErrMEMORY, ""));
}

} // namespace

uint16_t ReadChanLevels(T_Control* pControl, T_Chans* pChans) {
    uint8_t flags = FLAGS_INTENSITY;
    // Chosen once per record from the cue's mode at this moment: a $$BLOCKED that follows CHAN
    // does not change the flags of entries already made.
    if (pControl->eItemType == E_itemCue && pControl->pItem != nullptr &&
        pControl->pItem->Cue.eQMode == E_QBlocking)
        flags = FLAGS_BLOCKED_INTENSITY;
    for (;;) {
        uint16_t chan = 0;
        T_Type type = GetFldVal(pControl, &chan);
        // The record may end only where a channel is due. With "1 50 2" channel 1 is entered, then
        // ReadLevel finds no field for channel 2 and stops with ErrNO_LEVEL.
        if (type == E_typeNull) return 0;
        if (type != E_typeNum || chan < 1 || chan > pControl->MaxChanNum)
            return static_cast<uint16_t>(
                quillary::AlqReport(pControl, ErrCHAN, pControl->pLastStr));
        LevelField level = ReadLevel(pControl);
        if (level.bStop) return level.uResult;
        if (uint16_t rc = Enter(pControl, pChans, uint32_t{chan} * 256 + 1, level.uLevel, flags))
            return rc;
    }
}

uint16_t ReadChanAttrLevels(T_Control* pControl, T_Chans* pChans) {
    for (;;) {
        uint32_t key = 0;
        if (!ReadChannelAttribute(pControl, false, &key)) {
            if (pControl->etypeData == E_typeNull) return 0;
            return static_cast<uint16_t>(
                quillary::AlqReport(pControl, ErrCHAN, pControl->pLastStr));
        }
        LevelField level = ReadLevel(pControl);
        if (level.bStop) return level.uResult;
        if (uint16_t rc = Enter(pControl, pChans, key, level.uLevel, FLAGS_ATTRIBUTE)) return rc;
    }
}

uint16_t ReadChanPrFocus(T_Control* pControl, T_Chans* pChans) {
    for (;;) {
        uint32_t key = 0;
        if (!ReadChannelAttribute(pControl, true, &key)) {
            if (pControl->etypeData == E_typeNull) return 0;
            return static_cast<uint16_t>(
                quillary::AlqReport(pControl, ErrCHAN, pControl->pLastStr));
        }
        LevelField value = ReadPreset(pControl);
        if (value.bStop) return value.uResult;
        // The low byte of the key is the attribute: 1281 (5.1) is marked as intensity, 1282 (5.2)
        // as attribute.
        uint8_t flags = (key % 256) == 1 ? FLAGS_PRESET_INTENSITY : FLAGS_PRESET_ATTRIBUTE;
        if (uint16_t rc = Enter(pControl, pChans, key, value.uLevel, flags)) return rc;
    }
}
