// xml2quillet-cli: the tool's checks and its packaging run without a window.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/ConsoleView.h"
#include "model/Book.h"
#include "packager/PackagingRun.h"
#include "platform/Encoding.h"
#include "platform/Memory.h"
#include "project/Loader.h"

#ifndef XQ_VERSION
#define XQ_VERSION "0.0.0"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: xml2quillet-cli check [--list] FILE\n"
    "       xml2quillet-cli pack FILE\n"
    "       xml2quillet-cli --help | --version\n"
    "\n"
    "  check FILE     load a project file as File, Open does and print each\n"
    "                 message as 'Title: text'; exit 0 when it loaded cleanly\n"
    "  --list         then print the chapter list, one line per chapter\n"
    "  pack FILE      load FILE as check does, then build the phone package as\n"
    "                 the convert button does, printing each status text as\n"
    "                 'Status: text'; exit 0 when the project was completed.\n"
    "                 Files left out of the package are listed as\n"
    "                 'Warning: file: reason'; the last status names the\n"
    "                 package folder. A relative package folder, picture\n"
    "                 folder or music file is taken from FILE's folder. The\n"
    "                 template quillet.jar is taken from this program's\n"
    "                 folder, else from ../share/xml2quillet or the installed\n"
    "                 data folder\n"
    "\n"
    "The reason behind a failure goes to standard error as\n"
    "'xml2quillet-cli: file: reason'.\n";

int UsageError(const std::string& why) {
    std::cerr << "xml2quillet-cli: " << why << "\n" << kUsage;
    return 2;
}

// File names are used byte for byte, as the system gives them.
std::string SystemPath(const char* arg) { return arg; }

// Ends the process with the book still loaded: handing a 10,000-chapter
// document back to the allocator node by node would cost a tenth of the
// load, for memory the system takes back at once anyway.
[[noreturn]] void ExitWith(int status) {
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
}

int Check(const std::vector<std::string>& args) {
    bool list = false;
    std::string file;
    for (const std::string& arg : args) {
        if (arg == "--list")
            list = true;
        else if (!arg.empty() && arg[0] == '-' && arg != "-")
            return UsageError("unknown option '" + arg + "'");
        else if (!file.empty())
            return UsageError("check takes one FILE");
        else
            file = arg;
    }
    if (file.empty()) return UsageError("check needs a FILE");

    auto book = std::make_unique<xq::TBook>();
    xq::ConsoleView view(std::cout, std::cerr);
    xq::LoadProject(*book, view, SystemPath(file.c_str()));
    if (list) view.PrintList();
    ExitWith(book->ErrorFlag ? 1 : 0);
}

int Pack(const std::vector<std::string>& args) {
    std::string file;
    for (const std::string& arg : args) {
        if (!arg.empty() && arg[0] == '-' && arg != "-")
            return UsageError("unknown option '" + arg + "'");
        if (!file.empty()) return UsageError("pack takes one FILE");
        file = arg;
    }
    if (file.empty()) return UsageError("pack needs a FILE");

    auto book = std::make_unique<xq::TBook>();
    xq::ConsoleView view(std::cout, std::cerr, ::isatty(STDERR_FILENO) ? &std::cerr : nullptr);
    xq::LoadProject(*book, view, SystemPath(file.c_str()));
    bool completed = xq::RunPackaging(*book, view, xq::PackagingOptions{});
    ExitWith(completed ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    xq::KeepFreedMemoryForReuse();
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("no command given");
    const std::string command = args.front();
    args.erase(args.begin());

    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "xml2quillet-cli " << XQ_VERSION << "\n";
        return 0;
    }
    if (command == "check") return Check(args);
    if (command == "pack") return Pack(args);
    return UsageError("unknown command '" + command + "'");
}
