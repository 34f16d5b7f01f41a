/*
 * Adds bytes onto Start; passing the result back as Start continues the sum.
 */
#include "drvs/checksum.h"

std::uint16_t bdCalcChk(std::uint16_t Start, const void* Bytes, std::size_t Length) {
    const auto* bytes = static_cast<const std::uint8_t*>(Bytes);
    for (std::size_t i = 0; i < Length; ++i) Start = static_cast<std::uint16_t>(Start + bytes[i]);
    return Start;
}
