// A file descriptor with a read cache and a write-behind buffer, for files
// that are read and written in many small pieces at known offsets.
//
// Reads and writes go to a logical position as with read, write and lseek,
// and see each other's bytes; the system is asked only when a read misses
// the cache (one large pread) and when the write buffer fills, is passed
// over by a write elsewhere or a read of its bytes from disk, or is flushed
// (a write over bytes still waiting in it changes them there). Bytes
// written reach the file at the latest at Flush or Detach, whose result
// must be checked. A write that fails spoils the descriptor: its bytes are
// given up, and since what came after them may lean on them, every later
// call fails with the same error until the next Attach.
//
// A new file may also start held in memory (Hold): while it stays within
// its limit it costs no system call at all, keeps its bytes across Detach and
// is taken up again by Reattach. The write that takes it past its limit
// first has the file created on disk, and from there on it is an ordinary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace quillary {

class BufferedFd {
  public:
    static constexpr std::size_t kBlock = 1 << 16;

    // Works on fd from offset 0 (-1: none); buffers start empty.
    void Attach(int fd);
    // Works on a new, empty file held in memory, from offset 0. When a write
    // would take it past limit bytes, create is called once: it creates the
    // file on disk and returns its descriptor (the caller's to close), or
    // -errno, which fails that write and spoils the file.
    void Hold(std::function<int()> create, std::size_t limit = kBlock);
    // The limit of the held file, as given to Hold.
    std::size_t HoldLimit() const { return holdLimit_; }
    // The file's bytes are held in memory (with a handle or without).
    bool Held() const { return held_; }
    // Works on the held file again, from offset 0, after Detach.
    void Reattach();
    // Writes out what is pending (result as Flush) and lets go of the fd; a
    // held file keeps its bytes.
    int Detach();
    // Lets go of the fd and gives up what is pending, and a held file its
    // bytes, for a file that is about to be removed.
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
    bool Open() const { return fd_ >= 0 || heldOpen_; }
    // Moves a held file to disk: its bytes become the pending ones.
    int Spill();

    int fd_ = -1;
    int failed_ = 0; // the error of a write that failed, 0 while none did
    off_t pos_ = 0;
    off_t diskSize_ = 0; // size of the file on disk as far as known
    std::vector<std::uint8_t> pending_;
    off_t pendingAt_ = 0;
    std::unique_ptr<std::uint8_t[]> cache_; // cacheRoom_ bytes, the first cacheSize_ valid
    std::size_t cacheRoom_ = 0;
    std::size_t cacheSize_ = 0;
    bool held_ = false;               // the file is image_, not on disk
    std::size_t holdLimit_ = kBlock;  // ... while it stays within this size
    bool heldOpen_ = false;           // ... and is worked on
    std::vector<std::uint8_t> image_; // the held file's bytes
    std::function<int()> create_;     // makes the held file's disk copy
    off_t cacheAt_ = 0;
};

} // namespace quillary
