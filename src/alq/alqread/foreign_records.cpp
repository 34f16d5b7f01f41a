/*
 * Sorts each record by its first word and the maker named so far; GetKeyCode returns the result as
 * the record's key code. Skipped foreign words pass through one set shared by the whole read,
 * which ResetForeignKeywords must empty before the next.
 */
#include "alq/alqread/foreign_records.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"

#include <cctype>
#include <set>
#include <string>

namespace quillary {

namespace {

// The foreign keywords reported in this read, in capitals.
std::set<std::string> reported;

void ReportOnce(T_Control* pControl, const char* word) {
    std::string key = word;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // insert tells whether the key is new, so "$Foo" and "$FOO" give one report, in the first
    // spelling.
    if (reported.insert(key).second) AlqReport(pControl, ErrMAN_KEYWORD, word);
}

} // namespace

bool OtherMakersFile(const T_Control* pControl) {
    return pControl->eManufact != E_ManufactNone && pControl->eManufact != E_ManufactKelmar;
}

T_KeyCode ClassifyRecord(T_Control* pControl, const char* word, T_KeyCode code) {
    const bool bMakers = word[0] == '$';
    if (code != K_NOTFOUND) {
        // Our secondary keywords keep their own check (UseMSKeys) in every file.
        if (!bMakers || !OtherMakersFile(pControl) ||
            (code & KEY_CLASS_MASK) == KEY_CLASS_SECONDARY)
            return code;
    } else if (!bMakers || pControl->eManufact == E_ManufactKelmar) {
        // Unlike foreign words, these are reported at every occurrence.
        AlqReport(pControl, ErrKEYWORD, word);
        return K_NOTFOUND;
    }
    ReportOnce(pControl, word);
    return word[1] == '$' ? K_NOTFOUND : K_FOREIGN;
}

void ResetForeignKeywords() {
    reported.clear();
}

} // namespace quillary
