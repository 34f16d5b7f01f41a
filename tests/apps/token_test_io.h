// Running the token writer and reader on files for tests.
#pragma once

#include "apps/token_read.h"
#include "apps/token_tables.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ksftest {

// The bytes eusSaveTokData writes for rows 0..LastRow; *Rc gets its result.
std::vector<std::uint8_t> SaveTokens(const EUS_SEC_TOK_TABLE* Table, std::uint16_t LastRow,
                                     int* Rc = nullptr);

// The bytes Save writes through the block writer, with a fresh CRC
// register and size counter; *Rc gets its result.
std::vector<std::uint8_t> SaveWith(const std::function<int(std::uint16_t*, std::uint32_t*)>& Save,
                                   int* Rc = nullptr);

// Reads Bytes as a run of data tokens of one structure, as the loader hands
// them on, up to the end of the bytes; the first failure ends it.
int ReadTokens(const EUS_TOKEN_CONTEXT& Ctx, const std::vector<std::uint8_t>& Bytes);

// Maps file channel positions 1..8000 to the same internal indexes.
void IdentityChannelMap();

} // namespace ksftest
