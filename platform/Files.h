#pragma once

#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xq {

// The file services of the tool.  Every path given to them is native: the
// bytes the system names the file with (UTF-8 on Linux), "/" separators.
// A file name chosen in a dialog or given on the command line is used as
// it is; the packager turns the book's Windows-1251 names into native ones
// before they come here.

// A failed file service: what was done, the file (native) and the system's
// reason (UTF-8).
class FileError : public std::exception {
public:
    FileError(std::string action, std::string file, std::string reason);
    // "<action> '<file>': <reason>" in Windows-1251, like every message of
    // the core; characters without a Windows-1251 form show as "?".
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& File() const { return file_; }
    const std::string& Reason() const { return reason_; }
    // "<file>: <reason>", UTF-8: the detailed text of a box, or a line on
    // standard error.
    std::string Details() const { return file_ + ": " + reason_; }

private:
    std::string file_;
    std::string reason_;
    std::string message_;
};

// The system's word for an errno value, UTF-8.
std::string SystemReason(int err);

// What a file of this mode is, in words: "folder", "FIFO", "character
// device", "block device", "socket", "link" or "regular file".
std::string FileTypeName(mode_t mode);

// Why a file of this mode is refused where a regular file is needed:
// "not a regular file: FIFO".
std::string NotRegularReason(mode_t mode);

// Throws FileError for the file with the system's reason for err.
[[noreturn]] void ThrowFileError(std::string_view action, std::string_view file, int err);

bool FileExists(std::string_view path);    // a regular file (links followed)
bool FolderExists(std::string_view path);  // a folder (links followed)

// Whole file into memory; throws FileError.
std::string ReadWholeFile(std::string_view path);

// The bytes of a regular file of at most maxBytes.  Anything else (a
// folder, a FIFO, a device, a larger file) throws FileError saying so
// before a byte is read: a FIFO would block and a device never end.
std::string ReadRegularFile(std::string_view path, std::uint64_t maxBytes);

// The first bytes of a regular file (at most `count`; fewer when it is
// shorter) and its whole size; refuses anything else as ReadRegularFile
// does.  Without throwing: false with the system's reason instead, for
// callers that look at thousands of files that may be missing.
bool TryReadRegularFileStart(std::string_view path, std::size_t count, std::string& head,
                             std::uint64_t& size, std::string& reason);

