// The desktop program's saved choices: the last directory, the input type
// and the output type, kept by QSettings("Kelmar", "Quillary") in
// ~/.config/Kelmar/Quillary.conf ($XDG_CONFIG_HOME when set). Values are
// written as strings, as the program has always kept them.
#pragma once

#include <string>

namespace quillary {

class QuillarySettings {
  public:
    // "LastPath": the current directory of the dialog, "" when none is saved.
    static std::string LastPath();
    static void SetLastPath(const std::string& path);
    // "InputType": the input-type index, 0 when none or not a number.
    static int InputType();
    static void SetInputType(int index);
    // "OutputType": the output-type index, -1 when none or not a number.
    static int OutputType();
    static void SetOutputType(int index);
    // Removes every value and the settings file itself.
    static void RemoveAll();
    // The settings file.
    static std::string FileName();
};

} // namespace quillary
