// The message file: every user-visible text of the engine, looked up by token.
//
// File format (text, read line by line, at most 119 characters per read):
//   - leading blanks and tabs are skipped; an empty line or one starting with
//     '#' is a comment;
//   - a record is a token ended by a blank or tab, then the text between the
//     next two double quotes; anything after the closing quote is ignored.
// Error texts start with their severity letter: "E" fatal, "I" harmless,
// anything else a warning.
#pragma once

#include <cstddef>

constexpr std::size_t MESSAGE_TOKEN_COUNT = 196;

// The tokens the program knows, in their fixed order.
extern const char* const TokenList[MESSAGE_TOKEN_COUNT];

// 0 loaded with exactly 196 records, 1 cannot open, 2 too many, 3 too few.
int ShLoadMessageFile(const char* FileName);
// The text of `Token`, or `Token` itself when the file has none. Never null.
const char* ShGetMessage(const char* Token);
// The program's own copy of a known token, or null.
const char* TokenSearch(const char* Token);
// Forgets every loaded text (the table is empty again).
void ShUnloadMessageFile();
