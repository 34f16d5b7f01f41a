#include "apps/token_read.h"

#include "apps/eus_result.h"
#include "apps/token_tables.h"
#include "lc/group_bits.h"
#include "lc/work_area.h"
#include "platform/le_bytes.h"

#include <algorithm>
#include <cstring>

namespace {

using quillary::GetUN;
using quillary::SectionReader;

constexpr int kMacroKeysKept = 120;
constexpr std::uint8_t kFullLevel = 255;

// Passes over list elements up to and including the first all-zero one.
int PassZeroEnded(SectionReader& In, int Size) {
    if (Size == 0) return EUS_OK;
    std::uint8_t element[8];
    for (;;) {
        if (const int rc = In.Read(element, Size); rc != EUS_OK) return rc;
        if (std::all_of(element, element + Size, [](std::uint8_t b) { return b == 0; })) {
            return EUS_OK;
        }
    }
}

// Reads the count that leads a fixture list and checks its elements fit.
int ReadFixtureCount(SectionReader& In, int Size, std::uint32_t* Count) {
    std::uint8_t element[4];
    if (const int rc = In.Read(element, Size); rc != EUS_OK) return rc;
    *Count = GetUN(element, Size);
    if (static_cast<std::uint64_t>(*Count) * Size > In.Remaining()) return EUS_ERR_PAST_SECTION;
    return EUS_OK;
}

std::uint16_t PointCount() {
    return SdRdWr.eusdStb.uLaw.PntCount;
}

// Passes over a value of a row this structure does not take.
int PassOver(SectionReader& In, const EUS_TOKEN& T, EUS_LIST Framing) {
    if (T.Count != 0) return In.Read(nullptr, T.Size * T.Count);
    if (T.Size == 0) return EUS_OK;
    if (Framing == EUS_LIST_FIXTURE && T.Size <= 4) {
        std::uint32_t count = 0;
        if (const int rc = ReadFixtureCount(In, T.Size, &count); rc != EUS_OK) return rc;
        return In.Read(nullptr, count * T.Size);
    }
    if (Framing == EUS_LIST_POINTS) {
        if (static_cast<std::uint64_t>(PointCount()) * T.Size > In.Remaining()) {
            return EUS_ERR_PAST_SECTION;
        }
        return In.Read(nullptr, PointCount() * T.Size);
    }
    return PassZeroEnded(In, T.Size);
}

// Calls Apply(index) for every internal index that the positions First ..
// First + Length - 1 map to.
template <typename Fn> void ForMapped(int First, int Length, Fn Apply) {
    for (int p = First; p < First + Length && p <= LC_CHANNELS; ++p) {
        const int mapped = SdRdWr.eusChanMap[p - 1];
        if (mapped != 0 && mapped <= LC_CHANNELS) Apply(mapped - 1);
    }
}

// A channel element: positions from a run word (sizes 3, 4 and, for used
// channels, 2) or a single u8 position (the short forms), then a value.
struct ChannelElement {
    int first;
    int length;
    std::uint32_t value;
};

ChannelElement DecodeRun(const std::uint8_t* E, int ValueSize) {
    const std::uint16_t word = quillary::GetU16(E);
    return {word & 0x3FFF, (word >> 14) + 1, ValueSize == 0 ? 0u : GetUN(E + 2, ValueSize)};
}

ChannelElement DecodeShort(const std::uint8_t* E, int ValueSize) {
    return {E[0], 1, ValueSize == 0 ? 0u : E[1]};
}

// Reads a list of channel elements and applies each to the indexes it maps.
// Element sizes other than the two accepted ones are passed over.
template <typename Fn>
int ReadChannelList(SectionReader& In, const EUS_TOKEN& T, int RunSize, int ShortSize, Fn Apply) {
    if (T.Size != RunSize && T.Size != ShortSize) return PassZeroEnded(In, T.Size);
    const bool run = T.Size == RunSize;
    return In.ReadElements(T.Size, [&](const std::uint8_t* element) {
        const ChannelElement e =
            run ? DecodeRun(element, T.Size - 2) : DecodeShort(element, T.Size - 1);
        if (e.first == 0) return false;
        ForMapped(e.first, e.length, [&](int index) { Apply(index, e.value, T.Size); });
        return true;
    });
}

int ReadLevels(SectionReader& In, const EUS_TOKEN& T, LC_GROUP_NORM& G, bool MarkUsed) {
    // Levels come as 3-byte run elements, or 2- and 4-byte ones from other
    // writers: a 2-byte element is a position and a level, a 4-byte one a
    // run word and a u16 level.
    const auto apply = [&](int i, std::uint32_t v, int) {
        G.Val[i] = static_cast<std::uint8_t>(v);
        if (MarkUsed) quillary::SetUsed(G, i);
    };
    if (T.Size == 2) return ReadChannelList(In, T, 0, 2, apply);
    return ReadChannelList(In, T, T.Size == 4 ? 4 : 3, 0, apply);
}

int ReadUsed(SectionReader& In, const EUS_TOKEN& T, LC_GROUP_NORM& G, bool FullWhenUsed) {
    return ReadChannelList(In, T, 2, 1, [&](int i, std::uint32_t, int size) {
        quillary::SetUsed(G, i);
        // Older effect steps have no levels: a used channel is at full.
        if (FullWhenUsed && (size == 2 || G.Val[i] == 0)) G.Val[i] = kFullLevel;
    });
}

int ReadPresets(SectionReader& In, const EUS_TOKEN& T, LC_GROUP_NORM& G) {
    return ReadChannelList(In, T, 4, 2, [&](int i, std::uint32_t v, int) {
        quillary::SetPreset(G, i, static_cast<std::uint16_t>(v));
    });
}

int ReadText(SectionReader& In, const EUS_TOKEN& T, char* Field) {
    if (T.Size != 1) return PassZeroEnded(In, T.Size);
    char text[LC_TEXT_LEN] = {};
    for (int n = 0;; ++n) {
        char c = 0;
        if (const int rc = In.Read(&c, 1); rc != EUS_OK) return rc;
        if (c == 0) break;
        if (n == LC_TEXT_LEN) return EUS_ERR_LIST_LONG;
        text[n] = c;
    }
    std::memcpy(Field, text, LC_TEXT_LEN);
    return EUS_OK;
}

int ReadPoints(SectionReader& In, const EUS_TOKEN& T, std::uint8_t* Pnt) {
    if (T.Size != 1) return PassOver(In, T, EUS_LIST_POINTS);
    if (PointCount() > LC_LAW_POINTS) return EUS_ERR_LIST_LONG;
    return In.Read(Pnt, PointCount());
}

int ReadSetPoints(SectionReader& In, const EUS_TOKEN& T, std::uint8_t* Used) {
    if (T.Size != 2) return PassZeroEnded(In, T.Size);
    const int last = std::min<int>(PointCount(), LC_LAW_POINTS);
    for (;;) {
        std::uint8_t e[2];
        if (const int rc = In.Read(e, 2); rc != EUS_OK) return rc;
        const int p = quillary::GetU16(e);
        if (p == 0) return EUS_OK;
        if (p <= last) quillary::SetBit(Used, p - 1);
    }
}

int ReadHandles(SectionReader& In, const EUS_TOKEN& T, std::uint32_t* Handles) {
    if (T.Size != 4) return PassZeroEnded(In, T.Size);
    for (int n = 0;; ++n) {
        std::uint8_t e[4];
        if (const int rc = In.Read(e, 4); rc != EUS_OK) return rc;
        const std::uint32_t h = quillary::GetU32(e);
        if (h == 0) return EUS_OK;
        if (n < LC_CHANNELS) Handles[n] = h;
    }
}

int ReadMacro(SectionReader& In, const EUS_TOKEN& T, ELC_MACROKEY* Keys) {
    if (T.Size != 1 && T.Size != 2) return PassZeroEnded(In, T.Size);
    for (int n = 0;; ++n) {
        std::uint8_t e[2];
        if (const int rc = In.Read(e, T.Size); rc != EUS_OK) return rc;
        if (e[0] == 0) return EUS_OK;
        if (n < kMacroKeysKept) {
            Keys[n] = T.Size == 2 ? ELC_MACROKEY{e[0], e[1]} : ELC_MACROKEY{1, e[0]};
        }
    }
}

int ReadAttPage(SectionReader& In, const EUS_TOKEN& T, std::uint8_t* Att) {
    if (T.Size != 2) return PassZeroEnded(In, T.Size);
    for (;;) {
        std::uint8_t e[2];
        if (const int rc = In.Read(e, 2); rc != EUS_OK) return rc;
        if (e[0] == 0) return EUS_OK;
        if (e[0] <= LC_ATC_PAGE_ATTS) Att[e[0] - 1] = e[1];
    }
}

int ReadNotes(SectionReader& In, const EUS_TOKEN& T) {
    if (T.Size != 1) return PassZeroEnded(In, T.Size);
    for (;;) {
        std::uint8_t b = 0;
        if (const int rc = In.Read(&b, 1); rc != EUS_OK) return rc;
        if (b == 0) return EUS_OK;
        if (SdRdWr.fTempFile) std::fputc(b, SdRdWr.fTempFile.get());
    }
}

// One field per attribute, the row's field of attribute k at Field + k x 11.
int ReadFixture(SectionReader& In, const EUS_TOKEN& T, const EUS_SEC_TOK_TABLE& Row) {
    std::uint32_t count = 0;
    if (const int rc = ReadFixtureCount(In, T.Size, &count); rc != EUS_OK) return rc;
    auto* field = static_cast<std::uint8_t*>(Row.Addr);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint8_t e[4] = {};
        if (const int rc = In.Read(e, T.Size); rc != EUS_OK) return rc;
        if (k < LC_FIXTURE_ATTS) std::memcpy(field + k * sizeof(LC_FIXTUREPATCH), e, Row.Size);
    }
    return EUS_OK;
}

