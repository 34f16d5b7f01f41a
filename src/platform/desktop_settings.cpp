/*
 * Keeps a few choices of the program in a QSettings file. Each access opens its own short-lived
 * QSettings object, whose destructor writes changes out, so no state is held between calls.
 */
#include "platform/desktop_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace quillary {

namespace {

std::unique_ptr<QSettings> Store() {
    return std::make_unique<QSettings>("Kelmar", "Quillary");
}

// Text that is no number, or a negative one, gives the fallback: "7" reads as 7, "-3" and "abc" as
// the fallback.
int ReadIndex(const char* key, int fallback) {
    bool ok = false;
    int value = Store()->value(key).toString().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

} // namespace

std::string QuillarySettings::LastPath() {
    return Store()->value("LastPath").toString().toStdString();
}

void QuillarySettings::SetLastPath(const std::string& path) {
    Store()->setValue("LastPath", QString::fromStdString(path));
}

int QuillarySettings::InputType() {
    return ReadIndex("InputType", 0);
}

void QuillarySettings::SetInputType(int index) {
    Store()->setValue("InputType", QString::number(index));
}

int QuillarySettings::OutputType() {
    return ReadIndex("OutputType", -1);
}

void QuillarySettings::SetOutputType(int index) {
    Store()->setValue("OutputType", QString::number(index));
}

void QuillarySettings::RemoveAll() {
    QString file;
    {
        // The object must be gone before the file is deleted, since it could otherwise still write
        // to it. The name is fetched first, while the object exists.
        auto settings = Store();
        file = settings->fileName();
        settings->clear();
        settings->sync();
    }
    QFile::remove(file);
    // The maker's folder goes too when nothing else of its is left there.
    QDir().rmdir(QFileInfo(file).absolutePath());
}

std::string QuillarySettings::FileName() {
    return Store()->fileName().toStdString();
}

} // namespace quillary
