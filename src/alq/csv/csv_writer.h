// The CSV writer: the show store and the control block into a CSV set.
//
// The set is written whole into a private directory beside its name and
// moved into place only when complete; a set it replaces is kept as
// "<set>.bak" (an older one of that name is removed).
//
// The writer consumes the store: every page it writes is cleared, and what
// is left at the end (macros, profiles, kinds not selected, pages the set
// cannot hold: cues and groups off page 1, submasters off pages 1..6,
// effects above 999) is reported with the "Unused" line and cleared. The
// patch lists are freed once written.
#pragma once

#include "alq/core/show_items.h"
#include "alq/csv/csv_set.h"
#include "alq/store/store_files.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The driver's entry: writes the set named OutFile (or after the show's
// title) for the item-selection mask Options, then frees the control block's
// item buffer and channel list. Returns 0, or 5 when writing failed.
int ShWriteCsvFile(const char* OutFile, uint16_t Options);

// The writer proper. Returns 0, or the severity of the first failure.
int CsvOutput(T_Control* pControl, const char* fname, uint16_t Options);

// Each writes one kind's files into the set BaseFname; 0, a store result, or
// RC_FATAL when a file cannot be created or written (reported as ErrOUTPUT).
T_RC CueCsvOutput(const std::string& BaseFname, T_Control* pControl);
T_RC GroupCsvOutput(const std::string& BaseFname, T_Control* pControl);
T_RC SubCsvOutput(const std::string& BaseFname, T_Control* pControl);
T_RC EffectCsvOutput(const std::string& BaseFname, T_Control* pControl);
T_RC PatchCsvOutput(const std::string& BaseFname, T_Control* pControl);

// Opens one file of the set BaseFname (a directory that exists) for writing.
// Null on failure.
quillary::CsvFilePtr CreateCsvFile(const std::string& BaseFname, T_CsvFile file);
