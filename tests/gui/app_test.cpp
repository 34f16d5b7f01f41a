// The application: its command line, its registration with the desktop
// (written in a private home for a copy of the program in a folder of its
// own), removal, and help.
#include "gui/help_window.h"
#include "gui/quillary_app.h"
#include "gui/quillary_dialog.h"
#include "gui_test_main.h"
#include "platform/desktop_registration.h"
#include "platform/desktop_settings.h"
#include "support/test_support.h"

#include <QTest>
#include <QWhatsThis>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using quillary::test::ReadFile;
using quillary::test::TestHome;
using quillary::test::WriteFile;

namespace {

// Ends in a slash, so that file names can be appended directly.
std::string ProgramFolder() {
    return TestHome() + "/prog/";
}

// A copy of the built program with the files that stand beside it.
void InstallCopy() {
    // An existing folder is accepted and existing files are replaced, so this can run again after
    // a test has removed the files.
    fs::create_directories(ProgramFolder());
    for (const char* file : {"quillary", "quillary.msg", "quillary.html"})
        fs::copy_file(std::string(QUILLARY_BIN_DIR) + "/" + file, ProgramFolder() + file,
                      fs::copy_options::overwrite_existing);
    WriteFile(ProgramFolder() + "readme.txt", "read me\n");
}

// The cast is unchecked; it holds because main has RunGuiTest create a TQuillaryApp.
TQuillaryApp* App() {
    return static_cast<TQuillaryApp*>(QCoreApplication::instance());
}

// The pid of a process that has ended.
pid_t EndedProcess() {
    // Waiting for the child also reaps it, so its pid no longer names a process and anything that
    // waits for its end can go on at once.
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

// Qt Test runs the slots in the order declared, all with one application object. The registration
// test deletes the installed files, so a later test that needs them calls InstallCopy again.
class AppTest : public QObject {
    Q_OBJECT
  private slots:
    // Fills the table for the slot of the same name without _data, which then runs once per row.
    // The two names must be changed together.
    void uninstallOptions_data();
    void uninstallOptions();
    void commandLineNamesAFile();
    void ownFilesRemovable_data();
    void ownFilesRemovable();
    void execArgumentIsQuoted();
    void registrationIsWrittenTwiceAlikeAndRemoved();
    void selfRemovalDeletesTheProgramAndItsFolder();
    void messageFileStaysForTheCommandLineProgram();
    void helpKeys();
};

void AppTest::uninstallOptions_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("removal");
    // The accepted rows are beginnings of "uninstall" in either case after one dash, or the whole
    // word after two. A letter that departs from the word, or one beyond its end, makes the
    // argument something else.
    QTest::newRow("-u") << "-u" << true;
    QTest::newRow("-Uninst") << "-Uninst" << true;
    QTest::newRow("-uninstall") << "-uninstall" << true;
    QTest::newRow("-UNINSTALL") << "-UNINSTALL" << true;
    QTest::newRow("--uninstall") << "--uninstall" << true;
    QTest::newRow("too long") << "-uninstallx" << false;
    QTest::newRow("other letters") << "-unx" << false;
    QTest::newRow("dash alone") << "-" << false;
    QTest::newRow("a file") << "uninstall" << false;
}

void AppTest::uninstallOptions() {
    QFETCH(QString, argument);
    QFETCH(bool, removal);
    QCOMPARE(IsUninstallOption(argument.toStdString()), removal);
    // The option stands behind a file name here, so it must be found there too. A result of true
    // means that removal was asked for.
    QCOMPARE(App()->ProcessCmdLine({"quillary", "/shows/a.ksf", argument}), removal);
}

void AppTest::commandLineNamesAFile() {
    QVERIFY(!App()->ProcessCmdLine({"quillary", "-x", "/shows/a.ksf"}));
}

void AppTest::ownFilesRemovable_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("owned");
    QTest::addColumn<bool>("removable");
    // Two things must hold: the folder belongs to the user, and it lies in a place where a user
    // unpacks programs. System folders, the home folder and /tmp themselves are refused even when
    // the owner matches.
    QTest::newRow("unpacked in home") << "/home/me/quillary/" << true << true;
    QTest::newRow("scratch folder") << "/tmp/x/" << true << true;
    QTest::newRow("another user's") << "/home/me/quillary/" << false << false;
    QTest::newRow("package") << "/usr/bin/" << true << false;
    QTest::newRow("local prefix") << "/usr/local/bin" << true << false;
    QTest::newRow("opt") << "/opt/quillary/bin/" << true << false;
    QTest::newRow("root") << "/" << true << false;
    QTest::newRow("home itself") << "/home/me/" << true << false;
    QTest::newRow("tmp itself") << "/tmp/" << true << false;
    // The path starts inside the home folder but resolves to /usr/bin, so comparing only its
    // beginning would give the wrong answer.
    QTest::newRow("dots") << "/home/me/../../usr/bin/" << true << false;
}

