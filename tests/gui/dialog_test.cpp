// The converter dialog as a user drives it: lists, types, moving between
// folders, converting, aborting, closing while converting, the saved choices.
#include "alq/core/engine_globals.h"
#include "alq/driver/format_entries.h"
#include "gui/log_pane.h"
#include "gui/quillary_app.h"
#include "gui/quillary_dialog.h"
#include "gui_test_main.h"
#include "platform/desktop_settings.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>

using quillary::QuillarySettings;
using quillary::test::BoxAnswerer;
using quillary::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The show-file writer of these tests: records each output it is asked for
// and writes a small file there, so the tests see what the dialog asked of
// the converter whatever show-file writer the build has.
std::vector<std::string> writtenShowFiles;

// The name is recorded before the file is written, so the list keeps the order of the requests.
// The mask goes only into the file's text. The 0 returned is the value a successful conversion
// gives.
int RecordingShowFileWriter(const char* OutFile, uint16_t Options) {
    writtenShowFiles.emplace_back(OutFile);
    std::ofstream(OutFile) << "show file for mask " << Options;
    return 0;
}

// Puts the recording writer in place of the show-file writer while it lives.
class RecordShowFiles {
  public:
    // Clears the shared list first, so a test sees only the outputs of its own conversions. The
    // reader already in place is passed back in with the new writer, so show files can still be
    // read while only their writing is replaced.
    RecordShowFiles() {
        writtenShowFiles.clear();
        FormatEntries own = EntriesOf(SH_FORMAT_KSF);
        old_ = ReplaceEntries(SH_FORMAT_KSF, {own.read, RecordingShowFileWriter});
    }
    // Puts the former entries back however the test ends. A failed QCOMPARE or QVERIFY returns
    // early from the test function, and without this the recording writer would stay in place for
    // the tests that follow.
    ~RecordShowFiles() { ReplaceEntries(SH_FORMAT_KSF, old_); }

  private:
    FormatEntries old_;
};

// The path is joined by the compiler from two adjacent literals, so QUILLARY_SOURCE_DIR must
// itself be a string literal.
const std::string ExampleShow = QUILLARY_SOURCE_DIR "/examples/first-night.alq";

void CopyExample(const std::string& to) {
    fs::copy_file(ExampleShow, to, fs::copy_options::overwrite_existing);
}

// Looks a control up by its object name and type. A missing one ends the whole program: the QtTest
// check macros return without a value, so they cannot be used in a function that returns a
// pointer.
template <typename T> T* Find(TQuillary& dialog, const char* name) {
    T* control = dialog.findChild<T*>(name);
    if (control == nullptr) qFatal("no control %s", name);
    return control;
}

// Replaces the selection rather than adding to it. Each name must match exactly one listed entry,
// so call it after the input type is chosen, since that choice decides which files are listed.
void SelectFiles(TQuillary& dialog, const QStringList& names) {
    auto* files = Find<QListWidget>(dialog, "ConvertFiles");
    files->clearSelection();
    for (const QString& name : names) {
        auto found = files->findItems(name, Qt::MatchExactly);
        if (found.size() != 1) qFatal("no file %s listed", qPrintable(name));
        found[0]->setSelected(true);
    }
}

// Enters a folder with mouse events, not by a direct call, so the list's own double-click handling
// is tested too. Entries are given as displayed, brackets included, as in "[a]" or "[..]".
void DoubleClickDirectory(TQuillary& dialog, const QString& entry) {
    auto* dirs = Find<QListWidget>(dialog, "ConvertDir");
    auto found = dirs->findItems(entry, Qt::MatchExactly);
    if (found.size() != 1) qFatal("no directory entry %s", qPrintable(entry));
    // An entry scrolled out of view has a rectangle outside the viewport, and a click at its
    // centre would miss it.
    dirs->scrollToItem(found[0]);
    QRect rect = dirs->visualItemRect(found[0]);
    // A Qt item view accepts a double click only on the item that was pressed last, so a plain
    // click on the same spot has to come first.
    QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, rect.center());
}

