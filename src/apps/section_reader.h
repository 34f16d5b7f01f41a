// The bytes of one section, read through the block reader.
//
// A section is the bytes from its directory entry's StartAddr to EndAddr
// inclusive. Every value and list read from it must end inside it; a read
// that would cross EndAddr fails before anything is taken from the file.
#pragma once

#include "apps/eus_result.h"

#include <cstdint>

namespace quillary {

class SectionReader {
  public:
    // Reading starts at Addr (where the file stands); Crc is the block's CRC
    // register, which every byte read goes into.
    SectionReader(std::uint32_t Addr, std::uint32_t EndAddr, std::uint16_t* Crc)
        : addr_(Addr), end_(EndAddr), crc_(Crc) {}

    // Delivers Length bytes to Dest (null: passed over): 0,
    // EUS_ERR_PAST_SECTION, or the block reader's failure.
    int Read(void* Dest, std::uint32_t Length);

    // Delivers elements of Size bytes to Take(const std::uint8_t*) until it
    // returns false: 0, or Read's failure for the element that could not be
    // read. Elements are looked at where the read buffer holds them, so a
    // list of small elements costs a call per element and not a copy and a
    // CRC step each. Size 0 delivers nothing; above 8, EUS_ERR_LIST_LONG.
    template <typename TakeElement> int ReadElements(std::uint32_t Size, TakeElement Take);

    // Bytes left up to and including EndAddr.
    std::uint64_t Remaining() const {
        return addr_ > end_ ? 0 : static_cast<std::uint64_t>(end_) - addr_ + 1;
    }
    std::uint32_t Addr() const { return addr_; }
    std::uint16_t* Crc() const { return crc_; }

  private:
    // The bytes buffered and within the section, from where they are.
    const std::uint8_t* Buffered(std::uint32_t* Length) const;
    void Took(std::uint32_t Length);

    std::uint32_t addr_;
    std::uint32_t end_;
    std::uint16_t* crc_;
};

template <typename TakeElement>
int SectionReader::ReadElements(std::uint32_t Size, TakeElement Take) {
    std::uint8_t element[8];
    if (Size == 0) return EUS_OK;
    if (Size > sizeof element) return EUS_ERR_LIST_LONG;
    for (;;) {
        std::uint32_t held = 0;
        const std::uint8_t* from = Buffered(&held);
        const std::uint32_t whole = held / Size * Size;
        if (whole == 0) {
            // The next element crosses the buffer's end, or none is
            // buffered: it is read the ordinary way.
            if (const int rc = Read(element, Size); rc != EUS_OK) return rc;
            if (!Take(static_cast<const std::uint8_t*>(element))) return EUS_OK;
            continue;
        }
        std::uint32_t used = 0;
        bool more = true;
        while (more && used < whole) {
            more = Take(from + used);
            used += Size;
        }
        Took(used);
        if (!more) return EUS_OK;
    }
}

} // namespace quillary
