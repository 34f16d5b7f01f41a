// quillary: the desktop program that converts lighting console shows.
#include "alq/driver/driver.h"
#include "gui/quillary_app.h"
#include "platform/paths.h"
#include "platform/program_files.h"

int main(int argc, char** argv) {
    // Started from a desktop entry or through PATH, argv[0] names no folder.
    std::string program = quillary::ExecutablePath(argv[0]);
    std::string data = quillary::ProgramDataDirectory(quillary::DirectoryOf(program));
    ShCommonInitialisation((data + "quillary").c_str());

    TQuillaryApp app(argc, argv, program, data);
    if (!app.InitInstance()) return 0;
    return app.exec();
}
