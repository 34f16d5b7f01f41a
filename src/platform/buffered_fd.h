// A file descriptor with a read cache and a write-behind buffer, for files
// that are read and written in many small pieces at known offsets.
//
// Reads and writes go to a logical position as with read, write and lseek,
// and see each other's bytes; the system is asked only when a read misses
// the cache (one large pread) and when the write buffer fills, is passed
// over by a seek or a read of its bytes from disk, or is flushed. Bytes
// written reach the file at the latest at Flush or Detach, whose result
// must be checked. A write that fails spoils the descriptor: its bytes are
// given up, and since what came after them may lean on them, every later
// call fails with the same error until the next Attach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace quillary {

class BufferedFd {
  public:
    static constexpr std::size_t kBlock = 1 << 16;

    // Works on fd from offset 0 (-1: none); buffers start empty.
    void Attach(int fd);
    // Writes out what is pending (result as Flush) and lets go of the fd.
    int Detach();
    // Lets go of the fd and gives up what is pending, for a file that is
    // about to be removed.
    void Abandon();

    // Like lseek: the new position, or -1 with errno set.
    off_t Seek(off_t offset, int whence);
    // Reads up to size bytes at the position: the count (short only at the
    // end of the file) or -1 with errno set.
    long Read(void* buffer, std::size_t size);
    // Writes size bytes at the position: 0 or an errno (a failure of an
    // earlier write that had to go out first).
    int Write(const void* buffer, std::size_t size);
    // Writes out the pending bytes: 0, or an errno (the bytes not written
    // are dropped and the descriptor is spoilt).
    int Flush();

  private:
    off_t End() const;

    int fd_ = -1;
    int failed_ = 0; // the error of a write that failed, 0 while none did
    off_t pos_ = 0;
    off_t diskSize_ = 0; // size of the file on disk as far as known
    std::vector<std::uint8_t> pending_;
    off_t pendingAt_ = 0;
    std::vector<std::uint8_t> cache_;
    off_t cacheAt_ = 0;
};

} // namespace quillary