// The search goes on one character after each hit, so overlapping matches count separately: "aa"
// is found twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before each test and
// before each row of a data-driven one. The class is declared in a .cpp file, so its moc output
// has to be included at the end of that file.
class DialogTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void controlsCarryTheirCaptions();
    void listsFollowTheInputType();
    void outputTypesFollowTheInputTypeAndAreSaved_data();
    void outputTypesFollowTheInputTypeAndAreSaved();
    void movesUpAndDownFolders();
    void convertWithoutASelectionShowsABox();
    void convertsASelectedAlqToAShowFileBesideIt();
    void convertsToACsvSetBesideIt();
    void longNameIsShownCutTo20();
    void refusedFileGetsOneLine();
    void repeatedReportsAreCountedPerFile();
    void abortStopsTheBatchAfterTheCurrentFile();
    void closeIsRefusedWhileConverting();
    void opensAtAFileNamedOnTheCommandLine();
    void lastPathIsSavedAndUsed();
    void logKeepsItsNewestLines();

  private:
    // Holds the scratch folder of the current test. init() replaces it, so paths built from it are
    // good for one test only.
    std::unique_ptr<TempDir> dir_;
};

void DialogTest::init() {
    // The settings are wiped first, as wiping them later would also lose the last path set below.
    // That path makes a new dialog open in the scratch folder, and its closing slash matches the
    // form in which the dialog reports its current path. Clearing the global break flag keeps a
    // stop from one test out of the next.
    QuillarySettings::RemoveAll();
    dir_ = std::make_unique<TempDir>("quillary-dialog");
    QuillarySettings::SetLastPath(dir_->Path() + "/");
    bGlobalBreak = 0;
}

void DialogTest::controlsCarryTheirCaptions() {
    TQuillary dialog;
    TQuillaryXfer x = dialog.Transfer();
    QCOMPARE(QString::fromStdString(x.StringConvertFile), QString("Converting"));
    QCOMPARE(QString::fromStdString(x.StringProgress), QString("Progress"));
    QCOMPARE(Find<QPushButton>(dialog, "pConvertButton")->text(), QString("Convert"));
    QCOMPARE(Find<QPushButton>(dialog, "HelpButton")->text(), QString("Help"));
    QCOMPARE(Find<QPushButton>(dialog, "ExitButton")->text(), QString("Exit"));
    // The order of these four types matters to the other tests, which choose them by index: 1 is
    // the .alq input used by most conversions.
    QCOMPARE(x.ConvertType.size(), std::size_t{4});
    QCOMPARE(QString::fromStdString(x.ConvertType[1]), QString("Ascii Light Cues  (*.alq)"));
    QCOMPARE(QString::fromStdString(x.CurrentPath), QString::fromStdString(dir_->Path() + "/"));
    // Every control lies inside the dialog, and the dialog cannot be resized.
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(dialog.rect().contains(child->geometry()), qPrintable(child->objectName()));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
}

// The files hold just an "x", because the lists go by name and nothing is converted here. A CSV
// set is a folder, so it can turn up in either list, depending on the input type.
void DialogTest::listsFollowTheInputType() {
    for (const char* file : {"a.alq", "b.ksf", "c.txt"}) std::ofstream(dir_->File(file)) << "x";
    fs::create_directory(dir_->File("First Night.csv"));
    fs::create_directory(dir_->File("sub"));
    TQuillary dialog;
    auto* type = Find<QComboBox>(dialog, "ConvertType");
    // Each case pairs an index of the input type with the exact list of files expected for it.
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0, {"b.ksf"}}, {1, {"a.alq"}}, {2, {"c.txt"}}, {3, {"First Night.csv"}}};
    for (const auto& [index, files] : cases) {
        type->setCurrentIndex(index);
        TQuillaryXfer x = dialog.Transfer();
        QCOMPARE(x.ConvertFiles, files);
        // The set must be in one list and not in both: it counts as a folder for types 0 to 2, and
        // as an input file for type 3.
        bool setAmongDirectories =
            std::count(x.ConvertDir.begin(), x.ConvertDir.end(), "[First Night.csv]") == 1;
        QCOMPARE(setAmongDirectories, index != 3);
        QCOMPARE(QuillarySettings::InputType(), index);
    }
    // The saved input type is the one a new dialog starts with.
    TQuillary again;
    // The first dialog is still open here, so the type must have been saved when it was chosen,
    // not when the dialog closed. The last case left it at 3.
    QCOMPARE(again.Transfer().ConvertTypeSelection, 3);
}

// Each row gives an input type and how many output types it offers: three for show files and CSV
// sets, two for the text inputs.
void DialogTest::outputTypesFollowTheInputTypeAndAreSaved_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("outputs");
    QTest::newRow("show file") << 0 << 3;
    QTest::newRow("alq") << 1 << 2;
    QTest::newRow("txt") << 2 << 2;
    QTest::newRow("csv") << 3 << 3;
}

