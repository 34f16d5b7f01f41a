/*
 * Runs the desktop program from its command line to its exit. InitInstance first looks for a
 * removal request; without one it registers the program and builds the frame around the dialog. A
 * confirmed removal only sets Aborted, and the destructor does the work once the windows are gone.
 * Help requests from the dialog's signal and from the application-wide event filter meet in
 * QuillaryHelp, which creates the help window when it is first needed.
 */
#include "gui/quillary_app.h"

#include "gui/directory_lists.h"
#include "gui/help_window.h"
#include "gui/quillary_dialog.h"
#include "platform/desktop_settings.h"
#include "platform/paths.h"

#include <QCloseEvent>
#include <QFile>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWhatsThis>

#include <cctype>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// Compares the text after one or two dashes with the start of the word: "--un" skips two
// characters and matches "un". A bare "-" or "--" leaves no name and is refused, and "-update"
// fails at its second letter.
bool IsUninstallOption(const std::string& argument) {
    std::string::size_type start = argument.rfind("--", 0) == 0 ? 2 : 1;
    if (argument.empty() || argument[0] != '-' || argument.size() <= start) return false;
    static const std::string word = "uninstall";
    std::string name = argument.substr(start);
    if (name.size() > word.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != word[i]) return false;
    return true;
}

TSDIDecFrame::TSDIDecFrame(TQuillary* client) : client_(client) {
    setObjectName("TSDIDecFrame");
    // CustomizeWindowHint drops the default title bar set, so only the hints listed apply; there
    // is no maximize button, in keeping with the fixed size below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QApplication::applicationName());
    setWindowIcon(QIcon(":/quillary.png"));
    // The main window takes ownership of its central widget, so client_ is a plain pointer that
    // must not be deleted here.
    setCentralWidget(client);
    setFixedSize(client->DialogSize());
}

void TSDIDecFrame::closeEvent(QCloseEvent* event) {
    auto* app = qobject_cast<TQuillaryApp*>(QCoreApplication::instance());
    // The dialog is asked first: if it refuses, the application's CanClose does not run and an
    // open help window stays open.
    if (!client_->CanClose() || (app != nullptr && !app->CanClose())) {
        event->ignore();
        return;
    }
    event->accept();
}

TQuillaryApp::TQuillaryApp(int& argc, char** argv, std::string programPath,
                           std::string dataDirectory)
    : QApplication(argc, argv), programPath_(std::move(programPath)),
      dataDirectory_(std::move(dataDirectory)) {
    setApplicationName("Quillary");
    setWindowIcon(QIcon(":/quillary.png"));
    // A filter on the application object sees events before the widgets they are meant for, so F1
    // works whichever window has the focus.
    installEventFilter(this);
}

// The filter goes first, so events from closing windows no longer reach it. UnRegister comes last,
// when both windows are destroyed.
TQuillaryApp::~TQuillaryApp() {
    removeEventFilter(this);
    help_.reset();
    frame_.reset();
    if (Aborted) UnRegister();
}

bool TQuillaryApp::ProcessCmdLine(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        std::string argument = arguments[i].toStdString();
        if (IsUninstallOption(argument)) return true;
        // The first word without a dash is kept and later ones are ignored; a removal option still
        // wins when it follows a file name.
        if (!argument.empty() && argument[0] != '-' && fileToOpen_.empty()) fileToOpen_ = argument;
    }
    return false;
}

