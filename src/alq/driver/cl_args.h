// The argument block of a command-line front end and its parser.
//
// Options begin with '-' (or '/', when the word holds no other '/' and names
// no existing file); the letter is case-insensitive:
//   -? -h help    -c -g -s -f -p -l item selection    -dN diagnostic level
//   -e stop when the output exists    -oa -oc -os output format
//   -q quiet      -r log file      -v every report, repeated ones too
//   --cue-page N (or --cue-page=N) the cue page read into the cue list, 1..65535
// Other words are the input name, then the output name.
#pragma once

#include "alq/driver/driver.h"

#include <cstdint>
#include <string>

struct CL_ARGS {
    std::string InFilename;  // completed path of the input, "" none
    std::string OutFilename; // completed path of the output, "" none
    uint16_t OptionFlags;    // item-selection mask; 0 after parsing becomes everything
    E_SH_FORMAT OutputFormat;
    uint8_t LogFile;
    uint8_t QuietMode;
    int DiagnosticLevel;
    uint8_t DiagnosticGiven; // -dN was given
    uint8_t QuitIfExists;
    uint8_t Help;
    uint8_t Verbose;  // show repeated reports too
    uint16_t CuePage; // the cue page read, 1 unless --cue-page says otherwise
};

extern const CL_ARGS default_arguments;

// Fills *args from the words after the program name. 0 success, 1 error (the
// remaining words are not looked at).
int ArgProcessClArguments(int argc, const char* const* argv, CL_ARGS* args);
// Applies one option word; `opt` points after its '-' or '/'. 0 or 1.
int ArgProcessClOption(const char* opt, CL_ARGS* args);
