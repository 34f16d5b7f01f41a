#include "drvs/crc16.h"

#include <array>

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

// Entry n is the register after shifting n << 8 through eight steps.
constexpr std::array<std::uint16_t, 256> MakeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned r = n << 8;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000) ? (r << 1) ^ kPolynomial : r << 1;
        table[n] = static_cast<std::uint16_t>(r);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

} // namespace

std::uint16_t bdRstCrc() {
    return 0xFFFF;
}

std::uint16_t bdCrc(std::uint16_t Crc, std::uint8_t Byte) {
    return static_cast<std::uint16_t>(kTable[((Crc >> 8) ^ Byte) & 0xFF] ^ (Crc << 8));
}

std::uint16_t bdCalcCrc(const void* Start, std::size_t Count, std::uint16_t OldCrc) {
    const auto* bytes = static_cast<const std::uint8_t*>(Start);
    for (std::size_t i = 0; i < Count; ++i) OldCrc = bdCrc(OldCrc, bytes[i]);
    return OldCrc;
}
