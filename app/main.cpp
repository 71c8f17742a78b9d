// xml2quillet: the desktop tool.

#include <cstring>
#include <iostream>

#include "app/Startup.h"
#include "app/MainForm.h"
#include "platform/Memory.h"

#ifndef XQ_VERSION
#define XQ_VERSION "0.0.0"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: xml2quillet [--help | --version]\n"
    "\n"
    "Opens the main window: File, Open loads a project file, the convert\n"
    "button builds its phone package. Qt's own options (such as -platform)\n"
    "are accepted as well.\n"
    "\n"
    "  --help         print this text and exit\n"
    "  --version      print the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so they work without a display.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "xml2quillet " << XQ_VERSION << "\n";
        return 0;
    }
    xq::KeepFreedMemoryForReuse();
    TApplication application(argc, argv);
    TForm1 mainWindow;
    mainWindow.show();
    return application.exec();
}
