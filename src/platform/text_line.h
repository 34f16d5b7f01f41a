// Reading text files line by line whatever their line ends: a carriage
// return that stands before a line feed is dropped before anything counts.
#pragma once

#include <cstddef>
#include <cstdio>

namespace quillary {

// Like fgets: reads at most size - 1 characters into buf, stopping after a
// '\n' (kept), and NUL-terminates. "\r\n" reads as "\n". Returns false at end
// of file with nothing read, or on a read error (ferror tells which).
// pLength, when given, receives the number of characters stored: more than
// strlen(buf) when the line holds a NUL byte.
bool ReadTextLine(FILE* file, char* buf, std::size_t size, std::size_t* pLength = nullptr);

} // namespace quillary
