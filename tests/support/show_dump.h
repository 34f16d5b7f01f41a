// A canonical text of everything a conversion holds: every item in the store
// with every field and channel, the patch pages and the show's limits. Two
// shows are the same when their dumps are equal. Reading does not consume
// the store.
#pragma once

#include "alq/core/show_items.h"

#include <string>

namespace quillary::test {

std::string DumpShow(const T_Control& control);

} // namespace quillary::test
