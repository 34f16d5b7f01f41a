/*
 * Builds the converter window and runs batches of file conversions from it. A change of folder or
 * input type goes through ChangeFileType, which refills both lists from sCurrentPath and then
 * rebuilds the output types through SetOutType. StartConvert hands the selected files one by one
 * to ShConvertFile, and what the converter says meanwhile comes back through the report sink and
 * pQuillary to Report and ShowProgressLine. Logging and progress let Qt handle waiting events, so
 * other members can run while StartConvert is still in its loop; Converting and Abort carry the
 * state between them. The controls must exist before the sink is installed and SetupWindow runs,
 * because both lead to them.
 */
#include "gui/quillary_dialog.h"

#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/repeated_reports.h"
#include "alq/core/report_sink.h"
#include "gui/converter_choices.h"
#include "gui/dialog_units.h"
#include "gui/directory_lists.h"
#include "gui/log_pane.h"
#include "platform/desktop_settings.h"
#include "platform/paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <filesystem>
#include <unistd.h>

namespace {

// The one dialog the converter's reports go to.
TQuillary* pQuillary = nullptr;
// What SetReportSink handed back when the dialog installed its own callbacks; the destructor puts
// it in place again.
ReportSink previousSink;

QString Text(const char* token) {
    return QString::fromUtf8(ShGetMessage(token));
}

QString FromPath(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToPath(const QString& text) {
    return text.toUtf8().toStdString();
}

// "/a" becomes "/a/" and "/a/" stays as it is. An empty path becomes "/", the root, so a caller
// that means the current folder must pass "." instead.
std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The saved folder counts only if it is absolute and still a directory. Otherwise the process's
// current folder is used, and "./" if even that cannot be read. Both filesystem calls report
// failure through ec instead of throwing.
std::string StartDirectory() {
    std::string saved = quillary::QuillarySettings::LastPath();
    std::error_code ec;
    // A saved folder that has gone (a stick taken out) is not returned to.
    if (!saved.empty() && saved[0] == '/' && std::filesystem::is_directory(saved, ec))
        return WithSlash(saved);
    // A successful call clears ec, so an error left by the check of the saved folder does not
    // count here.
    std::string current = std::filesystem::current_path(ec).string();
    return WithSlash(ec || current.empty() ? std::string(".") : current);
}

// Position and size are in dialog units, which units.Rect converts. The control becomes a child of
// parent, so Qt deletes it with the dialog and the destructor frees none of them.
template <typename Control>
Control* Place(QWidget* parent, const quillary::DialogUnits& units, int id, const char* name, int x,
               int y, int width, int height) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(units.Rect(x, y, width, height));
    control->setProperty("helpTopic", id);
    return control;
}

// Entry i is row i, so the selection indexes in TQuillaryXfer can be used on the result directly.
std::vector<std::string> Entries(const QListWidget* list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list->count(); ++i) entries.push_back(ToPath(list->item(i)->text()));
    return entries;
}

std::vector<std::string> Entries(const QComboBox* combo) {
    std::vector<std::string> entries;
    for (int i = 0; i < combo->count(); ++i) entries.push_back(ToPath(combo->itemText(i)));
    return entries;
}

} // namespace

