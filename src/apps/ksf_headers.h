// The header region of a show file: main header, configuration tokens,
// section directory and header CRC.
//
//   offset  length        contents
//   0       64            main header
//   64      variable      configuration tokens, ended by the word 0x80FF
//   then    NumSections x 20   section directory
//   then    4             the word 0x4010 and the header CRC (u16)
//   then    variable      section bodies, where the directory puts them
//
// A file written here has one configuration token (0x9100 and the word 0),
// so its directory starts at offset 70, its header CRC word at 410 and its
// first section at 414.
//
// Main header (64 bytes, little-endian):
//   0 u32 FileType (100)      4 u32 FileVersion (1)
//   8 char[8] ManufacturerName "KELMAR  "    16 char[8] CreatorName "Quillary"
//   24 char[8] CreatorVersionA "v2.4    "    (space-padded, no NUL)
//   32 u32 NumSections (17; its low 16 bits count the directory entries)
//   36 u8 Year - 1980, 37 u8 Month, 38 u8 Day, 39..41 u8 Hour, Min, Sec (0)
//   42 char[20] ShowTitleChars0To19 (0)
//   62 u16 HeaderChk: byte sum of bytes 0..61
//
// Configuration tokens are data tokens (bit 15 set, bit 14 clear). Token 0
// must have size 2 and count 1 and carries ConfigData; tokens 1..254 are
// passed over: their size x count bytes, or when that is 0 a NUL-terminated
// string. Index 255 ends the run.
//
// Directory entry (20 bytes): 0 u16 SectionVersion, 2 u16 SectionType,
// 4 u16 MaxNumber, 6 u16 Count, 8 u16 First, 10 u16 Last, 12 u32 StartAddr,
// 16 u32 EndAddr (StartAddr 1, EndAddr 0 for an empty section). When read,
// an entry goes to the slot of its SectionType; a type without a slot is
// passed over and a later entry of a type replaces an earlier one.
//
// The header CRC runs over every byte from offset 0 up to and including the
// 0x4010 word, which is known by its bits 15..14 (01) and its low byte (0x10).
#pragma once

#include "apps/ksf_format.h"
#include "lc/disk_headers.h"

#include <array>
#include <cstdint>

inline constexpr std::uint32_t EUS_FILE_TYPE = 100;
inline constexpr std::uint16_t EUS_CRC_MARKER = eusMarkerToken(EUS_STRUCT_CRC);
inline constexpr std::uint8_t EUS_CONFIG_END_INDEX = 0xFF;
inline constexpr std::uint16_t EUS_CONFIG_END = eusDataToken(0, 0, EUS_CONFIG_END_INDEX);
inline constexpr int EUS_MAIN_HEADER_BYTES = 64;
inline constexpr int EUS_SECTION_HEADER_BYTES = 20;
inline constexpr std::uint8_t EUS_NO_SLOT = 255;

// Section type of each directory slot, and the slot of each structure type
// 0..32 (EUS_NO_SLOT for a type that is no section).
extern const std::uint8_t SectToDsk[EUS_SECTIONS];
extern const std::array<std::uint8_t, EUS_STRUCT_TYPES> DskToSect;
// Section version put in each slot when a file is opened for writing.
extern const std::uint16_t eusSlotVersion[EUS_SECTIONS];

namespace quillary {

void EncodeMainHeader(const EUS_DISK_MAIN_HEADER& Header, std::uint8_t* Out);
void DecodeMainHeader(const std::uint8_t* In, EUS_DISK_MAIN_HEADER& Header);
void EncodeSectionHeader(const EUS_SECTION_HEADER& Entry, std::uint8_t* Out);
void DecodeSectionHeader(const std::uint8_t* In, EUS_SECTION_HEADER& Entry);

} // namespace quillary

// Fills the work area's main header (today's date, HeaderChk last) and the 17
// directory entries of a file about to be written.
void eusInitHeaders();

// Writes the main header, configuration token 0 with the end word and the 17
// directory entries from the work area.
int eusSaveHeaderData(std::uint8_t Write, std::uint32_t* Size, std::uint16_t* Crc);

// Writes the word 0x4010, then the CRC register as it stands after it.
int eusSaveCRC(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size);

// Reads and checks the header region of the file just opened. On
// success the work area holds the main header, ConfigData, the directory and
// bChanPatOnDisk, and *pNumSections the low 16 bits of NumSections; a file
// without a channel patch section then has the intensity handles of channels
// 1..8000 offered to the reading bridge (eusAddChan). Nothing is kept from a
// header region that fails a check.
int eusLoadHeaders(std::uint16_t hApp, std::uint16_t* pNumSections);
