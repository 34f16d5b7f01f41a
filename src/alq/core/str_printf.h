// printf-style formatting into a std::string of any length.
#pragma once

#include <string>

namespace quillary {

std::string StrPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace quillary