void DialogTest::outputTypesFollowTheInputTypeAndAreSaved() {
    QFETCH(int, input);
    QFETCH(int, outputs);
    TQuillary dialog;
    Find<QComboBox>(dialog, "ConvertType")->setCurrentIndex(input);
    TQuillaryXfer x = dialog.Transfer();
    QCOMPARE(static_cast<int>(x.OutputType.size()), outputs);
    // Choosing an input type leaves the first output type selected, and that choice is saved as
    // well.
    QCOMPARE(x.OutputTypeSelection, 0);
    QCOMPARE(QuillarySettings::OutputType(), 0);
    // Takes the last entry, the one whose index depends on the length of the list: 2 for a show
    // file, 1 for an .alq.
    Find<QComboBox>(dialog, "OutputType")->setCurrentIndex(outputs - 1);
    QCOMPARE(QuillarySettings::OutputType(), outputs - 1);
}

// Only the deepest folder holds a file. The list must therefore fill on the way down and be empty
// again after "[..]", which shows that it is read anew with each move.
void DialogTest::movesUpAndDownFolders() {
    fs::create_directories(dir_->File("a/b"));
    std::ofstream(dir_->File("a/b/deep.alq")) << "x";
    TQuillary dialog;
    Find<QComboBox>(dialog, "ConvertType")->setCurrentIndex(1);
    DoubleClickDirectory(dialog, "[a]");
    QCOMPARE(QString::fromStdString(dialog.Transfer().CurrentPath),
             QString::fromStdString(dir_->File("a/")));
    DoubleClickDirectory(dialog, "[b]");
    QCOMPARE(dialog.Transfer().ConvertFiles, std::vector<std::string>{"deep.alq"});
    DoubleClickDirectory(dialog, "[..]");
    TQuillaryXfer x = dialog.Transfer();
    QCOMPARE(QString::fromStdString(x.CurrentPath), QString::fromStdString(dir_->File("a/")));
    QVERIFY(x.ConvertFiles.empty());
    // The path is checked twice, in the transfer record and in the visible field, because the two
    // could drift apart.
    QCOMPARE(Find<QLineEdit>(dialog, "CurrentPath")->text(),
             QString::fromStdString(dir_->File("a/")));
    // The root drive, and "[..]" there stays there.
    DoubleClickDirectory(dialog, "[-/-]");
    DoubleClickDirectory(dialog, "[..]");
    QCOMPARE(QString::fromStdString(dialog.Transfer().CurrentPath), QString("/"));
}

void DialogTest::convertWithoutASelectionShowsABox() {
    // A file is listed but left unselected, so the box must come from the missing selection and
    // not from an empty list.
    std::ofstream(dir_->File("a.alq")) << "x";
    TQuillary dialog;
    Find<QComboBox>(dialog, "ConvertType")->setCurrentIndex(1);
    TQuillaryXfer before = dialog.Transfer();
    // Must exist before the click. The message box is modal and holds up the click until it is
    // closed, and the answerer's timer closes it from inside the box's own event loop.
    BoxAnswerer boxes;
    QTest::mouseClick(Find<QPushButton>(dialog, "pConvertButton"), Qt::LeftButton);
    QCOMPARE(boxes.texts, std::vector<std::string>{"No files selected"});
    QCOMPARE(boxes.titles, std::vector<std::string>{"Quillary"});
    TQuillaryXfer after = dialog.Transfer();
    QCOMPARE(after.ConvertLog, before.ConvertLog);
    QCOMPARE(after.ConvertFiles, before.ConvertFiles);
    // One entry in the folder means that only a.alq is there and no output was made.
    QCOMPARE(std::distance(fs::directory_iterator(dir_->Path()), fs::directory_iterator()), 1);
}

