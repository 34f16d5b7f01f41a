/*
 * Moves blocks through one open file at a time, all state being in SdIo, and keeps the caller's
 * running CRC. Written bytes go from eusWrtBlk into the disk buffer, from there to WriteBehind,
 * and to the disk when that fills up or before a seek, read or close. Loaded bytes come the other
 * way, through ReadAhead into the disk buffer that eusRdBlk drains. eusDiskCount is the fill level
 * when writing and the read position when reading. Closing writes out only WriteBehind, so a
 * writer must call eusWrtBuffer before it closes.
 */
#include "apps/disk_io.h"

#include "drvs/crc16.h"
#include "platform/file_calls.h"
#include "platform/le_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

_SDIO_DT SdIo;

namespace {

// The codes callers pass on for the system's error numbers.
int MapErrno(int err) {
    // Failure codes must be negative: OpenFile returns them in place of a descriptor, and
    // eusDiskFileOpenRead tells the two apart by sign.
    switch (err) {
    case 0:
        return EUS_OK;
    case ENOENT:
    case ENOTDIR:
        return EUS_ERR_NOT_FOUND;
    case EACCES:
    case EPERM:
        return EUS_ERR_ACCESS;
    default:
        return EUS_ERR_FILE;
    }
}

void EmptyBuffer() {
    // With count and size equal, eusRdBlk takes the buffer as drained and refills it.
    SdIo.eusDiskCount = 0;
    SdIo.eusDiskBufSize = 0;
}

constexpr std::size_t kReadAhead = 1 << 16;

void DropReadAhead() {
    SdIo.ReadAhead.clear();
    SdIo.ReadAheadAt = 0;
}

// The next bytes of a file being loaded, at most a buffer's worth: the count,
// 0 at the end of the file, or -1 with errno set.
ssize_t ReadLoaded(std::uint8_t* Dest) {
    std::vector<std::uint8_t>& ahead = SdIo.ReadAhead;
    if (SdIo.ReadAheadAt == ahead.size()) {
        DropReadAhead();
        ahead.resize(kReadAhead);
        ssize_t n;
        do n = ::read(SdIo.FHan, ahead.data(), ahead.size());
        while (n < 0 && errno == EINTR);
        // Cut to what arrived, so the vector's size marks the end of the valid bytes.
        ahead.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (n <= 0) return n;
    }
    const std::size_t n = std::min<std::size_t>(EUS_DISK_BUFFER, ahead.size() - SdIo.ReadAheadAt);
    std::memcpy(Dest, ahead.data() + SdIo.ReadAheadAt, n);
    SdIo.ReadAheadAt += n;
    return static_cast<ssize_t>(n);
}

constexpr std::size_t kWriteBehind = 1 << 16;

// Writes the bytes waiting to go to the disk: EUS_OK, or the failure with
// the bytes not written still waiting.
int FlushWriteBehind() {
    std::vector<std::uint8_t>& behind = SdIo.WriteBehind;
    std::size_t done = 0;
    int rc = EUS_OK;
    while (done < behind.size()) {
        const ssize_t n = quillary::SysWrite(SdIo.FHan, behind.data() + done, behind.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes no bytes ends the loop as a short write instead of being repeated
        // forever.
        if (n <= 0) {
            rc = n < 0 ? MapErrno(errno) : EUS_ERR_SHORT_WRITE;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Only the written front is removed: with 1000 bytes waiting and a failure after 600, the
    // other 400 stay and a later flush resumes there.
    behind.erase(behind.begin(), behind.begin() + static_cast<std::ptrdiff_t>(done));
    return rc;
}

int CloseFile() {
    if (SdIo.FHan < 0) return EUS_ERR_FILE;
    // The flush needs the descriptor, so it comes before the close; its failure is the one
    // returned if both fail.
    const int flushed = SdIo.bSaving ? FlushWriteBehind() : EUS_OK;
    const int rc = ::close(SdIo.FHan) == 0 ? EUS_OK : MapErrno(errno);
    // Forgotten even when close fails, so the same number is not closed twice.
    SdIo.FHan = -1;
    EmptyBuffer();
    DropReadAhead();
    SdIo.WriteBehind.clear();
    return flushed != EUS_OK ? flushed : rc;
}

int OpenFile(const char* FileName, int Flags, bool Saving) {
    const int fd = quillary::SysOpen(FileName, Flags | O_CLOEXEC, 0666);
    if (fd < 0) return MapErrno(errno);
    // The old file is closed only once the new one is open, so a failed open leaves the current
    // file in use.
    if (SdIo.FHan >= 0) CloseFile();
    SdIo.FHan = fd;
    SdIo.bSaving = Saving;
    EmptyBuffer();
    DropReadAhead();
    SdIo.WriteBehind.clear();
    return fd;
}

int CloseHandle(int Handle) {
    if (Handle < 0 || Handle != SdIo.FHan) return EUS_ERR_FILE;
    return CloseFile();
}

} // namespace

_SDIO_DT::~_SDIO_DT() {
    // Waiting bytes are not written here; a saved file has to be closed with eusCloseSaveFile.
    if (FHan >= 0) ::close(FHan);
}

int eusOpenLoadFile(const char* FileName) {
    return OpenFile(FileName, O_RDONLY, false);
}

// The writer always starts on an empty file: any earlier contents go.
int eusOpenSaveFile(const char* FileName) {
    // Opened for reading too, because eusRdBuffer can read back from a file being saved.
    return OpenFile(FileName, O_RDWR | O_CREAT | O_TRUNC, true);
}

int eusDiskFileOpenRead(const char* FileName) {
    const int fd = eusOpenLoadFile(FileName);
    return fd < 0 ? fd : EUS_OK;
}

int eusDiskFileLoadClose() {
    return CloseFile();
}
int eusCloseSaveFile(int Handle) {
    return CloseHandle(Handle);
}
int eusCloseLoadFile(int Handle) {
    return CloseHandle(Handle);
}

int eusWrtBuffer() {
    if (SdIo.FHan < 0) return EUS_ERR_FILE;
    if (SdIo.eusDiskCount == 0) return EUS_OK;
    std::vector<std::uint8_t>& behind = SdIo.WriteBehind;
    // Flushing first when the new bytes would not fit keeps WriteBehind within the capacity
    // reserved below.
    if (behind.size() + SdIo.eusDiskCount > kWriteBehind)
        if (const int rc = FlushWriteBehind(); rc != EUS_OK) return rc;
    behind.reserve(kWriteBehind);
    behind.insert(behind.end(), SdIo.eusDiskBuffer, SdIo.eusDiskBuffer + SdIo.eusDiskCount);
    // Reset only after the bytes are handed on, so a failed flush leaves them in the buffer.
    SdIo.eusDiskCount = 0;
    return EUS_OK;
}

int eusWrtBlk(const void* Item, std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size,
              std::uint32_t Length) {
    *Size += Length;
    // With Write at 0 the call only measures: *Size grows, while the buffer and *Crc stay as they
    // were.
    if (Write == 0) return EUS_OK;
    const auto* bytes = static_cast<const std::uint8_t*>(Item);
    for (std::uint32_t done = 0; done < Length;) {
        const std::uint32_t piece =
            std::min<std::uint32_t>(Length - done, EUS_DISK_BUFFER - SdIo.eusDiskCount);
        std::memcpy(SdIo.eusDiskBuffer + SdIo.eusDiskCount, bytes + done, piece);
        SdIo.eusDiskCount = static_cast<std::uint16_t>(SdIo.eusDiskCount + piece);
        done += piece;
        if (SdIo.eusDiskCount == EUS_DISK_BUFFER) {
            // Emptied as soon as it is full, so the next piece always has room. On failure *Crc is
            // unchanged although *Size has already grown.
            if (const int rc = eusWrtBuffer(); rc != EUS_OK) return rc;
        }
    }
    *Crc = bdCalcCrc(Item, Length, *Crc);
    return EUS_OK;
}

int eusRdBuffer() {
    // This also drops written bytes still in the disk buffer, so when saving, call
    // eusDiskFileDataSeek first, which pushes them out.
    EmptyBuffer();
    if (SdIo.FHan < 0) return EUS_ERR_FILE;
    ssize_t n;
    if (!SdIo.bSaving) {
        n = ReadLoaded(SdIo.eusDiskBuffer);
    } else {
        if (const int rc = FlushWriteBehind(); rc != EUS_OK) return rc;
        do n = ::read(SdIo.FHan, SdIo.eusDiskBuffer, EUS_DISK_BUFFER);
        while (n < 0 && errno == EINTR);
    }
    if (n < 0) return MapErrno(errno);
    if (n == 0) return 1;
    // The count passes through int16_t, so EUS_DISK_BUFFER must not exceed 32767.
    SdIo.eusDiskBufSize = static_cast<std::int16_t>(n);
    return EUS_OK;
}

int eusRdBlk(void* Dest, std::uint16_t* Crc, std::uint32_t Length) {
    auto* out = static_cast<std::uint8_t*>(Dest);
    for (std::uint32_t done = 0; done < Length;) {
        if (SdIo.eusDiskCount >= SdIo.eusDiskBufSize) {
            const int rc = eusRdBuffer();
            // The file ended inside the block; the pieces read so far are already in Dest and in
            // *Crc.
            if (rc == 1) return EUS_ERR_TRUNCATED;
            if (rc != EUS_OK) return rc;
        }
        const std::uint32_t piece = std::min<std::uint32_t>(
            Length - done, static_cast<std::uint32_t>(SdIo.eusDiskBufSize - SdIo.eusDiskCount));
        const std::uint8_t* from = SdIo.eusDiskBuffer + SdIo.eusDiskCount;
        // A null Dest skips the bytes, but they still count in the CRC.
        if (out != nullptr) std::memcpy(out + done, from, piece);
        *Crc = bdCalcCrc(from, piece, *Crc);
        SdIo.eusDiskCount = static_cast<std::uint16_t>(SdIo.eusDiskCount + piece);
        done += piece;
    }
    return EUS_OK;
}

const std::uint8_t* eusBuffered(std::uint32_t* Length) {
    // While saving, the size is 0 and the count is the fill level, so 40 bytes waiting give -40,
    // which is returned as nothing to read.
    const int held = SdIo.eusDiskBufSize - SdIo.eusDiskCount;
    *Length = held > 0 ? static_cast<std::uint32_t>(held) : 0;
    return SdIo.eusDiskBuffer + SdIo.eusDiskCount;
}

void eusTakeBuffered(std::uint32_t Length, std::uint16_t* Crc) {
    std::uint32_t held = 0;
    const std::uint8_t* from = eusBuffered(&held);
    // Limited to what is held, so the read position cannot pass the end of the buffer.
    Length = std::min(Length, held);
    *Crc = bdCalcCrc(from, Length, *Crc);
    SdIo.eusDiskCount = static_cast<std::uint16_t>(SdIo.eusDiskCount + Length);
}

int eusDiskFileDataSeek(std::uint32_t Offset) {
    if (SdIo.FHan < 0) return EUS_ERR_FILE;
    if (SdIo.bSaving) {
        // Both stages must be emptied before the position moves, or the bytes would land at the
        // new offset; the size read below also has to include them.
        if (const int rc = eusWrtBuffer(); rc != EUS_OK) return rc;
        if (const int rc = FlushWriteBehind(); rc != EUS_OK) return rc;
    }
    struct stat st {};
    if (::fstat(SdIo.FHan, &st) != 0) return MapErrno(errno);
    // The end itself is allowed: in a file of 100 bytes, offset 100 is accepted and 101 refused.
    if (Offset > static_cast<std::uint64_t>(st.st_size)) return EUS_ERR_SEEK_PAST_END;
    if (::lseek(SdIo.FHan, static_cast<off_t>(Offset), SEEK_SET) < 0) return MapErrno(errno);
    // Bytes read ahead belong to the old position. They are dropped only now, so a refused offset
    // leaves loading where it was.
    EmptyBuffer();
    DropReadAhead();
    return EUS_OK;
}

namespace quillary {

int BlockWriter::PutU16(std::uint16_t v) const {
    std::uint8_t b[2];
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    quillary::PutU16(b, v);
    return Put(b, 2);
}

int BlockWriter::PutU32(std::uint32_t v) const {
    std::uint8_t b[4];
    quillary::PutU32(b, v);
    return Put(b, 4);
}

} // namespace quillary
