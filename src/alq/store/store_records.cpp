/*
 * Turns the store's in-memory records into packed little-endian bytes and back, and decides which
 * record kinds a file may hold. A table of fields per record drives both directions: CodecOf picks
 * the table for a kind, and EncodeRecord and DecodeRecord either copy the whole record or walk its
 * fields. Compile-time checks tie the tables to the record sizes. StoPut and ReadRecord ask
 * CheckType first, since an unknown kind gets an empty codec here rather than an error. Nothing is
 * kept between calls; the caller owns all buffers.
 */
#include "alq/store/store_records.h"

#include "alq/store/store_files.h"
#include "platform/le_bytes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

namespace quillary {
namespace {

// The kinds that can have a file of their own, each with its name code and nominal stored length.
// A length of 0, as for E_itemSetup, makes CheckType refuse the kind although FindStoreKind finds
// it. Effect heads and steps are absent because they are kept in effect files.
constexpr StoreKind kStoreKinds[] = {
    {E_itemCue, "CUE", sizeof(T_Cue)},         {E_itemSub, "SUB", sizeof(T_Sub)},
    {E_itemGroup, "GRP", sizeof(T_Group)},     {E_itemPatch, "PAT", DIMMER_STORED_SIZE},
    {E_itemDimmer, "DIM", DIMMER_STORED_SIZE}, {E_itemSetup, "SET", 0},
    {E_itemEffect, "EFX", sizeof(T_Effect)},   {E_itemMacro, "MAC", sizeof(T_Macro)},
    {E_itemProfile, "PRF", sizeof(T_Profile)},
};

// One field: `count` integers of `width` bytes at `offset` in the in-memory
// record. A field at kSlot has no memory counterpart: it stores zeros (the
// 4-byte slot of T_Dimmer's list pointer).
struct Field {
    std::size_t offset;
    unsigned width;
    unsigned count;
};
// The largest size_t, which cannot be the offset of a real field.
constexpr std::size_t kSlot = ~std::size_t{0};

// Takes the element width and total element count from the member's type, so a changed array
// length carries over by itself. A member of ten uint16_t gives width 2 and count 10; a plain
// uint32_t gives width 4 and count 1.
#define STORE_FIELD(T, m)                                                                          \
    Field {                                                                                        \
        offsetof(T, m), sizeof(std::remove_all_extents_t<decltype(T::m)>),                         \
            sizeof(T::m) / sizeof(std::remove_all_extents_t<decltype(T::m)>)                       \
    }

// The order of the entries in these tables is the order of the bytes in the file. Swapping two
// entries changes the format, yet the size checks below would still pass, as they compare only
// totals.
constexpr Field kCueFields[] = {
    STORE_FIELD(T_Cue, eItem),         STORE_FIELD(T_Cue, uNumber),
    STORE_FIELD(T_Cue, uPage),         STORE_FIELD(T_Cue, uPart),
    STORE_FIELD(T_Cue, eQMode),        STORE_FIELD(T_Cue, uEffect),
    STORE_FIELD(T_Cue, timeFollowOn),  STORE_FIELD(T_Cue, timeUp),
    STORE_FIELD(T_Cue, timeDown),      STORE_FIELD(T_Cue, timeUpDelay),
    STORE_FIELD(T_Cue, timeDownDelay), STORE_FIELD(T_Cue, uLink),
    STORE_FIELD(T_Cue, uLoops),        STORE_FIELD(T_Cue, uMacro),
    STORE_FIELD(T_Cue, uProfileAttr),  STORE_FIELD(T_Cue, uProfileUp),
    STORE_FIELD(T_Cue, uProfileDown),  STORE_FIELD(T_Cue, uRemote),
    STORE_FIELD(T_Cue, bSplitFader),   STORE_FIELD(T_Cue, ePartStat),
    STORE_FIELD(T_Cue, sText),
};
constexpr Field kGroupFields[] = {
    STORE_FIELD(T_Group, eItem),
    STORE_FIELD(T_Group, uNumber),
    STORE_FIELD(T_Group, uPage),
    STORE_FIELD(T_Group, sText),
};
constexpr Field kSubFields[] = {
    STORE_FIELD(T_Sub, eItem),     STORE_FIELD(T_Sub, uNumber),    STORE_FIELD(T_Sub, uPage),
    STORE_FIELD(T_Sub, eBumpMode), STORE_FIELD(T_Sub, bInhibit),   STORE_FIELD(T_Sub, uEffect),
    STORE_FIELD(T_Sub, uGroup),    STORE_FIELD(T_Sub, bOverRange), STORE_FIELD(T_Sub, uMacro),
    STORE_FIELD(T_Sub, timeUp),    STORE_FIELD(T_Sub, timeDown),   STORE_FIELD(T_Sub, sText),
};
constexpr Field kFxHeadFields[] = {
    STORE_FIELD(T_FxHead, eItem),       STORE_FIELD(T_FxHead, uNumber),
    STORE_FIELD(T_FxHead, eFxLevel),    STORE_FIELD(T_FxHead, eFxMAS),
    STORE_FIELD(T_FxHead, eFxUser),     STORE_FIELD(T_FxHead, eFxType),
    STORE_FIELD(T_FxHead, eFxDir),      STORE_FIELD(T_FxHead, uHigh),
    STORE_FIELD(T_FxHead, uLow),        STORE_FIELD(T_FxHead, timeStep),
    STORE_FIELD(T_FxHead, timeFadeIn),  STORE_FIELD(T_FxHead, timeDwell),
    STORE_FIELD(T_FxHead, timeFadeOut), STORE_FIELD(T_FxHead, bHeadDone),
    STORE_FIELD(T_FxHead, sText),
};
constexpr Field kFxStepFields[] = {
    STORE_FIELD(T_FxStep, eItem),     STORE_FIELD(T_FxStep, uStep),
    STORE_FIELD(T_FxStep, uHigh),     STORE_FIELD(T_FxStep, uLow),
    STORE_FIELD(T_FxStep, timeStep),  STORE_FIELD(T_FxStep, timeFadeIn),
    STORE_FIELD(T_FxStep, timeDwell), STORE_FIELD(T_FxStep, timeFadeOut),
};
constexpr Field kMacroFields[] = {
    STORE_FIELD(T_Macro, eItem),
    STORE_FIELD(T_Macro, uNumber),
    STORE_FIELD(T_Macro, sText),
};
constexpr Field kProfileFields[] = {
    STORE_FIELD(T_Profile, eItem),   STORE_FIELD(T_Profile, uNumber), STORE_FIELD(T_Profile, Used),
    STORE_FIELD(T_Profile, aiCurve), STORE_FIELD(T_Profile, sText),
};
// This layout has no kind field, so the record's kind has to come from the file it is in; see
// RecordKindOf.
constexpr Field kDimmerFields[] = {
    Field{kSlot, 4, 1},
    STORE_FIELD(T_Dimmer, uDimNum),
    STORE_FIELD(T_Dimmer, uProfNum),
    STORE_FIELD(T_Dimmer, uFixture),
    STORE_FIELD(T_Dimmer, Steps),
    STORE_FIELD(T_Dimmer, ChanNum),
    STORE_FIELD(T_Dimmer, Level),
    STORE_FIELD(T_Dimmer, MinLevel),
    STORE_FIELD(T_Dimmer, Threshold),
    STORE_FIELD(T_Dimmer, Flags),
};

#undef STORE_FIELD

// T_Effect is its kind, then a whole head and a whole step.
template <std::size_t N> constexpr auto Shifted(const Field (&fields)[N], std::size_t base) {
    std::array<Field, N> shifted{};
    for (std::size_t i = 0; i < N; ++i)
        shifted[i] = {fields[i].offset + base, fields[i].width, fields[i].count};
    return shifted;
}
// Offsets in the head and step tables count from their own structs; the base makes them count from
// the start of T_Effect, as the codec needs.
constexpr auto kEffectHead = Shifted(kFxHeadFields, offsetof(T_Effect, Head));
constexpr auto kEffectStep = Shifted(kFxStepFields, offsetof(T_Effect, Step));
constexpr auto kEffectFields = [] {
    std::array<Field, 1 + kEffectHead.size() + kEffectStep.size()> all{};
    all[0] = {offsetof(T_Effect, eItem), sizeof(T_Item), 1};
    std::size_t i = 1;
    for (const Field& field : kEffectHead) all[i++] = field;
    for (const Field& field : kEffectStep) all[i++] = field;
    return all;
}();

constexpr std::size_t StoredSize(std::span<const Field> fields) {
    std::size_t size = 0;
    for (const Field& field : fields) size += std::size_t{field.width} * field.count;
    return size;
}

// Every field of every record is listed: the stored sizes are the record sizes.
static_assert(StoredSize(kCueFields) == sizeof(T_Cue));
static_assert(StoredSize(kGroupFields) == sizeof(T_Group));
static_assert(StoredSize(kSubFields) == sizeof(T_Sub));
static_assert(StoredSize(kFxHeadFields) == sizeof(T_FxHead));
static_assert(StoredSize(kFxStepFields) == sizeof(T_FxStep));
static_assert(StoredSize(kEffectFields) == sizeof(T_Effect));
static_assert(StoredSize(kMacroFields) == sizeof(T_Macro));
static_assert(StoredSize(kProfileFields) == sizeof(T_Profile));
// Compared with the stored size, not sizeof(T_Dimmer): the memory form holds a real pointer where
// the file has a 4-byte slot.
static_assert(StoredSize(kDimmerFields) == DIMMER_STORED_SIZE);

// Whether the fields lie one after the other from the record's first byte,
// as they are stored: on a little-endian host such a record is stored as its
// bytes are.
constexpr bool StoredAsInMemory(std::span<const Field> fields) {
    std::size_t at = 0;
    for (const Field& field : fields) {
        // A gap, a reordered field or a kSlot entry ends the match. The dimmer table starts with
        // kSlot, which differs from 0, so dimmers are converted field by field on every host.
        if (field.offset != at) return false;
        at += std::size_t{field.width} * field.count;
    }
    return true;
}

struct Codec {
    std::span<const Field> fields;
    // Size of the record in memory, which for a dimmer need not be its stored size.
    uint16_t uMemSize;
    bool bAsInMemory;
};

// Made when compiled: the codec of every record is looked up per record.
consteval Codec CodecFor(std::span<const Field> fields, std::size_t memSize) {
    return {fields, static_cast<uint16_t>(memSize),
            std::endian::native == std::endian::little && StoredAsInMemory(fields)};
}

Codec CodecOf(T_Item eRecord) {
    switch (eRecord) {
    case E_itemCue:
        return CodecFor(kCueFields, sizeof(T_Cue));
    case E_itemSub:
        return CodecFor(kSubFields, sizeof(T_Sub));
    case E_itemGroup:
        return CodecFor(kGroupFields, sizeof(T_Group));
    case E_itemPatch:
    case E_itemDimmer:
        return CodecFor(kDimmerFields, sizeof(T_Dimmer));
    case E_itemEffect:
        return CodecFor(kEffectFields, sizeof(T_Effect));
    case E_itemFxHead:
        return CodecFor(kFxHeadFields, sizeof(T_FxHead));
    case E_itemFxStep:
        return CodecFor(kFxStepFields, sizeof(T_FxStep));
    case E_itemMacro:
        return CodecFor(kMacroFields, sizeof(T_Macro));
    case E_itemProfile:
        return CodecFor(kProfileFields, sizeof(T_Profile));
    default:
        // No fields and size 0: encoding such a kind appends nothing and decoding it writes
        // nothing.
        return {{}, 0, false};
    }
}

// Host-order integers of 1, 2 or 4 bytes at unaligned places in a record.
uint32_t LoadHost(const uint8_t* at, unsigned width) {
    if (width == 1) return *at;
    if (width == 2) {
        uint16_t value = 0;
        // Copied rather than read through a cast pointer, because a packed field may lie at an
        // address unsuitable for its type.
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void StoreHost(uint8_t* at, uint32_t value, unsigned width) {
    if (width == 1) *at = static_cast<uint8_t>(value);
    if (width == 2) {
        const auto value16 = static_cast<uint16_t>(value);
        std::memcpy(at, &value16, sizeof value16);
    }
    if (width == 4) std::memcpy(at, &value, sizeof value);
}

} // namespace

const StoreKind* FindStoreKind(T_Item eItem) {
    for (const StoreKind& kind : kStoreKinds)
        if (kind.eItem == eItem) return &kind;
    return nullptr;
}

T_Item RecordKindOf(T_Item eFile, const void* pData) {
    // Dimmer records do not begin with a kind, so the file's kind stands for theirs. Every other
    // record must have its 4-byte kind at offset 0, and pData must not be null.
    if (eFile == E_itemPatch || eFile == E_itemDimmer) return eFile;
    uint32_t kind = 0;
    std::memcpy(&kind, pData, sizeof kind);
    return static_cast<T_Item>(kind);
}

uint16_t RecordMemorySize(T_Item eRecord) {
    return CodecOf(eRecord).uMemSize;
}

// Appends to out without clearing it, so StoPut can place the tag first and the channel part
// after. On the field path a 2-byte value 0x1234 is stored as 34 12.
void EncodeRecord(T_Item eRecord, const void* pData, std::vector<uint8_t>& out) {
    const auto* memory = static_cast<const uint8_t*>(pData);
    const Codec codec = CodecOf(eRecord);
    if (codec.bAsInMemory) {
        out.insert(out.end(), memory, memory + codec.uMemSize);
        return;
    }
    for (const Field& field : codec.fields) {
        for (unsigned i = 0; i < field.count; ++i) {
            const uint32_t value =
                field.offset == kSlot
                    ? 0
                    : LoadHost(memory + field.offset + std::size_t{i} * field.width, field.width);
            PutLE(out, value, field.width);
        }
    }
}

// pStored must hold the kind's full stored length and pData at least RecordMemorySize bytes;
// neither is checked here. ReadRecord checks both beforehand.
void DecodeRecord(T_Item eRecord, const uint8_t* pStored, void* pData) {
    const Codec codec = CodecOf(eRecord);
    auto* memory = static_cast<uint8_t*>(pData);
    if (codec.bAsInMemory) {
        std::memcpy(memory, pStored, codec.uMemSize);
        return;
    }
    // Clears padding and the list pointer of a T_Dimmer; packed records are
    // overwritten field by field in full.
    std::memset(memory, 0, codec.uMemSize);
    for (const Field& field : codec.fields) {
        for (unsigned i = 0; i < field.count; ++i, pStored += field.width) {
            // The loop header still advances pStored past the skipped slot, so a dimmer's uDimNum
            // is read from stored byte 4.
            if (field.offset == kSlot) continue;
            StoreHost(memory + field.offset + std::size_t{i} * field.width,
                      GetLE(pStored, field.width), field.width);
        }
    }
}

} // namespace quillary

uint16_t CheckType(T_Item eItemFile, T_Item eItemFound) {
    const quillary::StoreKind* file = quillary::FindStoreKind(eItemFile);
    // Kinds without a table entry, the wildcard STO_ALL_KINDS among them, and kinds of length 0
    // hold no records.
    if (file == nullptr || file->uRecLen == 0) return 0;
    // Effect files are the one case that mixes kinds: a head, a step or a whole effect, each with
    // its own length.
    if (eItemFile == E_itemEffect) {
        switch (eItemFound) {
        case E_itemFxHead:
            return sizeof(T_FxHead);
        case E_itemFxStep:
            return sizeof(T_FxStep);
        case E_itemEffect:
            return sizeof(T_Effect);
        default:
            return 0;
        }
    }
    // The kinds must be equal even where layouts agree: a dimmer record in a patch file gives 0,
    // although both use the same fields.
    return eItemFound == eItemFile ? file->uRecLen : 0;
}
