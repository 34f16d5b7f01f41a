// An open C file that closes itself; standard output is never closed.
#pragma once

#include <cstdio>
#include <memory>

namespace quillary {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr && f != stdout) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace quillary
