// The show file's one open file and its 1024-byte transfer buffer.
//
// Every byte of a show file passes through eusWrtBlk or eusRdBlk, which fold
// it into the caller's CRC register, and through the buffer in transfers of
// up to 1024 bytes. A file being loaded is read from the disk, and one being
// saved written to it, 64 KB at a time.
#pragma once

#include "apps/eus_result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int EUS_DISK_BUFFER = 1024;

struct _SDIO_DT {
    int FHan = -1; // descriptor of the open file, negative when none
    std::uint8_t eusDiskBuffer[EUS_DISK_BUFFER] = {};
    std::uint16_t eusDiskCount = 0;  // bytes used (writing) or consumed (reading)
    std::int16_t eusDiskBufSize = 0; // bytes held when reading
    bool bSaving = false;            // opened by eusOpenSaveFile
    // A file being loaded is read 64 KB at a time; each buffer is filled
    // from here with the bytes one read of the file would have given it.
    std::vector<std::uint8_t> ReadAhead;
    std::size_t ReadAheadAt = 0; // bytes of ReadAhead handed out
    // A file being saved is written 64 KB at a time: the buffers written out
    // gather here, in order, and go to the disk when this is full, before a
    // seek or a read, and when the file is closed.
    std::vector<std::uint8_t> WriteBehind;

    _SDIO_DT() = default;
    _SDIO_DT(const _SDIO_DT&) = delete;
    _SDIO_DT& operator=(const _SDIO_DT&) = delete;
    ~_SDIO_DT(); // closes a file still open
};

// The one I/O state.
extern _SDIO_DT SdIo;

// Open for reading / for reading and writing (created when absent, written
// from its start). Either replaces the file open before and empties the
// buffer; returns the descriptor or a negative code.
int eusOpenLoadFile(const char* FileName);
int eusOpenSaveFile(const char* FileName);

// eusOpenLoadFile, keeping the descriptor in FHan: 0 or a failure code.
int eusDiskFileOpenRead(const char* FileName);
int eusDiskFileLoadClose();

// Close the file of the given descriptor; a negative descriptor gives
// EUS_ERR_FILE, and so do bytes of a saved file that cannot be written.
int eusCloseSaveFile(int Handle);
int eusCloseLoadFile(int Handle);

// Adds Length to *Size (the file offset of the next byte). With Write 0
// nothing else happens; otherwise the item goes through the buffer (written
// out whenever it fills) and into *Crc. A failed write returns at once and
// leaves *Crc as it was.
int eusWrtBlk(const void* Item, std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size,
              std::uint32_t Length);

// Writes out the bytes held in the buffer (to the bytes waiting to go to the
// disk, which are written first when they would pass 64 KB) and empties it;
// on a failed or short write the buffer keeps its bytes.
int eusWrtBuffer();

// Delivers Length bytes into Dest (null: the bytes are passed over) and
// folds them into *Crc; EUS_ERR_TRUNCATED when the file ends first.
int eusRdBlk(void* Dest, std::uint16_t* Crc, std::uint32_t Length);

// Refills the buffer with up to 1024 bytes: 0, 1 at the end of the file, or
// a negative code when the read fails.
int eusRdBuffer();

// The bytes of the read buffer not delivered yet (none when it must be
// refilled), for a reader that takes many small pieces: it looks at them
// in place and then takes the Length it used with eusTakeBuffered, which
// folds them into *Crc as eusRdBlk would have.
const std::uint8_t* eusBuffered(std::uint32_t* Length);
void eusTakeBuffered(std::uint32_t Length, std::uint16_t* Crc);

// Moves to a file offset (at most the file's size); bytes still waiting to be
// written go to the disk first, and the read buffer is emptied.
int eusDiskFileDataSeek(std::uint32_t Offset);

namespace quillary {

// The write flag, CRC register and size counter that every saver passes on.
struct BlockWriter {
    std::uint8_t Write;
    std::uint16_t* Crc;
    std::uint32_t* Size;

    int Put(const void* Item, std::uint32_t Length) const {
        return eusWrtBlk(Item, Write, Crc, Size, Length);
    }
    int PutU8(std::uint8_t v) const { return Put(&v, 1); }
    int PutU16(std::uint16_t v) const;
    int PutU32(std::uint32_t v) const;
};

} // namespace quillary
