#include "apps/section_reader.h"

#include "apps/disk_io.h"

namespace quillary {

int SectionReader::Read(void* Dest, std::uint32_t Length) {
    if (Length > Remaining()) return EUS_ERR_PAST_SECTION;
    if (const int rc = eusRdBlk(Dest, crc_, Length); rc != EUS_OK) return rc;
    addr_ += Length;
    return EUS_OK;
}

} // namespace quillary
