/*
 * Turns one text row of a CSV set into a show item, a channel entry or a dimmer. A Row walks the
 * text with one call per column; the first column that fails sets its pointer to null and later
 * calls do nothing, so a decoder checks once after a chain. List decoders read the key, fetch the
 * item from the store, then overwrite it with the other columns. Level decoders share
 * DecodeLevelRow, which keeps one item open between rows and stores it when another key comes.
 * StoreGathered has to follow the last level row.
 */
#include "alq/csv/csv_row_decoders.h"

#include "alq/core/utilities.h"
#include "alq/csv/csv_fields.h"
#include "alq/csv/csv_set.h"
#include "alq/store/store_files.h"
#include "alq/store/typed_access.h"

#include <cstring>

namespace {

constexpr int64_t MARKER_NONE = -2;    // not given (cues, submasters, 0xFFFE)
constexpr int64_t MARKER_FX_NONE = -3; // not given (effects, 0xFFFD)
constexpr int64_t U16_MAX = 0xFFFF;
constexpr int64_t U32_MAX = 0xFFFFFFFF;

// A value for a field of the given largest value: 0..max, or a marker
// stored by truncation (-2 as 0xFFFE, -3 as 0xFFFD).
bool InRange(int64_t value, int64_t max) {
    // Of the negative values only -2 and -3 pass; -1 and -4 fail. In a 16-bit field -2 and a
    // written 65534 end up as the same value.
    return value == MARKER_NONE || value == MARKER_FX_NONE || (value >= 0 && value <= max);
}

// A row read field by field; the first field that fails stops the rest.
class Row {
  public:
    explicit Row(const char* s) : p_(s) {}
    // Tells only that no column has failed so far; text left after the last column read is noticed
    // by End alone.
    bool Ok() const { return p_ != nullptr; }
    // Only line ends may follow the last field.
    bool End() const {
        if (p_ == nullptr) return false;
        const char* p = p_;
        while (*p == '\r' || *p == '\n') ++p;
        return *p == '\0';
    }

    // A text, at most 75 characters kept, the rest of the field zero-filled.
    Row& Text(char* sText) {
        if (p_ == nullptr) return *this;
        const char* text = nullptr;
        int len = 0;
        if (Next(StringField(p_, &text, &len))) {
            // Clearing first leaves nothing of a longer, older text behind and keeps at least the
            // last byte zero as terminator. A column that fails leaves sText as it was.
            std::memset(sText, 0, TEXT_SIZE);
            std::memcpy(sText, text,
                        std::min<std::size_t>(static_cast<std::size_t>(len), TEXT_SIZE - 1));
        }
        return *this;
    }
    // Gives the position of the name in table. The value is written even when the name is not
    // found, so it may be used only after Ok or End has returned true.
    Row& Name(uint32_t& value, const char* const* table, unsigned count) {
        if (p_ == nullptr) return *this;
        const char* text = nullptr;
        int len = 0;
        if (Next(StringField(p_, &text, &len))) {
            const uint16_t index = InterpretString(text, len, table, count);
            if (index == NAME_NOT_FOUND) p_ = nullptr;
            value = index;
        }
        return *this;
    }
    Row& YesNo(bool& value) {
        if (p_ == nullptr) return *this;
        Next(YesNoField(p_, &value));
        return *this;
    }
    Row& Int16(uint16_t& value) {
        if (p_ == nullptr) return *this;
        int32_t v = 0;
        if (Next(IntField(p_, &v))) Store(v, U16_MAX, value);
        return *this;
    }
    Row& Tenths16(uint16_t& value) {
        if (p_ == nullptr) return *this;
        int64_t v = 0;
        if (Next(TenthsField(p_, &v))) Store(v, U16_MAX, value);
        return *this;
    }
    Row& Tenths32(uint32_t& value) {
        if (p_ == nullptr) return *this;
        int64_t v = 0;
        if (Next(TenthsField(p_, &v))) Store(v, U32_MAX, value);
        return *this;
    }
    // A key number: min..max, never a marker.
    Row& Key(uint16_t& value, int64_t min, int64_t max = U16_MAX) {
        if (p_ == nullptr) return *this;
        int32_t v = 0;
        if (Next(IntField(p_, &v))) StoreKey(v, min, max, value);
        return *this;
    }
    Row& TenthsKey(uint16_t& value) {
        if (p_ == nullptr) return *this;
        int64_t v = 0;
        if (Next(TenthsField(p_, &v))) StoreKey(v, 0, U16_MAX, value);
        return *this;
    }
    // SubNumField gives both parts in one integer, number * 7 + page, which leaves 0..6 for the
    // page. For 38 the number is 38 / 7 = 5 and the page 38 % 7 = 3.
    Row& SubKey(uint16_t& number, uint16_t& page) {
        if (p_ == nullptr) return *this;
        int32_t v = 0;
        if (Next(SubNumField(p_, &v))) {
            number = static_cast<uint16_t>(v / 7);
            page = static_cast<uint16_t>(v % 7);
        }
        return *this;
    }
    // The value holds the channel number above an attribute in the low eight bits, as the decoders
    // take it apart: 0x0501 is channel 5, attribute 1.
    Row& Channel(uint32_t& value) {
        if (p_ == nullptr) return *this;
        Next(ChanAttrField(p_, &value));
        return *this;
    }

