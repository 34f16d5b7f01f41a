// The desktop program: starts the converter dialog in its window, registers
// the program with the desktop on every start, removes that registration
// (and the program's own files, where they are the user's) on request, and
// answers F1 with the help contents and Shift+F1 with context help.
#pragma once

#include "platform/desktop_registration.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class TQuillary;
namespace quillary {
class HelpWindow;
}

// Whether a command-line option asks for removal: its name matches
// "uninstall" without regard to case over the option's own length ("-u",
// "-Uninst", "-uninstall").
bool IsUninstallOption(const std::string& argument);

// The main window: the converter dialog in a window of fixed size.
class TSDIDecFrame : public QMainWindow {
    Q_OBJECT
  public:
    explicit TSDIDecFrame(TQuillary* client);
    TQuillary* Client() const { return client_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    TQuillary* client_;
};

class TQuillaryApp : public QApplication {
    Q_OBJECT
  public:
    // `programPath`: the program's own file; `dataDirectory`: where its
    // message and help files are (ending in '/').
    TQuillaryApp(int& argc, char** argv, std::string programPath, std::string dataDirectory);
    ~TQuillaryApp() override;

    // Reads the command line: a removal request, or registration and the
    // main window (in the folder of a file named on it). Returns false when
    // the program has nothing more to do.
    bool InitInstance();
    // True when the command line asks for removal; any other word names a file.
    bool ProcessCmdLine(const QStringList& arguments);
    void InitMainWindow();

    void RegisterInfo();
    void UnRegisterInfo();
    void UnRegister();

    // Opens the help at its contents (0) or at a control's topic.
    void QuillaryHelp(int topic);
    // Closes the help window when the program may close.
    bool CanClose();

    TSDIDecFrame* MainWindow() const { return frame_.get(); }
    quillary::HelpWindow* Help() const { return help_.get(); }
    bool HelpState = false;   // the help has been opened
    bool ContextHelp = false; // context help is on
    bool Aborted = false;     // removal confirmed: unregister at the end

    // What is registered: the desktop entry template, the MIME package and
    // the icon, from the program's resources.
    static quillary::DesktopFiles RegisteredFiles();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::string programPath_;
    std::string dataDirectory_;
    std::string fileToOpen_;
    std::unique_ptr<TSDIDecFrame> frame_;
    std::unique_ptr<quillary::HelpWindow> help_;
};
