// Writing console records as structure blocks.
//
// Each saver writes the record of its kind that the writing bridge has left
// in the work area (SdRdWr.eusdStb, handles already in their file form) as a
// marker word and the data tokens of its tables, with the companions its
// bExist flags name. Every saver takes the write flag (0 = only count the
// bytes), the CRC register and the size counter, and returns 0 or the result
// of the first failed write. None writes the block's CRC: that is the
// caller's (eusSaveCRC), after the record and, for an effect, after its last
// step.
#pragma once

#include "lc/lc_records.h"

#include <cstdint>

// A cue part from uCue: the cue tokens (TempPart = part number), then its
// levels, command and text when they exist.
int eusSaveCueData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size);
// A submaster from uSub (eusSubPage = page - 1): page tokens, levels, the
// extras structure (always) and the text.
int eusSaveSubData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size);
// A group from uUser: its header, always a level group, and the text.
int eusSaveGroupData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size);
// An effect head from uFxList with its text; its steps follow in the block.
int eusSaveFxListData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size);
// An effect step from uFxStep, its used channels, levels and presets always.
int eusSaveFxStepData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size);
// A dimmer patch entry from uPatch (User = User1 x 4096 + Steps).
int eusSavePatchData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size);
// The channel patch list eushUChan, up to its first 0 entry.
int eusSaveChanPatData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size);
// A profile from uLaw: all 256 points and the set points.
int eusSaveLawData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size);
// The show details from uShow: title and author.
int eusSaveShowDetailsData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size);

// A level-group structure of Levels, with the preset references of Presets
// (null: none, written as an empty group).
int eusSaveGNH(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size,
               const LC_GROUP_NORM& Levels, const LC_GROUP_NORM* Presets);
// A text structure of Text.
int eusSaveText(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size, const LC_CMTSTR& Text);
