// The conversion log: a read-only text that keeps at most 10,000 characters;
// past that, the oldest lines give way, so a long batch still shows its end.
#pragma once

#include <QPlainTextEdit>

namespace quillary {

class LogPane : public QPlainTextEdit {
    Q_OBJECT
  public:
    static constexpr int MAX_CHARACTERS = 10000;

    explicit LogPane(QWidget* parent = nullptr);
    // Appends `text` at the end ("\n" ends a line) and shows the end.
    void Append(const QString& text);
};

} // namespace quillary