// Runs without the recording writer, so the build's own show-file writer is used and its output
// can be read back.
void DialogTest::convertsASelectedAlqToAShowFileBesideIt() {
    CopyExample(dir_->File("show.alq"));
    TQuillary dialog;
    Find<QComboBox>(dialog, "ConvertType")->setCurrentIndex(1);
    SelectFiles(dialog, {"show.alq"});
    // The bar is back at 0 when the batch ends, so its final value cannot show that it ever moved.
    // The spy counts the changes on the way.
    QSignalSpy progress(Find<QProgressBar>(dialog, "ProgressBar"), &QProgressBar::valueChanged);
    // The log is read straight after this click, so the test relies on the whole conversion
    // running before the click returns.
    QTest::mouseClick(Find<QPushButton>(dialog, "pConvertButton"), Qt::LeftButton);
    std::string log = dialog.Transfer().ConvertLog;
    QVERIFY2(log.find("Processing '" + dir_->File("show.alq") + "'") != std::string::npos,
             log.c_str());
    QVERIFY2(log.find("Completed in") != std::string::npos, log.c_str());
    QVERIFY(fs::file_size(dir_->File("show.ksf")) > 0);
    // The show file reads back as the show: its title names the CSV set.
    QCOMPARE(ShConvertFile(dir_->File("show.ksf").c_str(), nullptr, 0x3F, SH_FORMAT_CSV), 0);
    QVERIFY(fs::is_directory(dir_->File("First Night.csv")));
    // Each phase is logged once, however often its progress moves.
    QCOMPARE(CountOf(log, "Reading...\n"), 1);
    QCOMPARE(CountOf(log, "Writing...\n"), 1);
    QVERIFY(progress.count() > 0);
    QCOMPARE(Find<QProgressBar>(dialog, "ProgressBar")->value(), 0);
    QCOMPARE(dialog.Transfer().ConvertInfo, std::string("show.alq"));
}

void DialogTest::convertsToACsvSetBesideIt() {
    CopyExample(dir_->File("show.alq"));
    TQuillary dialog;
    Find<QComboBox>(dialog, "ConvertType")->setCurrentIndex(1);
    // Has to follow the choice of input type, which sets the output type back to 0. For an .alq
    // input, index 1 is the CSV set.
    Find<QComboBox>(dialog, "OutputType")->setCurrentIndex(1);
    SelectFiles(dialog, {"show.alq"});
    QTest::mouseClick(Find<QPushButton>(dialog, "pConvertButton"), Qt::LeftButton);
    std::string log = dialog.Transfer().ConvertLog;
    QVERIFY2(log.find("Completed in") != std::string::npos, log.c_str());
    QCOMPARE(CountOf(log, "Writing...\n"), 1);
    // The set is named after the show's title, beside the input.
    QVERIFY(fs::is_regular_file(dir_->File("First Night.csv/cuelist.csv")));
}

void DialogTest::longNameIsShownCutTo20() {
    // The stem has 21 letters, a to u, so a cut at 20 loses the "u" and the extension.
    const std::string name = "abcdefghijklmnopqrstu.alq"; // 25 characters
    CopyExample(dir_->File(name));
    RecordShowFiles recording;
    TQuillary dialog;
    Find<QComboBox>(dialog, "ConvertType")->setCurrentIndex(1);
    SelectFiles(dialog, {QString::fromStdString(name)});
    std::vector<QString> shown;
    auto* info = Find<QLineEdit>(dialog, "ConvertInfo");
    // The name is caught while it is on show, during the conversion. Empty texts are skipped, so
    // clearing the field does not count as showing a name.
    connect(info, &QLineEdit::textChanged, info, [&](const QString& text) {
        if (!text.isEmpty()) shown.push_back(text);
    });
    dialog.StartConvert();
    QCOMPARE(shown, std::vector<QString>{"abcdefghijklmnopqrst"});
    // The cut is for display only: the output keeps all 21 letters and merely changes its
    // extension.
    QCOMPARE(writtenShowFiles, std::vector<std::string>{dir_->File("abcdefghijklmnopqrstu.ksf")});
}

// The name differs from an accepted one only in the case of its extension. It is still listed and
// can be selected, and the refusal comes at conversion, with a hint on renaming and without a call
// to the writer.
void DialogTest::refusedFileGetsOneLine() {
    CopyExample(dir_->File("SHOW.ALQ"));
    RecordShowFiles recording;
    TQuillary dialog;
    Find<QComboBox>(dialog, "ConvertType")->setCurrentIndex(1);
    SelectFiles(dialog, {"SHOW.ALQ"});
    dialog.StartConvert();
    std::string log = dialog.Transfer().ConvertLog;
    QCOMPARE(CountOf(log, "'SHOW.ALQ' not converted"), 1);
    QVERIFY2(log.find("rename it to SHOW.alq") != std::string::npos, log.c_str());
    QVERIFY(writtenShowFiles.empty());
}

