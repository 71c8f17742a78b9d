/*
 * Turns a book's path settings, kept in Windows-1251 with either separator, into native UTF-8
 * paths and archive entry names, and judges where those paths lead. The package, picture and music
 * paths rest on NativeForm and BesideProjectFile. The folder checks resolve links before IsWithin
 * compares two paths, since it compares text alone and would be misled by a link or "..". These
 * checks change nothing on disk: a filled result carries a reason to refuse or ask, and nullopt
 * means none was found.
 */
#include "packager/PackagePaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool StartsWithDrive(std::string_view s) {
    return s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == ':';
}

// A drive counts even without a separator after it, so "c:a" is rooted just as "\a" and "/a" are.
bool IsRooted(std::string_view s) {
    return (!s.empty() && IsSeparator(s[0])) || StartsWithDrive(s);
}

// A native path with every run of "/" made one.
std::string CollapseSeparators(std::string path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path)
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    return out;
}

// A native path from a setting, taken from the project file's folder when
// it is relative.
std::string BesideProjectFile(const TBook& book, const std::string& setting) {
    // Backslashes are turned first, so a setting such as "\music\a.mid" counts as absolute. An
    // empty setting yields the project file's folder with a "/" at its end.
    std::string native = NativeForm(setting);
    if (!native.empty() && native[0] == '/') return CollapseSeparators(native);
    return CollapseSeparators(ProjectFileFolder(book) + "/" + native);
}

// Whether `path` is `folder` or lies inside it (whole names compared).
bool IsWithin(const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    // The "/" at the end keeps "/a/book2" out of "/a/book". The root already ends in one; a second
    // would give "//", which no collapsed path starts with.
    const std::string prefix = folder == "/" ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

// The user's home folder, links resolved; empty when unknown.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : nullptr;
    }
    return home && *home ? ResolvedPath(home) : std::string();
}

// Whether a folder name on the way from the book's folder starts with
// ".": hidden folders hold what programs run or read at their start.
bool PassesHiddenFolder(const std::string& folder, const std::string& bookFolder) {
    // The caller must have checked that folder lies within bookFolder, because the common part is
    // cut off by length alone. For "/b" and "/b/out/.x/p" skip is 3, the rest is "out/.x/p", and
    // the name starting at 4 gives true. The package folder's own name is tested too.
    const size_t skip = bookFolder == "/" ? 1 : bookFolder.size() + 1;
    if (folder.size() <= skip) return false;
    const std::string rest = folder.substr(skip);
    for (size_t start = 0; start < rest.size();) {
        if (rest[start] == '.') return true;
        const size_t slash = rest.find('/', start);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return false;
}

}  // namespace

std::optional<OutsideFolder> PackageFolderOutsideBook(const TBook& book) {
    // A link standing as the package folder is replaced, not written through.
    const std::string folder = ResolvedEntryPath(PackageFolderPath(book));
    const std::string bookFolder = ResolvedPath(ProjectFileFolder(book));
    const char* what = nullptr;
    // The first test that holds supplies the reason. IsWithin has to lead, since
    // PassesHiddenFolder relies on its answer.
    if (!IsWithin(folder, bookFolder))
        what = "is outside the book's folder";
    else if (PassesHiddenFolder(folder, bookFolder))
        what = "lies in a hidden folder";
    else if (bookFolder == HomeFolder())
        what = "lies in the home folder, which is the book's folder";
    if (!what) return std::nullopt;
    return OutsideFolder{folder, "The package folder " + folder + " " + what,
                         std::string("The package folder ") + what};
}

std::optional<std::string> PackageFolderHoldingBook(const TBook& book) {
    const std::string folder = ResolvedEntryPath(PackageFolderPath(book));
    // The arguments are the other way round from PackageFolderOutsideBook: here the book's folder
    // is looked for inside the package folder. A link is exempt because the link itself is
    // replaced.
    if (IsLink(folder) || !IsWithin(ResolvedPath(ProjectFileFolder(book)), folder))
        return std::nullopt;
    return folder;
}

std::optional<SourceFolderClash> PackageFolderMeetsSources(const TBook& book) {
    const std::string folder = ResolvedEntryPath(PackageFolderPath(book));
    if (IsLink(folder)) return std::nullopt;  // replaced, not written through
    const std::string bookFolder = ResolvedPath(ProjectFileFolder(book));
    const std::string music = MusicSource(book);
    const std::pair<const char*, std::string> sources[] = {
        {"the picture folder", PictureFolderPath(book)},
        {"the music's folder", music.empty() ? "" : music.substr(0, music.rfind('/'))}};
    // Equality is tested before containment, because IsWithin is true for equal paths as well and
    // "holds" would be reported instead of "is". With the book in "/b", a package "/b/pics/out"
    // clashes with pictures in "/b/pics", but passes when the picture folder is "/b" itself.
    for (const auto& [what, path] : sources) {
        if (path.empty()) continue;
        const std::string source = ResolvedPath(path);
        if (source == folder) return SourceFolderClash{folder, std::string("is ") + what};
        if (IsWithin(source, folder)) return SourceFolderClash{folder, std::string("holds ") + what};
        // Inside the book's own folder is where a package belongs.
        if (IsWithin(folder, source) && !IsWithin(bookFolder, source))
            return SourceFolderClash{folder, std::string("lies inside ") + what};
    }
    return std::nullopt;
}

