// Reading records and taking them apart into typed fields.
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/foreign_records.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "platform/text_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// A set of delimiter characters, looked up by table rather than searched
// for character by character.
struct Delimiters {
    bool in[256] = {};
    constexpr explicit Delimiters(const char* chars) {
        for (; *chars != '\0'; ++chars) in[static_cast<unsigned char>(*chars)] = true;
    }
    bool Has(char c) const { return in[static_cast<unsigned char>(c)]; }
};

constexpr Delimiters sDelimiters(" \t\r\n,/;<=>@");
constexpr Delimiters sTxtDelimiters("!\r\n");

// Characters taken by one read of a line.
constexpr unsigned READ_MAX = 94;
static_assert(READ_MAX < ALQ_RECORD_BUFFER, "a read and its NUL fit the record buffer");
// A record this long or longer (its line feed counted) is cut to RECORD_CUT.
constexpr unsigned LONG_RECORD = 82;
constexpr unsigned RECORD_CUT = 81;

// Numbers in fields are read in 64 bits and held at this ceiling, far above
// every limit the reader checks, so no arithmetic on them can overflow.
constexpr uint64_t NUMBER_CEILING = 1000000000000ULL;

constexpr uint32_t TENTHS_PER_SECOND = 10;
constexpr uint32_t TENTHS_PER_MINUTE = 600;
constexpr uint32_t TENTHS_PER_HOUR = 36000;

char acInBuf[ALQ_RECORD_BUFFER];
char* pScan = acInBuf; // the scanning position shared by all field readers

// Where the next field starts, the delimiters before it skipped; null (the
// scan left at the record's end) when the record is used up.
char* FieldStart(const Delimiters& delims) {
    char* p = pScan;
    while (*p != '\0' && delims.Has(*p)) ++p;
    pScan = p;
    return *p == '\0' ? nullptr : p;
}

// Where the field that reaches p ends: the next delimiter or the NUL.
char* FieldEnd(char* p, const Delimiters& delims) {
    while (*p != '\0' && !delims.Has(*p)) ++p;
    return p;
}

// Ends the field at `end`, consuming the delimiter there; returns field.
char* CutField(char* field, char* end) {
    pScan = *end != '\0' ? end + 1 : end;
    *end = '\0';
    return field;
}

// The next field up to one of `delims`, delimiters before it skipped; the
// delimiter that ends it is consumed with it. Null when the record is used up.
char* NextToken(const Delimiters& delims) {
    char* field = FieldStart(delims);
    return field == nullptr ? nullptr : CutField(field, FieldEnd(field, delims));
}

// A cursor over a field for the numeric forms.
struct FieldCursor {
    const char* p;

    // One or more decimal digits; the value is held at NUMBER_CEILING.
    bool Number(uint64_t* pValue, unsigned* pFirstDigit = nullptr) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
        if (pFirstDigit) *pFirstDigit = static_cast<unsigned>(*p - '0');
        uint64_t v = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            v = std::min(v * 10 + static_cast<unsigned>(*p - '0'), NUMBER_CEILING);
        *pValue = v;
        return true;
    }
    bool Char(char c) {
        if (*p != c) return false;
        ++p;
        return true;
    }
    bool End() const { return *p == '\0'; }
};

// "h:m:s[.f]", "m:s[.f]" (f added as a whole number), "s.t" or ".t" (t the
// first digit after the point) in tenths of a second.
bool ParseTimeText(const char* s, uint64_t* pTenths) {
    FieldCursor c{s};
    uint64_t a = 0, b = 0, d = 0, f = 0;
    switch (std::count(s, s + std::strlen(s), ':')) {
    case 2:
        if (!c.Number(&a) || !c.Char(':') || !c.Number(&b) || !c.Char(':') || !c.Number(&d))
            return false;
        if (c.Char('.') && !c.Number(&f)) return false;
        if (!c.End()) return false;
        *pTenths = a * TENTHS_PER_HOUR + b * TENTHS_PER_MINUTE + d * TENTHS_PER_SECOND + f;
        return true;
    case 1:
        if (!c.Number(&a) || !c.Char(':') || !c.Number(&b)) return false;
        if (c.Char('.') && !c.Number(&f)) return false;
        if (!c.End()) return false;
        *pTenths = a * TENTHS_PER_MINUTE + b * TENTHS_PER_SECOND + f;
        return true;
    case 0: {
        unsigned tenth = 0;
        bool whole = c.Number(&a);
        if (!c.Char('.') || !c.Number(&b, &tenth) || !c.End()) return false;
        *pTenths = (whole ? a * TENTHS_PER_SECOND : 0) + tenth;
        return true;
    }
    default:
        return false;
    }
}

