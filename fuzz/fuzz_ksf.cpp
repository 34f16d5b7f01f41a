// Fuzz target: the whole show file read through the reading bridge (input form in
// tests/robustness/reader_inputs.h).
#include "fuzz_common.h"

QUILLARY_FUZZ_TARGET(RunKsf)