TQuillary::TQuillary(QWidget* parent) : QWidget(parent) {
    setObjectName("TQuillary");
    quillary::DialogUnits units(font());
    dialogSize = units.Size(305, 226);
    setFixedSize(dialogSize);

    using quillary::LogPane;
    StringFiles2Convert =
        Place<QGroupBox>(this, units, IDC_FILES_TO_CONVERT, "StringFiles2Convert", 12, 3, 224, 93);
    CurrentPath = Place<QLineEdit>(this, units, IDC_CURRENT_PATH, "CurrentPath", 16, 14, 215, 12);
    ConvertFiles =
        Place<QListWidget>(this, units, IDC_CONVERT_FILES, "ConvertFiles", 16, 30, 131, 47);
    ConvertDir = Place<QListWidget>(this, units, IDC_CONVERT_DIR, "ConvertDir", 151, 30, 80, 47);
    ConvertType = Place<QComboBox>(this, units, IDC_CONVERT_TYPE, "ConvertType", 16, 81, 100, 12);
    Arrow = Place<QLabel>(this, units, 65535, "Arrow", 120, 83, 10, 9);
    OutputType = Place<QComboBox>(this, units, IDC_OUTPUT_TYPE, "OutputType", 133, 81, 100, 12);
    pConvertButton =
        Place<QPushButton>(this, units, IDC_CONVERT, "pConvertButton", 245, 18, 50, 14);
    HelpButton = Place<QPushButton>(this, units, IDC_HELP, "HelpButton", 245, 44, 50, 14);
    ExitButton = Place<QPushButton>(this, units, IDC_EXIT, "ExitButton", 245, 69, 50, 14);
    StringConvertFile =
        Place<QLabel>(this, units, IDC_CONVERTING, "StringConvertFile", 4, 101, 73, 17);
    ConvertInfo = Place<QLineEdit>(this, units, IDC_CONVERT_INFO, "ConvertInfo", 84, 100, 204, 13);
    StringProgress =
        Place<QLabel>(this, units, IDC_PROGRESS_TEXT, "StringProgress", 3, 121, 77, 13);
    ProgressBar = Place<QProgressBar>(this, units, IDC_PROGRESS, "ProgressBar", 84, 120, 184, 12);
    String_ConvertLog =
        Place<QGroupBox>(this, units, IDC_CONVERT_LOG_FRAME, "String_ConvertLog", 8, 142, 288, 72);
    ConvertLog = Place<LogPane>(this, units, IDC_CONVERT_LOG, "ConvertLog", 12, 152, 280, 58);

    // The group boxes are frames behind the controls they surround.
    StringFiles2Convert->lower();
    String_ConvertLog->lower();
    CurrentPath->setReadOnly(true);
    ConvertInfo->setReadOnly(true);
    ConvertFiles->setSelectionMode(QAbstractItemView::MultiSelection);
    ConvertDir->setSelectionMode(QAbstractItemView::SingleSelection);
    Arrow->setText("-->");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    pConvertButton->setDefault(true);
    pConvertButton->setAutoDefault(true);
    StringConvertFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StringProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(HelpButton, &QPushButton::clicked, this, [this] { BnConvertHelp(); });
    connect(pConvertButton, &QPushButton::clicked, this, [this] { StartConvert(); });
    // The clicked item is not passed on: a double click converts whatever is selected at that
    // moment.
    connect(ConvertFiles, &QListWidget::itemDoubleClicked, this, [this] { StartConvert(); });
    connect(ConvertType, &QComboBox::currentIndexChanged, this, [this] { ChangeFileType(); });
    connect(OutputType, &QComboBox::currentIndexChanged, this, [this] { ChangeOutputType(); });
    connect(ConvertDir, &QListWidget::itemDoubleClicked, this, [this] { DirDblClk(); });
    // Closes the top-level window that holds this widget, not just the widget.
    connect(ExitButton, &QPushButton::clicked, this, [this] { window()->close(); });

    // Has to be set before SetupWindow, which lists this folder.
    sCurrentPath = StartDirectory();

    // The pointer and repeats come before the sink, since Report uses both as soon as a report
    // arrives. The callbacks look up pQuillary at each call, so they do nothing once the
    // destructor has cleared it.
    pQuillary = this;
    repeats = std::make_unique<quillary::RepeatedReports>();
    previousSink = SetReportSink({[](const T_Report& report) {
                                      if (pQuillary) pQuillary->Report(report);
                                  },
                                  [](const char* text) {
                                      if (pQuillary) pQuillary->ShowProgressLine(text);
                                  }});
    SetupWindow();
}

TQuillary::~TQuillary() {
    quillary::QuillarySettings::SetLastPath(sCurrentPath);
    if (pQuillary == this) {
        pQuillary = nullptr;
        SetReportSink(std::move(previousSink));
    }
}

QSize TQuillary::DialogSize() const {
    return dialogSize;
}

void TQuillary::SetupWindow() {
    pConvertButton->setText(Text("Convert"));
    String_ConvertLog->setTitle(Text("ConvLog"));
    StringFiles2Convert->setTitle(Text("Files2Convert"));
    StringConvertFile->setText(Text("Converting"));
    StringProgress->setText(Text("Progress"));
    HelpButton->setText(Text("Help"));
    ExitButton->setText(Text("Exit"));

    // Without the blocker the first addItem would select entry 0 and fire ChangeFileType, which
    // would store 0 as the input type before the saved one is read below. The single call at the
    // end does the work instead.
    QSignalBlocker block(ConvertType);
    ConvertType->clear();
    for (const T_InputType& type : InputTypes()) ConvertType->addItem(type.sEntry);
    int saved = quillary::QuillarySettings::InputType();
    // A saved index past the end of the list, such as 12 with 10 types, falls back to the first
    // type.
    ConvertType->setCurrentIndex(saved < ConvertType->count() ? saved : 0);
    SetOutType(ConvertType->currentIndex());
    ChangeFileType();
}

