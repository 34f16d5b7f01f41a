/*
 * Turns the words of a command line into a CL_ARGS block. ArgProcessClArguments resets the block
 * to its defaults, then sorts each word in turn into a long option, a letter option or a file
 * name, and stops at the first one it cannot accept. Fields set before an error keep their values,
 * so the block is usable only after a return of 0.
 */
#include "alq/driver/cl_args.h"

#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

// The values are positional and must follow the field order of CL_ARGS. The output format starts
// as SH_FORMAT_INVALID, which the driver refuses, and the last value is cue page 1.
const CL_ARGS default_arguments = {"", "", 0, SH_FORMAT_INVALID, 0, 0, 0, 0, 0, 0, 0, 1};

namespace {

// A '/' word is an option only when it cannot be a path.
bool IsOption(const char* word) {
    // A lone "-" is not an option and so counts as a file name.
    if (word[0] == '-') return word[1] != '\0';
    if (word[0] != '/' || word[1] == '\0') return false;
    // "/c" is an option unless a file of that name exists, while "/shows/a.alq" is a name because
    // of its second '/'.
    return std::strchr(word + 1, '/') == nullptr && !quillary::FileExists(word);
}

// A trailing '/' is dropped: shells complete directory names (a CSV set is
// a directory) that way.
std::string CompleteName(const char* word) {
    std::string name = word;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return quillary::CompletePath(name);
}

constexpr std::string_view CUE_PAGE_OPTION = "--cue-page";
constexpr uint32_t CUE_PAGE_MAX = 0xFFFF;

// A cue page: digits only, 1 to CUE_PAGE_MAX.
bool ReadCuePage(std::string_view text, uint16_t* puPage) {
    if (text.empty()) return false;
    uint32_t page = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        // Held just above the limit, so a long number cannot wrap into range.
        page = std::min(page * 10 + static_cast<uint32_t>(c - '0'), CUE_PAGE_MAX + 1);
    }
    // "0012" gives 12; "0" is refused, and so is "70000", which was held at 65536. On refusal
    // *puPage keeps its earlier value.
    if (page < 1 || page > CUE_PAGE_MAX) return false;
    *puPage = static_cast<uint16_t>(page);
    return true;
}

} // namespace

int ArgProcessClOption(const char* opt, CL_ARGS* args) {
    switch (std::toupper(static_cast<unsigned char>(opt[0]))) {
    case '?':
    case 'H':
        args->Help = 1;
        return 0;
    case 'C':
        args->OptionFlags |= OPT_CUES;
        return 0;
    case 'G':
        args->OptionFlags |= OPT_GROUPS;
        return 0;
    case 'S':
        args->OptionFlags |= OPT_SUBS;
        return 0;
    case 'F':
        args->OptionFlags |= OPT_EFFECTS;
        return 0;
    case 'P':
        args->OptionFlags |= OPT_PATCH;
        return 0;
    case 'L':
        args->OptionFlags |= OPT_PROFILES;
        return 0;
    case 'D':
        // Exactly one digit is taken: "d3" sets level 3, while "d" and "d12" are errors. Testing
        // opt[1] first keeps opt[2] from being read past the end of the word.
        if (!std::isdigit(static_cast<unsigned char>(opt[1])) || opt[2] != '\0') return 1;
        args->DiagnosticLevel = opt[1] - '0';
        args->DiagnosticGiven = 1;
        return 0;
    case 'E':
        args->QuitIfExists = 1;
        return 0;
    case 'O':
        if (opt[1] == '\0' || opt[2] != '\0') return 1;
        switch (std::toupper(static_cast<unsigned char>(opt[1]))) {
        case 'A':
            args->OutputFormat = SH_FORMAT_ALQ;
            return 0;
        case 'C':
            args->OutputFormat = SH_FORMAT_CSV;
            return 0;
        case 'S':
            args->OutputFormat = SH_FORMAT_KSF;
            return 0;
        default:
            return 1;
        }
    case 'Q':
        args->QuietMode = 1;
        return 0;
    case 'R':
        args->LogFile = 1;
        return 0;
    case 'V':
        args->Verbose = 1;
        return 0;
    default:
        return 1;
    }
}

int ArgProcessClArguments(int argc, const char* const* argv, CL_ARGS* args) {
    *args = default_arguments;
    int names = 0;
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        std::string_view view = word;
        // Tested before IsOption, which would also accept these words and pass on '-' as the
        // option letter.
        if (view.starts_with("--")) {
            // Long options: --cue-page N or --cue-page=N.
            if (view == CUE_PAGE_OPTION) {
                // The value is the next word whatever it looks like, and ++i keeps the loop from
                // reading it again as a name.
                if (i + 1 >= argc || !ReadCuePage(argv[++i], &args->CuePage)) return 1;
            } else if (!view.starts_with(std::string(CUE_PAGE_OPTION) + "=") ||
                       !ReadCuePage(view.substr(CUE_PAGE_OPTION.size() + 1), &args->CuePage)) {
                return 1;
            }
        } else if (IsOption(word)) {
            if (ArgProcessClOption(word + 1, args) != 0) return 1;
        } else if (names == 0) {
            args->InFilename = CompleteName(word);
            ++names;
        } else if (names == 1) {
            args->OutFilename = CompleteName(word);
            ++names;
        } else {
            return 1;
        }
    }
    // Done after the loop so that "-c -g" selects just cues and groups, while a line without
    // selection letters selects everything.
    if (args->OptionFlags == 0) args->OptionFlags = OPT_ALL;
    return 0;
}
