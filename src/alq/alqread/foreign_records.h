// Records of other makers. USITT ASCII files carry each console maker's own
// records, written with "$" (a record that opens an item of its own, with
// secondary records after it) and "$$" (one record). A file that names
// another maker may use names that are also ours ("$Effect 901" of another
// console has nothing to do with our effects), so there every "$" word but
// our secondary keywords is taken as another maker's; a file that names no
// maker keeps ours. What such a record holds is left out: each distinct
// keyword is reported once per file, with the line of its first occurrence.
#pragma once

#include "alq/alqread/key_codes.h"
#include "alq/core/show_items.h"

namespace quillary {

// Whether the file has named a manufacturer other than ours.
bool OtherMakersFile(const T_Control* pControl);

// What the reader makes of a record whose first word is `word`, found in the
// keyword table as `code` (K_NOTFOUND when it is not there): `code` itself
// for a record to be read; K_FOREIGN for another maker's "$" record, which
// is skipped with its secondary records; K_NOTFOUND for a record skipped on
// its own (another maker's "$$" record, or an unknown word, reported as
// ErrKEYWORD).
T_KeyCode ClassifyRecord(T_Control* pControl, const char* word, T_KeyCode code);

// Forgets the keywords reported; called at the start of each read.
void ResetForeignKeywords();

} // namespace quillary
