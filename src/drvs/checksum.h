// Byte-sum checksum of the show file's main header (its HeaderChk word).
#pragma once

#include <cstddef>
#include <cstdint>

// The 16-bit sum (modulo 65536) of Start and every one of Length bytes.
std::uint16_t bdCalcChk(std::uint16_t Start, const void* Bytes, std::size_t Length);
