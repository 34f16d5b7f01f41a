/*
 * Buffers reads and writes on a file descriptor, or keeps the whole file in memory until it
 * outgrows a limit. A write joins one contiguous run of pending bytes, which goes out when it
 * reaches a block or when a write lands elsewhere; a read is served from that run, from a cache of
 * disk bytes, or from the disk after a flush of what overlaps. The position is kept here and disk
 * calls get explicit offsets. A failed write sticks: later reads and writes fail with its error
 * until Attach clears it.
 */
#include "platform/buffered_fd.h"

#include "platform/file_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quillary {

// Pending bytes of the former descriptor are dropped, not written, so Detach must come first to
// keep them. An fd that is negative or can't be examined counts as an empty file.
void BufferedFd::Attach(int fd) {
    fd_ = fd;
    failed_ = 0;
    pos_ = 0;
    pending_.clear();
    cacheSize_ = 0;
    struct stat st {};
    diskSize_ = fd >= 0 && fstat(fd, &st) == 0 ? st.st_size : 0;
}

void BufferedFd::Hold(std::function<int()> create, std::size_t limit) {
    Attach(-1);
    held_ = true;
    holdLimit_ = limit;
    heldOpen_ = true;
    image_.clear();
    create_ = std::move(create);
}

// A held file survives Detach in image_ and is opened again here at offset 0; one that has spilled
// needs Attach with a descriptor.
void BufferedFd::Reattach() {
    heldOpen_ = held_;
    pos_ = 0;
}

// create_ gives a descriptor or a negative error number. On failure nothing has changed yet, so
// image_ still holds the file.
int BufferedFd::Spill() {
    const int fd = create_();
    if (fd < 0) return -fd;
    // The whole file goes out as pending bytes from offset 0.
    held_ = false;
    heldOpen_ = false;
    create_ = nullptr;
    fd_ = fd;
    diskSize_ = 0;
    pending_ = std::move(image_);
    image_ = {};
    pendingAt_ = 0;
    return 0;
}

// The flush must come before fd_ is forgotten. The descriptor itself is not closed here, and a
// held file keeps its image.
int BufferedFd::Detach() {
    const int rc = Flush();
    fd_ = -1;
    heldOpen_ = false;
    // A store keeps many files and few handles: a file without its handle
    // keeps no buffer.
    std::vector<std::uint8_t>().swap(pending_);
    cache_.reset();
    cacheRoom_ = 0;
    cacheSize_ = 0;
    return rc;
}

void BufferedFd::Abandon() {
    // Emptied first so that the flush in Detach has nothing to write.
    pending_.clear();
    Detach();
    held_ = false;
    std::vector<std::uint8_t>().swap(image_);
    create_ = nullptr;
}

off_t BufferedFd::End() const {
    if (held_) return static_cast<off_t>(image_.size());
    return std::max(diskSize_, pendingAt_ + static_cast<off_t>(pending_.size()));
}

off_t BufferedFd::Seek(off_t offset, int whence) {
    if (!Open()) {
        errno = EBADF;
        return -1;
    }
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pos_ : End();
    if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || base + offset < 0) {
        errno = EINVAL;
        return -1;
    }
    pos_ = base + offset;
    return pos_;
}

int BufferedFd::Flush() {
    if (failed_ != 0) return failed_;
    if (pending_.empty()) return 0;
    // The cache may hold what the disk had before these bytes.
    const off_t cacheEnd = cacheAt_ + static_cast<off_t>(cacheSize_);
    // Read fetches whole blocks, so it can cache old disk bytes that lie under the pending run;
    // once that run is written they are stale.
    if (pendingAt_ < cacheEnd && pendingAt_ + static_cast<off_t>(pending_.size()) > cacheAt_)
        cacheSize_ = 0;
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t put = SysPwrite(fd_, pending_.data() + done, pending_.size() - done,
                                      pendingAt_ + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        // A return of 0 becomes EIO, or the loop would never end.
        if (put <= 0) {
            const int error = put < 0 ? errno : EIO;
            // What went out is on disk; the rest is given up, and so is
            // the descriptor.
            diskSize_ = std::max(diskSize_, pendingAt_ + static_cast<off_t>(done));
            pending_.clear();
            failed_ = error;
            return error;
        }
        done += static_cast<std::size_t>(put);
    }
    diskSize_ = std::max(diskSize_, pendingAt_ + static_cast<off_t>(pending_.size()));
    pending_.clear();
    return 0;
}