// (item, value) pairs; the item is the first byte, or the first word of a
// 4-byte element.
int ReadSetupList(SectionReader& In, const EUS_TOKEN& T, const EUS_SEC_TOK_TABLE& Row) {
    auto* list = static_cast<std::uint8_t*>(Row.Addr);
    for (int n = 0;; ++n) {
        std::uint8_t e[4] = {};
        if (const int rc = In.Read(e, T.Size); rc != EUS_OK) return rc;
        const std::uint32_t item = T.Size == 4 ? quillary::GetU16(e) : e[0];
        if (item == 0) return EUS_OK;
        if (n < EG_CFG_LIST_ITEMS) std::memcpy(list + n * Row.Size, e, Row.Size);
    }
}

int ReadList(const EUS_TOKEN_CONTEXT& Ctx, SectionReader& In, const EUS_TOKEN& T,
             const EUS_SEC_TOK_TABLE& Row) {
    switch (Row.List) {
    case EUS_LIST_LEVELS:
        return ReadLevels(In, T, *static_cast<LC_GROUP_NORM*>(Row.Addr), Ctx.SectionVersion == 1);
    case EUS_LIST_USED:
        return ReadUsed(In, T, *static_cast<LC_GROUP_NORM*>(Row.Addr),
                        Ctx.Struct == EUS_STRUCT_FX_STEP && Ctx.SectionVersion < 3);
    case EUS_LIST_PRESETS:
        return ReadPresets(In, T, *static_cast<LC_GROUP_NORM*>(Row.Addr));
    case EUS_LIST_TEXT:
        return ReadText(In, T, static_cast<char*>(Row.Addr));
    case EUS_LIST_POINTS:
        return ReadPoints(In, T, static_cast<std::uint8_t*>(Row.Addr));
    case EUS_LIST_SET_POINTS:
        return ReadSetPoints(In, T, static_cast<std::uint8_t*>(Row.Addr));
    case EUS_LIST_HANDLES:
        return ReadHandles(In, T, static_cast<std::uint32_t*>(Row.Addr));
    case EUS_LIST_MACRO:
        return ReadMacro(In, T, static_cast<ELC_MACROKEY*>(Row.Addr));
    case EUS_LIST_ATT_PAGE:
        return ReadAttPage(In, T, static_cast<std::uint8_t*>(Row.Addr));
    case EUS_LIST_NOTES:
        return ReadNotes(In, T);
    case EUS_LIST_FIXTURE:
        return ReadFixture(In, T, Row);
    case EUS_LIST_SETUP:
        return ReadSetupList(In, T, Row);
    case EUS_LIST_NONE:
        break;
    }
    return PassZeroEnded(In, T.Size);
}

