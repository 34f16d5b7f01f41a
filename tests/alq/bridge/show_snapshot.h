// A show as the console's show file carries it, one line per item: what a
// conversion through a show file must keep. Texts are cut to the console's
// 25 characters, cue levels are the levels each cue part leaves on stage,
// and the forms the show file changes but does not lose (tracking, times
// not given, a manual head dwell) are brought to one form.
#pragma once

#include "alq/driver/driver.h"

#include <string>
#include <vector>

namespace quillary::test {

// Reads the file with its format's reader (expecting success) and describes
// the store; the store and the control block are emptied afterwards.
std::vector<std::string> ShowSnapshot(const std::string& Path, E_SH_FORMAT Format);

// The lines of A missing from B and of B missing from A, for a failure
// message.
std::string SnapshotDiff(const std::vector<std::string>& A, const std::vector<std::string>& B);

} // namespace quillary::test
