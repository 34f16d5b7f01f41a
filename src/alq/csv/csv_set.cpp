/*
 * Holds the fixed texts of a CSV set and works out where the set lies on disk. The name tables
 * serve both directions: the writers index them with an enum value, the decoders search them for a
 * name. CsvSetDirectory derives the set's directory from a path and a show title, and CsvFilePath
 * adds one file of the set to it.
 */
#include "alq/csv/csv_set.h"

#include "alq/core/show_items.h"
#include "platform/paths.h"

#include <cstring>

// The quotes belong to the text, since OutLevels copies it into a row as it is.
const char* const yes_str = "\"yes\"";
const char* const no_str = "\"no\"";

const char* const LevTypeNames[LEV_TYPE_COUNT] = {"Normal", "Negative", "Random", "Alternate",
                                                  "InvNorm"};
const char* const TypeNames[TYPE_COUNT] = {"Chase", "Build"};
const char* const DirnNames[DIRN_COUNT] = {"Forward", "Reverse", "Bounce", "Random"};

namespace {

struct T_CsvFileDef {
    const char* name;
    const char* header;
};

// Indexed by T_CsvFile, so the entries have to follow the order of that enum. The headers carry no
// line end.
const T_CsvFileDef CsvFiles[CSV_FILE_COUNT] = {
    {"cuelist", "\"Cue\",\"Part\",\"Text\",\"UpTime\",\"UpDelay\",\"DownTime\",\"DownDelay\","
                "\"Wait\",\"CrossFade\",\"Link\",\"LoopCount\",\"ProfileUp\",\"ProfileDown\","
                "\"Remote\",\"Effect\",\"Macro\",\"SplitFader\""},
    {"cuelev", "\"Cue\",\"Part\",\"Channel\",\"Level\",\"Blocked\",\"Preset\""},
    {"grplev", "\"Group\",\"Channel\",\"Level\",\"Preset\""},
    {"grplist", "\"Group\",\"Text\""},
    {"sublist", "\"Submaster\",\"Text\",\"TimeUp\",\"TimeDown\",\"BumpInd\",\"BumpOut\","
                "\"BumpQuickLoad\",\"BumpNone\",\"OverRange\",\"Effect\",\"Group\",\"Macro\","
                "\"Inhibit\""},
    {"sublev", "\"Submaster\",\"Channel\",\"Level\",\"Preset\""},
    {"fxlist", "\"Effect\",\"Text\",\"LevelType\",\"EffectType\",\"Direction\",\"Steptime\","
               "\"Up\",\"Dwell\",\"Down\",\"Lo\",\"High\""},
    {"fxstep", "\"Effect\",\"Step\",\"Steptime\",\"Up\",\"Dwell\",\"Down\",\"Lo\",\"High\""},
    {"fxlev", "\"Effect\",\"Step\",\"Channel\",\"Level\",\"Preset\""},
    {"patch", "\"Patch\",\"Mux\",\"Channel\",\"Min\",\"Max\",\"Profile\",\"6k/12k\",\"Fixture\","
              "\"Threshold\",\"Steps\",\"MuxIn\",\"SwapPanTilt\",\"InvPan\",\"InvTilt\","
              "\"First\",\"Last\""},
};

bool IsBlank(char c) {
    return c == ' ';
}

} // namespace

const char* CsvFileName(T_CsvFile file) {
    return CsvFiles[file].name;
}

const char* CsvHeader(T_CsvFile file) {
    return CsvFiles[file].header;
}

namespace quillary {

// A title " Act 1/2 " gives "Act 1_2". One made only of spaces gives an empty name, which
// CsvSetDirectory takes as no title.
std::string SafeTitle(const char* sTitle) {
    std::string name(sTitle, strnlen(sTitle, TITLE_SIZE - 1));
    for (char& c : name) {
        // Bytes from 0x80 up are negative where char is signed; without the cast they would count
        // as below 0x20 and UTF-8 letters would turn into underscores.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
    }
    std::string::size_type first = 0;
    while (first < name.size() && IsBlank(name[first])) ++first;
    std::string::size_type last = name.size();
    while (last > first && IsBlank(name[last - 1])) --last;
    name = name.substr(first, last - first);
    if (name == "." || name == "..") return "";
    return name;
}

std::string CsvSetDirectory(const std::string& fname, const char* sTitle) {
    // A directory name may come with a trailing '/'; the set is the
    // directory itself, not something inside it.
    std::string name = fname;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const std::string title = SafeTitle(sTitle);
    if (title.empty()) return name;
    // A titled set lies beside the given path, not inside it. DirectoryOf has to supply the
    // separator, as none is added here.
    return DirectoryOf(name) + title + ".csv";
}

std::string CsvFilePath(const std::string& setDir, T_CsvFile file) {
    return setDir + "/" + CsvFileName(file) + ".csv";
}

} // namespace quillary
