#include "platform/buffered_fd.h"

#include "platform/file_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quillary {

void BufferedFd::Attach(int fd) {
    fd_ = fd;
    failed_ = 0;
    pos_ = 0;
    pending_.clear();
    cache_.clear();
    struct stat st {};
    diskSize_ = fd >= 0 && fstat(fd, &st) == 0 ? st.st_size : 0;
}

int BufferedFd::Detach() {
    const int rc = Flush();
    fd_ = -1;
    // A store keeps many files and few handles: a file without its handle
    // keeps no buffer.
    std::vector<std::uint8_t>().swap(pending_);
    std::vector<std::uint8_t>().swap(cache_);
    return rc;
}

void BufferedFd::Abandon() {
    pending_.clear();
    Detach();
}

off_t BufferedFd::End() const {
    return std::max(diskSize_, pendingAt_ + static_cast<off_t>(pending_.size()));
}

off_t BufferedFd::Seek(off_t offset, int whence) {
    if (fd_ < 0) {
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
    const off_t cacheEnd = cacheAt_ + static_cast<off_t>(cache_.size());
    if (pendingAt_ < cacheEnd && pendingAt_ + static_cast<off_t>(pending_.size()) > cacheAt_)
        cache_.clear();
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t put = SysPwrite(fd_, pending_.data() + done, pending_.size() - done,
                                      pendingAt_ + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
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
    if (fd_ < 0) return EBADF;
    if (failed_ != 0) return failed_;
    if (size == 0) return 0;
    const off_t pendingEnd = pendingAt_ + static_cast<off_t>(pending_.size());
    if (!pending_.empty() && pos_ != pendingEnd)
        if (const int rc = Flush(); rc != 0) return rc;
    if (pending_.empty()) pendingAt_ = pos_;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    pending_.insert(pending_.end(), bytes, bytes + size);
    // The cache must not keep bytes this write replaces.
    const off_t cacheEnd = cacheAt_ + static_cast<off_t>(cache_.size());
    if (pos_ < cacheEnd && pos_ + static_cast<off_t>(size) > cacheAt_) cache_.clear();
    pos_ += static_cast<off_t>(size);
    if (pending_.size() >= kBlock) return Flush();
    return 0;
}

long BufferedFd::Read(void* buffer, std::size_t size) {
    if (fd_ < 0 || failed_ != 0) {
        errno = fd_ < 0 ? EBADF : failed_;
        return -1;
    }
    if (size == 0) return 0;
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
    while (done < size) {
        const off_t at = pos_ + static_cast<off_t>(done);
        const off_t cacheEnd = cacheAt_ + static_cast<off_t>(cache_.size());
        if (at >= cacheAt_ && at < cacheEnd) {
            const std::size_t n = std::min<std::size_t>(size - done, cacheEnd - at);
            std::memcpy(out + done, cache_.data() + (at - cacheAt_), n);
            done += n;
            continue;
        }
        cache_.resize(std::max(kBlock, size - done));
        ssize_t got;
        do got = pread(fd_, cache_.data(), cache_.size(), at);
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            cache_.clear();
            return -1;
        }
        cache_.resize(static_cast<std::size_t>(got));
        cacheAt_ = at;
        if (got == 0) break;
    }
    pos_ += static_cast<off_t>(done);
    return static_cast<long>(done);
}

} // namespace quillary