  private:
    // Every field method returns at once once a field has failed, so no
    // scanner ever sees a null row.
    bool Next(const char* p) {
        p_ = p;
        return p_ != nullptr;
    }
    // The range is checked on the wide value, so 70000 fails a 16-bit field instead of wrapping to
    // 4464. The cut value is stored even on failure; only p_ tells that the row is bad.
    template <class T> void Store(int64_t v, int64_t max, T& value) {
        if (!InRange(v, max)) p_ = nullptr;
        value = static_cast<T>(v);
    }
    // Unlike Store this admits no markers: -2 as a key would become 65534 and address the item of
    // that number.
    void StoreKey(int64_t v, int64_t min, int64_t max, uint16_t& value) {
        if (v < min || v > max) p_ = nullptr;
        value = static_cast<uint16_t>(v);
    }
    const char* p_;
};

// Effect numbers are store pages.
Row& EffectKey(Row& row, uint16_t& uFxNum) {
    return row.Key(uFxNum, 0, STO_PAGE_MAX);
}

// Steps start at 1: key 0 of an effect's page is its head.
constexpr int64_t FIRST_STEP = 1;

} // namespace

// The records are packed: their fields are decoded into aligned locals and
// copied in once the row has decoded.

bool DecodeCueListRec(const char* InBuff, T_Cue* pCue, T_Chans* pChans) {
    Row row(InBuff);
    uint16_t number = 0;
    uint16_t part = 0;
    if (!row.TenthsKey(number).Key(part, 0).Ok()) return false;
    // The part goes in before the fetch because GetCueStore has no other argument for it, and
    // again afterwards so that it is the row's part whatever the fetch leaves there.
    pCue->uPart = part;
    if (GetCueStore(1, number, pCue, pChans) != RC_OK) return false;
    pCue->uPart = part;
    uint32_t up = 0, upDelay = 0, down = 0, downDelay = 0, wait = 0;
    uint16_t link = 0, loops = 0, profileUp = 0, profileDown = 0, remote = 0, effect = 0, macro = 0;
    bool bCrossFade = false; // carries no item data
    bool bSplit = false;
    // The text goes straight into the item, ahead of the check below. If a later column fails, the
    // item already holds fetched data and perhaps the new text, so it is ready to store only after
    // a true return. The calls must keep the column order of the "cuelist" header.
    row.Text(pCue->sText)
        .Tenths32(up)
        .Tenths32(upDelay)
        .Tenths32(down)
        .Tenths32(downDelay)
        .Tenths32(wait)
        .YesNo(bCrossFade)
        .Tenths16(link)
        .Int16(loops)
        .Int16(profileUp)
        .Int16(profileDown)
        .Tenths16(remote)
        .Int16(effect)
        .Int16(macro)
        .YesNo(bSplit);
    if (!row.End()) return false;
    pCue->timeUp = up;
    pCue->timeUpDelay = upDelay;
    pCue->timeDown = down;
    pCue->timeDownDelay = downDelay;
    pCue->timeFollowOn = wait;
    pCue->uLink = link;
    pCue->uLoops = loops;
    pCue->uProfileUp = profileUp;
    pCue->uProfileDown = profileDown;
    pCue->uRemote = remote;
    pCue->uEffect = effect;
    pCue->uMacro = macro;
    pCue->bSplitFader = bSplit;
    return true;
}

