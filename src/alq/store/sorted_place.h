// Finding a key's place in a sorted table when keys mostly come in ascending
// order: a record read back from the store, an item walked for writing. The
// search starts where the last one ended and gallops forward, so a run of
// ascending keys costs a few comparisons each instead of a bisection of the
// whole table; any other key falls back to the bisection.
#pragma once

#include <algorithm>
#include <cstddef>

namespace quillary {

// The first place in first[0..count) whose key (keyOf) is not below key, as
// std::lower_bound gives it; hint is a place the caller expects key at or
// after (the place after the last key found).
template <typename T, typename Key, typename KeyOf>
std::size_t SortedPlace(const T* first, std::size_t count, Key key, std::size_t hint, KeyOf keyOf) {
    const auto below = [&](const T& entry, Key k) { return keyOf(entry) < k; };
    if (hint > count || (hint > 0 && !(keyOf(first[hint - 1]) < key)))
        return static_cast<std::size_t>(std::lower_bound(first, first + count, key, below) - first);
    // Every place before lo holds a smaller key.
    std::size_t lo = hint, hi = hint, step = 1;
    while (hi < count && keyOf(first[hi]) < key) {
        lo = hi + 1;
        hi += step;
        step *= 2;
    }
    hi = std::min(hi, count);
    return static_cast<std::size_t>(std::lower_bound(first + lo, first + hi, key, below) - first);
}

} // namespace quillary
