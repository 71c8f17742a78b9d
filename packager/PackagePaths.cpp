#include "packager/PackagePaths.h"

#include "platform/Encoding.h"

namespace xq {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool StartsWithDrive(std::string_view s) {
    return s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == ':';
}

bool IsRooted(std::string_view s) {
    return (!s.empty() && IsSeparator(s[0])) || StartsWithDrive(s);
}

// "\\" for a network share, "\" for any other root, "" otherwise.
std::string RootOf(std::string_view setting) {
    if (setting.empty() || !IsSeparator(setting[0])) return "";
    return setting.size() >= 2 && IsSeparator(setting[1]) ? "\\\\" : "\\";
}

// Relative picture and music settings are taken from the project file's
// folder, where an author keeps them beside the book.
std::string BesideProjectFile(const TBook& book, const std::string& setting) {
    if (IsRooted(setting)) return setting;
    size_t last = book.ProjectFilePath.find_last_of("\\/");
    if (last == std::string::npos) return setting;
    return book.ProjectFilePath.substr(0, last + 1) + setting;
}

}  // namespace

std::string ToWindowsPath(std::string_view path) {
    size_t start = 0;
    while (start < path.size() && IsSeparator(path[start])) ++start;
    std::string out;
    out.reserve(path.size() - start);
    for (size_t i = start; i < path.size(); ++i) {
        if (!IsSeparator(path[i]))
            out += path[i];
        else if (out.empty() || out.back() != '\\')
            out += '\\';
    }
    return out;
}

std::string ToFullPath(std::string_view setting, std::string_view joined) {
    return RootOf(setting) + ToWindowsPath(joined);
}

std::string ProjectFolder(const TBook& book) { return book.ProjectDir + "\\" + book.ProjectName; }

std::string PackagePath(const TBook& book, std::string_view inner) {
    return ToFullPath(book.ProjectDir, ProjectFolder(book) + "\\" + std::string(inner));
}

std::string PictureSource(const TBook& book, std::string_view splash) {
    std::string folder = BesideProjectFile(book, book.SplashDir);
    return ToFullPath(folder, folder + "\\" + std::string(splash));
}

std::string MusicSource(const TBook& book) {
    return book.BgMusic.empty() ? "" : BesideProjectFile(book, book.BgMusic);
}

std::string ArchiveEntryName(std::string_view inner) {
    std::string name = ToWindowsPath(inner);
    for (char& c : name)
        if (c == '\\') c = '/';
    return Cp1251ToUtf8(name);
}

bool LeadsOutside(std::string_view field) {
    if (!field.empty() && field[0] == '/') field.remove_prefix(1);
    if (IsRooted(field)) return true;
    size_t start = 0;
    while (start <= field.size()) {
        size_t end = start;
        while (end < field.size() && !IsSeparator(field[end])) ++end;
        if (field.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace xq