std::string PackageDirSettingFor(const std::string& projectFile, const std::string& dir) {
    const std::string native = NativeForm(dir);
    if (native.empty() || native[0] != '/') return dir;
    const size_t last = projectFile.find_last_of('/');
    const std::string bookFolder =
        ResolvedPath(last == std::string::npos ? "" : projectFile.substr(0, last + 1));
    const std::string folder = ResolvedPath(native);
    if (!IsWithin(folder, bookFolder)) return dir;
    if (folder == bookFolder) return ".";
    // For a book in "/b" and a folder "/b/out", skip is 3 and the setting becomes "out". The root
    // has no further "/" to step over, hence 1.
    const size_t skip = bookFolder == "/" ? 1 : bookFolder.size() + 1;
    return Utf8ToCp1251(folder.substr(skip));
}

std::string ProjectFileFolder(const TBook& book) {
    // The cut keeps its "/", so a project file directly under the root gives "/" and not an empty
    // path, which would stand for the current folder.
    const size_t last = book.ProjectFilePath.find_last_of('/');
    return last == std::string::npos ? AbsolutePath("")
                                     : AbsolutePath(book.ProjectFilePath.substr(0, last + 1));
}

// "//pics\\a/" becomes "pics\a\", and a path made of separators alone becomes empty.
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

std::string ProjectFolder(const TBook& book) { return book.ProjectDir + "\\" + book.ProjectName; }

std::string NativeForm(std::string_view bookPath) {
    // Swapping separators after the conversion is sound because UTF-8 never uses the byte of "\"
    // inside a longer character.
    std::string native = Cp1251ToUtf8(bookPath);
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

// ProjectDir may be empty or end in a separator, so the join can double the "/"; collapsing makes
// "out\" and "demo" end in "/out/demo". Links and ".." stay in the result, and callers that
// compare folders resolve them first.
std::string PackageFolderPath(const TBook& book) {
    std::string folder =
        BesideProjectFile(book, book.ProjectDir) + "/" + NativeForm(book.ProjectName);
    return CollapseSeparators(std::move(folder));
}

// Built on the archive's name for the file, so folder and archive agree: "/road/a" is "road/a" in
// both.
std::string PackagePath(const TBook& book, std::string_view inner) {
    return PackageFolderPath(book) + "/" + ArchiveEntryName(inner);
}

std::string PictureFolderPath(const TBook& book) { return BesideProjectFile(book, book.SplashDir); }

std::string PictureSource(const std::string& pictureFolder, std::string_view splash) {
    return pictureFolder + "/" + ArchiveEntryName(splash);
}

std::string PictureSource(const TBook& book, std::string_view splash) {
    return PictureSource(PictureFolderPath(book), splash);
}

std::optional<std::string> PictureFieldFor(const TBook& book, const std::string& chosenFile) {
    const std::string folder = RealPath(PictureFolderPath(book));
    const std::string file = RealPath(chosenFile);
    // When either path comes back empty there is nothing to compare, so no field is offered.
    if (folder.empty() || file.empty()) return std::nullopt;
    // "pics2/a.png" is not inside "pics": the folder's name must end there.
    const std::string prefix = folder == "/" ? folder : folder + "/";
    // The size test also turns away the folder itself, which leaves no name after the prefix. For
    // "/b/pics" and "/b/pics/x/a.png" the field becomes "/x/a.png".
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::size_t lost = 0;
    std::string field = Utf8ToCp1251("/" + file.substr(prefix.size()), lost);
    // A field with a replaced character would no longer name the chosen file.
    if (lost > 0) return std::nullopt;
    return field;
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
    // Just one "/" is set aside: "/start" passes, while "//start", "/\start" and "/c:x" still
    // count as rooted.
    if (!field.empty() && field[0] == '/') field.remove_prefix(1);
    if (IsRooted(field)) return true;
    size_t start = 0;
    // Whole components are compared, so "a..b" passes, but "a/../b" is refused although it would
    // end up inside. The last component has no separator after it and is tested like the others.
    while (start <= field.size()) {
        size_t end = start;
        while (end < field.size() && !IsSeparator(field[end])) ++end;
        if (field.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace xq
