// The bytes of one section, read through the block reader.
//
// A section is the bytes from its directory entry's StartAddr to EndAddr
// inclusive. Every value and list read from it must end inside it; a read
// that would cross EndAddr fails before anything is taken from the file.
#pragma once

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

    // Bytes left up to and including EndAddr.
    std::uint64_t Remaining() const {
        return addr_ > end_ ? 0 : static_cast<std::uint64_t>(end_) - addr_ + 1;
    }
    std::uint32_t Addr() const { return addr_; }
    std::uint16_t* Crc() const { return crc_; }

  private:
    std::uint32_t addr_;
    std::uint32_t end_;
    std::uint16_t* crc_;
};

} // namespace quillary
