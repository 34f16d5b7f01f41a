/*
 * Reads a section's bytes while keeping its address and CRC in step with the block reader.
 */
#include "apps/section_reader.h"

#include "apps/disk_io.h"

#include <algorithm>

namespace quillary {

int SectionReader::Read(void* Dest, std::uint32_t Length) {
    if (Length > Remaining()) return EUS_ERR_PAST_SECTION;
    if (const int rc = eusRdBlk(Dest, crc_, Length); rc != EUS_OK) return rc;
    addr_ += Length;
    return EUS_OK;
}

const std::uint8_t* SectionReader::Buffered(std::uint32_t* Length) const {
    // The buffer may run on past the section, so the length is cut to what Remaining allows.
    const std::uint8_t* from = eusBuffered(Length);
    *Length = static_cast<std::uint32_t>(std::min<std::uint64_t>(*Length, Remaining()));
    return from;
}

void SectionReader::Took(std::uint32_t Length) {
    eusTakeBuffered(Length, crc_);
    addr_ += Length;
}

} // namespace quillary