void DialogTest::repeatedReportsAreCountedPerFile() {
    // Twelve lines with the same bad channel make twelve equal complaints per file: five are shown
    // in full and the other seven are counted in one line.
    std::string show = "Ident 3:0\r\nClear All\r\nCue 1\r\n";
    for (int i = 0; i < 12; ++i) show += "Chan 12345/50\r\n";
    show += "EndData\r\n";
    for (const char* name : {"a.alq", "b.alq"}) quillary::test::WriteFile(dir_->File(name), show);
    RecordShowFiles recording;
    TQuillary dialog;
    Find<QComboBox>(dialog, "ConvertType")->setCurrentIndex(1);
    SelectFiles(dialog, {"a.alq", "b.alq"});
    dialog.StartConvert();
    std::string log = dialog.Transfer().ConvertLog;
    // Each file shows the complaint five times, then one line counts the rest.
    QCOMPARE(CountOf(log, "Invalid channel number  <12345> at line"), 10);
    // The text searched for above ends in "at line", which this summary lacks, so the two counts
    // do not mix. Ten and two are twice the figures for one file; a counter carried over from
    // a.alq would give b.alq fewer full complaints.
    QCOMPARE(CountOf(log, "Invalid channel number  <12345>: 7 more not shown\n"), 2);
}

void DialogTest::abortStopsTheBatchAfterTheCurrentFile() {
    for (const char* name : {"1-one.alq", "2-two.alq", "3-three.alq"})
        CopyExample(dir_->File(name));
    RecordShowFiles recording;
    TQuillary dialog;
    Find<QComboBox>(dialog, "ConvertType")->setCurrentIndex(1);
    SelectFiles(dialog, {"1-one.alq", "2-two.alq", "3-three.alq"});
    auto* button = Find<QPushButton>(dialog, "pConvertButton");
    auto* log = Find<quillary::LogPane>(dialog, "ConvertLog");
    // Abort is pressed as soon as the second file has started; the press
    // reaches the dialog while the converter is reading it.
    bool pressed = false;
    connect(log, &QPlainTextEdit::textChanged, log, [&] {
        // The closing quote ties the match to the log line that names the input file. The flag
        // lets later changes of the log pass without pressing the button again.
        if (!pressed && log->toPlainText().contains("2-two.alq'")) {
            pressed = true;
            // The press is put off until events are next handled, so it does not happen inside the
            // log's own change signal. It can arrive during the batch only because the converter
            // lets events through while it works.
            QTimer::singleShot(0, button, [button] {
                // A failure here leaves only the lambda. The button is then not pressed, and the
                // checks after the batch fail as well.
                QCOMPARE(button->text(), QString("Abort"));
                button->click();
            });
        }
    });
    BoxAnswerer boxes;
    QTest::mouseClick(button, Qt::LeftButton);

    QVERIFY(pressed);
    // The first file was written; the second stopped and was not; the third
    // never started.
    QVERIFY2(writtenShowFiles == std::vector<std::string>{dir_->File("1-one.ksf")},
             dialog.Transfer().ConvertLog.c_str());
    QVERIFY(!fs::exists(dir_->File("2-two.ksf")));
    std::string text = dialog.Transfer().ConvertLog;
    // Only the first file completes. The stopped one must not be reported as done.
    QCOMPARE(CountOf(text, "Completed in"), 1);
    QCOMPARE(CountOf(text, "3-three.alq"), 0);
    // "Conversion aborted" and its newline are 19 characters, and they must end the log. The
    // length is tested first because compare throws when its start lies past the end.
    QVERIFY2(text.size() >= 19 && text.compare(text.size() - 19, 19, "Conversion aborted\n") == 0,
             text.c_str());
    QCOMPARE(boxes.texts, std::vector<std::string>{"Conversion aborted"});
    // After an abort the dialog must be ready for another batch: caption restored, button and file
    // list enabled, and no conversion running.
    QCOMPARE(button->text(), QString("Convert"));
    QVERIFY(button->isEnabled());
    QVERIFY(!dialog.IsConverting());
    QVERIFY(Find<QListWidget>(dialog, "ConvertFiles")->isEnabled());
}

