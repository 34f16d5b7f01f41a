#include "platform/text_line.h"

namespace quillary {

bool ReadTextLine(FILE* file, char* buf, std::size_t size, std::size_t* pLength) {
    if (pLength != nullptr) *pLength = 0;
    if (size == 0) return false;
    // Each file is read by one thread: the unlocked reads spare a lock per
    // character.
    std::size_t n = 0;
    while (n + 1 < size) {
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
