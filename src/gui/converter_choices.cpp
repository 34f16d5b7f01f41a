/*
 * Keeps the converter's choices in constant tables and applies the text rules around them. An
 * input-type index picks a row through InputTypeAt; the row's file kind selects the output table
 * and its extensions decide which names match. OutputEntries builds the visible list from the
 * index itself, so for indexes 0 to 3 its order must stay in step with the table OutputTable
 * returns. Output names, progress steps and refusal messages are worked out from plain strings.
 */
#include "gui/converter_choices.h"

#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// tolower is undefined for negative values other than EOF, which bytes above 127 become where char
// is signed; hence the cast.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// ".asc" is what other consoles name their ASCII exports. Console sticks
// often carry names in capitals: they are listed so that the user sees them,
// and the log says what to do when the converter refuses one.
const std::vector<T_InputType>& InputTypes() {
    // Built on the first call and kept, so the references InputTypeAt hands out stay valid.
    // OutputEntries tests these positions by number, so moving a row means changing it too.
    static const std::vector<T_InputType> types = {
        {"Kelmar Show Files (*.ksf)", "*.ksf", TYPE_KSF, {"ksf"}},
        {"Ascii Light Cues  (*.alq)", "*.alq", TYPE_ALQ, {"alq", "asc"}},
        {"Ascii Light Cues  (*.txt)", "*.txt", TYPE_ALQ, {"txt"}},
        {"Comma Separated   (*.csv)", "*.csv", TYPE_CSV, {"csv"}},
    };
    return types;
}

const T_InputType& InputTypeAt(int index) {
    const auto& types = InputTypes();
    if (index < 0 || index >= static_cast<int>(types.size())) return types[0];
    return types[static_cast<std::size_t>(index)];
}

const std::vector<TB_FORMAT> TbKsf = {
    {".alq", SH_FORMAT_ALQ}, {".txt", SH_FORMAT_ALQ}, {".csv", SH_FORMAT_CSV}};
const std::vector<TB_FORMAT> TbAlq = {{".ksf", SH_FORMAT_KSF}, {".csv", SH_FORMAT_CSV}};
const std::vector<TB_FORMAT> TbCsv = {
    {".ksf", SH_FORMAT_KSF}, {".alq", SH_FORMAT_ALQ}, {".txt", SH_FORMAT_ALQ}};

const std::vector<TB_FORMAT>& OutputTable(int inputIndex) {
    switch (InputTypeAt(inputIndex).eFileType) {
    case TYPE_ALQ:
        return TbAlq;
    case TYPE_CSV:
        return TbCsv;
    default:
        return TbKsf;
    }
}

std::vector<std::string> OutputEntries(int inputIndex) {
    std::vector<std::string> entries;
    if (inputIndex != 0) entries.emplace_back("Kelmar Show Files (.ksf)");
    // Indexes 1 and 2 both read ALQ text, so neither ALQ extension is offered for them.
    if (inputIndex != 1 && inputIndex != 2) {
        entries.emplace_back("Ascii Light Cues (.alq)");
        entries.emplace_back("Ascii Light Cues (.txt)");
    }
    if (inputIndex != 3) entries.emplace_back("Comma Separated (.csv)");
    return entries;
}

bool MatchesInputType(const std::string& name, int inputIndex) {
    if (quillary::ExtensionDot(name) == std::string::npos) return false;
    const auto& extensions = InputTypeAt(inputIndex).extensions;
    return std::find(extensions.begin(), extensions.end(), Lower(quillary::Extension(name))) !=
           extensions.end();
}

// The first match in list order wins: "show.asc" gives 1 and "SHOW.TXT" gives 2.
std::optional<int> InputTypeOfName(const std::string& name) {
    for (int i = 0; i < static_cast<int>(InputTypes().size()); ++i)
        if (MatchesInputType(name, i)) return i;
    return std::nullopt;
}

std::string OutputPathFor(const std::string& inputPath, const std::string& outExt) {
    auto dot = quillary::ExtensionDot(inputPath);
    if (dot == std::string::npos) return inputPath + ".tmp";
    // The old dot is dropped with the extension, so outExt must bring its own, as the OutExt
    // values do.
    return inputPath.substr(0, dot) + outExt;
}

std::string ShownName(const std::string& name) {
    return name.substr(0, SHOWN_NAME_LENGTH);
}

// The line is "<phase> <name>: <n>% <word>"; the name may hold blanks, so
// the percentage is the last word that ends in '%'.
std::optional<T_ProgressStep> ParseProgressLine(const std::string& text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    auto phaseEnd = text.find(' ', first);
    if (phaseEnd == std::string::npos) return std::nullopt;
    auto percent = text.rfind('%');
    if (percent == std::string::npos || percent <= phaseEnd) return std::nullopt;
    // Walks left from the '%' over its digits. The blank at phaseEnd stops the walk at the latest,
    // so digits - 1 stays inside the text.
    auto digits = percent;
    while (digits > phaseEnd && std::isdigit(static_cast<unsigned char>(text[digits - 1])))
        --digits;
    // Refuses a '%' without digits and one whose digits are joined to other text, such as "x40%"
    // or "-5%".
    if (digits == percent || text[digits - 1] != ' ') return std::nullopt;
    T_ProgressStep step;
    step.sPhase = text.substr(first, phaseEnd - first);
    step.iPercent = std::min(100, std::atoi(text.substr(digits, percent - digits).c_str()));
    return step;
}

std::string NotConvertedLine(const std::string& name, int code) {
    std::string line = "'" + name + "' not converted: ";
    // Answered before ShResultText is asked, so the wording for this code comes from here alone.
    if (code == SH_RESULT_BAD_OUTPUT) return line + "this output type cannot be written yet";
    line += ShResultText(code);
    if (code == SH_RESULT_BAD_INPUT) {
        std::string ext = quillary::Extension(name);
        std::string lower = Lower(ext);
        // The renaming advice appears only when lowering changes the extension and GetFileFormat
        // knows the result; otherwise the accepted endings are listed.
        if (lower != ext && GetFileFormat(("." + lower).c_str()) != SH_FORMAT_INVALID)
            line += "; rename it to " + quillary::BaseName(name) + "." + lower +
                    " (the extension must be in lower case)";
        else
            line += "; the name must end in .alq, .txt, .asc, .ksf or .csv";
    } else if (code == SH_RESULT_CANNOT_WRITE) {
        line += "; check that the folder can be written";
    } else if (code != SH_RESULT_BAD_MASK) {
        // A bad mask gets only its own text, with neither advice nor a code.
        line += " (code " + std::to_string(code) + ", see the lines above)";
    }
    return line;
}
