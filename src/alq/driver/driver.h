// The conversion driver: one input file into one output file.
//
// Threading: one conversion at a time, run from any one thread (a front end
// may run it on a worker thread and show the reports on another). The break
// flag `bGlobalBreak` may be set from any thread or a signal handler; the
// conversion then stops at its next record or item, writes nothing and
// returns SH_RESULT_OK.
#pragma once

#include "alq/core/engine_globals.h"
#include "alq/core/show_items.h"

#include <cstdint>
#include <string>

enum E_SH_FORMAT : uint32_t {
    SH_FORMAT_ALQ = 0,
    SH_FORMAT_KSF = 1,
    SH_FORMAT_CSV = 2,
    SH_FORMAT_INVALID = 3,
};

// Engine start-up: sorts the keyword table and loads "quillary.msg" from the
// directory of ExePath.
void ShCommonInitialisation(const char* ExePath);

// The format of an input name, from the extension of its last path component.
E_SH_FORMAT GetFileFormat(const char* InFile);

// The output name of a conversion (see the driver for the rules).
std::string GetFullOutFileName(const char* InFilename, const char* OutFilename,
                               E_SH_FORMAT OutputForm);

// What ShConvertFile returns. A reader's own failure code (the CSV reader's
// 1: a file of the set cannot be read) is passed through as it is.
enum E_SH_RESULT : int {
    SH_RESULT_OK = 0,           // converted, or aborted by the user
    SH_RESULT_READ_FAILED = 2,  // the show-file reader failed
    SH_RESULT_BAD_INPUT = 4,    // the input's extension names no format that can be read
    SH_RESULT_CANNOT_WRITE = 5, // the output cannot be created or written
    SH_RESULT_NO_MEMORY = 6,    // memory ran out
    SH_RESULT_BAD_MASK = 8,     // invalid item-selection mask
    SH_RESULT_BAD_OUTPUT = 9,   // invalid output format, or one that cannot be written
};

// One line saying what a result code means ("input format not recognised").
const char* ShResultText(int code);

// Converts one file. Every per-conversion setting comes from `options`.
// Returns an E_SH_RESULT code or a reader's failure code.
int ShConvertFile(const char* InFile, const char* OutFile, uint16_t Options,
                  E_SH_FORMAT OutputFormat, const T_ConvertOptions& options = {});
