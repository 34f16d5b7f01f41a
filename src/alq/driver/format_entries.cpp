// Which readers and writers exist. A format is converted only through the
// entries listed here.
#include "alq/driver/format_entries.h"

FormatEntries EntriesOf(E_SH_FORMAT format) {
    switch (format) {
    case SH_FORMAT_ALQ:
        return {nullptr, nullptr};
    case SH_FORMAT_KSF:
        return {nullptr, nullptr};
    case SH_FORMAT_CSV:
        return {nullptr, nullptr};
    default:
        return {nullptr, nullptr};
    }
}
