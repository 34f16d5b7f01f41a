// Reading a data token of an open structure into the work area.
//
// The token's row in the structure's table names the field:
//  - a row beyond the table, of a type without table, or an empty row: the
//    value is passed over (size x count bytes; for a list, elements up to and
//    including the first all-zero one, or by the list's own framing where it
//    has one), as newer files may carry rows this system does not know;
//  - a row narrower than the token's elements: the value is passed over
//    (except the level lists of level groups and effect steps and Max and Min
//    of a version-1 patch section, which take any element size they know);
//  - a fixed value: each element is copied into the field from its start,
//    zero-extended when narrower and cut to the field's width when wider;
//    the two fields of a Func row are put back in record order;
//  - a list: read element by element to its end, each element whole.
//
// Lists that name channels give positions 1..8000 in the file's channel
// patch; position p maps through eusChanMap[p - 1] (internal index + 1, 0 =
// not present) and positions above 8000 or mapping to 0 are ignored.
//
//   list                    element sizes read          end
//   levels                  3 run word + u8 level       position 0
//                           2 u8 position + u8 level
//                           4 run word + u16 level (low byte used)
//   used channels           2 run word, 1 u8 position    position 0
//   preset references       4 run word + u16 preset      position 0
//                           2 u8 position + u8 preset
//   text, title, author     1 character                  zero byte (26 kept,
//                                                        a longer one fails)
//   profile points          1 level                      after PntCount (at
//                                                        most 256, else fails)
//   profile set points      2 point number               0
//   channel patch           4 handle                     0 (8000 kept)
//   macro                   2 Ctl + Key, 1 Key (Ctl 1)   first byte 0 (120 kept)
//   attribute pages         2 attribute 1..15 + value    attribute 0
//   notes                   1 byte, to the notes file    zero byte
//   fixture                 the row's width: a count,    after the count
//                           then one value per attribute (99 kept)
//   setup lists             2 u8 item + u8 value, 3 u8 item + 2 bytes,
//                           4 u16 item + u16 value       item 0
#pragma once

#include "apps/ksf_format.h"
#include "apps/section_reader.h"

#include <cstdint>

// Any byte a file gives may stand in Struct and Section, not only the types
// this system names.
struct EUS_TOKEN_CONTEXT {
    std::uint8_t Struct;          // EUS_STRUCT of the structure the token belongs to
    std::uint8_t Section;         // EUS_SECTION_TYPE of the section being read
    std::uint16_t SectionVersion; // its version
};

// Reads the value of data token Word (EUS_TOKEN_DATA) from In.
int eusReadTokData(const EUS_TOKEN_CONTEXT& Ctx, std::uint16_t Word, quillary::SectionReader& In);
