// Which readers and writers exist. A format is converted only through the
// entries listed here.
#include "alq/driver/format_entries.h"

#include "alq/alqread/alq_reader.h"
#include "alq/alqwrite/alq_writer.h"
#include "alq/bridge/ksf_read_bridge.h"
#include "alq/bridge/ksf_write_bridge.h"
#include "alq/csv/csv_reader.h"
#include "alq/csv/csv_writer.h"

#include <utility>

namespace {

FormatEntries Table[SH_FORMAT_INVALID] = {
    /* SH_FORMAT_ALQ */ {ShReadAlqFile, ShWriteAlqFile},
    /* SH_FORMAT_KSF */ {ShReadKsfFile, ShWriteKsfFile},
    /* SH_FORMAT_CSV */ {ShReadCsvFile, ShWriteCsvFile},
};

} // namespace

FormatEntries EntriesOf(E_SH_FORMAT format) {
    return format < SH_FORMAT_INVALID ? Table[format] : FormatEntries{nullptr, nullptr};
}

FormatEntries ReplaceEntries(E_SH_FORMAT format, FormatEntries entries) {
    if (format >= SH_FORMAT_INVALID) return {nullptr, nullptr};
    return std::exchange(Table[format], entries);
}