uint16_t Clamp16(uint64_t v) {
    return static_cast<uint16_t>(std::min<uint64_t>(v, 0xFFFF));
}
uint32_t Clamp32(uint64_t v) {
    return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFF));
}

void CopyField(char* sBuf, uint16_t uBufSize, const char* field) {
    if (uBufSize == 0) return;
    std::size_t n = std::min<std::size_t>(std::strlen(field), uBufSize - 1u);
    std::memcpy(sBuf, field, n);
    sBuf[n] = '\0';
}

// Takes the next field up to one of `delimiters`: empties sBuf, notes the
// field and its type in the control block; null when the record has no more.
char* TakeField(T_Control* pControl, char* sBuf, uint16_t uBufSize, const Delimiters& delimiters) {
    if (uBufSize != 0) sBuf[0] = '\0';
    pControl->etypeData = E_typeNull;
    char* field = NextToken(delimiters);
    if (field == nullptr) return nullptr;
    pControl->pLastStr = field;
    pControl->etypeData = WhatType(field);
    return field;
}

} // namespace

namespace quillary {

void ResetScanner() {
    acInBuf[0] = '\0';
    pScan = acInBuf;
}

uint32_t DecimalValue(const char* s) {
    FieldCursor c{s};
    uint64_t v = 0;
    c.Number(&v);
    return Clamp32(v);
}

bool IsFullLevel(const char* field) {
    return strcasecmp(field, "FL") == 0;
}

bool ReadNumberPair(const char* s, char sep, uint32_t* pN, uint32_t* pM,
                    std::optional<uint32_t> defaultM) {
    FieldCursor c{s};
    uint64_t n = 0, m = 0;
    if (!c.Number(&n) || !c.Char(sep)) return false;
    if (!c.Number(&m)) {
        if (!defaultM) return false;
        m = *defaultM;
    }
    if (!c.End()) return false;
    *pN = Clamp32(n);
    *pM = Clamp32(m);
    return true;
}

} // namespace quillary

T_KeyCode GetKeyCode(T_Control* pControl) {
    for (;;) {
        // At most READ_MAX characters of a line, up to and including its line
        // feed; n counts NUL bytes too.
        std::size_t n = 0;
        const bool bRead = quillary::ReadTextLine(pControl->pSourceFile, acInBuf, READ_MAX + 1, &n);
        pScan = acInBuf;
        if (!bRead) break;
        ++pControl->uSourceLine;

        if (acInBuf[0] == '!') continue;
        if (char* bang = std::strchr(acInBuf, '!'))
            *bang = '\0';
        else if (std::strlen(acInBuf) < n) // a NUL byte cut the line short
            quillary::AlqReport(pControl, ErrNP_CHAR, "");
        if (std::strlen(acInBuf) >= LONG_RECORD) {
            quillary::AlqReport(pControl, ErrLONG_RECORD, "");
            acInBuf[RECORD_CUT] = '\0';
        }

        char* field = NextToken(sDelimiters);
        if (field == nullptr) continue;
        pControl->pLastStr = field;
        return quillary::ClassifyRecord(pControl, field, KeyLookup(field, &ktKeyWords));
    }
    // A read cut short by the user's break is no file error.
    if (bGlobalBreak) return K_EXIT;
    if (std::ferror(pControl->pSourceFile))
        quillary::AlqReport(pControl, ErrFILE_ERR, "");
    else
        quillary::AlqReport(pControl, ErrNO_ENDATA, "");
    return K_EXIT;
}

T_Type WhatType(const char* sBuf) {
    if (sBuf[0] == '!') return E_typeCmt;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(sBuf);
    T_Type type = E_typeNull;
    if (*p == 'H' || *p == 'h') {
        type = E_typeHex;
        ++p;
    }
    for (; *p != '\0'; ++p) {
        if (*p > 127) return E_typeBad;
        if (std::isdigit(*p)) {
            if (type == E_typeNull) type = E_typeNum;
        } else if (type != E_typeHex || !std::isxdigit(*p)) {
            type = E_typeStr;
        }
    }
    return type;
}

uint16_t HexVal(const char* ss) {
    constexpr unsigned MAX_DIGITS = 4;
    unsigned value = 0;
    unsigned digits = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(ss); *p != '\0'; ++p) {
        int c = std::toupper(*p);
        int d = std::isdigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) {
            if (value != 0) break;
            continue; // the "H" prefix
        }
        if (digits == MAX_DIGITS) break;
        value = value * 16 + static_cast<unsigned>(d);
        ++digits;
    }
    return static_cast<uint16_t>(value);
}

