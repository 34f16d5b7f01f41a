// Field scanners of the CSV reader. A row is read from left to right, one
// field per call. Each scanner skips blanks, reads its value, skips blanks
// again and then takes the end of the row or one terminator (',', '\r' or
// '\n'). It returns the position after the field, or null when the field
// does not hold what it should. A field is never empty.
#pragma once

#include <cstdint>

// Blanks: space, tab, line feed, vertical tab, form feed, carriage return.
const char* SkipBlanks(const char* sStr);

// A text in double quotes (no escaping: it cannot hold a double quote);
// *psRetStr and *pRetLen give the text between the quotes.
const char* StringField(const char* sStr, const char** psRetStr, int* pRetLen);
// "yes" or "no", quoted and lower case.
const char* YesNoField(const char* sStr, bool* pRetBool);
// An optionally signed decimal integer that fits 32 bits signed.
const char* IntField(const char* sStr, int32_t* pRetVal);
// A number in tenths: an optionally signed integer, optionally a point and
// exactly one digit ("1.5" is 15). A negative value is divided by 10, so
// "-2" and "-3" give the not-given markers -2 and -3. The result fits a
// 32-bit field signed or unsigned (the writer's largest values read back).
const char* TenthsField(const char* sStr, int64_t* pRetVal);
// A submaster key "N" or "N.P" (number and page): 7 * N + P. N is 0..65535
// and P 0..6, the pages that survive the packing; anything else fails, so no
// key can stand for another submaster.
const char* SubNumField(const char* sStr, int32_t* pRetVal);
// A channel "N" or "N.A": N << 8 | A, A being 1 when absent. A must be
// 1..255, and N small enough for the packed value to fit 32 bits.
const char* ChanAttrField(const char* sStr, uint32_t* pRetVal);

// Index of the name (exact length and case) among the count names of
// table, or 0xFFFF when it is none of them.
uint16_t InterpretString(const char* sStr, int iLen, const char* const* table, unsigned count);
constexpr uint16_t NAME_NOT_FOUND = 0xFFFF;
