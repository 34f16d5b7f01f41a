/*
 * Shows an HTML help file in a browser that fills the window, checking on each request that the
 * file is readable and reaching a topic through the URL's fragment.
 */
#include "gui/help_window.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

namespace quillary {

HelpWindow::HelpWindow(const std::string& helpFile, QWidget* parent)
    : QWidget(parent, Qt::Window), helpFile_(helpFile), browser_(new QTextBrowser(this)) {
    setObjectName("HelpWindow");
    setWindowTitle("Quillary Help");
    browser_->setObjectName("HelpBrowser");
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 560);
}

bool HelpWindow::ShowTopic(int topic) {
    QString file = QString::fromStdString(helpFile_);
    if (!QFileInfo(file).isReadable()) {
        // The path is escaped because setHtml would read a '<' or '&' in it as markup.
        browser_->setHtml("<p>The help file <b>" + file.toHtmlEscaped() +
                          "</b> cannot be read.</p>");
        return false;
    }
    QUrl url = QUrl::fromLocalFile(file);
    if (topic != 0) url.setFragment(QString("topic%1").arg(topic));
    browser_->setSource(url);
    // Without a fragment the URL names no place in the page, so the view is put at the top
    // explicitly.
    if (topic == 0) browser_->verticalScrollBar()->setValue(0);
    return true;
}

} // namespace quillary
