// CRC-16 of the show file's blocks.
//
// Polynomial 0x1021, initial value 0xFFFF, most significant bit first, no
// reflection and no final exclusive-or (the CRC-16 often called CCITT-FALSE;
// the nine ASCII digits "123456789" give 0x29B1). The file stores the value
// little-endian like every other word.
#pragma once

#include <cstddef>
#include <cstdint>

// The register's starting value.
std::uint16_t bdRstCrc();

// Folds one byte into the register.
std::uint16_t bdCrc(std::uint16_t Crc, std::uint8_t Byte);

// Folds Count bytes from Start into OldCrc; a count of 0 leaves it unchanged.
std::uint16_t bdCalcCrc(const void* Start, std::size_t Count, std::uint16_t OldCrc);