void DialogTest::closeIsRefusedWhileConverting() {
    for (const char* name : {"one.alq", "two.alq"}) CopyExample(dir_->File(name));
    RecordShowFiles recording;
    auto* dialog = new TQuillary;
    TSDIDecFrame frame(dialog);
    frame.show();
    Find<QComboBox>(*dialog, "ConvertType")->setCurrentIndex(1);
    SelectFiles(*dialog, {"one.alq", "two.alq"});
    auto* log = Find<quillary::LogPane>(*dialog, "ConvertLog");
    bool tried = false;
    // Starts as true, the failing value, so the test cannot pass if the states below are never
    // read.
    bool enabledWhileConverting = true;
    connect(log, &QPlainTextEdit::textChanged, log, [&] {
        if (!tried && log->toPlainText().contains("one.alq'")) {
            tried = true;
            // Comes out false only if the file list, the Exit button and the type list are all
            // disabled while Help stays enabled. It is read once, when the first file is named in
            // the log.
            enabledWhileConverting = Find<QListWidget>(*dialog, "ConvertFiles")->isEnabled() ||
                                     Find<QPushButton>(*dialog, "ExitButton")->isEnabled() ||
                                     Find<QComboBox>(*dialog, "ConvertType")->isEnabled() ||
                                     !Find<QPushButton>(*dialog, "HelpButton")->isEnabled();
            // Closing from inside the log's signal would run in the middle of an append, so the
            // attempt waits for the next handling of events.
            QTimer::singleShot(0, &frame, [&frame] { frame.close(); });
        }
    });
    BoxAnswerer boxes;
    dialog->StartConvert();
    QVERIFY(tried);
    QVERIFY(!enabledWhileConverting);
    // Exactly one box is expected, and it is the evidence that the queued close really reached the
    // window during the batch.
    QCOMPARE(boxes.texts, std::vector<std::string>{
                              "A conversion is running\nPress Abort to stop the conversion"});
    QVERIFY(frame.isVisible());
    // The batch went on to its end.
    QCOMPARE(writtenShowFiles.size(), std::size_t{2});
    // Once idle, the window closes.
    QVERIFY(frame.close());
}

void DialogTest::opensAtAFileNamedOnTheCommandLine() {
    fs::create_directory(dir_->File("stick"));
    std::ofstream(dir_->File("stick/SHOW.KSF")) << "x";
    std::ofstream(dir_->File("stick/other.ksf")) << "x";
    TQuillary dialog;
    dialog.OpenAt(dir_->File("stick/SHOW.KSF"));
    TQuillaryXfer x = dialog.Transfer();
    QCOMPARE(QString::fromStdString(x.CurrentPath), QString::fromStdString(dir_->File("stick/")));
    QCOMPARE(x.ConvertTypeSelection, 0);
    // The order ignores case: by byte value "SHOW.KSF" would come first, as capitals sort before
    // small letters. The upper-case extension still counts as a show file. The named file is
    // therefore at index 1, which is the selection checked next.
    QCOMPARE(x.ConvertFiles, (std::vector<std::string>{"other.ksf", "SHOW.KSF"}));
    QCOMPARE(x.ConvertFilesSelection, std::vector<int>{1});
}

void DialogTest::lastPathIsSavedAndUsed() {
    fs::create_directory(dir_->File("sub"));
    {
        // The inner block destroys this dialog before the setting is read, so the path must
        // outlive the dialog that set it.
        TQuillary dialog;
        DoubleClickDirectory(dialog, "[sub]");
    }
    QCOMPARE(QString::fromStdString(QuillarySettings::LastPath()),
             QString::fromStdString(dir_->File("sub/")));
    QCOMPARE(QString::fromStdString(TQuillary().Transfer().CurrentPath),
             QString::fromStdString(dir_->File("sub/")));
    // A saved folder that has gone is not returned to.
    fs::remove(dir_->File("sub"));
    // Says only where the dialog must not open; which folder it falls back to is left open here.
    QVERIFY(TQuillary().Transfer().CurrentPath != dir_->File("sub/"));
}

void DialogTest::logKeepsItsNewestLines() {
    quillary::LogPane log;
    for (int i = 0; i < 300; ++i)
        log.Append(QString("line %1 ").arg(i, 4, 10, QChar('0')) + QString(90, 'x') + "\n");
    QString text = log.toPlainText();
    QVERIFY(text.size() <= quillary::LogPane::MAX_CHARACTERS);
    // The lower bound limits how much may be dropped: the pane stays within 100 characters of its
    // limit, about one line. Starting with "line " shows that the cut falls between lines and not
    // inside one.
    QVERIFY(text.size() > quillary::LogPane::MAX_CHARACTERS - 100);
    QVERIFY(text.startsWith("line "));
    QVERIFY(text.contains("line 0299 "));
    QVERIFY(!text.contains("line 0000 "));
    // Lines are never cut at 99 characters.
    log.Append(QString(150, 'y') + "\n");
    QVERIFY(log.toPlainText().contains(QString(150, 'y')));
}

// No application factory is passed, so RunGuiTest makes a plain QApplication once the private home
// is set up.
int main(int argc, char** argv) {
    return quillary::test::RunGuiTest<DialogTest>(argc, argv);
}

#include "dialog_test.moc"
