/*
 * Defines the program's one show-file work area, value-initialised at startup.
 */
#include "lc/work_area.h"

_SDRDWR_DT SdRdWr{};
