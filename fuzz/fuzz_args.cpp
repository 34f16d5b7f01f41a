// Fuzz target: the command-line argument parser (input form in
// tests/robustness/reader_inputs.h).
#include "fuzz_common.h"

QUILLARY_FUZZ_TARGET(RunArgs)
