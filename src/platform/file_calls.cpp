/*
 * Wraps the system calls that create, write, rename and link files, so that tests can make them
 * fail on demand. Each wrapper asks a helper whether an armed fault applies; if so it sets errno
 * and returns the call's failure value, otherwise the real call runs. The faults and their
 * counters are shared by all threads under one lock, with an atomic flag in front that spares
 * unarmed calls the lock.
 */
#include "platform/file_calls.h"

#include "platform/paths.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quillary {
namespace {

// Read without the lock as a quick first test. Relaxed order is enough, because whoever sees it
// set takes gLock before looking at gFaults.
std::atomic<bool> gArmed{false};
std::mutex gLock;
FileFaults gFaults;
long long gWritten = 0;

// Reads gFaults, so the caller must hold gLock. The character after the prefix is checked too:
// with "/a/b" armed, "/a/b/c" is inside and "/a/bc" is not.
bool Inside(const std::string& path) {
    if (gFaults.under.empty()) return true;
    const std::string full = CompletePath(path);
    return full.compare(0, gFaults.under.size(), gFaults.under) == 0 &&
           (full.size() == gFaults.under.size() || full[gFaults.under.size()] == '/');
}

// The file an open descriptor stands for.
std::string PathOf(int fd) {
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
}

bool CreateRefused(const char* path) {
    if (!gArmed.load(std::memory_order_relaxed)) return false;
    const std::lock_guard<std::mutex> hold(gLock);
    if (gFaults.createError == 0 || !Inside(path)) return false;
    errno = gFaults.createError;
    return true;
}

// How much of a write of `size` bytes to `fd` may go out; -1 (errno set)
// when none may.
long long WriteAllowance(int fd, std::size_t size) {
    const auto wanted = static_cast<long long>(size);
    if (!gArmed.load(std::memory_order_relaxed)) return wanted;
    const std::lock_guard<std::mutex> hold(gLock);
    if (!Inside(PathOf(fd))) return wanted;
    long long allowed = wanted;
    if (gFaults.writeBudget >= 0) {
        // With a budget of 10, three writes of 6 bytes go as follows: the first passes whole, the
        // second is cut to 4, the third fails. An empty write passes even when nothing is left.
        if (size > 0 && gFaults.writeBudget == 0) {
            errno = gFaults.writeError;
            return -1;
        }
        allowed = std::min(wanted, gFaults.writeBudget);
        gFaults.writeBudget -= allowed;
    }
    gWritten += allowed;
    return allowed;
}

// True (errno set) when a rename from `from` to `to` is to fail.
bool RenameRefused(const char* from, const char* to) {
    if (!gArmed.load(std::memory_order_relaxed)) return false;
    const std::lock_guard<std::mutex> hold(gLock);
    if (gFaults.renameError == 0 || gFaults.renamesRefused == 0 || !(Inside(from) || Inside(to)))
        return false;
    // With renamesAllowed 1 and renamesRefused 2, the first rename passes, the next two fail and
    // the fourth passes again. A negative renamesRefused is not counted down and so refuses
    // without end.
    if (gFaults.renamesAllowed > 0) {
        --gFaults.renamesAllowed;
        return false;
    }
    if (gFaults.renamesRefused > 0) --gFaults.renamesRefused;
    errno = gFaults.renameError;
    return true;
}

// A stream's writes through SysWrite: the cookie is the descriptor.
ssize_t CookieWrite(void* cookie, const char* data, std::size_t size) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
    std::size_t done = 0;
    // A short count is followed by another try for the rest, so a spent budget shows as an error
    // on the next round. The result is then the bytes done so far, never negative, as fopencookie
    // asks of a write function.
    while (done < size) {
        const ssize_t n = SysWrite(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // A stream takes a short count as a failed write.
    return static_cast<ssize_t>(done);
}

int CookieClose(void* cookie) {
    return close(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)));
}

} // namespace

int SysOpen(const char* path, int flags, mode_t mode) {
    // Without O_CREAT nothing can be created, so such opens pass untouched.
    if ((flags & O_CREAT) != 0 && CreateRefused(path)) return -1;
    return open(path, flags, mode);
}

int SysMkdir(const char* path, mode_t mode) {
    if (CreateRefused(path)) return -1;
    return mkdir(path, mode);
}

char* SysMkdtemp(char* pattern) {
    if (CreateRefused(pattern)) return nullptr;
    return mkdtemp(pattern);
}

ssize_t SysWrite(int fd, const void* data, std::size_t size) {
    const long long allowed = WriteAllowance(fd, size);
    if (allowed < 0) return -1;
    return write(fd, data, static_cast<std::size_t>(allowed));
}

ssize_t SysPwrite(int fd, const void* data, std::size_t size, off_t at) {
    const long long allowed = WriteAllowance(fd, size);
    if (allowed < 0) return -1;
    return pwrite(fd, data, static_cast<std::size_t>(allowed), at);
}

int SysRename(const char* from, const char* to) {
    if (RenameRefused(from, to)) return -1;
    return rename(from, to);
}

int SysExchange(const char* a, const char* b) {
    // An exchange uses up the same counters as a rename, one per call.
    if (RenameRefused(a, b)) return -1;
    return renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

int SysLink(const char* from, const char* to) {
    if (gArmed.load(std::memory_order_relaxed)) {
        const std::lock_guard<std::mutex> hold(gLock);
        if (gFaults.linkError != 0 && (Inside(from) || Inside(to))) {
            errno = gFaults.linkError;
            return -1;
        }
    }
    return link(from, to);
}

std::FILE* OpenWriteStream(const std::string& path) {
    // The choice is made once, at opening: a stream opened while unarmed is a plain one and stays
    // out of reach of faults armed later.
    if (!gArmed.load(std::memory_order_relaxed)) return std::fopen(path.c_str(), "wb");
    const int fd = SysOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    cookie_io_functions_t calls{};
    calls.write = CookieWrite;
    calls.close = CookieClose;
    std::FILE* stream =
        fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "wb", calls);
    // Until the stream exists the descriptor belongs to this function; afterwards fclose closes it
    // through CookieClose.
    if (stream == nullptr) close(fd);
    return stream;
}

void ArmFileFaults(const FileFaults& faults) {
    const std::lock_guard<std::mutex> hold(gLock);
    gFaults = faults;
    if (!gFaults.under.empty()) {
        // Descriptors name their files without symbolic links.
        if (char* real = realpath(faults.under.c_str(), nullptr)) {
            gFaults.under = real;
            std::free(real);
        }
    }
    gWritten = 0;
    gArmed = true;
}

void DisarmFileFaults() {
    const std::lock_guard<std::mutex> hold(gLock);
    gArmed = false;
    // Putting the defaults back also covers a call that saw the flag set and was waiting for the
    // lock: it finds no fault to apply. gWritten is kept, so the count can still be read after
    // disarming.
    gFaults = FileFaults{};
}

long long FaultedBytesWritten() {
    const std::lock_guard<std::mutex> hold(gLock);
    return gWritten;
}

} // namespace quillary