bool DecodeGroupListRec(const char* InBuff, T_Group* pGroup, T_Chans* pChans) {
    Row row(InBuff);
    uint16_t number = 0;
    if (!row.TenthsKey(number).Ok()) return false;
    if (GetGroupStore(1, number, pGroup, pChans) != RC_OK) return false;
    return row.Text(pGroup->sText).Ok();
}

bool DecodeSubListRec(const char* InBuff, T_Sub* pSub, T_Chans* pChans) {
    Row row(InBuff);
    uint16_t number = 0;
    uint16_t page = 0;
    if (!row.SubKey(number, page).Ok()) return false;
    if (GetSubStore(page, number, pSub, pChans) != RC_OK) return false;
    uint32_t up = 0, down = 0;
    uint16_t effect = 0, group = 0, macro = 0;
    // One flag per bump column, in the same order as modes below; the two have to stay in step.
    bool bump[4] = {};
    bool bOverRange = false;
    bool bInhibit = false;
    row.Text(pSub->sText)
        .Tenths32(up)
        .Tenths32(down)
        .YesNo(bump[0])
        .YesNo(bump[1])
        .YesNo(bump[2])
        .YesNo(bump[3])
        .YesNo(bOverRange)
        .Int16(effect)
        .Tenths16(group)
        .Int16(macro)
        .YesNo(bInhibit);
    if (!row.End()) return false;
    pSub->timeUp = up;
    pSub->timeDown = down;
    // The columns in the file's order; the last yes wins, four no keep the
    // mode the submaster had.
    const T_BumpMode modes[4] = {E_BumpInd, E_BumpOut, E_BumpQuickLoad, E_BumpNone};
    for (int i = 0; i < 4; ++i)
        if (bump[i]) pSub->eBumpMode = modes[i];
    pSub->bOverRange = bOverRange;
    pSub->uEffect = effect;
    pSub->uGroup = group;
    pSub->uMacro = macro;
    pSub->bInhibit = bInhibit;
    return true;
}

namespace {

// The fields an effect head and an effect step share.
struct FxTimes {
    uint32_t step = 0, in = 0, dwell = 0, out = 0;
    uint16_t low = 0, high = 0;
};

// Reads the six columns that end both kinds of effect row, and hands the row back so that each
// caller can choose between Ok and End.
Row& ReadFxTimes(Row& row, FxTimes& t) {
    return row.Tenths32(t.step).Tenths32(t.in).Tenths32(t.dwell).Tenths32(t.out).Int16(t.low).Int16(
        t.high);
}

template <class T> void SetFxTimes(T* p, const FxTimes& t) {
    p->timeStep = t.step;
    p->timeFadeIn = t.in;
    p->timeDwell = t.dwell;
    p->timeFadeOut = t.out;
    p->uLow = t.low;
    p->uHigh = t.high;
}

} // namespace

