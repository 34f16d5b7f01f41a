// Writing a structure's tokens.
//
// Fixed rows: a row whose count is 1, whose size is 1, 2 or 4 and whose field
// holds the row's default is left out; any other row is its token word
// (size << 11 | 0x8000 | count << 8 | row) and the field's bytes, the two
// fields of a Func row stored second first.
//
// List rows are always written:
//   levels      run words with a u8 level, ended by three zero bytes
//   used        run words, ended by a zero word
//   presets     run words with a u16 preset number, ended by four zero bytes
//   text        the characters up to the first NUL (at most 26), then 0
//   points      all 256 curve points, no end
//   set points  the u16 number 1..256 of every set point, then a zero word
//   handles     the channel patch handles up to and including the first 0
//               (a 0 follows a full table of 8000 too)
// A run word names channel positions 1..8000 (the internal index + 1): bits
// 13..0 the first position, bits 15..14 the run length - 1, so one word
// covers 1 to 4 consecutive positions with the same value.
#pragma once

#include "apps/token_tables.h"

#include <cstdint>

// Writes rows 0..LastRow of a table from the fields it names.
int eusSaveTokData(const EUS_SEC_TOK_TABLE* Table, std::uint16_t LastRow, std::uint8_t Write,
                   std::uint16_t* Crc, std::uint32_t* Size);