// A regular file open for reading parts of it in any order, so that a
// large file is walked without holding it; refuses anything else as
// ReadRegularFile does.  Throws FileError.
class RegularFileReader {
public:
    explicit RegularFileReader(std::string_view path);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    std::uint64_t Size() const { return size_; }
    // Up to `count` bytes from `offset`; fewer at the end of the file.
    std::string ReadAt(std::uint64_t offset, std::size_t count) const;

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The size of a regular file (links followed); nullopt for anything else.
std::optional<std::uint64_t> RegularFileSize(std::string_view path);

// The path with every link, "." and ".." resolved; empty when it does not
// exist.
std::string RealPath(std::string_view path);

// The file a chain of links at the path ends at (the path itself when no
// link stands there); a relative link counts from its own folder.  Throws
// FileError for a chain that never ends.
std::string LinkTarget(std::string_view path);

// Why the user may not replace the file at the path (links followed): the
// system's error number, 0 when they may or no file is there.  The owner's
// missing write bit refuses even root, who could write past it.
int WriteRefusal(std::string_view path);

// Where a path leads, absolute, once every link on the way is followed
// and "." and ".." are taken away, whether or not it exists: the real path
// of its deepest existing ancestor with the rest, as creating the rest
// would make it.  A link leading nowhere is followed as written.
std::string ResolvedPath(std::string_view path);
// The same for the folders on the way only: a link standing at the path
// itself is not followed, so the result names that entry.
std::string ResolvedEntryPath(std::string_view path);

// Writes the bytes to a new file beside the target, flushes it and renames
// it into place, so a failure never leaves the old file damaged; the
// rights of the replaced file are kept.  A link at the path is replaced,
// not followed: callers that mean its target pass LinkTarget's.  For the
// files an author keeps.
void WriteFileAtomic(std::string_view path, std::string_view bytes);
// The same, with the rights of the file rightsOf (when it exists) in place
// of those of the replaced file: a copy of a book is as private as the book.
void WriteFileAtomic(std::string_view path, std::string_view bytes, std::string_view rightsOf);

// Where a file the author keeps (the book, its word list) is written:
// the end of the chain of links at the path.  Throws FileError ("Can't
// write file") when what stands there is not a regular file, or is one the
// user may not replace (WriteRefusal).  Nothing there: the path's target.
std::string AuthorFileTarget(std::string_view path);

// Writes a file of a package: whatever stands at the name (a link, a hard
// link, an older copy) is removed and a new file is created there, so a
// link is replaced, never followed, and the other names of a hard link
// keep their bytes.  A regular file with one name that holds these bytes
// already is left alone, so a repeated run rewrites only what changed.
// Throws FileError; a failure may leave the file incomplete (the next run
// makes it again).
void WritePackageFile(std::string_view path, std::string_view bytes);

// Gives the file at `existing` the second name `path` when it is a regular
// file with a single name that holds exactly these bytes; false (nothing
// done) otherwise.  A package built again keeps its unchanged files so.
bool LinkIfHolding(std::string_view existing, std::string_view bytes, std::string_view path);

// Creates one folder; its parent must exist.  Throws FileError.
void CreateFolder(std::string_view path);

// True when a link stands at the path (not followed).
bool IsLink(std::string_view path);

// Size of a regular file; throws FileError.
std::uint64_t FileSize(std::string_view path);

// Renames a file, replacing what stands at the target; throws FileError.
void MoveFileReplacing(std::string_view from, std::string_view to);

// Removes a file or link; a missing one is no failure.  Throws FileError.
void RemoveFile(std::string_view path);

// Swaps two entries of one file system in one step (both must exist);
// false when the file system cannot, leaving both as they were.  Throws
// FileError for any other failure.
bool ExchangeEntries(std::string_view first, std::string_view second);

// Renames a file or folder to a name where nothing stands; throws FileError.
void MoveEntry(std::string_view from, std::string_view to);

// Removes a folder with everything inside it, never following a link (a
// link at the path is removed itself); a missing one is no failure.
// Throws FileError.
void RemoveTree(std::string_view path);

// Gives the entry `from` (a link not followed) a second name `to` on the
// same file system; a regular file is copied where the file system has no
// hard links.  Throws FileError.
void LinkOrCopyEntry(std::string_view from, std::string_view to);

// Names of the entries of a folder (without "." and ".."); empty when it
// cannot be read.
std::vector<std::string> FolderEntries(std::string_view path);

// The file a path names (links followed), to tell whether two paths are
// the same file.
struct FileIdentity {
    dev_t Device;
    ino_t Inode;
    bool operator==(const FileIdentity& o) const { return Device == o.Device && Inode == o.Inode; }
};
std::optional<FileIdentity> IdentityOf(std::string_view path);
// The same without following a link in the last place.
std::optional<FileIdentity> IdentityOfEntry(std::string_view path);

// Refuses a file a command is to write its result to, before anything is
// built: throws FileError ("Can't write file") when out names the input
// (links followed: the same device and inode) or stands as anything but a
// regular file (a folder, a FIFO, a device, a socket), or is a file the
// user may not write (WriteRefusal: a read-only file).  A missing out, or
// one whose state cannot be told, is left to the write to judge.
void CheckOutputFile(std::string_view out, std::string_view input);

// The absolute form of a path: relative ones are taken from the current
// folder; nothing is resolved or followed.
std::string AbsolutePath(std::string_view path);

// The folder of the running program, without a trailing separator.
std::string GetExeDir();

// The folder part of a program's full file name, as GetExeDir takes it:
// everything before the last separator ("/" or "\"), where a separator in
// the last place does not count; empty when there is none or it comes first.
std::string ExeDirOf(std::string_view fileName);

}  // namespace xq
