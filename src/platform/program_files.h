// Where a program finds itself and its data files (the message file, the
// help file): beside the program when they are there, as in a build folder or
// a folder the user unpacked, else in the install prefix's share/quillary/.
#pragma once

#include <string>

namespace quillary {

// The full path of the running program (/proc/self/exe): started from a
// desktop entry or through PATH, argv[0] holds no directory.
std::string ExecutablePath(const char* argv0);

// The folder (ending in '/') that holds the program's data files:
// `programDirectory` when "quillary.msg" stands in it, else
// `programDirectory`../share/quillary/ when that holds it; failing both,
// `programDirectory`.
std::string ProgramDataDirectory(const std::string& programDirectory);

} // namespace quillary