void AppTest::ownFilesRemovable() {
    QFETCH(QString, directory);
    QFETCH(bool, owned);
    QFETCH(bool, removable);
    // The two ids agree for an owned folder and differ otherwise.
    QCOMPARE(
        quillary::OwnFilesRemovable(directory.toStdString(), 1000, owned ? 1000 : 1001, "/home/me"),
        removable);
}

void AppTest::execArgumentIsQuoted() {
    QCOMPARE(QString::fromStdString(quillary::DesktopExecArgument("/opt/my shows/quillary")),
             QString("\"/opt/my shows/quillary\""));
    // A desktop entry is unescaped twice, once as a string and once as a quoted Exec argument. The
    // backslash put before $ and the quote is therefore written as two, and a backslash in the
    // path becomes four. A percent sign is doubled because a single one starts a field code such
    // as %f.
    QCOMPARE(QString::fromStdString(quillary::DesktopExecArgument("/a/$x\"100%\\q")),
             QString("\"/a/\\\\$x\\\\\"100%%\\\\\\\\q\""));
}

void AppTest::registrationIsWrittenTwiceAlikeAndRemoved() {
    InstallCopy();
    const std::string dataHome = TestHome() + "/home/.local/share";
    quillary::RegistrationPlaces places = quillary::PlacesIn(dataHome);
    App()->RegisterInfo();
    std::vector<std::string> first;
    for (const std::string& file : {places.desktopEntry, places.mimePackage, places.icon}) {
        QVERIFY2(fs::is_regular_file(file), file.c_str());
        first.push_back(ReadFile(file));
    }
    // The quoted path must be that of the installed copy; %f is where the desktop puts the file
    // being opened.
    QVERIFY(first[0].find("Exec=\"" + ProgramFolder() + "quillary\" %f\n") != std::string::npos);
    QVERIFY(first[0].find("MimeType=application/x-kelmar-show;") != std::string::npos);
    QVERIFY(first[1].find("<glob pattern=\"*.ksf\"/>") != std::string::npos);
    QVERIFY(first[1].find("<glob pattern=\"*.alq\"/>") != std::string::npos);
    // A PNG file begins with one other byte and then these three letters.
    QCOMPARE(first[2].substr(1, 3), std::string("PNG"));

    // With one file missing, a second registration has to restore it and write the other two just
    // as before.
    fs::remove(places.icon);
    App()->RegisterInfo();
    std::vector<std::string> second;
    for (const std::string& file : {places.desktopEntry, places.mimePackage, places.icon})
        second.push_back(ReadFile(file));
    QCOMPARE(second, first);

    // Storing a path makes the settings file exist, so that its absence after UnRegisterInfo
    // proves a removal.
    quillary::QuillarySettings::SetLastPath("/somewhere/");
    QVERIFY(fs::exists(quillary::QuillarySettings::FileName()));
    App()->UnRegisterInfo();
    for (const std::string& file : {places.desktopEntry, places.mimePackage, places.icon})
        QVERIFY2(!fs::exists(file), file.c_str());
    QVERIFY(!fs::exists(quillary::QuillarySettings::FileName()));
    QVERIFY(quillary::QuillarySettings::LastPath().empty());
    for (const char* file : {"quillary.msg", "quillary.html", "readme.txt"})
        QVERIFY2(!fs::exists(ProgramFolder() + file), file);
    // The program itself goes once this process has ended: its removal
    // script waits in the private temporary folder.
    QVERIFY(fs::exists(ProgramFolder() + "quillary"));
    std::vector<std::string> scripts;
    for (const auto& entry : fs::directory_iterator(TestHome() + "/tmp"))
        if (entry.path().filename().string().rfind("quillary-remove-", 0) == 0)
            scripts.push_back(ReadFile(entry.path()));
    // There must be exactly one script, and it can still be read because it waits for this very
    // process. kill -0 sends no signal; it only tests whether the pid exists.
    QCOMPARE(scripts.size(), std::size_t{1});
    QVERIFY(scripts[0].find("kill -0 " + std::to_string(getpid())) != std::string::npos);
    QVERIFY(scripts[0].find("rm -f -- '" + ProgramFolder() + "quillary'") != std::string::npos);
}

