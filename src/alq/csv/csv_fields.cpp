/*
 * Scans one CSV row field by field. Each scanner finds its value with FieldStart, reads it and
 * leaves through FieldEnd, so a caller chains them by passing each returned position to the next
 * and stops at null. Numbers all go through Digits, which bounds the value while reading. Nothing
 * is copied or kept between calls.
 */
#include "alq/csv/csv_fields.h"

#include <cstring>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The start of a field's value: blanks skipped, null at the end of the row.
const char* FieldStart(const char* sStr) {
    const char* p = SkipBlanks(sStr);
    // A row that ends too early is refused here. An empty field is refused later, because the
    // comma handed back starts no value.
    return *p == '\0' ? nullptr : p;
}

// After a value: blanks, then the end of the row or one terminator.
const char* FieldEnd(const char* p) {
    p = SkipBlanks(p);
    if (*p == '\0') return p;
    if (*p == ',' || *p == '\r' || *p == '\n') return p + 1;
    return nullptr;
}

// One or more digits, their value at most `limit` (so no arithmetic can
// overflow); null otherwise.
const char* Digits(const char* p, uint64_t limit, uint64_t& value) {
    // The limit is checked after each digit. With limits of at most 32 bits, value * 10 + 9 cannot
    // overflow 64 bits before the check. Leading zeros are accepted.
    if (!IsDigit(*p)) return nullptr;
    value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > limit) return nullptr;
    }
    return p;
}

// An optional sign.
const char* Sign(const char* p, bool& negative) {
    negative = *p == '-';
    return *p == '-' || *p == '+' ? p + 1 : p;
}

constexpr uint64_t INT32_MAGNITUDE = 0x80000000u; // of the most negative int32
constexpr uint64_t UINT32_LIMIT = 0xFFFFFFFFu;
constexpr uint64_t SUB_NUMBER_MAX = 0xFFFF;
constexpr uint64_t SUB_PAGE_MAX = 6;
constexpr uint64_t CHANNEL_MAX = 0xFFFFFF; // N << 8 must fit 32 bits
constexpr uint64_t ATTRIBUTE_MAX = 255;

} // namespace

const char* SkipBlanks(const char* sStr) {
    while (IsBlank(*sStr)) ++sStr;
    return sStr;
}

// The text returned points into the row and has no NUL of its own, so use it with its length and
// before the row buffer is refilled. Both outputs are already set when a bad terminator makes the
// result null.
const char* StringField(const char* sStr, const char** psRetStr, int* pRetLen) {
    const char* p = FieldStart(sStr);
    if (p == nullptr || *p != '"') return nullptr;
    const char* close = std::strchr(p + 1, '"');
    if (close == nullptr) return nullptr;
    *psRetStr = p + 1;
    *pRetLen = static_cast<int>(close - (p + 1));
    return FieldEnd(close + 1);
}

const char* YesNoField(const char* sStr, bool* pRetBool) {
    const char* text = nullptr;
    int len = 0;
    const char* next = StringField(sStr, &text, &len);
    if (next == nullptr) return nullptr;
    // The length is compared as well, or a longer text such as "yesterday" would pass.
    if (len == 3 && std::strncmp(text, "yes", 3) == 0) {
        *pRetBool = true;
        return next;
    }
    if (len == 2 && std::strncmp(text, "no", 2) == 0) {
        *pRetBool = false;
        return next;
    }
    return nullptr;
}

const char* IntField(const char* sStr, int32_t* pRetVal) {
    const char* p = FieldStart(sStr);
    if (p == nullptr) return nullptr;
    bool negative = false;
    p = Sign(p, negative);
    uint64_t magnitude = 0;
    // A negative number may reach 2147483648, a positive one only 2147483647.
    p = Digits(p, negative ? INT32_MAGNITUDE : INT32_MAGNITUDE - 1, magnitude);
    if (p == nullptr) return nullptr;
    // Negating in 64 bits keeps -2147483648 representable.
    const auto value = static_cast<int64_t>(magnitude);
    *pRetVal = static_cast<int32_t>(negative ? -value : value);
    return FieldEnd(p);
}

const char* TenthsField(const char* sStr, int64_t* pRetVal) {
    const char* p = FieldStart(sStr);
    if (p == nullptr) return nullptr;
    bool negative = false;
    p = Sign(p, negative);
    // Whole part and digit together fit 32 bits, signed for a negative value.
    const uint64_t limit = negative ? INT32_MAGNITUDE : UINT32_LIMIT;
    uint64_t whole = 0;
    // This bounds the whole part only. "429496729.5" gives 4294967295 and fits, while
    // "429496729.6" passes here and is refused by the check after the digit is added.
    p = Digits(p, limit / 10, whole);
    if (p == nullptr) return nullptr;
    uint64_t tenths = whole * 10;
    if (*p == '.') {
        // The test of p[1] comes first, so p[2] is not read when the row ends at the point. "1.25"
        // is refused, not rounded.
        if (!IsDigit(p[1]) || IsDigit(p[2])) return nullptr;
        tenths += static_cast<uint64_t>(p[1] - '0');
        p += 2;
    }
    if (tenths > limit) return nullptr;
    int64_t value = static_cast<int64_t>(tenths);
    // "-2" has become 20 tenths, and -20 / 10 restores the marker -2. The division truncates
    // towards zero, so "-1.5" gives -1.
    if (negative) value = -value / 10;
    *pRetVal = value;
    return FieldEnd(p);
}

const char* SubNumField(const char* sStr, int32_t* pRetVal) {
    const char* p = FieldStart(sStr);
    if (p == nullptr) return nullptr;
    uint64_t number = 0;
    p = Digits(p, SUB_NUMBER_MAX, number);
    if (p == nullptr) return nullptr;
    // Without a point the page is 0: "3" gives 21 and "3.2" gives 23. A page of 7 would collide
    // with page 0 of the next number, hence the limit of 6.
    uint64_t page = 0;
    if (*p == '.') {
        p = Digits(p + 1, SUB_PAGE_MAX, page);
        if (p == nullptr) return nullptr;
    }
    *pRetVal = static_cast<int32_t>(7 * number + page);
    return FieldEnd(p);
}

const char* ChanAttrField(const char* sStr, uint32_t* pRetVal) {
    const char* p = FieldStart(sStr);
    if (p == nullptr) return nullptr;
    uint64_t channel = 0;
    p = Digits(p, CHANNEL_MAX, channel);
    if (p == nullptr) return nullptr;
    // "12" gives 12 * 256 + 1 = 3073. The attribute is read as an integer, so "12.5" and "12.05"
    // both give 3077.
    uint64_t attribute = 1;
    if (*p == '.') {
        p = Digits(p + 1, ATTRIBUTE_MAX, attribute);
        if (p == nullptr || attribute == 0) return nullptr;
    }
    *pRetVal = static_cast<uint32_t>(channel << 8 | attribute);
    return FieldEnd(p);
}

uint16_t InterpretString(const char* sStr, int iLen, const char* const* table, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        // Comparing lengths first keeps a mere prefix of a name from matching. The index is the
        // result, so the order of the table's names matters to callers.
        if (std::strlen(table[i]) == static_cast<std::size_t>(iLen) &&
            std::strncmp(table[i], sStr, static_cast<std::size_t>(iLen)) == 0)
            return static_cast<uint16_t>(i);
    }
    return NAME_NOT_FOUND;
}
