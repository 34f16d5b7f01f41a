#include "alq/store/chan_list.h"

#include "alq/core/diagnostics.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

static_assert(quillary::ChanKeyTable<uint16_t>::kChannels == CHAN_NUMBER_MAX + 1);

namespace {
// New keys a walk sorts on its own before the whole list is ordered.
constexpr uint16_t kWaitingKeysMin = 64;
// Changes of every list so far: each change, and each new list, takes the
// next number as its uChanges.
uint32_t ulListChanges = 0;
} // namespace

T_Chans* CreateChans(uint16_t uMax) {
    if (uMax >= CHANS_CAPACITY_LIMIT) {
        SH_ASSERT_FAILED();
        return nullptr;
    }
    std::unique_ptr<T_Chans> list(new (std::nothrow) T_Chans{});
    std::unique_ptr<uint32_t[]> nums(new (std::nothrow) uint32_t[uMax]);
    std::unique_ptr<uint16_t[]> lvls(new (std::nothrow) uint16_t[uMax]());
    std::unique_ptr<uint8_t[]> flgs(new (std::nothrow) uint8_t[uMax]());
    std::unique_ptr<uint16_t[]> used(new (std::nothrow) uint16_t[uMax]);
    std::unique_ptr<quillary::ChanKeyTable<uint16_t>> places(new (std::nothrow)
                                                                 quillary::ChanKeyTable<uint16_t>);
    if (!list || !nums || !lvls || !flgs || !used || !places) return nullptr;
    list->uMaxChan = uMax;
    list->pNums = nums.release();
    list->pLvls = lvls.release();
    list->pFlgs = flgs.release();
    list->pUsed = used.release();
    list->pPlaces = places.release();
    list->bUsedSorted = true;
    list->uChanges = ++ulListChanges;
    return list.release();
}

void ClearChans(T_Chans* pChans) {
    if (pChans == nullptr || pChans->pLvls == nullptr || pChans->pFlgs == nullptr) {
        SH_ASSERT_FAILED();
        return;
    }
    // Only places in use hold a level or a flag.
    for (uint16_t i = 0; i < pChans->uCntUsed; ++i) {
        pChans->pLvls[pChans->pUsed[i]] = 0;
        pChans->pFlgs[pChans->pUsed[i]] = 0;
    }
    pChans->uChanges = ++ulListChanges;
    pChans->uCntUsed = 0;
    pChans->bUsedSorted = true;
    pChans->uCurrent = 0;
    pChans->uCntLeft = 0;
}

void FreeChans(T_Chans** ppChans) {
    if (ppChans == nullptr) {
        SH_ASSERT_FAILED();
        return;
    }
    T_Chans* list = *ppChans;
    if (list == nullptr) return;
    delete[] list->pNums;
    delete[] list->pLvls;
    delete[] list->pFlgs;
    delete[] list->pUsed;
    delete list->pPlaces;
    delete list;
    *ppChans = nullptr;
}

namespace {

// Adds a place, whose key is set, to the places in use.
void MarkUsed(T_Chans* pChans, uint16_t place) {
    const uint32_t* keys = pChans->pNums;
    if (pChans->uCntUsed > 0 && keys[pChans->pUsed[pChans->uCntUsed - 1]] > keys[place])
        pChans->bUsedSorted = false;
    pChans->pUsed[pChans->uCntUsed++] = place;
}

// Puts the count distinct places in ascending order: each marks its bit in
// a map of every place the list can hold, and the map is read back in
// order, which costs a word per 64 places held instead of a sort.
void SortPlaces(uint16_t* places, uint16_t count, uint16_t held) {
    uint64_t marks[CHANS_CAPACITY_LIMIT / 64];
    const unsigned words = (held + 63u) / 64u;
    std::fill_n(marks, words, 0);
    for (uint16_t i = 0; i < count; ++i) marks[places[i] / 64] |= uint64_t{1} << (places[i] % 64);
    uint16_t* out = places;
    for (unsigned word = 0; word < words; ++word)
        for (uint64_t bits = marks[word]; bits != 0; bits &= bits - 1)
            *out++ = static_cast<uint16_t>(word * 64 + std::countr_zero(bits));
}

// Puts the places in use in ascending key order. Places of ordered keys sort
// by place, which is their keys' order; the few of keys added since sort by
// key and are merged in from the top.
void SortUsed(T_Chans* pChans) {
    const uint32_t* keys = pChans->pNums;
    uint16_t* used = pChans->pUsed;
    const uint16_t count = pChans->uCntUsed;
    const uint16_t ordered = pChans->uCntOrdered;
    uint16_t* tail =
        std::partition(used, used + count, [ordered](uint16_t place) { return place < ordered; });
    const auto byKey = [keys](uint16_t a, uint16_t b) { return keys[a] < keys[b]; };
    SortPlaces(used, static_cast<uint16_t>(tail - used), ordered);
    if (tail == used + count) return;
    std::vector<uint16_t> added(tail, used + count);
    std::sort(added.begin(), added.end(), byKey);
    uint16_t* from = tail;
    uint16_t* to = used + count;
    for (auto next = added.rbegin(); next != added.rend();)
        *--to = from != used && byKey(*next, from[-1]) ? *--from : *next++;
}

} // namespace