void TQuillary::ChangeFileType() {
    int index = ConvertType->currentIndex();
    quillary::DirectoryLists lists = quillary::ListDirectory(
        sCurrentPath, index, quillary::HomeDirectory(), quillary::MediaRoots());
    CurrentPath->setText(FromPath(sCurrentPath));
    // Clearing the list also drops the selection, so callers that want a file selected must do it
    // after this method.
    ConvertFiles->clear();
    for (const std::string& name : lists.files) ConvertFiles->addItem(FromPath(name));
    ConvertDir->clear();
    for (const std::string& entry : lists.directories) ConvertDir->addItem(FromPath(entry));
    if (!lists.readable) LogMessage(FromPath("Cannot read the folder '" + sCurrentPath + "'\n"));
    SetOutType(index);
    quillary::QuillarySettings::SetInputType(index);
}

// Each refresh, a change of folder included, puts the output type back to the first entry. The
// blocker keeps the indexes passed through while refilling from being stored; ChangeOutputType
// then stores the final one once.
void TQuillary::SetOutType(int index) {
    {
        QSignalBlocker block(OutputType);
        OutputType->clear();
        for (const std::string& entry : OutputEntries(index)) OutputType->addItem(FromPath(entry));
        OutputType->setCurrentIndex(0);
    }
    ChangeOutputType();
}

void TQuillary::ChangeOutputType() {
    quillary::QuillarySettings::SetOutputType(OutputType->currentIndex());
}

void TQuillary::ChangeDirectory(const std::string& directory) {
    sCurrentPath = WithSlash(directory);
    ChangeFileType();
}

void TQuillary::DirDblClk() {
    QListWidgetItem* item = ConvertDir->currentItem();
    if (item == nullptr) return;
    auto next = quillary::EnterEntry(sCurrentPath, ToPath(item->text()), quillary::HomeDirectory());
    // An entry that leads nowhere leaves the folder and the lists as they were.
    if (!next) {
        ShowBox("Internal error");
        return;
    }
    ChangeDirectory(*next);
}

void TQuillary::OpenAt(const std::string& path) {
    // Trailing slashes are cut before the name is taken, so "/a/b//" is handled as "/a/b"; the
    // size test keeps "/" from becoming empty.
    std::string full = quillary::CompletePath(path);
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    std::string name = quillary::LastComponent(full);
    // The type must be set before ChangeDirectory, because the file list is filtered by it. The
    // blocker avoids listing the old folder first. A name without a matching type keeps the
    // current one.
    if (auto index = InputTypeOfName(name)) {
        QSignalBlocker block(ConvertType);
        ConvertType->setCurrentIndex(*index);
    }
    ChangeDirectory(quillary::DirectoryOf(full));
    for (QListWidgetItem* item : ConvertFiles->findItems(FromPath(name), Qt::MatchExactly)) {
        item->setSelected(true);
        ConvertFiles->setCurrentItem(item);
    }
}

void TQuillary::SetControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{CurrentPath, ConvertFiles, ConvertDir,
                                                            ConvertType, OutputType, ExitButton})
        control->setEnabled(enabled);
}

void TQuillary::StartConvert() {
    // Reached from inside the loop below: a press on the button is handled while the first call is
    // still on the stack.
    if (Converting) {
        // The batch stops after the file in progress; the button stays
        // disabled until it has, so that no second batch starts inside it.
        Abort = true;
        bGlobalBreak = 1;
        pConvertButton->setText(Text("Convert"));
        pConvertButton->setEnabled(false);
        return;
    }
    QList<QListWidgetItem*> selected = ConvertFiles->selectedItems();
    if (selected.isEmpty()) {
        ShowBox(Text("NoFiles"));
        return;
    }
    // Both break flags are reset here, so an abort of an earlier batch does not stop this one.
    Abort = false;
    Converting = true;
    bGlobalBreak = 0;

    int inputIndex = ConvertType->currentIndex();
    const std::vector<TB_FORMAT>& table = OutputTable(inputIndex);
    int outIndex = OutputType->currentIndex();
    // An index of -1 (empty combo box) or one beyond the table selects row 0, so the table must
    // have at least one row.
    const TB_FORMAT& out =
        table[outIndex >= 0 && outIndex < static_cast<int>(table.size()) ? outIndex : 0];

    // In list order, whatever order they were picked in.
    std::vector<std::string> names;
    // The names are copied as text, so the loop below holds no list items while events are
    // handled.
    for (int i = 0; i < ConvertFiles->count(); ++i)
        if (ConvertFiles->item(i)->isSelected())
            names.push_back(ToPath(ConvertFiles->item(i)->text()));

    pConvertButton->setText(Text("Abort"));
    SetControlsEnabled(false);
    ConvertLog->clear();

    for (const std::string& name : names) {
        if (Abort) break;
        // Plain joining works because sCurrentPath ends in '/': "/shows/" and "one" give
        // "/shows/one".
        std::string input = sCurrentPath + name;
        std::string output = OutputPathFor(input, out.OutExt);
        ConvertInfo->clear();
        ConvertInfo->setText(FromPath(ShownName(name)));
        int code = ShConvertFile(input.c_str(), output.c_str(), 0x3F, out.FileType);
        // Logged before the next file starts, so the counts stand with their own file. They go
        // straight to Message, since Report would put them through Admit again.
        for (const T_Report& counted : repeats->Finish()) Message(counted.sText.c_str());
        // A failed file is logged and the batch goes on with the next.
        if (code != 0) LogMessage(FromPath(NotConvertedLine(name, code) + "\n"));
    }

    // Also true when the press came during the last file and nothing was left to skip.
    if (Abort) {
        LogMessage(Text("ConvAbort") + "\n");
        ShowBox(Text("ConvAbort"));
    }
    ShowProgress(0);
    // Cleared only after the last call that handles events, so a press during the box or
    // ShowProgress takes the abort branch and cannot start a second batch inside this one.
    Converting = false;
    pConvertButton->setText(Text("Convert"));
    pConvertButton->setEnabled(true);
    SetControlsEnabled(true);
}

