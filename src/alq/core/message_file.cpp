/*
 * Loads the message file into a sorted table and answers token lookups from it. Each record is
 * checked against the tokens the program knows, its text is stored in a pool, and the table is
 * sorted once the whole file is read, because lookups are binary searches. A token without a
 * loaded text stands for itself, so lookups work before loading and after a failed load. Loading
 * or unloading frees the earlier texts, and pointers obtained from ShGetMessage end with them.
 */
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"

#include "platform/text_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

// Lookups use a sorted copy, so they do not depend on this order. The array size is fixed: with
// too few entries the rest would be null pointers, which the sort in TokensInOrder would pass to
// strcmp.
const char* const TokenList[MESSAGE_TOKEN_COUNT] = {
    "NotFound",
    "LogNoOpen",
    "BadPar",
    "BadCreate",
    "LongMsg",
    "DWFChanList",
    "DWFCue",
    "DWFGroups",
    "DWFSub",
    "DWFDimPatch",
    "DWFFxList",
    "DWFFxStep",
    "DWFProfile",
    "NoInput",
    "BadWrite",
    "Processing",
    "LoggingTo",
    "Completed",
    "Secs",
    "InternErr",
    "LogErr",
    "BreakDet",
    "Reading",
    "Writing",
    "Complete",
    "NoOpen",
    "Break",
    "Chan",
    "Cue",
    "Page",
    "Part",
    "Text",
    "Mode",
    "Up",
    "Down",
    "Wait",
    "UpDelay",
    "Link",
    "Effect",
    "UpProf",
    "Remote",
    "Split",
    "CueLevels",
    "Header",
    "High",
    "Low",
    "Level",
    "Levels",
    "Type",
    "Dir",
    "Step",
    "Control",
    "Group",
    "Macro",
    "Profile",
    "Curve",
    "Sub",
    "Bump",
    "Inhibit",
    "Patch",
    "Help0",
    "Help1",
    "Help2",
    "Help3",
    "Help4",
    "Help5",
    "Help6",
    "Help7",
    "Help8",
    "Help9",
    "Help10",
    "Help11",
    "Help12",
    "Help13",
    "Help14",
    "Help15",
    "Help16",
    "Help17",
    "Help18",
    "Help19",
    "Help20",
    "Help21",
    "Help22",
    "Help23",
    "ErrDONE",
    "ErrQ_MEM",
    "ErrG_MEM",
    "ErrMANY_SUBS",
    "ErrMANY_PARTS",
    "ErrINV_QG_NUM",
    "ErrLARGE_QG_NUM",
    "ErrPAGE",
    "ErrSUB_NUMBER",
    "ErrPART",
    "ErrLONG_RECORD",
    "ErrIDENT",
    "ErrNO_ENDATA",
    "ErrERROR",
    "ErrKEYWORD",
    "ErrSECONDARY",
    "ErrMAN_KEYWORD",
    "ErrCONSOLE",
    "ErrINTEGER",
    "ErrHEX",
    "ErrVALUE",
    "ErrCHAN",
    "ErrDIMMER",
    "ErrLEVEL",
    "ErrHEX_LEVEL",
    "ErrPATCH_SKIP",
    "ErrTIME",
    "ErrSET_VALUE",
    "ErrHIGH_BIT",
    "ErrNP_CHAR",
    "ErrINTERRUPT",
    "ErrWARNING",
    "ErrARG",
    "ErrNO_ARG",
    "ErrMAN_IGNORED",
    "ErrLARGE_HEX",
    "ErrLEVEL3",
    "ErrPRFOCUS",
    "ErrNO_CUENUM",
    "ErrNO_LEVEL",
    "ErrUN_MANUFACT",
    "ErrUN_CONSOLE",
    "ErrEFFECT",
    "ErrPROFILE",
    "ErrMACRO",
    "ErrMACROTEXT",
    "ErrNO_PART",
    "ErrDIMMERNAME",
    "ErrDIMMER6K",
    "ErrDUPLICATE",
    "ErrCUEMACROFX",
    "ErrMEMORY",
    "ErrFILE_ERR",
    "ErrINTFILE",
    "ErrOUTPUT",
    "ErrNO_DISPATCH",
    "ErrDEFAULT",
    "ErrMINLEVEL",
    "ErrFIXTURE",
    "ErrSTEPS",
    "ErrTHRESHOLD",
    "ErrFLAGS",
    "ErrBAD_CSV_REC",
    "ErrBAD_CSV_CL",
    "ErrBAD_CSV_CC",
    "ErrBAD_CSV_GR",
    "ErrBAD_CSV_EL",
    "ErrBAD_CSV_ES",
    "ErrBAD_CSV_EC",
    "ErrBAD_CSV_SL",
    "ErrBAD_CSV_SC",
    "ErrBAD_CSV_PA",
    "ErrUNEX_CALL",
    "Unused",
    "BadFxData",
    "InsuffMem",
    "ClosedOK",
    "StoCreFail",
    "IFCOpenFail",
    "StoIncorrIt",
    "DAssSeek",
    "DAssTell",
    "BadTagRead",
    "IgCue",
    "IgGroup",
    "IgSub",
    "IgPatch",
    "IgEffect",
    "IgProfile",
    "IgMacro",
    "ALQHead1",
    "ALQHead2",
    "ALQHead3",
    "ALQHead4",
    "RecCues",
    "RecGroups",
    "RecSubs",
    "RecEffects",
    "RecMacros",
    "RecProfiles",
    "Abort",
    "Files2Convert",
    "Convert",
    "Help",
    "Converting",
    "Progress",
    "ConvLog",
    "ConvAbort",
    "ConvBusy",
    "PressAbort",
    "NoFiles",
    "Exit",
};

