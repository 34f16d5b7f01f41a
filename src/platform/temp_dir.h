// Private temporary directories. Fixed file names in a shared directory would
// let another user plant links there and let two conversions overwrite each
// other, so each conversion works in a directory of its own (mode 0700) with
// a fresh, unguessable name.
#pragma once

#include <string>

namespace quillary {

// Where temporary files go: $ALQTMP, $TEMP, $TMP, $TMPDIR, the first that is
// set and not empty, else /tmp. No trailing '/' (except for "/" itself).
std::string TempBaseDir();
// Makes a new private directory inside TempBaseDir(); 0 and its path in
// `path`, or the system error number.
int MakePrivateTempDir(std::string& path);
// Removes the directory and everything in it; 0 or the system error number.
int RemovePrivateTempDir(const std::string& path);

} // namespace quillary
