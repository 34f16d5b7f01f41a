// What the converter dialog offers and decides, without any window: the input
// types with the files they list, the output types offered for each, the
// output name of a file, the name shown while it converts, and the phase of a
// progress line.
#pragma once

#include "alq/driver/driver.h"

#include <optional>
#include <string>
#include <vector>

// The kind of input an input type reads.
enum T_FileType : int {
    TYPE_KSF = 1,
    TYPE_ALQ = 2,
    TYPE_CSV = 3,
};

struct T_InputType {
    const char* sEntry;                  // the text of the input-type list
    const char* sPattern;                // the pattern the entry names
    T_FileType eFileType;                // the kind of input
    std::vector<std::string> extensions; // file extensions listed, any case
};

// The four input types, in list order; the index is the saved "InputType".
const std::vector<T_InputType>& InputTypes();
// The input type of an index; an index outside the list counts as the show file.
const T_InputType& InputTypeAt(int index);

// One output type: its extension (with the dot) and the format written.
struct TB_FORMAT {
    const char* OutExt;
    E_SH_FORMAT FileType;
};

extern const std::vector<TB_FORMAT> TbKsf;
extern const std::vector<TB_FORMAT> TbAlq;
extern const std::vector<TB_FORMAT> TbCsv;

// The output table of an input-type index.
const std::vector<TB_FORMAT>& OutputTable(int inputIndex);
// The output-type entries offered for an input-type index, in list order.
std::vector<std::string> OutputEntries(int inputIndex);

// Whether a file name is listed under an input type: its extension is one of
// the type's, in any case.
bool MatchesInputType(const std::string& name, int inputIndex);
// The input-type index for a file or CSV set named on the command line, or
// nothing when no input type lists it.
std::optional<int> InputTypeOfName(const std::string& name);

// The output path of an input path: the part from the last '.' of its last
// component replaced by `outExt`, or ".tmp" appended when it has none.
std::string OutputPathFor(const std::string& inputPath, const std::string& outExt);

// The name shown while a file converts: at most its first 20 characters.
std::string ShownName(const std::string& name);
constexpr std::size_t SHOWN_NAME_LENGTH = 20;

// A progress line ("Reading show.alq:  40% complete") read as its phase word
// and percentage; nothing for a line without a percentage (the empty line
// at the end of a conversion).
struct T_ProgressStep {
    std::string sPhase;
    int iPercent = 0;
};
std::optional<T_ProgressStep> ParseProgressLine(const std::string& text);

// One line for the log when a file was not converted: which file, why, and
// what to do about it.
std::string NotConvertedLine(const std::string& name, int code);