namespace {

// One accepted record: the program's own token and the stored text.
struct MSG_DESCR {
    // Points at the literal in TokenList, not into the line buffer, so it stays valid after the
    // record has been parsed.
    const char* Token;
    // Points into TextPool and is valid until the pool is cleared.
    const char* Text;
};

std::vector<MSG_DESCR> Descriptors; // sorted by token after loading
// A deque leaves its elements in place when it grows at the end. In a vector, growth could move
// the strings, and the Text pointers to short ones stored inside the string object would dangle.
std::deque<std::string> TextPool;   // stable storage of the texts

// A read takes at most this many characters; a longer line is read on as
// the next line.
constexpr std::size_t MSG_LINE_CHARS = 119;

void Reject(const char* why, const char* record) {
    Notice(E_sevWarning, std::string(why) + record + "\n\n");
}

// Parses one record; returns true and fills `d` when it is accepted.
bool ParseRecord(char* record, MSG_DESCR& d) {
    // The token runs to the first blank or tab. In ErrCHAN "W Bad channel" it is 7 characters
    // long; with no blank before the quote, the quote and what follows would become part of the
    // token and the record would be rejected.
    std::size_t tokenLen = std::strcspn(record, " \t");
    std::string token(record, tokenLen);
    const char* own = TokenSearch(token.c_str());
    if (own == nullptr) {
        Reject("Message file record contains unrecognised message token\n", record);
        return false;
    }
    // The search starts behind the separator. A record that is only a token has no separator, and
    // starting one further on would read past its terminating zero.
    const char* open = record[tokenLen] ? std::strchr(record + tokenLen + 1, '"') : nullptr;
    if (open == nullptr) {
        Reject("Cannot find opening \" for message text in message file record\n", record);
        return false;
    }
    // The next quote ends the text, so a text cannot contain a double quote. Two quotes side by
    // side give an accepted, empty text.
    const char* close = std::strchr(open + 1, '"');
    if (close == nullptr) {
        Reject("Cannot find closing \" for message text in message file record\n", record);
        return false;
    }
    // The text is copied because the caller reuses its line buffer for the next record.
    TextPool.emplace_back(open + 1, close);
    d = {own, TextPool.back().c_str()};
    return true;
}

} // namespace

