// Fuzz target: the show-file header region (input form in
// tests/robustness/reader_inputs.h).
#include "fuzz_common.h"

QUILLARY_FUZZ_TARGET(RunHeaders)