// Copies each element into the field, zero-extended or cut to the field's
// element width; elements beyond the field's count are dropped.
int ReadFixed(SectionReader& In, const EUS_TOKEN& T, const EUS_SEC_TOK_TABLE& Row) {
    std::uint8_t value[7 * 7];
    if (const int rc = In.Read(value, T.Size * T.Count); rc != EUS_OK) return rc;
    auto* field = static_cast<std::uint8_t*>(Row.Addr);
    if (T.Size < Row.Size) std::memset(field, 0, Row.Size * Row.Count);
    const int keep = std::min<int>(T.Size, Row.Size);
    for (int k = 0; k < std::min<int>(T.Count, Row.Count); ++k) {
        std::memcpy(field + k * Row.Size, value + k * T.Size, keep);
    }
    if (Row.Func == 1 && Row.Count == 2) eusSwp(field, Row.Size);
    return EUS_OK;
}

// Rows whose elements are read at the row's own size whatever the token says.
bool TakesAnyElementSize(const EUS_TOKEN_CONTEXT& Ctx, int Row) {
    switch (Ctx.Struct) {
    case EUS_STRUCT_PATCH:
        return Ctx.SectionVersion == 1 && (Row == EUS_PATCH_ROW_MAX || Row == EUS_PATCH_ROW_MIN);
    case EUS_STRUCT_LEVEL_GROUP:
        return Row == EUS_LEVEL_GROUP_ROW_LEVELS;
    case EUS_STRUCT_FX_STEP:
        return Row == EUS_FX_STEP_ROW_LEVELS;
    default:
        return false;
    }
}

} // namespace

int eusReadTokData(const EUS_TOKEN_CONTEXT& Ctx, std::uint16_t Word, SectionReader& In) {
    const EUS_TOKEN t = eusDecodeToken(Word);
    std::uint16_t lastRow = EUS_NO_TABLE;
    const EUS_SEC_TOK_TABLE* table = eusTableFor(Ctx.Struct, Ctx.SectionVersion, &lastRow);
    if (table == nullptr || t.Index > lastRow || table[t.Index].Size == 0) {
        return PassOver(In, t, EUS_LIST_NONE);
    }
    const EUS_SEC_TOK_TABLE& row = table[t.Index];
    const int expected = TakesAnyElementSize(Ctx, t.Index) ? row.Size : t.Size;
    if (row.Size < expected) return PassOver(In, t, row.List);
    if (t.Count == 0 && t.Size == 0) return EUS_OK; // an empty list carries no bytes
    if (t.Count == 0) return row.Count == 0 ? ReadList(Ctx, In, t, row) : PassZeroEnded(In, t.Size);
    // A fixed value for a list row has nowhere to go.
    if (row.Count == 0) return In.Read(nullptr, t.Size * t.Count);
    return ReadFixed(In, t, row);
}