bool DecodeEffectListRec(const char* InBuff, T_FxHead* pFxHead) {
    Row row(InBuff);
    uint16_t number = 0;
    if (!EffectKey(row, number).Ok()) return false;
    if (GetFxHeadStore(number, 0, pFxHead) != RC_OK) return false;
    uint32_t level = 0;
    uint32_t type = 0;
    uint32_t dirn = 0;
    FxTimes times;
    row.Text(pFxHead->sText)
        .Name(level, LevTypeNames, LEV_TYPE_COUNT)
        .Name(type, TypeNames, TYPE_COUNT)
        .Name(dirn, DirnNames, DIRN_COUNT);
    if (!ReadFxTimes(row, times).Ok()) return false;
    // The casts need each name table to be in the order of its enum. The writers index the same
    // tables with the enum values, so a reordering affects both directions.
    pFxHead->eFxLevel = static_cast<T_FxLevel>(level);
    pFxHead->eFxType = static_cast<T_FxType>(type);
    pFxHead->eFxDir = static_cast<T_FxDir>(dirn);
    SetFxTimes(pFxHead, times);
    return true;
}

bool DecodeEffectStepRec(const char* InBuff, uint16_t* pFxNum, T_FxStep* pFxStep, T_Chans* pChans) {
    Row row(InBuff);
    uint16_t effect = 0;
    uint16_t step = 0;
    if (!EffectKey(row, effect).Key(step, FIRST_STEP).Ok()) return false;
    if (GetFxStepStore(effect, step, pFxStep, pChans) != RC_OK) return false;
    FxTimes times;
    // *pFxNum is set only after this check, so a failed row leaves the caller's number alone,
    // while *pFxStep may already hold the fetched step.
    if (!ReadFxTimes(row, times).End()) return false;
    SetFxTimes(pFxStep, times);
    *pFxNum = effect;
    return true;
}

