// One input of each reader, run from bytes: the robustness tests and the fuzz
// targets share these, so a crashing fuzz input replays in the test suite as
// the very same reading.
//
// Input forms:
//   ALQ      the text of the file.
//   CSV      the ten files of a set in the order of T_CsvFile, separated by
//            the byte 0x1E; files after the last part are absent.
//   headers  one mode byte, then the file. Mode bit 0: put the right byte sum
//            into HeaderChk; bit 1: put the right CRC after the first 0x4010
//            word found from offset 64 (so damage reaches past the checks).
//   tokens   a structure type byte (taken modulo 33), a section version
//            byte (modulo 4, plus 1), then a run of data tokens read as one
//            section.
//   store    two bytes: kind (modulo 12, plus 1) and page (modulo 3, plus 1),
//            then the bytes that replace a store file of that kind and page
//            just written with three records.
//   ksf      a show file, read whole through the reading bridge. Before it
//            is read its header checksum, its header CRC and the CRC of every
//            block of every section its directory names are made right
//            (WithRightChecks), so damage reaches past the checks.
//   messages the text of a message file; every token is then looked up.
//   args     the words of a command line after the program name, each ended
//            by a NUL byte (the last one may lack it).
#pragma once

#include <cstdint>
#include <string>

namespace quillary::robust {

constexpr char kCsvFileSeparator = '\x1E';

// Each runs one reading with its store in the current $ALQTMP, using `dir`
// for its input files, and releases the conversion (control block and store)
// before returning the reader's result. Called after ResetEngine, an input
// gives the same reading whatever was read before it.
int RunAlq(const std::string& bytes, const std::string& dir);
int RunCsv(const std::string& bytes, const std::string& dir);
int RunHeaders(const std::string& bytes, const std::string& dir);
int RunTokens(const std::string& bytes, const std::string& dir);
int RunStore(const std::string& bytes, const std::string& dir);
int RunKsf(const std::string& bytes, const std::string& dir);
// Leaves the message table empty.
int RunMessages(const std::string& bytes, const std::string& dir);
int RunArgs(const std::string& bytes, const std::string& dir);

// The engine's global state as a fresh program has it: no conversion, an
// empty store, a clean work area and I/O state, the break flag clear, the
// test channel bridge installed.
void ResetEngine();

// A show file with its header checksum, header CRC and block CRCs made
// right: the checksum of the main header; the CRC after the 0x4010 word that
// ends the header region; in each section that the directory before that
// word names within the file, the CRC after each 0x4010 word that ends a
// block, walking its words from its start. A block ends at the first such
// word whose CRC is right already, else at the first one, so a file whose
// checks are right stays as it is.
std::string WithRightChecks(std::string file);

// Records read back by the last RunStore before it stopped.
extern unsigned storeRecordsRead;

// The header region of a valid show file with every directory slot filled
// (its channel patch included), in the headers input form with mode 0.
std::string ValidHeaders();

// Sorts the keyword table and installs a reading bridge for show files; call
// once before the first reading.
void InitReaders();

} // namespace quillary::robust
