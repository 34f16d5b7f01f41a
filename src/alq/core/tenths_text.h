// Numbers held in tenths (cue, group, link and remote numbers, CSV times) as
// text: "5", "12.5".
#pragma once

#include <cstdint>
#include <string>

std::string StrTenths(uint32_t num);
