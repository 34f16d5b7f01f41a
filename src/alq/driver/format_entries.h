// The reader and writer entries of each file format.
//
// A reader entry sets up ControlBlock, fills the show store and returns 0 or
// its failure code. A writer entry writes the output from the store and
// ControlBlock, frees the item buffer and channel list, and returns 0, or 5
// when its writer failed.
#pragma once

#include "alq/driver/driver.h"

#include <cstdint>

using ReaderEntry = int (*)(const char* InFile);
using WriterEntry = int (*)(const char* OutFile, uint16_t Options);

struct FormatEntries {
    ReaderEntry read;  // null while the format cannot be read
    WriterEntry write; // null while the format cannot be written
};

// The entries of a format; both null for SH_FORMAT_INVALID.
FormatEntries EntriesOf(E_SH_FORMAT format);

// Puts other entries in place of a format's own (tests drive the driver with
// readers and writers of their own); returns the ones replaced.
FormatEntries ReplaceEntries(E_SH_FORMAT format, FormatEntries entries);
