// The CSV reader: a CSV set (see csv_set.h) into the show store and the
// control block.
//
// Every file is read line by line into a 256-byte row buffer: a line of up
// to 255 characters is one row, a longer one is cut and its rest read as a
// further row. The first line (the header) is skipped whatever it holds.
// A row that does not decode is reported with its file's code, its text and
// its line in the file, and skipped; bad rows never end the reading. A file
// that cannot be opened or read ends it with result 1, except "grplist":
// without it the groups merely lack their texts.
#pragma once

#include "alq/core/show_items.h"
#include "alq/csv/csv_set.h"

#include <cstddef>
#include <string>

// The row buffer of the reader; its size decides where a long line is cut.
constexpr std::size_t CSV_ROW_SIZE = 256;

// The driver's entry: sets up ControlBlock (no channel or dimmer limit yet:
// they rise to the highest numbers met) and reads the set InFile. Returns 0,
// 1 when a file cannot be opened or read, 6 when memory runs out.
int ShReadCsvFile(const char* InFile);

// Reads the five kinds in the order cues, groups, submasters, effects,
// patch; stops at the first that returns nonzero and returns that value.
int CsvInput(T_Control* pCtrl, const char* InFile);

// Each reads one kind's files; 0, or 1 when one cannot be opened or read.
// Cue parts come back without their place among the parts of their cue, so
// after reading them it is derived: a cue whose only part is 1 has no parts;
// otherwise its lowest part is the first and the others later parts.
int CueCsvInput(const std::string& BaseFname, T_Control* pCtrl);
int GroupCsvInput(const std::string& BaseFname, T_Control* pCtrl);
int SubCsvInput(const std::string& BaseFname, T_Control* pCtrl);
int EffectCsvInput(const std::string& BaseFname, T_Control* pCtrl);
int PatchCsvInput(const std::string& BaseFname, T_Control* pCtrl);

// Opens one file of the set for reading; null after showing the "NoOpen"
// line with the file's path.
quillary::CsvFilePtr OpenCsvFile(const std::string& BaseFname, T_CsvFile file);
