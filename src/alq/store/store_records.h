// The record kinds the store files hold and their stored form: each record is
// written field by field, little-endian, in its declared field order, so the
// files read alike whatever the host and whatever its struct layout.
#pragma once

#include "alq/core/show_items.h"
#include "platform/le_bytes.h"

#include <cstdint>
#include <vector>

namespace quillary {

// A store file kind: its name code ("CUE") and nominal record length.
struct StoreKind {
    T_Item eItem;
    const char* sCode;
    uint16_t uRecLen; // 0: has a name code but no records (the setup)
};

// The file kind of eItem, or null when the kind has no name code.
const StoreKind* FindStoreKind(T_Item eItem);

// The record kind of pData in a file of kind eFile: its eItem field, except
// in patch and dimmer files, whose T_Dimmer records carry no kind of their own.
T_Item RecordKindOf(T_Item eFile, const void* pData);
// Bytes a caller's buffer needs for a record of kind eRecord (the in-memory
// record; equal to the stored length except for T_Dimmer).
uint16_t RecordMemorySize(T_Item eRecord);
// Appends the stored form of the record (CheckType's length) to `out`.
void EncodeRecord(T_Item eRecord, const void* pData, std::vector<uint8_t>& out);
// Fills the in-memory record from its stored form.
void DecodeRecord(T_Item eRecord, const uint8_t* pStored, void* pData);

// Little-endian helpers, inline: records are encoded field by field.
inline void PutLE(std::vector<uint8_t>& out, uint32_t value, unsigned width) {
    out.resize(out.size() + width);
    PutUN(out.data() + out.size() - width, value, width);
}
inline uint32_t GetLE(const uint8_t* bytes, unsigned width) {
    return GetUN(bytes, width);
}

} // namespace quillary
