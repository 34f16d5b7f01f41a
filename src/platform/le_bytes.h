// Little-endian integers in byte buffers: the show file and the store's
// temporary files keep every multi-byte value low byte first, whatever the
// host's own order.
#pragma once

#include <cstdint>

namespace quillary {

constexpr std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The Size bytes (0..4) at p as an unsigned value.
constexpr std::uint32_t GetUN(const std::uint8_t* p, unsigned Size) {
    std::uint32_t v = 0;
    for (unsigned i = Size; i > 0; --i) v = v << 8 | p[i - 1];
    return v;
}

constexpr void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The low Size bytes (0..4) of v at p.
constexpr void PutUN(std::uint8_t* p, std::uint32_t v, unsigned Size) {
    for (unsigned i = 0; i < Size; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr void PutU32(std::uint8_t* p, std::uint32_t v) {
    PutUN(p, v, 4);
}

} // namespace quillary