void AppTest::selfRemovalDeletesTheProgramAndItsFolder() {
    // The apostrophe and the blank in the name test the quoting inside the shell script.
    const std::string folder = TestHome() + "/it's mine/";
    fs::create_directories(folder);
    WriteFile(folder + "quillary", "program");
    // The process to wait for has already ended, so the script can delete at once.
    QCOMPARE(quillary::StartSelfRemoval(folder + "quillary", EndedProcess()), 0);
    // The script runs as a process of its own, so the result is polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!fs::exists(folder), 10000);
    // The script removed itself too.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::none_of(fs::directory_iterator(TestHome() + "/tmp"), fs::directory_iterator(),
                     [](const fs::directory_entry& e) {
                         // The script from the registration test may still be waiting in the same
                         // folder, so only one that names this test's folder counts. Inside single
                         // quotes the shell needs the apostrophe written as '\'', which is the
                         // text searched for.
                         return e.path().filename().string().find("quillary-remove-") == 0 &&
                                ReadFile(e.path()).find("it'\\''s mine") != std::string::npos;
                     }),
        10000);
}

void AppTest::messageFileStaysForTheCommandLineProgram() {
    const std::string folder = TestHome() + "/both/";
    fs::create_directories(folder);
    // The folder is still empty, so the list is made of names that belong to the program, not of
    // files found.
    std::vector<std::string> alone = quillary::OwnFilesBeside(folder + "quillary");
    QVERIFY(std::count(alone.begin(), alone.end(), folder + "quillary.msg") == 1);
    WriteFile(folder + "quillary-cli", "program");
    // The command line program beside it needs the message file too, so that file drops off the
    // list while the help page stays on it.
    std::vector<std::string> shared = quillary::OwnFilesBeside(folder + "quillary");
    QVERIFY(std::count(shared.begin(), shared.end(), folder + "quillary.msg") == 0);
    QVERIFY(std::count(shared.begin(), shared.end(), folder + "quillary.html") == 1);
}

void AppTest::helpKeys() {
    // Brings back the help page, which the registration test has deleted.
    InstallCopy();
    App()->InitMainWindow();
    TSDIDecFrame* frame = App()->MainWindow();
    QVERIFY(frame != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QCOMPARE(frame->windowTitle(), QString("Quillary"));
    // Equal limits mean that the window cannot be resized.
    QCOMPARE(frame->minimumSize(), frame->maximumSize());

    QTest::keyClick(frame, Qt::Key_F1);
    QVERIFY(App()->Help() != nullptr);
    QVERIFY(App()->Help()->isVisible());
    QVERIFY(App()->HelpState);
    QVERIFY(App()->Help()->Browser()->toPlainText().contains("Converting a show"));

    QTest::keyClick(frame, Qt::Key_F1, Qt::ShiftModifier);
    // The application's own flag and Qt's What's This mode must change together, both on entering
    // and on leaving with Escape.
    QVERIFY(App()->ContextHelp);
    QVERIFY(QWhatsThis::inWhatsThisMode());
    QTest::keyClick(frame, Qt::Key_Escape);
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    QVERIFY(!App()->ContextHelp);

    // In context help, a click on a control opens its topic.
    QTest::keyClick(frame, Qt::Key_F1, Qt::ShiftModifier);
    auto* convert = frame->findChild<QWidget*>("pConvertButton");
    QTest::mouseClick(convert, Qt::LeftButton);
    QTRY_VERIFY(!QWhatsThis::inWhatsThisMode());
    QVERIFY(App()->Help()->Browser()->source().fragment() == "topic103");
    // The click was used up by the help: it chose the topic and did not press the button.
    QVERIFY(!frame->Client()->IsConverting());

    // Closing the program closes its help.
    QVERIFY(frame->close());
    QVERIFY(!App()->Help()->isVisible());
}

int main(int argc, char** argv) {
    // The copy is installed before the application is created, and the application is given the
    // copy's path as its own. Registration and removal therefore act on the test home and leave
    // the built program alone.
    return quillary::test::RunGuiTest<AppTest, TQuillaryApp>(argc, argv, [](int& c, char** v) {
        InstallCopy();
        return std::make_unique<TQuillaryApp>(c, v, ProgramFolder() + "quillary", ProgramFolder());
    });
}

#include "app_test.moc"
