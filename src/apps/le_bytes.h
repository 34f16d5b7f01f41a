// Little-endian access to file bytes: every multi-byte value of a show file
// is stored low byte first.
#pragma once

#include <cstdint>

namespace quillary {

inline std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The low Size bytes (1..4) as an unsigned value.
inline std::uint32_t GetUN(const std::uint8_t* p, int Size) {
    std::uint32_t v = 0;
    for (int i = Size - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

inline void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace quillary
