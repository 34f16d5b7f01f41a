// The converter dialog: the user browses to a directory, picks the input type
// (which filters the file list), one or more files and the output type, and
// presses Convert; each file is converted beside itself. The log shows what
// the converter reports, the progress bar the current phase, and the Convert
// button turns into Abort while a batch runs.
//
// The batch runs on the window's own thread: every log line and progress
// step lets the window handle what is waiting (a press on Abort or Help, a
// repaint), and while it runs every control but Abort and Help is disabled,
// so neither the directory nor the selection can change under it. The
// converter reaches the one dialog through the report sink it installs.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "alq/core/report_sink.h"

#include <memory>
#include <string>
#include <vector>

namespace quillary {
class LogPane;
class RepeatedReports;
} // namespace quillary

// The dialog's controls by identifier; context help names its topics by them.
enum T_QuillaryControl : int {
    IDC_EXIT = 1,
    IDC_HELP = 9,
    IDC_CONVERT_FILES = 101,
    IDC_FILES_TO_CONVERT = 102,
    IDC_CONVERT = 103,
    IDC_CURRENT_PATH = 104,
    IDC_PROGRESS = 105,
    IDC_CONVERT_INFO = 106,
    IDC_CONVERT_LOG = 107,
    IDC_CONVERT_LOG_FRAME = 108,
    IDC_CONVERT_TYPE = 109,
    IDC_OUTPUT_TYPE = 110,
    IDC_CONVERT_DIR = 111,
    IDC_CONVERTING = 113,
    IDC_PROGRESS_TEXT = 114,
};

// The contents of the dialog's controls, in control order.
struct TQuillaryXfer {
    std::string ConvertLog;
    std::string ConvertInfo;
    std::vector<std::string> ConvertType; // entries of the list
    int ConvertTypeSelection = -1;
    std::vector<std::string> ConvertFiles;
    std::vector<int> ConvertFilesSelection;
    std::string CurrentPath; // always ends in '/'
    std::vector<std::string> ConvertDir;
    std::vector<std::string> OutputType;
    int OutputTypeSelection = -1;
    std::string StringConvertFile;
    std::string StringProgress;
};

class TQuillary : public QWidget {
    Q_OBJECT
  public:
    // The dialog in the saved directory ("LastPath"), or in the current one.
    explicit TQuillary(QWidget* parent = nullptr);
    // Saves the current directory as "LastPath".
    ~TQuillary() override;

    // Captions, the input types and the saved input type, then the lists.
    void SetupWindow();
    // Fills both lists for the current directory and input type.
    void ChangeFileType();
    // Offers the output types of an input-type index.
    void SetOutType(int index);
    void ChangeOutputType();
    // Moves to the selected entry of the directory list.
    void DirDblClk();
    // Converts the selected files, or aborts the running batch.
    void StartConvert();
    // Shows the help contents.
    void BnConvertHelp();
    // False while a batch runs (after saying so in a box).
    bool CanClose();

    // Moves to the folder of `path` under the input type that lists it and
    // selects it (a file named on the command line).
    void OpenAt(const std::string& path);
    // Moves to `directory` (ending in '/') and refreshes the lists.
    void ChangeDirectory(const std::string& directory);

    // A report of the converter; repeated ones are counted, not shown.
    void Report(const T_Report& report);
    // A line of the converter's log; `text` ends with "\n".
    void Message(const char* text);
    // A progress line of the converter, or "" at the end of a conversion.
    void ShowProgressLine(const char* text);
    void LogMessage(const QString& text);
    void ShowProgress(int percent);

    TQuillaryXfer Transfer() const;
    bool IsConverting() const { return Converting; }
    QSize DialogSize() const;

  signals:
    void helpRequested(int topic);

  private:
    void SetControlsEnabled(bool enabled);
    void ShowBox(const QString& text);
    void DispatchWaiting();

    QGroupBox* StringFiles2Convert;
    QLineEdit* CurrentPath;
    QListWidget* ConvertFiles;
    QListWidget* ConvertDir;
    QComboBox* ConvertType;
    QLabel* Arrow;
    QComboBox* OutputType;
    QPushButton* pConvertButton;
    QPushButton* HelpButton;
    QPushButton* ExitButton;
    QLabel* StringConvertFile;
    QLineEdit* ConvertInfo;
    QLabel* StringProgress;
    QProgressBar* ProgressBar;
    QGroupBox* String_ConvertLog;
    quillary::LogPane* ConvertLog;

    bool Converting = false; // a batch is running
    bool Abort = false;      // the user asked it to stop
    std::string sCurrentPath;
    std::string sLastPhase; // the phase last logged from a progress line
    // The same complaint is shown a few times per file, then counted.
    std::unique_ptr<quillary::RepeatedReports> repeats;
    QSize dialogSize;
};
