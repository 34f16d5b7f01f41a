// Fuzz target: the CSV set reader (ten files separated by 0x1E) (input form in
// tests/robustness/reader_inputs.h).
#include "fuzz_common.h"

QUILLARY_FUZZ_TARGET(RunCsv)
