// Dimmer patch entries as the loader stores them.
//
// Entries are renumbered in file order: the first entry's page is page 1 and
// numbered from 1; each change of page (User1) starts the next page at
// pages x 8192 + 1, so page 2 runs from 8193. Only two pages are kept, and an
// entry whose own number lies beyond the pages seen so far is passed over.
// In patch sections before version 3, hChan is a plain channel number and a
// non-zero Steps makes the entry an attribute patch.
//
// While the channel table is rebuilt from the patch (a file without channel
// patch), entries hand nothing on: each adds its channel to the bridge and to
// eushUChan at index channel - 1 instead.
#pragma once

#include "apps/section_loader.h"

namespace quillary {

void StorePatch(EUS_LOAD& Load);

} // namespace quillary