bool SetChan(T_Chans* pChans, uint32_t Num, uint16_t Level, uint8_t Flags) {
    if (pChans == nullptr) {
        SH_ASSERT_FAILED();
        return false;
    }
    pChans->uChanges = ++ulListChanges;
    pChans->uCurrent = 0;
    pChans->uCntLeft = 0;
    if (Num < CHAN_KEY_MIN || Num / 256 > CHAN_NUMBER_MAX) return false;

    uint16_t* known = pChans->pPlaces->At(Num);
    if (known == nullptr) return false;
    if (*known != 0) {
        const uint16_t place = *known - 1;
        if (pChans->pFlgs[place] == 0) MarkUsed(pChans, place);
        pChans->pLvls[place] = Level;
        pChans->pFlgs[place] = Flags | CHAN_USED;
        return true;
    }

    // A new key goes after the others; a walk puts it in order.
    const uint16_t place = pChans->uCntChans;
    if (place == pChans->uMaxChan) return false;
    pChans->pNums[place] = Num;
    MarkUsed(pChans, place);
    *known = place + 1;
    pChans->pLvls[place] = Level;
    pChans->pFlgs[place] = Flags | CHAN_USED;
    ++pChans->uCntChans;
    return true;
}

void OrderChanKeys(T_Chans* pChans) {
    if (pChans == nullptr) {
        SH_ASSERT_FAILED();
        return;
    }
    const uint16_t ordered = pChans->uCntOrdered;
    const uint16_t held = pChans->uCntChans;
    if (ordered == held) return;
    pChans->uCntOrdered = held;
    uint32_t* keys = pChans->pNums;
    uint16_t* lvls = pChans->pLvls;
    uint8_t* flgs = pChans->pFlgs;
    // Keys that came in ascending order after the ordered ones, the common
    // case of a record read back or a show file's channel patch, are in
    // their places already.
    const bool inOrder = std::is_sorted(keys + ordered, keys + held) &&
                         (ordered == 0 || keys[ordered - 1] < keys[ordered]);
    if (inOrder) return;

    // The new keys in key order, then merged with the ordered ones from
    // the top down, so each entry moves once.
    struct Entry {
        uint32_t key;
        uint16_t level;
        uint8_t flags;
    };
    std::vector<Entry> added;
    added.reserve(held - ordered);
    for (uint16_t place = ordered; place < held; ++place)
        added.push_back({keys[place], lvls[place], flgs[place]});
    std::sort(added.begin(), added.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    int from = ordered - 1;
    for (int to = held - 1, next = static_cast<int>(added.size()) - 1; next >= 0; --to) {
        if (from >= 0 && keys[from] > added[next].key) {
            keys[to] = keys[from];
            lvls[to] = lvls[from];
            flgs[to] = flgs[from];
            --from;
        } else {
            keys[to] = added[next].key;
            lvls[to] = added[next].level;
            flgs[to] = added[next].flags;
            --next;
        }
    }
    // Places up to `from` kept their keys; every later one is new, and so
    // are the places in use, which are found again from the flags.
    quillary::ChanKeyTable<uint16_t>& places = *pChans->pPlaces;
    for (int place = from + 1; place < held; ++place)
        *places.At(keys[place]) = static_cast<uint16_t>(place + 1);
    uint16_t* used = pChans->pUsed;
    uint16_t inUse = 0;
    for (uint16_t place = 0; place < held; ++place)
        if (flgs[place] != 0) used[inUse++] = place;
    pChans->uCntUsed = inUse;
    pChans->bUsedSorted = true;
}

uint16_t RewindChans(T_Chans* pChans) {
    if (pChans == nullptr) {
        SH_ASSERT_FAILED();
        return 0;
    }
    // Keys added since the last ordering wait after the others while they
    // are few against those: a walk sorts the ones it returns. Ordering
    // them all moves every key above the smallest new one, which an item
    // that brings a handful of new keys should not pay for.
    const uint16_t waiting = pChans->uCntChans - pChans->uCntOrdered;
    if (waiting > std::max<unsigned>(kWaitingKeysMin, pChans->uCntOrdered / 8u))
        OrderChanKeys(pChans);
    if (!pChans->bUsedSorted) {
        SortUsed(pChans);
        pChans->bUsedSorted = true;
    }
    pChans->uCurrent = 0;
    pChans->uCntLeft = pChans->uCntUsed;
    return pChans->uCntUsed;
}

bool ChanListMissing() {
    SH_ASSERT_FAILED();
    return false;
}

bool RegisterChanKey(T_Chans* pChans, uint32_t Num) {
    if (quillary::ChanKeyTable<uint16_t>::Covers(Num) && pChans->pPlaces->Get(Num) != 0)
        return true;
    const bool sorted = pChans->bUsedSorted;
    if (!SetChan(pChans, Num, 0, 0)) return false;
    // SetChan marked the new key in use, last; take the mark back, which
    // leaves the places in use as ordered as they were.
    pChans->pFlgs[pChans->pUsed[--pChans->uCntUsed]] = 0;
    pChans->bUsedSorted = sorted;
    return true;
}
