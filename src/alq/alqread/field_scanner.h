// The ALQ field scanner: records, fields and their values.
//
// Record syntax (one line of text is one record):
//   - one read takes at most 94 characters of a line; the rest of a longer
//     line is read as a record of its own and counted as a further line;
//   - a carriage return before a line feed is dropped before anything is
//     counted, so CR LF and LF files read alike;
//   - a line starting with "!" is a comment; elsewhere "!" starts a comment
//     that runs to the end of the line;
//   - what remains must be shorter than 82 characters (its line feed counted),
//     else it is reported and cut to 81;
//   - fields are separated by runs of " \t\r\n,/;<=>@", all equivalent:
//     "12/50", "12@50", "12=50", "12 50" and "12,50" are the same two fields.
// Field types: a decimal number ("100"), a hexadecimal number with an "H"
// prefix ("H7F", "h00"), anything else is text ("1A", "3:0", "12.5", "Man");
// a field with a byte above 127 is reported and read as text.
//
// The first field of a record is its keyword (GetKeyCode); the keyword
// actions take the remaining fields one at a time. Fields never run on into
// the next record: once a record is used up every field reader returns
// E_typeNull.
#pragma once

#include "alq/alqread/key_codes.h"
#include "alq/core/show_items.h"

#include <cstdint>
#include <optional>

// Size of the record buffer; one read takes at most 94 characters.
constexpr unsigned ALQ_RECORD_BUFFER = 96;
// Buffer for one field: a field is never longer than a cut record.
constexpr unsigned ALQ_FIELD_BUFFER = 82;

// Reads the next record and returns the key code of its first field:
// K_NOTFOUND for a record to be ignored, K_FOREIGN for a record of another
// maker (foreign_records.h), K_EXIT at the end of the input.
T_KeyCode GetKeyCode(T_Control* pControl);

T_Type WhatType(const char* sBuf);
// The value of a hexadecimal field: at most 4 digits, 16 bits.
uint16_t HexVal(const char* ss);

// Next field as text (at most uBufSize - 1 characters kept).
T_Type GetFldStr(T_Control* pControl, char* sBuf, uint16_t uBufSize);
// Next field as a 16-bit number: decimal (values above 65535 read as
// 65535, so they stay out of every range) or hexadecimal; text reads as 0;
// with no field the value is left as it was.
T_Type GetFldVal(T_Control* pControl, uint16_t* puVal);
// Next field in tenths: "5" 50, "5.3" 53, "5.35" 53; values above 65535
// read as 65535.
T_Type GetFldTenths(T_Control* pControl, uint16_t* puVal);
// Next field as a time in tenths of a second: "5", "5.5", ".5", "1:30",
// "1:30.5", "1:00:00", "Man" (TIME_MANUAL); above 99:59:59.9 reported and
// clamped.
T_Type GetFldTime(T_Control* pControl, uint32_t* puVal);
// The rest of the record as free text, trailing blanks removed.
T_Type GetFldText(T_Control* pControl, char* sBuf, uint16_t uBufSize);

namespace quillary {

// Empties the record buffer; called at the start of each read.
void ResetScanner();

// A decimal field's full value, saturated at 0xFFFFFFFF (for limits that
// must not be taken modulo 16 bits).
uint32_t DecimalValue(const char* s);

// Whether a field is the interchange format's word for a full level, "FL"
// (in any case).
bool IsFullLevel(const char* field);

// Reads "n<sep>m" (both decimal, nothing else) into *pN and *pM. Given a
// default, "n<sep>" also reads, with *pM the default.
bool ReadNumberPair(const char* s, char sep, uint32_t* pN, uint32_t* pM,
                    std::optional<uint32_t> defaultM = std::nullopt);

} // namespace quillary
