#include "gui/log_pane.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quillary {

LogPane::LogPane(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Long lines wrap at the pane's width: nothing of a line is hidden.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LogPane::Append(const QString& text) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);

    // The document counts one separator more than its text holds.
    int excess = document()->characterCount() - 1 - MAX_CHARACTERS;
    if (excess > 0) {
        // Whole lines go, up to and including the one holding the last
        // character that must go; only a single line longer than the whole
        // log is cut inside itself.
        QTextBlock block = document()->findBlock(excess - 1);
        int cut = block.next().isValid() ? block.position() + block.length() : excess;
        QTextCursor front(document());
        front.setPosition(0);
        front.setPosition(cut, QTextCursor::KeepAnchor);
        front.removeSelectedText();
    }
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace quillary
