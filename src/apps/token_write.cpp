#include "apps/token_write.h"

#include "apps/disk_io.h"
#include "apps/eus_result.h"
#include "lc/group_bits.h"
#include "lc/work_area.h"
#include "platform/le_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

using quillary::BlockWriter;

constexpr int kMaxRun = 4;

// Gathers the small elements of a list (a run word and its value, a few
// bytes each) and hands them on in pieces of up to a kilobyte: the bytes,
// their CRC and the size come out as if each element had been put alone,
// for a call per piece instead of one per element.
class StagedWriter {
  public:
    explicit StagedWriter(const BlockWriter& Out) : out_(Out) {}
    int Put(const void* Item, std::uint32_t Length) {
        if (used_ + Length > sizeof staged_)
            if (const int rc = Flush(); rc != EUS_OK) return rc;
        if (Length > sizeof staged_) return out_.Put(Item, Length);
        std::memcpy(staged_ + used_, Item, Length);
        used_ += Length;
        return EUS_OK;
    }
    int PutU16(std::uint16_t v) {
        std::uint8_t b[2];
        quillary::PutU16(b, v);
        return Put(b, 2);
    }
    // Hands on what is gathered; every list ends with it.
    int Flush() {
        const std::uint32_t n = used_;
        used_ = 0;
        return n == 0 ? EUS_OK : out_.Put(staged_, n);
    }

  private:
    const BlockWriter& out_;
    std::uint8_t staged_[1024];
    std::uint32_t used_ = 0;
};

std::uint16_t RunWord(int Position, int Length) {
    return static_cast<std::uint16_t>(Position | (Length - 1) << 14);
}

// Walks positions 1..8000 in runs of up to four positions of equal non-zero
// value, writing each run word and its value of ValueSize bytes. Most of a
// group is empty: Next(i) is the first index from i that may hold a value,
// and the indexes before it are passed over at once. ValueSize is known
// when compiled, so each element is copied with a move of fixed length.
template <int ValueSize, typename ValueOf, typename NextOf>
int PutRuns(const BlockWriter& Writer, ValueOf Value, NextOf Next) {
    StagedWriter Out(Writer);
    for (int i = Next(0); i < LC_CHANNELS;) {
        const std::uint32_t v = Value(i);
        if (v == 0) {
            i = Next(i + 1);
            continue;
        }
        int n = 1;
        while (n < kMaxRun && i + n < LC_CHANNELS && Value(i + n) == v) ++n;
        std::uint8_t element[6];
        quillary::PutU16(element, RunWord(i + 1, n));
        quillary::PutU32(element + 2, v);
        if (const int rc = Out.Put(element, 2 + ValueSize); rc != EUS_OK) return rc;
        i = Next(i + n);
    }
    const std::uint8_t end[6] = {};
    if (const int rc = Out.Put(end, 2 + ValueSize); rc != EUS_OK) return rc;
    return Out.Flush();
}

// Runs of up to four used positions; positions not used are stepped over.
// The marks are taken 64 at a time: a run found in a word is cleared from
// it, and one that reaches into the next word clears its part there.
int PutUsed(const BlockWriter& Writer, const LC_GROUP_NORM& G) {
    static_assert(LC_CHANNELS % 64 == 0 && kMaxRun == 4);
    constexpr int kWords = LC_CHANNELS / 64;
    StagedWriter Out(Writer);
    std::uint64_t carried = 0; // marks of the next word a run has taken
    for (int w = 0; w < kWords; ++w) {
        const std::uint64_t word = quillary::EightBytes(G.Used + 8 * w);
        std::uint64_t marks = word & ~carried;
        carried = 0;
        while (marks != 0) {
            const int at = std::countr_zero(marks);
            // The marks from `at` on, with those of the next word after them.
            const std::uint64_t next =
                w + 1 < kWords ? quillary::EightBytes(G.Used + 8 * w + 8) : 0;
            const std::uint64_t ahead = at == 0 ? marks : (marks >> at) | (next << (64 - at));
            const int n = std::min(kMaxRun, std::countr_one(ahead));
            const std::uint64_t run = (std::uint64_t{1} << n) - 1;
            marks &= ~(run << at);
            if (at + n > 64) carried = run >> (64 - at);
            if (const int rc = Out.PutU16(RunWord(64 * w + at + 1, n)); rc != EUS_OK) return rc;
        }
    }
    if (const int rc = Out.PutU16(0); rc != EUS_OK) return rc;
    return Out.Flush();
}

