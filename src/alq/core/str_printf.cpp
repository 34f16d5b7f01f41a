#include "alq/core/str_printf.h"

#include <cstdarg>
#include <cstdio>

namespace quillary {

std::string StrPrintf(const char* fmt, ...) {
    // Most texts fit the stack buffer and are formatted once; a longer one
    // is formatted again into a string of its length.
    char small[256];
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string out;
    if (n > 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else if (n > 0) {
        out.assign(static_cast<std::size_t>(n), '\0');
        std::vsnprintf(out.data(), out.size() + 1, fmt, again);
    }
    va_end(again);
    return out;
}

} // namespace quillary