namespace {

bool TokenBefore(const char* a, const char* b) {
    return std::strcmp(a, b) < 0;
}

// TokenList in byte order, made at the first search: loading the message
// file searches once per record, and a search through the list in its own
// order compared about a hundred tokens each time.
const std::array<const char*, MESSAGE_TOKEN_COUNT>& TokensInOrder() {
    static const auto ordered = [] {
        std::array<const char*, MESSAGE_TOKEN_COUNT> tokens{};
        std::copy(std::begin(TokenList), std::end(TokenList), tokens.begin());
        std::sort(tokens.begin(), tokens.end(), TokenBefore);
        return tokens;
    }();
    return ordered;
}

} // namespace

const char* TokenSearch(const char* Token) {
    const auto& tokens = TokensInOrder();
    // lower_bound gives the first token not less than the one sought, which may be a different one
    // or the end, hence both checks. The result is the literal from TokenList, which outlives the
    // caller's string.
    const auto at = std::lower_bound(tokens.begin(), tokens.end(), Token, TokenBefore);
    return at != tokens.end() && std::strcmp(*at, Token) == 0 ? *at : nullptr;
}

void ShUnloadMessageFile() {
    // Both containers are cleared together, as the descriptors point into the pool.
    Descriptors.clear();
    TextPool.clear();
}

int ShLoadMessageFile(const char* FileName) {
    // Clearing comes before the open, so a file that cannot be opened leaves an empty table rather
    // than the earlier texts.
    ShUnloadMessageFile();
    FILE* file = std::fopen(FileName, "r");
    if (file == nullptr) {
        Notice(E_sevWarning, std::string("Unable to open message file ") + FileName + "\n");
        return 1;
    }
    int result = 0;
    char buf[MSG_LINE_CHARS + 1];
    while (quillary::ReadTextLine(file, buf, sizeof buf)) {
        // Cutting the line end makes a blank line empty for the test below and keeps the newline
        // out of a token that stands alone on its line.
        buf[std::strcspn(buf, "\n")] = '\0';
        char* record = buf + std::strspn(buf, " \t");
        if (*record == '\0' || *record == '#') continue;
        MSG_DESCR d;
        // A rejected record has been reported already; it is left out of the count, so it can lead
        // to result 3.
        if (!ParseRecord(record, d)) continue;
        // Accepted records are counted, repeated tokens included. Those beyond 196 are dropped,
        // but reading goes on, so bad records further down are still reported.
        if (Descriptors.size() < MESSAGE_TOKEN_COUNT)
            Descriptors.push_back(d);
        else
            result = 2;
    }
    std::fclose(file);
    if (result == 2) {
        Notice(E_sevWarning,
               std::string("Too many definitions in message file ") + FileName + "\n");
    } else if (Descriptors.size() < MESSAGE_TOKEN_COUNT) {
        Notice(E_sevWarning,
               std::string("Not enough definitions in message file ") + FileName + "\n");
        // As with result 2, the records that were accepted stay loaded and usable.
        result = 3;
    }
    // ShGetMessage relies on this order. The sort is stable, so of several records for one token
    // the first in the file stays in front and is the one found.
    std::stable_sort(
        Descriptors.begin(), Descriptors.end(),
        [](const MSG_DESCR& a, const MSG_DESCR& b) { return std::strcmp(a.Token, b.Token) < 0; });
    return result;
}

const char* ShGetMessage(const char* Token) {
    auto it = std::lower_bound(
        Descriptors.begin(), Descriptors.end(), Token,
        [](const MSG_DESCR& d, const char* t) { return std::strcmp(d.Token, t) < 0; });
    if (it != Descriptors.end() && std::strcmp(it->Token, Token) == 0) return it->Text;
    // Exception compares this pointer with the one it passed in to learn that no text was loaded,
    // so it must be returned as it came, not as a copy.
    return Token;
}
