// An open C file that closes itself; standard output is never closed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace quillary {

struct FileCloser {
    char* buffer = nullptr; // the stream's own buffer, freed once it is closed
    void operator()(std::FILE* f) const {
        if (f != nullptr && f != stdout) std::fclose(f);
        std::free(buffer);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

inline constexpr std::size_t kStreamBuffer = 32 * 1024;

// A stream opened just now (or nullptr), to be read or written through a
// buffer of kStreamBuffer bytes instead of one file-system block: a show's
// text goes to and from the disk in a few large transfers. Standard output
// keeps its own buffer; so does a stream when no memory is left for one.
inline FilePtr Buffered(std::FILE* f) {
    if (f == nullptr || f == stdout) return FilePtr(f);
    char* buffer = static_cast<char*>(std::malloc(kStreamBuffer));
    if (buffer == nullptr || std::setvbuf(f, buffer, _IOFBF, kStreamBuffer) != 0) {
        std::free(buffer);
        return FilePtr(f);
    }
    return FilePtr(f, FileCloser{buffer});
}

// Closes the stream now, unless it is standard output; false when that
// fails, as when its last buffered bytes cannot be written.
inline bool CloseNow(FilePtr& f) {
    std::FILE* stream = f.release();
    const bool closed = stream == nullptr || stream == stdout || std::fclose(stream) == 0;
    std::free(f.get_deleter().buffer);
    f.get_deleter().buffer = nullptr;
    return closed;
}

} // namespace quillary
