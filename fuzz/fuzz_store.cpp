// Fuzz target: the store files read back (input form in
// tests/robustness/reader_inputs.h).
#include "fuzz_common.h"

QUILLARY_FUZZ_TARGET(RunStore)
