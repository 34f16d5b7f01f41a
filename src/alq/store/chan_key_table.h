// A value per channel key (channel number * 256 + attribute), found by
// direct indexing: a row of channels 0..9999 per attribute, made when the
// attribute is first met (most shows use one or two attributes, so a table
// holds a row or two of 20 KB). Lists and level trackers look up a key for
// every level they handle, which a search of a sorted table cannot match.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

namespace quillary {

template <typename T> class ChanKeyTable {
  public:
    static constexpr std::uint32_t kChannels = 10000;

    // Whether the key's channel has a place (0..9999).
    static bool Covers(std::uint32_t Key) { return Key / 256 < kChannels; }

    // The key's value, T{} while none was set. The key must be covered.
    T Get(std::uint32_t Key) const {
        const std::unique_ptr<T[]>& row = rows_[Key % 256];
        return row ? row[Key / 256] : T{};
    }

    // The key's value to set, its row made when new; null when memory runs
    // out. The key must be covered.
    T* At(std::uint32_t Key) {
        std::unique_ptr<T[]>& row = rows_[Key % 256];
        if (!row) row.reset(new (std::nothrow) T[kChannels]());
        return row ? &row[Key / 256] : nullptr;
    }

  private:
    std::unique_ptr<T[]> rows_[256];
};

} // namespace quillary
