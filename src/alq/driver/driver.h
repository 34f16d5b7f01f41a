// The conversion driver: one input file into one output file.
#pragma once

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

// Converts one file. Returns 0 (done or aborted), 2, 4, 5, 6, 8, 9, or a
// reader's failure code.
int ShConvertFile(const char* InFile, const char* OutFile, uint16_t Options,
                  E_SH_FORMAT OutputFormat);
