#include "platform/text_line.h"

#include <algorithm>
#include <cstring>

namespace quillary {

namespace {

// Copies into out, straight from the stream's buffer, the characters that
// stand there before the next carriage return or line feed, at most room of
// them, and returns how many. The line end itself is left to the reader
// below, which knows how to pair it. Only glibc lets a program see its
// stream buffer; elsewhere this takes nothing and every character goes
// through getc.
std::size_t TakeBuffered(FILE* file, char* out, std::size_t room) {
#if defined(__GLIBC__)
    const char* from = file->_IO_read_ptr;
    const std::size_t have =
        file->_IO_read_end > from ? static_cast<std::size_t>(file->_IO_read_end - from) : 0;
    const std::size_t span = std::min(have, room);
    // A stream not read yet has no buffer at all.
    if (span == 0) return 0;
    const void* lf = std::memchr(from, '\n', span);
    std::size_t take =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : span;
    if (const void* cr = std::memchr(from, '\r', take))
        take = static_cast<std::size_t>(static_cast<const char*>(cr) - from);
    std::memcpy(out, from, take);
    file->_IO_read_ptr += take;
    return take;
#else
    (void)file;
    (void)out;
    (void)room;
    return 0;
#endif
}

} // namespace

bool ReadTextLine(FILE* file, char* buf, std::size_t size, std::size_t* pLength) {
    if (pLength != nullptr) *pLength = 0;
    if (size == 0) return false;
    // Each file is read by one thread: the unlocked reads spare a lock per
    // character.
    std::size_t n = 0;
    while (n + 1 < size) {
        n += TakeBuffered(file, buf + n, size - 1 - n);
        if (n + 1 >= size) break;
        int c = getc_unlocked(file);
        if (c == EOF) break;
        if (c == '\r') {
            int next = getc_unlocked(file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[n] = '\0';
    if (pLength != nullptr) *pLength = n;
    return n > 0;
}

} // namespace quillary
