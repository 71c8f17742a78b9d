#pragma once

#include <string>
#include <string_view>

#include "model/Book.h"

namespace xq {

// A package path in the form handed to file operations: leading
// separators dropped, every "/" turned into "\", runs of "\" made one.
// A trailing separator stays.  Used as it is for paths inside the package.
std::string ToWindowsPath(std::string_view path);

// ToWindowsPath for a full path that begins with a folder setting.  A
// setting that begins at a root ("/home/me/books", "\Books",
// "\\server\share") keeps that root, so the path stays where the setting
// points instead of moving below the current folder.
std::string ToFullPath(std::string_view setting, std::string_view joined);

// ProjectDir + "\" + ProjectName, joined without trimming.
std::string ProjectFolder(const TBook& book);

// The file or folder `inner` of the package: ProjectFolder + "\" + inner.
std::string PackagePath(const TBook& book, std::string_view inner);

// Where a chapter's picture is read: SplashDir + "\" + splash.
std::string PictureSource(const TBook& book, std::string_view splash);

// The music file named by BgMusic; empty when there is none.
std::string MusicSource(const TBook& book);

// Archive entry name of a file inside the package: "/" separators, no
// leading separator, UTF-8 (so the phone finds the entry by the decoded
// id).  Empty for a chapter without a picture.
std::string ArchiveEntryName(std::string_view inner);

// True when a chapter's Id or Splash would lead outside the project folder
// (or outside SplashDir): a ".." component, a drive, or a root once the
// "/" that loading puts in front is set aside.
bool LeadsOutside(std::string_view field);

}  // namespace xq