namespace {

// What each kind of level row needs: its key, how to fetch and store the
// item of a key, and whether it has a Blocked column.
struct CueLevels {
    using Item = T_Cue;
    struct Key {
        uint16_t number = 0, part = 0;
    };
    static constexpr bool bBlocked = true;
    static void ParseKey(Row& row, Key& k) { row.TenthsKey(k.number).Key(k.part, 0); }
    // Compares with the fetched item itself, so the fetch has to leave the requested number in it;
    // otherwise each row would store and fetch anew.
    static bool Same(const T_Gathering<Item>& g, const Key& k) {
        return g.Item.uNumber == k.number && g.Item.uPart == k.part;
    }
    // Sets the part around the fetch as DecodeCueListRec does: the item is the only way to hand it
    // to the store, and Same compares it later.
    static T_RC Fetch(const Key& k, T_Gathering<Item>& g, T_Chans* pChans) {
        g.Item.uPart = k.part;
        const T_RC rc = GetCueStore(1, k.number, &g.Item, pChans);
        g.Item.uPart = k.part;
        return rc;
    }
    static void Store(const T_Gathering<Item>& g, T_Control* pCtrl) { StoreCue(&g.Item, pCtrl); }
};

struct GroupLevels {
    using Item = T_Group;
    struct Key {
        uint16_t number = 0;
    };
    static constexpr bool bBlocked = false;
    static void ParseKey(Row& row, Key& k) { row.TenthsKey(k.number); }
    static bool Same(const T_Gathering<Item>& g, const Key& k) {
        return g.Item.uNumber == k.number;
    }
    static T_RC Fetch(const Key& k, T_Gathering<Item>& g, T_Chans* pChans) {
        return GetGroupStore(1, k.number, &g.Item, pChans);
    }
    static void Store(const T_Gathering<Item>& g, T_Control* pCtrl) { StoreGroup(&g.Item, pCtrl); }
};

struct SubLevels {
    using Item = T_Sub;
    struct Key {
        uint16_t number = 0, page = 0;
    };
    static constexpr bool bBlocked = false;
    static void ParseKey(Row& row, Key& k) { row.SubKey(k.number, k.page); }
    static bool Same(const T_Gathering<Item>& g, const Key& k) {
        return g.Item.uNumber == k.number && g.Item.uPage == k.page;
    }
    // GetSubStore takes the page ahead of the number, the reverse of Key and of the row; both are
    // uint16_t, so a swap would still compile.
    static T_RC Fetch(const Key& k, T_Gathering<Item>& g, T_Chans* pChans) {
        return GetSubStore(k.page, k.number, &g.Item, pChans);
    }
    static void Store(const T_Gathering<Item>& g, T_Control* pCtrl) { StoreSub(&g.Item, pCtrl); }
};

struct EffectLevels {
    using Item = T_FxStep;
    struct Key {
        uint16_t effect = 0, step = 0;
    };
    static constexpr bool bBlocked = false;
    static void ParseKey(Row& row, Key& k) { EffectKey(row, k.effect).Key(k.step, FIRST_STEP); }
    // The effect number sits beside the item in the gathering. Without it, step 1 of effect 2
    // would pass for step 1 of effect 1.
    static bool Same(const T_Gathering<Item>& g, const Key& k) {
        return g.uFxNum == k.effect && g.Item.uStep == k.step;
    }
    static T_RC Fetch(const Key& k, T_Gathering<Item>& g, T_Chans* pChans) {
        g.uFxNum = k.effect;
        return GetFxStepStore(k.effect, k.step, &g.Item, pChans);
    }
    static void Store(const T_Gathering<Item>& g, T_Control* pCtrl) {
        StoreFxStep(g.uFxNum, &g.Item, pCtrl);
    }
};

// Clearing bActive makes a second call do nothing until a fetch has succeeded and the flag is set
// again.
template <class Kind> void StoreItem(T_Gathering<typename Kind::Item>* g, T_Control* pCtrl) {
    if (g->bActive) Kind::Store(*g, pCtrl);
    g->bActive = false;
}

// With the keys 1, 1, 2, 1 this fetches 1 and adds two entries, stores 1, fetches 2 and adds one,
// stores 2, then fetches 1 again to add the last. A row with a bad key leaves the gathering alone;
// one that fails after the fetch has already switched items, and the new item stays open without
// that entry.
template <class Kind>
bool DecodeLevelRow(const char* InBuff, T_Gathering<typename Kind::Item>* g, T_Control* pCtrl) {
    Row row(InBuff);
    typename Kind::Key key;
    Kind::ParseKey(row, key);
    if (!row.Ok()) return false;
    if (!g->bActive || !Kind::Same(*g, key)) {
        // Has to come before the fetch: both work with the one list in pCtrl->pChans, and fetching
        // first would replace levels not yet stored.
        StoreItem<Kind>(g, pCtrl);
        // An item the store cannot give back is not gathered: storing it
        // again would replace what the store holds.
        if (Kind::Fetch(key, *g, pCtrl->pChans) != RC_OK) return false;
        g->bActive = true;
    }
    uint32_t channel = 0;
    uint16_t level = 0;
    bool bBlocked = false;
    bool bPreset = false;
    row.Channel(channel).Int16(level);
    // Only cue rows have this column; reading it for the other kinds would take their Preset for
    // Blocked.
    if (Kind::bBlocked) row.YesNo(bBlocked);
    if (!row.YesNo(bPreset).Ok()) return false;
    const auto flags =
        static_cast<uint8_t>((bBlocked ? CHAN_BLOCKED : 0) | (bPreset ? CHAN_PRESET : 0));
    if (!SetChan(pCtrl->pChans, channel, level, flags)) return false;
    // The attribute is shifted out, so only the channel number counts: 0x0C02 raises the maximum
    // to 12 if it was lower.
    if ((channel >> 8) > pCtrl->MaxChanNum) pCtrl->MaxChanNum = channel >> 8;
    return true;
}

} // namespace

bool DecodeCueChannelRec(const char* InBuff, T_Gathering<T_Cue>* pCue, T_Control* pCtrl) {
    return DecodeLevelRow<CueLevels>(InBuff, pCue, pCtrl);
}
bool DecodeGroupRec(const char* InBuff, T_Gathering<T_Group>* pGroup, T_Control* pCtrl) {
    return DecodeLevelRow<GroupLevels>(InBuff, pGroup, pCtrl);
}
bool DecodeSubChanRec(const char* InBuff, T_Gathering<T_Sub>* pSub, T_Control* pCtrl) {
    return DecodeLevelRow<SubLevels>(InBuff, pSub, pCtrl);
}
bool DecodeEffectChanRec(const char* InBuff, T_Gathering<T_FxStep>* pFxStep, T_Control* pCtrl) {
    return DecodeLevelRow<EffectLevels>(InBuff, pFxStep, pCtrl);
}

