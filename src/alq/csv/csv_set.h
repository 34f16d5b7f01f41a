// The CSV set: a directory whose name ends in ".csv" holding ten
// comma-separated files, one kind of row each, for editing a show in a
// spreadsheet.
//
//   file       one row per               key columns
//   cuelist    cue part                  Cue (tenths), Part
//   cuelev     channel entry of a part   Cue, Part
//   grplist    group                     Group (tenths)
//   grplev     channel entry of a group  Group
//   sublist    submaster                 Submaster ("number.page", 3.2)
//   sublev     channel entry of a sub    Submaster
//   fxlist     effect head               Effect
//   fxstep     effect step               Effect, Step
//   fxlev      channel entry of a step   Effect, Step
//   patch      dimmer of patch page 1/2  Patch, Mux
//
// The first line of every file is its header: the column names in double
// quotes, separated by commas. Every other line is one row with exactly those
// columns. Lines end in CR LF; the reader takes LF alike.
//
// Values: numbers in tenths are written "12" or "12.5"; cue and submaster
// times not given are "-2", effect times not given "-3"; 16-bit numbers
// 0xFFFE and 0xFFFD are "-2" and "-3"; texts are quoted with their own double
// quotes turned into apostrophes (there is no escaping); flags are "yes" or
// "no" in double quotes; channels are "12" (intensity) or "12.05"
// (attribute 5); effect modes are names from the tables below.
#pragma once

#include "platform/file_ptr.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// The files of a set, in the order the writer creates them.
enum T_CsvFile : uint8_t {
    CSV_CUELIST,
    CSV_CUELEV,
    CSV_GRPLEV,
    CSV_GRPLIST,
    CSV_SUBLIST,
    CSV_SUBLEV,
    CSV_FXLIST,
    CSV_FXSTEP,
    CSV_FXLEV,
    CSV_PATCH,
    CSV_FILE_COUNT,
};

// The file's name without ".csv" ("cuelist").
const char* CsvFileName(T_CsvFile file);
// The file's header line without its line end.
const char* CsvHeader(T_CsvFile file);

// Flag values as written, quotes included.
extern const char* const yes_str; // "\"yes\""
extern const char* const no_str;  // "\"no\""

// Effect names, indexed by T_FxLevel, T_FxType and T_FxDir.
constexpr unsigned LEV_TYPE_COUNT = 5;
constexpr unsigned TYPE_COUNT = 2;
constexpr unsigned DIRN_COUNT = 4;
extern const char* const LevTypeNames[LEV_TYPE_COUNT];
extern const char* const TypeNames[TYPE_COUNT];
extern const char* const DirnNames[DIRN_COUNT];

namespace quillary {

// An open file of a set, closed when it goes.
using CsvFilePtr = FilePtr;

// The show title made into one file name: '/', '\' and control characters
// become '_', blanks around it are dropped, and "", "." and ".." give "" (no
// title). A title read from the input must never lead outside the directory
// the user chose.
std::string SafeTitle(const char* sTitle);

// The directory a set is written to: the output name itself when the title
// is empty (after SafeTitle), else "<safe title>.csv" beside it, so that the
// set is still known as a set by its extension.
std::string CsvSetDirectory(const std::string& fname, const char* sTitle);

// The path of one file of the set.
std::string CsvFilePath(const std::string& setDir, T_CsvFile file);

} // namespace quillary
