// xml2quillet: the desktop tool.

#include <QTimer>
#include <cstring>
#include <iostream>
#include <string>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "platform/Memory.h"

#ifndef XQ_VERSION
#define XQ_VERSION "0.0.0"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: xml2quillet [--help | --version | FILE]\n"
    "\n"
    "Opens the main window, with the project file FILE when one is given:\n"
    "File, Open loads a project file, the convert button builds its phone\n"
    "package. Qt's own options (such as -platform) are accepted as well.\n"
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
    TApplication application(argc, argv);  // takes Qt's own options out of argv
    if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::cerr << kUsage;
        return 2;
    }
    TForm1 mainWindow;
    mainWindow.show();
    // Once the window is up, as if chosen in File, Open.
    if (argc == 2) {
        const std::string book = argv[1];
        QTimer::singleShot(0, &mainWindow, [&mainWindow, book] { mainWindow.OpenBookFile(book); });
    }
    return application.exec();
}