// A level row stores only the item before it, so without this call the last item of a file would
// not reach the store. With nothing gathered it does nothing.
void StoreGathered(T_Gathering<T_Cue>* pCue, T_Control* pCtrl) {
    StoreItem<CueLevels>(pCue, pCtrl);
}
void StoreGathered(T_Gathering<T_Group>* pGroup, T_Control* pCtrl) {
    StoreItem<GroupLevels>(pGroup, pCtrl);
}
void StoreGathered(T_Gathering<T_Sub>* pSub, T_Control* pCtrl) {
    StoreItem<SubLevels>(pSub, pCtrl);
}
void StoreGathered(T_Gathering<T_FxStep>* pFxStep, T_Control* pCtrl) {
    StoreItem<EffectLevels>(pFxStep, pCtrl);
}

bool DecodePatchRec(const char* InBuff, T_Control* pCtrl) {
    Row row(InBuff);
    uint16_t patch = 0;
    uint16_t mux = 0;
    uint32_t channel = 0;
    uint16_t minLevel = 0, maxLevel = 0, profile = 0, fixture = 0, threshold = 0, steps = 0;
    bool b6k = false, bMuxIn = false, bSwap = false, bInvPan = false, bInvTilt = false;
    bool bFirst = false, bLast = false;
    // The control block has two patch lists; dimmer numbers start at 1.
    row.Key(patch, 1, 2)
        .Key(mux, 1)
        .Channel(channel)
        .Int16(minLevel)
        .Int16(maxLevel)
        .Int16(profile)
        .YesNo(b6k)
        .Int16(fixture)
        .Int16(threshold)
        .Int16(steps)
        .YesNo(bMuxIn)
        .YesNo(bSwap)
        .YesNo(bInvPan)
        .YesNo(bInvTilt)
        .YesNo(bFirst)
        .YesNo(bLast);
    if (!row.End()) return false;
    // Channel 0 is written for a dimmer patched to nothing.
    if ((channel >> 8) == 0) channel = 0;

    // Remembered rather than returned at once, because the dimmer still has to be entered. It
    // stays true for an unpatched dimmer, which has no list entry to make.
    bool bChannelTaken = true;
    if (channel != 0) {
        // Attribute 1 makes an intensity entry, any other an attribute entry. The level is 0, as a
        // patch row carries no level for the channel.
        const uint8_t kind = (channel & 0xFF) == 1 ? CHAN_INTENSITY : CHAN_ATTRIBUTE;
        bChannelTaken = SetChan(pCtrl->pChans, channel, 0, static_cast<uint8_t>(kind | CHAN_USED));
    }
    const uint16_t flags = (b6k ? DIM_6K : 0) | (bMuxIn ? DIM_MUX : 0) |
                           (bSwap ? DIM_SWAP_PAN_TILT : 0) | (bInvPan ? DIM_INVERT_PAN : 0) |
                           (bInvTilt ? DIM_INVERT_TILT : 0) | (bFirst ? DIM_FIRST : 0) |
                           (bLast ? DIM_LAST : 0);
    // Key held patch to 1..2, so the index is 0 or 1. The arguments do not follow the columns:
    // maxLevel comes well before minLevel, and both are uint16_t.
    if (!SetDimmer(&pCtrl->pDimmers[patch - 1], mux, channel, maxLevel, profile, threshold,
                   minLevel, fixture, steps, flags))
        return false;
    // Reached only when SetDimmer took the dimmer. The channel maximum also counts a channel the
    // list refused, since the dimmer was entered with it.
    if (mux > pCtrl->uMaxDimNum) pCtrl->uMaxDimNum = mux;
    if ((channel >> 8) > pCtrl->MaxChanNum) pCtrl->MaxChanNum = channel >> 8;
    return bChannelTaken;
}
