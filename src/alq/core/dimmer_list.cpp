// The dimmer patch list: entries kept sorted by dimmer number.
#include "alq/core/diagnostics.h"
#include "alq/core/utilities.h"

#include <new>

namespace {
constexpr uint16_t KEEP = U16_NOT_GIVEN;
constexpr uint32_t KEEP_CHAN = U16_NOT_GIVEN;

// The entry set last and its list. A patch mostly comes in ascending dimmer
// order, so the next entry is looked for from there rather than from the
// head: a patch of thousands of dimmers is then built in linear time. Lists
// lose entries only through FreeDimmerList, which forgets it.
struct Cursor {
    T_Dimmer** list = nullptr;
    T_Dimmer* entry = nullptr;
} Last;

// The entry of uDimmer in the list, inserted with its defaults if new; null
// when memory runs out.
T_Dimmer* FindOrInsert(T_Dimmer** ppDimmer, uint16_t uDimmer) {
    T_Dimmer** link = ppDimmer;
    // An empty list cannot hold the entry set last, whatever its address.
    if (Last.list == ppDimmer && *ppDimmer != nullptr && Last.entry != nullptr &&
        Last.entry->uDimNum <= uDimmer) {
        if (Last.entry->uDimNum == uDimmer) return Last.entry;
        link = &Last.entry->pNext;
    }
    while (*link != nullptr && (*link)->uDimNum < uDimmer) link = &(*link)->pNext;
    if (*link == nullptr || (*link)->uDimNum != uDimmer) {
        T_Dimmer* entry = new (std::nothrow) T_Dimmer{};
        if (entry == nullptr) return nullptr;
        entry->pNext = *link;
        entry->uDimNum = uDimmer;
        entry->ChanNum = static_cast<uint32_t>(uDimmer) * 256 + 1;
        entry->Level = 100;
        entry->Flags = DIM_USED;
        *link = entry;
    }
    Last = {ppDimmer, *link};
    return *link;
}

} // namespace

bool SetDimmer(T_Dimmer** ppDimmer, uint16_t uDimmer, uint32_t Chan, uint16_t Level,
               uint16_t uProfile, uint16_t Threshold, uint16_t MinLevel, uint16_t uFixture,
               uint16_t Steps, uint16_t Flags) {
    if (ppDimmer == nullptr || uDimmer == KEEP) {
        SH_ASSERT_FAILED();
        return false;
    }
    T_Dimmer* d = FindOrInsert(ppDimmer, uDimmer);
    if (d == nullptr) return false;
    if (Chan != KEEP_CHAN) d->ChanNum = Chan;
    if (Level != KEEP) d->Level = Level;
    if (uProfile != KEEP) d->uProfNum = uProfile;
    if (uFixture != KEEP) d->uFixture = uFixture;
    if (Threshold != KEEP) d->Threshold = Threshold;
    if (Steps != KEEP) d->Steps = Steps;
    if (MinLevel != KEEP) d->MinLevel = MinLevel;
    if (Flags != KEEP) d->Flags |= static_cast<uint8_t>((Flags & 0xFF) | DIM_USED);
    return true;
}

void FreeDimmerList(T_Dimmer** ppDimmer) {
    if (ppDimmer == nullptr) {
        SH_ASSERT_FAILED();
        return;
    }
    Last = {};
    while (*ppDimmer != nullptr) {
        T_Dimmer* next = (*ppDimmer)->pNext;
        delete *ppDimmer;
        *ppDimmer = next;
    }
}
