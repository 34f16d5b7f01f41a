// The show file's main header and section directory entry, as held in the
// work area. Their byte layout is read and written field by field by
// apps/ksf_headers.cpp, which documents it.
#pragma once

#include <cstdint>

inline constexpr int EUS_SECTIONS = 17; // slots of the section directory

#pragma pack(push, 1)

struct EUS_DISK_MAIN_HEADER {
    std::uint32_t FileType;
    std::uint32_t FileVersion;
    char ManufacturerName[8];
    char CreatorName[8];
    char CreatorVersionA[8];
    std::uint32_t NumSections;
    std::uint8_t Year; // calendar year - 1980
    std::uint8_t Month;
    std::uint8_t Day;
    std::uint8_t Hour;
    std::uint8_t Min;
    std::uint8_t Sec;
    char ShowTitleChars0To19[20];
    std::uint16_t HeaderChk;
};
static_assert(sizeof(EUS_DISK_MAIN_HEADER) == 64);

struct EUS_SECTION_HEADER {
    std::uint16_t SectionVersion;
    std::uint16_t SectionType; // structure type of the section's records
    std::uint16_t MaxNumber;
    std::uint16_t Count;
    std::uint16_t First;
    std::uint16_t Last;
    std::uint32_t StartAddr; // 1 with EndAddr 0 for an empty section
    std::uint32_t EndAddr;
};
static_assert(sizeof(EUS_SECTION_HEADER) == 20);

#pragma pack(pop)
