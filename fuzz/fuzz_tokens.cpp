// Fuzz target: the show-file token reader (input form in
// tests/robustness/reader_inputs.h).
#include "fuzz_common.h"

QUILLARY_FUZZ_TARGET(RunTokens)