int PutText(const BlockWriter& Out, const char* Text) {
    const std::size_t len = strnlen(Text, LC_TEXT_LEN);
    if (const int rc = Out.Put(Text, static_cast<std::uint32_t>(len)); rc != EUS_OK) return rc;
    return Out.PutU8(0);
}

int PutSetPoints(const BlockWriter& Out, const std::uint8_t* Used) {
    for (int i = 0; i < LC_LAW_POINTS; ++i) {
        if (!quillary::TestBit(Used, i)) continue;
        if (const int rc = Out.PutU16(static_cast<std::uint16_t>(i + 1)); rc != EUS_OK) return rc;
    }
    return Out.PutU16(0);
}

// The handles up to the first 0; a full table is ended by a 0 as well so that
// the list always ends where a reader looks for its end.
int PutHandles(const BlockWriter& Out, const std::uint32_t* Handles) {
    for (int i = 0; i < LC_CHANNELS; ++i) {
        if (const int rc = Out.PutU32(Handles[i]); rc != EUS_OK) return rc;
        if (Handles[i] == 0) return EUS_OK;
    }
    return Out.PutU32(0);
}

bool HasListWriter(EUS_LIST Kind) {
    switch (Kind) {
    case EUS_LIST_LEVELS:
    case EUS_LIST_PRESETS:
    case EUS_LIST_USED:
    case EUS_LIST_TEXT:
    case EUS_LIST_POINTS:
    case EUS_LIST_SET_POINTS:
    case EUS_LIST_HANDLES:
        return true;
    default:
        return false;
    }
}

const LC_GROUP_NORM& GroupAt(const EUS_SEC_TOK_TABLE& Row) {
    return *static_cast<const LC_GROUP_NORM*>(Row.Addr);
}

int PutList(const BlockWriter& Out, const EUS_SEC_TOK_TABLE& Row) {
    switch (Row.List) {
    case EUS_LIST_LEVELS:
        return PutRuns<1>(
            Out, [&](int i) { return GroupAt(Row).Val[i]; },
            [&](int i) { return quillary::NextLevelIndex(GroupAt(Row), i); });
    case EUS_LIST_PRESETS:
        return PutRuns<2>(
            Out, [&](int i) { return quillary::PresetNumber(GroupAt(Row), i); },
            [&](int i) { return quillary::NextPresetIndex(GroupAt(Row), i); });
    case EUS_LIST_USED:
        return PutUsed(Out, GroupAt(Row));
    case EUS_LIST_TEXT:
        return PutText(Out, static_cast<const char*>(Row.Addr));
    case EUS_LIST_POINTS:
        return Out.Put(Row.Addr, LC_LAW_POINTS);
    case EUS_LIST_SET_POINTS:
        return PutSetPoints(Out, static_cast<const std::uint8_t*>(Row.Addr));
    case EUS_LIST_HANDLES:
        return PutHandles(Out, static_cast<const std::uint32_t*>(Row.Addr));
    default:
        return EUS_ERR_NO_LIST_WRITER;
    }
}

bool HoldsDefault(const EUS_SEC_TOK_TABLE& Row) {
    if (Row.Count != 1 || (Row.Size != 1 && Row.Size != 2 && Row.Size != 4)) return false;
    return quillary::GetUN(static_cast<const std::uint8_t*>(Row.Addr), Row.Size) ==
           Row.DefaultValue;
}

// The field's bytes, from a copy so that the record keeps its own order.
int PutFixed(const BlockWriter& Out, const EUS_SEC_TOK_TABLE& Row) {
    const std::uint32_t length = Row.Size * Row.Count;
    std::uint8_t value[7 * 7];
    std::memcpy(value, Row.Addr, length);
    if (Row.Func == 1 && Row.Count == 2) eusSwp(value, Row.Size);
    return Out.Put(value, length);
}

} // namespace

int eusSaveTokData(const EUS_SEC_TOK_TABLE* Table, std::uint16_t LastRow, std::uint8_t Write,
                   std::uint16_t* Crc, std::uint32_t* Size) {
    const BlockWriter out{Write, Crc, Size};
    for (int r = 0; r <= LastRow; ++r) {
        const EUS_SEC_TOK_TABLE& row = Table[r];
        if (row.Size == 0 || HoldsDefault(row)) continue;
        if (row.Count == 0 && !HasListWriter(row.List)) return EUS_ERR_NO_LIST_WRITER;
        int rc = out.PutU16(eusDataToken(row.Size, row.Count, r));
        if (rc == EUS_OK) rc = row.Count == 0 ? PutList(out, row) : PutFixed(out, row);
        if (rc != EUS_OK) return rc;
    }
    return EUS_OK;
}
