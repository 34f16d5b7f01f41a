// The main of a desktop test: a private home (HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME and the temporary directory all inside one scratch
// directory) set before the application exists, the message file loaded, and
// the test object run by Qt Test.
#pragma once

#include "alq/driver/driver.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>

namespace quillary::test {

// The scratch home of the running test program.
inline std::string& TestHome() {
    static std::string home;
    return home;
}

inline void UsePrivateHome(const std::string& root) {
    TestHome() = root;
    for (const char* dir : {"/home", "/home/.config", "/home/.local/share", "/tmp", "/run"})
        std::filesystem::create_directories(root + dir);
    std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    for (const char* var : {"ALQTMP", "TEMP", "TMP"}) unsetenv(var);
}

// Answers every message box with its default button while it lives, and
// keeps the text of each.
class BoxAnswerer {
  public:
    BoxAnswerer() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                titles.push_back(box->windowTitle().toStdString());
                box->done(box->defaultButton() ? box->standardButton(box->defaultButton())
                                               : QMessageBox::Ok);
            }
        });
        timer_.start();
    }
    std::vector<std::string> texts;
    std::vector<std::string> titles;

  private:
    QTimer timer_;
};

// Runs the tests of `TestObject` in an application made by `makeApp`.
template <typename TestObject, typename App = QApplication>
int RunGuiTest(int argc, char** argv,
               std::function<std::unique_ptr<App>(int&, char**)> makeApp = nullptr) {
    TempDir root("quillary-gui-test");
    UsePrivateHome(root.Path());
    ShCommonInitialisation(QUILLARY_BIN_DIR "/quillary");
    std::unique_ptr<App> app;
    if constexpr (std::is_constructible_v<App, int&, char**>)
        app = makeApp ? makeApp(argc, argv) : std::make_unique<App>(argc, argv);
    else
        app = makeApp(argc, argv);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace quillary::test
