// The program's help window: the HTML help file beside the program (or in
// the install prefix's share/quillary/), opened at its contents or at the
// topic of a control, named "topic<identifier>" in the file.
#pragma once

#include <QTextBrowser>
#include <QWidget>

#include <string>

namespace quillary {

class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HelpWindow(const std::string& helpFile, QWidget* parent = nullptr);
    // Shows the contents (topic 0) or a control's topic; false when the
    // help file cannot be read.
    bool ShowTopic(int topic);
    QTextBrowser* Browser() const { return browser_; }

  private:
    std::string helpFile_;
    QTextBrowser* browser_;
};

} // namespace quillary