int BufferedFd::Write(const void* buffer, std::size_t size) {
    if (!Open()) return EBADF;
    if (failed_ != 0) return failed_;
    if (size == 0) return 0;
    const std::size_t end = static_cast<std::size_t>(pos_) + size;
    // With a limit of 1000, 10 bytes at 990 stay in memory and 11 spill the file.
    if (held_ && end <= holdLimit_) {
        // A gap left by a seek past the end reads as zeros, as in a file.
        if (end > image_.size()) image_.resize(end);
        std::memcpy(image_.data() + pos_, buffer, size);
        pos_ = static_cast<off_t>(end);
        return 0;
    }
    if (held_) {
        if (const int error = Spill(); error != 0) {
            failed_ = error;
            return error;
        }
    }
    const off_t pendingEnd = pendingAt_ + static_cast<off_t>(pending_.size());
    if (!pending_.empty() && (pos_ < pendingAt_ || pos_ > pendingEnd))
        if (const int rc = Flush(); rc != 0) return rc;
    if (pending_.empty()) pendingAt_ = pos_;
    // Pending bytes the write reaches are written over where they wait.
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const auto into = static_cast<std::size_t>(pos_ - pendingAt_);
    // With 50 bytes pending from offset 100, a 20-byte write at 140 gives into 40 and over 10: 10
    // bytes are replaced, 10 appended, and the run grows to 60.
    const std::size_t over = std::min(size, pending_.size() - into);
    if (over != 0) std::memcpy(pending_.data() + into, bytes, over);
    pending_.insert(pending_.end(), bytes + over, bytes + size);
    // The cache must not keep bytes this write replaces.
    const off_t cacheEnd = cacheAt_ + static_cast<off_t>(cacheSize_);
    if (pos_ < cacheEnd && pos_ + static_cast<off_t>(size) > cacheAt_) cacheSize_ = 0;
    pos_ += static_cast<off_t>(size);
    if (pending_.size() >= kBlock) return Flush();
    return 0;
}

long BufferedFd::Read(void* buffer, std::size_t size) {
    if (!Open() || failed_ != 0) {
        errno = !Open() ? EBADF : failed_;
        return -1;
    }
    if (size == 0) return 0;
    if (held_) {
        const std::size_t from = std::min(static_cast<std::size_t>(pos_), image_.size());
        const std::size_t n = std::min(size, image_.size() - from);
        if (n != 0) std::memcpy(buffer, image_.data() + from, n);
        pos_ += static_cast<off_t>(n);
        return static_cast<long>(n);
    }
    const off_t end = pos_ + static_cast<off_t>(size);
    const off_t pendingEnd = pendingAt_ + static_cast<off_t>(pending_.size());
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (!pending_.empty() && pos_ >= pendingAt_ && end <= pendingEnd) {
        std::memcpy(out, pending_.data() + (pos_ - pendingAt_), size);
        pos_ = end;
        return static_cast<long>(size);
    }
    // Pending bytes in the range must reach the disk before it is read.
    if (!pending_.empty() && pos_ < pendingEnd && end > pendingAt_) {
        if (const int rc = Flush(); rc != 0) {
            errno = rc;
            return -1;
        }
    }
    std::size_t done = 0;
    // After a fill, cacheAt_ equals at, so the next pass copies from it. At end of file pread
    // gives 0 and the count returned is short.
    while (done < size) {
        const off_t at = pos_ + static_cast<off_t>(done);
        const off_t cacheEnd = cacheAt_ + static_cast<off_t>(cacheSize_);
        if (at >= cacheAt_ && at < cacheEnd) {
            const std::size_t n = std::min<std::size_t>(size - done, cacheEnd - at);
            std::memcpy(out + done, cache_.get() + (at - cacheAt_), n);
            done += n;
            continue;
        }
        // The cache is filled by the read alone: it is not cleared first.
        const std::size_t want = std::max(kBlock, size - done);
        if (cacheRoom_ < want) {
            cache_ = std::make_unique_for_overwrite<std::uint8_t[]>(want);
            cacheRoom_ = want;
        }
        // Forgotten before the read, as a failed one leaves no usable bytes in the buffer.
        cacheSize_ = 0;
        ssize_t got;
        do got = pread(fd_, cache_.get(), want, at);
        while (got < 0 && errno == EINTR);
        if (got < 0) return -1;
        cacheSize_ = static_cast<std::size_t>(got);
        cacheAt_ = at;
        if (got == 0) break;
    }
    pos_ += static_cast<off_t>(done);
    return static_cast<long>(done);
}

} // namespace quillary