namespace {

// A field just taken and typed by TakeField, null for a comment; a field
// with a character above 127 is reported and taken as a string.
const char* TypedField(T_Control* pControl, const char* field, T_Type* pType) {
    if (pControl->etypeData == E_typeCmt) return nullptr;
    if (pControl->etypeData == E_typeBad) {
        quillary::AlqReport(pControl, ErrHIGH_BIT, field);
        pControl->etypeData = E_typeStr;
    }
    *pType = pControl->etypeData;
    return field;
}

// The next field of the record in place, with its type (E_typeNull and
// null when there is none or it is a comment); a field with a character
// above 127 is reported and taken as a string.
const char* ScanField(T_Control* pControl, char* sBuf, uint16_t uBufSize, T_Type* pType) {
    *pType = E_typeNull;
    char* field = TakeField(pControl, sBuf, uBufSize, sDelimiters);
    return field != nullptr ? TypedField(pControl, field, pType) : nullptr;
}

} // namespace

T_Type GetFldStr(T_Control* pControl, char* sBuf, uint16_t uBufSize) {
    T_Type type;
    if (const char* field = ScanField(pControl, sBuf, uBufSize, &type))
        CopyField(sBuf, uBufSize, field);
    return type;
}

T_Type GetFldVal(T_Control* pControl, uint16_t* puVal) {
    pControl->etypeData = E_typeNull;
    char* field = FieldStart(sDelimiters);
    if (field == nullptr) return E_typeNull;
    // Most fields of a level line are decimal digits only: their value
    // (held at 0xFFFF) is read while the field's end is looked for.
    uint32_t v = 0;
    char* p = field;
    for (; *p >= '0' && *p <= '9'; ++p) v = std::min<uint32_t>(v * 10 + (*p - '0'), 0x10000);
    const bool plain = p != field && (*p == '\0' || sDelimiters.Has(*p));
    CutField(field, plain ? p : FieldEnd(p, sDelimiters));
    pControl->pLastStr = field;
    if (plain) {
        *puVal = Clamp16(v);
        return pControl->etypeData = E_typeNum;
    }
    // Any other field is no plain number (a field of digits only was taken
    // above); it is typed and read in the record itself: a hex value takes
    // four digits, so a copy cut to the field buffer would read the same.
    pControl->etypeData = WhatType(field);
    T_Type type = E_typeNull;
    if (TypedField(pControl, field, &type) == nullptr) return type;
    switch (type) {
    case E_typeHex:
        *puVal = HexVal(field);
        break;
    case E_typeStr:
        *puVal = 0;
        break;
    default:
        break;
    }
    return type;
}

T_Type GetFldTenths(T_Control* pControl, uint16_t* puVal) {
    *puVal = 0;
    char buf[ALQ_FIELD_BUFFER];
    T_Type type = GetFldStr(pControl, buf, sizeof buf);
    if (type == E_typeNum) {
        *puVal = Clamp16(uint64_t{quillary::DecimalValue(buf)} * 10);
        return E_typeNum;
    }
    if (type == E_typeHex) return E_typeStr;
    if (type != E_typeStr) return type;

    FieldCursor c{buf};
    uint64_t whole = 0, fraction = 0;
    unsigned tenth = 0;
    if (!c.Number(&whole) || !c.Char('.') || !c.Number(&fraction, &tenth) || !c.End())
        return E_typeStr;
    *puVal = Clamp16(whole * 10 + tenth);
    return E_typeNum;
}

T_Type GetFldTime(T_Control* pControl, uint32_t* puVal) {
    *puVal = 0;
    char buf[ALQ_FIELD_BUFFER];
    T_Type type = GetFldStr(pControl, buf, sizeof buf);
    uint64_t tenths = 0;
    switch (type) {
    case E_typeNum:
        tenths = uint64_t{quillary::DecimalValue(buf)} * TENTHS_PER_SECOND;
        break;
    case E_typeHex:
        return E_typeStr;
    case E_typeStr:
        if (strncasecmp(buf, "MAN", 3) == 0) {
            *puVal = TIME_MANUAL;
            return E_typeNum;
        }
        if (!ParseTimeText(buf, &tenths)) return E_typeStr;
        break;
    default:
        return type;
    }
    if (tenths > TIME_MAX) {
        quillary::AlqReport(pControl, ErrTIME, pControl->pLastStr);
        tenths = TIME_MAX;
    }
    *puVal = static_cast<uint32_t>(tenths);
    return E_typeNum;
}

T_Type GetFldText(T_Control* pControl, char* sBuf, uint16_t uBufSize) {
    char* text = TakeField(pControl, sBuf, uBufSize, sTxtDelimiters);
    if (text == nullptr) return E_typeNull;
    CopyField(sBuf, uBufSize, text);
    if (uBufSize != 0) {
        std::size_t n = std::strlen(sBuf);
        while (n > 0 && sBuf[n - 1] == ' ') sBuf[--n] = '\0';
    }
    return E_typeStr;
}
