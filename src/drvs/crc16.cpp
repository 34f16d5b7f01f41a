#include "drvs/crc16.h"

#include <array>

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

// kTables[0][n] is the register after shifting n << 8 through eight steps;
// kTables[k][n] the part that byte n contributes when k more bytes follow
// it, so that eight bytes are taken in one step.
constexpr int kSlices = 8;
using Tables = std::array<std::array<std::uint16_t, 256>, kSlices>;

constexpr Tables MakeTables() {
    Tables tables{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned r = n << 8;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000) ? (r << 1) ^ kPolynomial : r << 1;
        tables[0][n] = static_cast<std::uint16_t>(r);
    }
    for (int k = 1; k < kSlices; ++k)
        for (unsigned n = 0; n < 256; ++n) {
            const unsigned before = tables[k - 1][n];
            tables[k][n] = static_cast<std::uint16_t>((before << 8) ^ tables[0][before >> 8]);
        }
    return tables;
}

constexpr Tables kTables = MakeTables();

} // namespace

std::uint16_t bdRstCrc() {
    return 0xFFFF;
}

std::uint16_t bdCrc(std::uint16_t Crc, std::uint8_t Byte) {
    return static_cast<std::uint16_t>(kTables[0][((Crc >> 8) ^ Byte) & 0xFF] ^ (Crc << 8));
}

std::uint16_t bdCalcCrc(const void* Start, std::size_t Count, std::uint16_t OldCrc) {
    const auto* bytes = static_cast<const std::uint8_t*>(Start);
    std::size_t i = 0;
    // The register enters the first two bytes of each eight; every byte
    // then adds its part for the bytes still to come.
    for (; i + kSlices <= Count; i += kSlices) {
        const std::uint8_t* b = bytes + i;
        OldCrc = static_cast<std::uint16_t>(kTables[7][b[0] ^ (OldCrc >> 8)] ^
                                            kTables[6][b[1] ^ (OldCrc & 0xFF)] ^ kTables[5][b[2]] ^
                                            kTables[4][b[3]] ^ kTables[3][b[4]] ^ kTables[2][b[5]] ^
                                            kTables[1][b[6]] ^ kTables[0][b[7]]);
    }
    for (; i < Count; ++i) OldCrc = bdCrc(OldCrc, bytes[i]);
    return OldCrc;
}