bool TQuillaryApp::InitInstance() {
    if (ProcessCmdLine(arguments())) {
        auto answer = QMessageBox::question(nullptr, "Uninstall Quillary",
                                            "Do you really want to \nuninstall Quillary?",
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Only the answer is recorded. Either way the false below makes main return without
        // entering the event loop, and destroying the application then carries out a confirmed
        // removal.
        Aborted = answer == QMessageBox::Yes;
        return false;
    }
    RegisterInfo();
    InitMainWindow();
    return true;
}

void TQuillaryApp::InitMainWindow() {
    auto* dialog = new TQuillary;
    frame_ = std::make_unique<TSDIDecFrame>(dialog);
    connect(dialog, &TQuillary::helpRequested, this, [this](int topic) { QuillaryHelp(topic); });
    frame_->show();
    if (!fileToOpen_.empty()) dialog->OpenAt(fileToOpen_);
}

quillary::DesktopFiles TQuillaryApp::RegisteredFiles() {
    auto read = [](const char* name) {
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    };
    return {read(":/quillary.desktop.in"), read(":/quillary-mime.xml"), read(":/quillary.png")};
}

void TQuillaryApp::RegisterInfo() {
    std::string dataHome = quillary::DataHome();
    // A failure is reported but does not stop the start, since the result is not passed on.
    int rc = quillary::WriteDesktopRegistration(programPath_, RegisteredFiles(), dataHome);
    if (rc != 0)
        std::fprintf(stderr, "quillary: cannot register with the desktop in %s: error %d\n",
                     dataHome.c_str(), rc);
}

void TQuillaryApp::UnRegisterInfo() {
    quillary::RemoveDesktopRegistration(quillary::DataHome());
    quillary::QuillarySettings::RemoveAll();

    // The program's own files go only from a folder of the user's own; files
    // a package installed belong to the package.
    std::string directory = quillary::DirectoryOf(programPath_);
    struct stat st;
    // The order of the tests matters: st is filled only when stat succeeds, and a folder that
    // cannot be examined keeps its files.
    if (stat(directory.c_str(), &st) != 0 ||
        !quillary::OwnFilesRemovable(directory, st.st_uid, getuid(), quillary::HomeDirectory()))
        return;
    for (const std::string& file : quillary::OwnFilesBeside(programPath_))
        std::remove(file.c_str());
    quillary::StartSelfRemoval(programPath_, getpid());
}

void TQuillaryApp::UnRegister() {
    UnRegisterInfo();
}

void TQuillaryApp::QuillaryHelp(int topic) {
    // Created without a parent, so help_ is its sole owner; later requests reuse the same window.
    if (!help_) help_ = std::make_unique<quillary::HelpWindow>(dataDirectory_ + "quillary.html");
    HelpState = help_->ShowTopic(topic);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

bool TQuillaryApp::CanClose() {
    // Closing only hides the window; the object lives until the destructor resets help_.
    if (HelpState && help_) help_->close();
    return true;
}

namespace {

// The topic of a widget: its own control identifier or its nearest parent's.
int HelpTopicOf(QObject* object) {
    for (; object != nullptr; object = object->parent()) {
        // A property that was never set reads as invalid and the climb goes on, whereas a topic
        // set to 0 ends it and hides the parent's topic.
        QVariant topic = object->property("helpTopic");
        if (topic.isValid()) return topic.toInt();
    }
    return 0;
}

} // namespace

// Returning true ends an event's journey here; each break hands it to the base class and so on to
// its receiver.
bool TQuillaryApp::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends repeated presses; only the first one opens help.
        if (key->key() != Qt::Key_F1 || key->isAutoRepeat()) break;
        if (key->modifiers() & Qt::ShiftModifier) {
            ContextHelp = true;
            QWhatsThis::enterWhatsThisMode();
        } else {
            QuillaryHelp(0);
        }
        return true;
    }
    case QEvent::QueryWhatsThis:
        // Qt asks this to learn whether a widget has context help. Without a topic the question is
        // left to the widget itself.
        if (HelpTopicOf(watched) == 0) break;
        event->accept();
        return true;
    case QEvent::WhatsThis: {
        int topic = HelpTopicOf(watched);
        if (topic == 0) break;
        event->accept();
        ContextHelp = false;
        // Leaving the mode from inside its own event handling would pull the
        // ground from under it.
        QTimer::singleShot(0, this, [] { QWhatsThis::leaveWhatsThisMode(); });
        // Runs before the timer's call above, which waits until control is back in the event loop.
        QuillaryHelp(topic);
        return true;
    }
    case QEvent::LeaveWhatsThisMode:
        ContextHelp = false;
        break;
    default:
        break;
    }
    return QApplication::eventFilter(watched, event);
}