void TQuillary::BnConvertHelp() {
    emit helpRequested(0);
}

bool TQuillary::CanClose() {
    if (!Converting) return true;
    ShowBox(Text("ConvBusy") + "\n" + Text("PressAbort"));
    return false;
}

void TQuillary::Report(const T_Report& report) {
    // A report that is not admitted is left out of the log here; StartConvert logs what Finish
    // returns after each file.
    if (repeats->Admit(report)) Message(report.sText.c_str());
}

void TQuillary::Message(const char* text) {
    LogMessage(QString::fromUtf8(text ? text : ""));
}

void TQuillary::ShowProgressLine(const char* text) {
    auto step = ParseProgressLine(text ? text : "");
    if (step) {
        ProgressBar->setValue(step->iPercent);
        // With phase "Load" at 10 and then 20 percent, the bar moves twice but "Load..." is logged
        // once. The global ::Message needs its colons, as the member of that name would hide it.
        std::string phase = step->sPhase + "...\n";
        if (phase != sLastPhase) {
            sLastPhase = phase;
            ::Message(0, phase.c_str());
        }
    } else {
        // A line that does not parse, the empty one included, ends the phase. Forgetting it lets
        // the next file log its first phase even if it has the same name.
        ProgressBar->setValue(0);
        sLastPhase.clear();
    }
    DispatchWaiting();
}

void TQuillary::LogMessage(const QString& text) {
    ConvertLog->Append(text);
    DispatchWaiting();
}

void TQuillary::ShowProgress(int percent) {
    ProgressBar->setValue(percent);
    DispatchWaiting();
}

// Handles what is queued and returns without waiting for more. Button presses run in here, so each
// caller must expect members and controls to have changed when it returns.
void TQuillary::DispatchWaiting() {
    QCoreApplication::processEvents();
}

// exec returns only when the box is dismissed. Shown by CanClose during a batch, it holds up the
// conversion until then, as both share this thread.
void TQuillary::ShowBox(const QString& text) {
    QMessageBox box(QMessageBox::Warning, "Quillary", text, QMessageBox::Ok, this);
    box.setObjectName("QuillaryBox");
    box.exec();
}

TQuillaryXfer TQuillary::Transfer() const {
    TQuillaryXfer xfer;
    xfer.ConvertLog = ToPath(ConvertLog->toPlainText());
    xfer.ConvertInfo = ToPath(ConvertInfo->text());
    xfer.ConvertType = Entries(ConvertType);
    xfer.ConvertTypeSelection = ConvertType->currentIndex();
    xfer.ConvertFiles = Entries(ConvertFiles);
    for (int i = 0; i < ConvertFiles->count(); ++i)
        if (ConvertFiles->item(i)->isSelected()) xfer.ConvertFilesSelection.push_back(i);
    // Taken from the member and not from the line edit, so the path is not converted to QString
    // and back.
    xfer.CurrentPath = sCurrentPath;
    xfer.ConvertDir = Entries(ConvertDir);
    xfer.OutputType = Entries(OutputType);
    xfer.OutputTypeSelection = OutputType->currentIndex();
    xfer.StringConvertFile = ToPath(StringConvertFile->text());
    xfer.StringProgress = ToPath(StringProgress->text());
    return xfer;
}
