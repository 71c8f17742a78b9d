#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Book.h"

namespace xq {

// A package path in the form handed to file operations: leading
// separators dropped, every "/" turned into "\", runs of "\" made one.
// A trailing separator stays.  Used as it is for paths inside the package.
std::string ToWindowsPath(std::string_view path);

// ProjectDir + "\" + ProjectName, joined without trimming (the form the
// messages name).
std::string ProjectFolder(const TBook& book);

// Native paths (UTF-8, "/" separators) of the files the run reads and
// writes.  A relative ProjectDir, SplashDir or BgMusic is taken from the
// project file's folder, where an author keeps them beside the book, so
// the package lands in the same place whichever folder the tool was
// started from.

// The absolute folder of the project file (the current folder when the
// path names none), which relative settings are taken from.
std::string ProjectFileFolder(const TBook& book);

// A book's path text (Windows-1251, "\" or "/") in native form.
std::string NativeForm(std::string_view bookPath);

// The package folder: ProjectDir (beside the project file when relative)
// and ProjectName.
std::string PackageFolderPath(const TBook& book);

// The file or folder `inner` (a chapter's Id or Splash, "book.txt", ...)
// inside the package folder.
std::string PackagePath(const TBook& book, std::string_view inner);

// Where a chapter's picture is read: SplashDir + "/" + splash.
std::string PictureSource(const TBook& book, std::string_view splash);
// The same within the picture folder found once, for callers that go
// through every chapter.
std::string PictureFolderPath(const TBook& book);
std::string PictureSource(const std::string& pictureFolder, std::string_view splash);

// The picture field text for a file chosen in the picture picker (native
// path): its place in the picture folder the packager reads, "/"
// separators after a leading "/", Windows-1251.  nullopt when the file
// does not lie inside that folder (whole names compared, links resolved)
// or its name holds a character Windows-1251 lacks.
std::optional<std::string> PictureFieldFor(const TBook& book, const std::string& chosenFile);

// The music file named by BgMusic; empty when there is none.
std::string MusicSource(const TBook& book);

// Archive entry name of a file inside the package: "/" separators, no
// leading separator, UTF-8 (so the phone finds the entry by the decoded
// id).  Empty for a chapter without a picture.
std::string ArchiveEntryName(std::string_view inner);

// A package folder the book may not write to unasked: where it really is
// (links resolved), the reason, "The package folder <folder> is outside
// the book's folder" (UTF-8), and the same without the folder, for lists
// that name it apart.
struct OutsideFolder {
    std::string Folder;
    std::string Reason;
    std::string Message;
};

// The package folder belongs to the book: nullopt when it lies inside the
// project file's folder (or is that folder), compared once links and ".."
// are resolved, passes through no hidden folder (a name starting with ".")
// on the way there, and that folder is not the user's home folder (where a
// stranger's book would reach every hidden folder); else where it leads.
// Nothing may be written there unless the person running the tool agrees.
std::optional<OutsideFolder> PackageFolderOutsideBook(const TBook& book);

// The package folder (native, links on the way resolved) when it is the
// book's own folder or holds it: the run replaces the package folder whole,
// so it refuses such a folder.  nullopt for any other.
std::optional<std::string> PackageFolderHoldingBook(const TBook& book);

// The package folder (native, links on the way resolved) when it is,
// holds or lies inside the picture folder or the music's folder, and which
// ("is the picture folder", "holds the music's folder", ...): the run
// replaces the package folder whole and would write chapters among the
// author's files, so it refuses such a folder.  Lying inside a source
// folder that is or holds the book's own folder is where a package
// belongs, and passes.
struct SourceFolderClash {
    std::string Folder;
    std::string What;
};
std::optional<SourceFolderClash> PackageFolderMeetsSources(const TBook& book);

// The package folder setting (Windows-1251) a new book at projectFile
// (native) is written with: a folder inside the book's folder as a path
// relative to it ("." for the folder itself), anything else as it is.
std::string PackageDirSettingFor(const std::string& projectFile, const std::string& dir);

// True when a chapter's Id or Splash would lead outside the project folder
// (or outside SplashDir): a ".." component, a drive, or a root once the
// "/" that loading puts in front is set aside.
bool LeadsOutside(std::string_view field);

}  // namespace xq
