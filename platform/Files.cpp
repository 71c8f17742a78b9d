/*
 * Wraps the POSIX file calls for paths taken as they are, and turns failures into FileError or, in
 * the functions meant for probing, into a false, empty or absent result. OpenRegularFile refuses
 * FIFOs, devices and folders before the first read and hands on an open descriptor. Writing has
 * two routes: WriteFileAtomic swaps in a flushed temporary file, while WritePackageFile creates
 * the name anew and keeps a file that holds the same bytes. Link handling differs by function:
 * some follow links to the file, others act on the entry itself, and that choice decides what a
 * caller changes.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Encoding.h"

namespace xq {
namespace {

// An open descriptor, closed when it goes out of scope unless Close was
// called (which reports the failure of the close).
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Hands the descriptor over; it is no longer closed here.
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // 0 on success, else errno.
    int Close() {
        int fd = fd_;
        // Cleared before the close: whatever close returns, the destructor must not close the
        // number again, as it may by then belong to another file.
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// 0 on success, else errno.
int WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

// Reads until the end of the file (or until `expected` bytes when given,
// and one more to see that the file did not grow).
std::string ReadAll(int fd, std::string_view path, std::optional<uint64_t> expected = {}) {
    std::string bytes;
    if (expected) bytes.reserve(static_cast<size_t>(*expected));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("Can't read file", path, errno);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        // With 100 expected bytes, a read that brings the total to 101 ends here, so a file that
        // keeps growing cannot fill the memory.
        if (expected && bytes.size() > *expected) ThrowFileError("Can't read file", path, EFBIG);
    }
    return bytes;
}

// True when the open file, of the given size, holds exactly the bytes.
bool HoldsBytes(int fd, uint64_t size, std::string_view bytes) {
    if (size != bytes.size()) return false;
    std::string held(bytes.size(), '\0');
    size_t got = 0;
    while (got < held.size()) {
        ssize_t n = ::pread(fd, held.data() + got, held.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return held == bytes;
}

enum class Standing { Nothing, TheseBytes, Other };

// What stands at the name: nothing, a regular file with a single name
// that holds the bytes already, or anything else.
Standing WhatStands(const std::string& path, std::string_view bytes) {
    // O_NOFOLLOW makes a link at the name fail to open and so count as Other, and O_NONBLOCK keeps
    // a FIFO without a writer from holding up the open.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) return errno == ENOENT ? Standing::Nothing : Standing::Other;
    struct stat st;
    // A second hard link rules a file out even when the bytes match, because a change through the
    // other name would show here too.
    const bool same = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                      HoldsBytes(fd.get(), static_cast<uint64_t>(st.st_size), bytes);
    return same ? Standing::TheseBytes : Standing::Other;
}

// The umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
// 022 the result is 0644.
mode_t DefaultFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// The message is built from file_ and reason_, as the parameters have been moved from by then;
// this needs both members declared before message_ in the class. The message is Windows-1251,
// while the two parts stay as given.
FileError::FileError(std::string action, std::string file, std::string reason)
    : file_(std::move(file)),
      reason_(std::move(reason)),
      message_(Utf8ToCp1251(action + " '" + file_ + "': " + reason_)) {}

std::string SystemReason(int err) { return std::strerror(err); }

std::string FileTypeName(mode_t mode) {
    if (S_ISREG(mode)) return "regular file";
    if (S_ISDIR(mode)) return "folder";
    if (S_ISFIFO(mode)) return "FIFO";
    if (S_ISCHR(mode)) return "character device";
    if (S_ISBLK(mode)) return "block device";
    if (S_ISSOCK(mode)) return "socket";
    if (S_ISLNK(mode)) return "link";
    return "unknown kind of file";
}

std::string NotRegularReason(mode_t mode) { return "not a regular file: " + FileTypeName(mode); }

void ThrowFileError(std::string_view action, std::string_view file, int err) {
    throw FileError(std::string(action), std::string(file), SystemReason(err));
}

bool FileExists(std::string_view path) {
    struct stat st;
    return !path.empty() && ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(std::string_view path) {
    struct stat st;
    return !path.empty() && ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ReadWholeFile(std::string_view path) {
    Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) ThrowFileError("Can't open file", path, errno);
    return ReadAll(fd.get(), path);
}

// Opens a regular file for reading and takes its size.  Non-blocking, so
// that opening a FIFO returns at once; it is refused before any read.
Fd OpenRegularFile(std::string_view path, uint64_t& size) {
    Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.ok()) {
        // A socket cannot be opened at all: its kind says more than ENXIO.
        const int err = errno;
        // errno was saved above because this stat may overwrite it.
        if (::stat(std::string(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw FileError("Can't open file", std::string(path), NotRegularReason(st.st_mode));
        ThrowFileError("Can't open file", path, err);
    }
    // The kind and size come from the open descriptor, not from the path, so they describe the
    // very file that is read later even if the name is given to another one meanwhile.
    if (::fstat(fd.get(), &st) != 0) ThrowFileError("Can't open file", path, errno);
    if (!S_ISREG(st.st_mode))
        throw FileError("Can't open file", std::string(path), NotRegularReason(st.st_mode));
    // Back to blocking reads: a regular file never blocks, and some file
    // systems refuse O_NONBLOCK reads.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

std::string ReadRegularFile(std::string_view path, std::uint64_t maxBytes) {
    uint64_t size = 0;
    Fd fd = OpenRegularFile(path, size);
    // A size equal to maxBytes passes. The same size then bounds ReadAll, so the limit holds even
    // when the file grows during the read.
    if (size > maxBytes)
        throw FileError("Can't open file", std::string(path),
                        "File too large (more than " + std::to_string(maxBytes) + " bytes)");
    return ReadAll(fd.get(), path, size);
}

// Fills head with up to count bytes: with a count of 24, a file of 10 bytes gives a head of 10 and
// still succeeds. On failure reason holds the cause without the action or the file name, and head
// and size may be left as they were.
bool TryReadRegularFileStart(std::string_view path, std::size_t count, std::string& head,
                             std::uint64_t& size, std::string& reason) {
    // Missing files are the common failure here: told by stat, not by an
    // exception each.
    struct stat st;
    if (::stat(std::string(path).c_str(), &st) != 0) {
        reason = SystemReason(errno);
        return false;
    }
    try {
        Fd fd = OpenRegularFile(path, size);
        head.assign(count, '\0');
        size_t got = 0;
        while (got < count) {
            ssize_t n = ::read(fd.get(), head.data() + got, count - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ThrowFileError("Can't read file", path, errno);
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        head.resize(got);
        return true;
    } catch (const FileError& e) {
        reason = e.Reason();
        return false;
    }
}

RegularFileReader::RegularFileReader(std::string_view path) : path_(path) {
    fd_ = OpenRegularFile(path, size_).Release();
}

RegularFileReader::~RegularFileReader() { ::close(fd_); }

std::string RegularFileReader::ReadAt(std::uint64_t offset, std::size_t count) const {
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
        // pread leaves the file offset alone, so calls do not depend on their order. A range that
        // reaches past the end gives the bytes there are, perhaps none.
        ssize_t n = ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileError("Can't read file", path_, errno);
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::optional<std::uint64_t> RegularFileSize(std::string_view path) {
    struct stat st;
    if (::stat(std::string(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// Needs the whole path to exist and gives an empty string otherwise; ResolvedPath copes with
// missing parts.
std::string RealPath(std::string_view path) {
    char* resolved = ::realpath(std::string(path).c_str(), nullptr);
    if (!resolved) return "";
    std::string result = resolved;
    std::free(resolved);
    return result;
}

// Follows the links at the last part of the path by hand, so it also names a target that does not
// exist yet. Links in the folders before it stay in the text.
std::string LinkTarget(std::string_view path) {
    std::string at(path);
    // As many links as the system itself follows before it gives up.
    for (int links = 0; links <= 40; ++links) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::string to(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
        if (n < 0) ThrowFileError("Can't open file", path, errno);
        to.resize(static_cast<std::size_t>(n));
        const std::size_t slash = at.find_last_of('/');
        // A relative target counts from the link's own folder: "/d/a" leading to "b" becomes
        // "/d/b". An absolute target, or a link named without a folder, replaces the text whole.
        if (to.empty() || to[0] == '/' || slash == std::string::npos)
            at = to;
        else
            at = at.substr(0, slash + 1) + to;
    }
    ThrowFileError("Can't open file", path, ELOOP);
}

// Tells in advance why a file should not be written, as an errno value; 0 means no objection and
// is also the answer when stat finds nothing.
int WriteRefusal(std::string_view path) {
    const std::string file(path);
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return 0;
    if (::access(file.c_str(), W_OK) != 0) return errno;
    // access lets root write to a read-only file, so an owner's missing write bit is checked
    // separately and counts as a refusal.
    if (st.st_uid == ::geteuid() && !(st.st_mode & S_IWUSR)) return EACCES;
    return 0;
}

namespace {

// The parts of a path between its "/" separators, empty ones left out.
std::vector<std::string> PartsOf(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string LinkText(const std::string& path) {
    std::string target(4096, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return "";
    target.resize(static_cast<size_t>(n));
    return target;
}

// Resolves `parts` one by one from the real folder `at` ("" for the
// root); `links` bounds the links followed, as the system does.
std::string ResolveFrom(std::string at, std::vector<std::string> parts, int links) {
    // With "/a/b" a link to "x/y", the path "/a/b/../c" stops at b, goes on from "/a" with x, y,
    // .. and c, and ends at "/a/x/c". Dropping "b/.." as text would give "/a/c", a different file.
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == ".") continue;
        if (part == "..") {
            // `at` holds no link: its parent is the folder above.
            const size_t slash = at.rfind('/');
            at.resize(slash == std::string::npos ? 0 : slash);
            continue;
        }
        const std::string next = at + "/" + part;
        struct stat st;
        // A part that does not exist, or a link met after the allowance is used up, is taken as it
        // stands, so a path to a file yet to be made still resolves.
        if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || links <= 0) {
            at = next;
            continue;
        }
        const std::string target = LinkText(next);
        std::vector<std::string> rest = PartsOf(target);
        rest.insert(rest.end(), parts.begin() + static_cast<std::ptrdiff_t>(i) + 1, parts.end());
        return ResolveFrom(!target.empty() && target[0] == '/' ? "" : at, std::move(rest),
                           links - 1);
    }
    return at;
}

}  // namespace

std::string ResolvedPath(std::string_view path) {
    const std::string resolved = ResolveFrom("", PartsOf(AbsolutePath(path)), 40);
    return resolved.empty() ? "/" : resolved;
}

// Resolves the folders but not the last part, so a link at the end is named itself and not its
// target. Use it where the entry is to be moved or removed.
std::string ResolvedEntryPath(std::string_view path) {
    std::vector<std::string> parts = PartsOf(AbsolutePath(path));
    if (parts.empty()) return "/";
    const std::string last = parts.back();
    parts.pop_back();
    if (last == "." || last == "..") return ResolvedPath(path);
    return ResolveFrom("", std::move(parts), 40) + "/" + last;
}

void WriteFileAtomic(std::string_view path, std::string_view bytes) {
    WriteFileAtomic(path, bytes, path);
}

void WriteFileAtomic(std::string_view path, std::string_view bytes, std::string_view rightsOf) {
    const std::string target(path);
    // The temporary file stands in the target's folder, because rename cannot cross file systems.
    std::string temp = target + ".XXXXXX";
    Fd fd(::mkstemp(temp.data()));
    if (!fd.ok()) ThrowFileError("Can't create file", path, errno);

    // Keep the rights of the model file (by default the one we replace); a
    // new file gets the usual 0666 less the umask instead of mkstemp's 0600.
    struct stat st;
    ::fchmod(fd.get(), ::stat(std::string(rightsOf).c_str(), &st) == 0 ? st.st_mode & 07777
                                                                       : DefaultFileMode());

    // The order matters: the bytes are flushed to disk before the rename, so that a crash does not
    // leave the new name on unwritten content. err keeps the first failure; the rename is then
    // skipped and the old file stays untouched.
    int err = WriteAll(fd.get(), bytes);
    if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
    int closeErr = fd.Close();
    if (err == 0) err = closeErr;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        ThrowFileError("Can't write file", path, err);
    }
}

// Follows links first, so that a rename onto the returned path replaces the file behind them and
// leaves the links in place. A target that does not exist yet passes.
std::string AuthorFileTarget(std::string_view path) {
    const std::string target = LinkTarget(path);
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw FileError("Can't write file", target, NotRegularReason(st.st_mode));
    if (const int refusal = WriteRefusal(target)) ThrowFileError("Can't write file", target, refusal);
    return target;
}

void WritePackageFile(std::string_view path, std::string_view bytes) {
    const std::string target(path);
    // O_EXCL with O_NOFOLLOW: should anything stand or reappear at the
    // name, the open fails instead of following it.  Into a new folder the
    // first open succeeds, with no look at the name before it.
    constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int created = ::open(target.c_str(), kCreate, 0666);
    if (created < 0 && errno == EEXIST) {
        const Standing standing = WhatStands(target, bytes);
        if (standing == Standing::TheseBytes) return;
        // The old entry is unlinked, not overwritten, so another hard link to it keeps its content
        // and a link's target is not touched. ENOENT means it vanished by itself, which serves as
        // well.
        if (standing == Standing::Other && ::unlink(target.c_str()) != 0 && errno != ENOENT)
            ThrowFileError("Can't create file", path, errno);
        created = ::open(target.c_str(), kCreate, 0666);
    }
    Fd fd(created);
    if (!fd.ok()) ThrowFileError("Can't create file", path, errno);
    int err = WriteAll(fd.get(), bytes);
    int closeErr = fd.Close();
    if (err == 0) err = closeErr;
    if (err != 0) ThrowFileError("Can't write file", path, err);
}

// False covers different content, a second name on the existing file, and a failed link, for
// example because path is taken; nothing has been written then, and the caller has to make the
// file itself.
bool LinkIfHolding(std::string_view existing, std::string_view bytes, std::string_view path) {
    const std::string from(existing);
    if (WhatStands(from, bytes) != Standing::TheseBytes) return false;
    return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, std::string(path).c_str(), 0) == 0;
}

void CreateFolder(std::string_view path) {
    if (::mkdir(std::string(path).c_str(), 0777) != 0)
        ThrowFileError("Can't create folder", path, errno);
}

bool IsLink(std::string_view path) {
    struct stat st;
    return ::lstat(std::string(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::uint64_t FileSize(std::string_view path) {
    struct stat st;
    if (::stat(std::string(path).c_str(), &st) != 0) ThrowFileError("Can't open file", path, errno);
    if (!S_ISREG(st.st_mode))
        throw FileError("Can't open file", std::string(path), NotRegularReason(st.st_mode));
    return static_cast<std::uint64_t>(st.st_size);
}

void MoveFileReplacing(std::string_view from, std::string_view to) {
    if (::rename(std::string(from).c_str(), std::string(to).c_str()) != 0)
        ThrowFileError("Can't rename file", from, errno);
}

void RemoveFile(std::string_view path) {
    if (::unlink(std::string(path).c_str()) != 0 && errno != ENOENT)
        ThrowFileError("Can't remove file", path, errno);
}

bool ExchangeEntries(std::string_view first, std::string_view second) {
    if (::renameat2(AT_FDCWD, std::string(first).c_str(), AT_FDCWD, std::string(second).c_str(),
                    RENAME_EXCHANGE) == 0)
        return true;
    // These codes tell that the system cannot swap two entries in one step; nothing has moved, and
    // false lets the caller choose another way. Other errors, such as a missing entry, throw.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return false;
    ThrowFileError("Can't rename folder", first, errno);
}

void MoveEntry(std::string_view from, std::string_view to) {
    if (::renameat2(AT_FDCWD, std::string(from).c_str(), AT_FDCWD, std::string(to).c_str(),
                    RENAME_NOREPLACE) == 0)
        return;
    // A file system without RENAME_NOREPLACE: the caller made sure nothing stands there.
    if ((errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) &&
        ::rename(std::string(from).c_str(), std::string(to).c_str()) == 0)
        return;
    ThrowFileError("Can't rename folder", from, errno);
}

namespace {

// Empties the open folder `fd` and closes it; `path` names it for errors.
void EmptyFolder(int fd, const std::string& path) {
    // On success the stream owns fd, and closedir closes both; on failure fd is still this
    // function's to close.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        ThrowFileError("Can't remove folder", path, err);
    }
    struct Closer {
        DIR* dir;
        ~Closer() { ::closedir(dir); }
    } closer{dir};
    // Names first: removing while reading may skip entries.
    std::vector<std::pair<std::string, bool>> entries;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool folder = entry->d_type == DT_DIR;
        // Some file systems do not report the kind while listing; it is then asked for without
        // following links, so a link to a folder is removed as a link.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            folder = ::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISDIR(st.st_mode);
        }
        entries.emplace_back(name, folder);
    }
    for (const auto& [name, folder] : entries) {
        const std::string inner = path + "/" + name;
        if (folder) {
            // Opened relative to the open parent and without following links: if the name has
            // become a link meanwhile, the open fails and the link's target is not emptied.
            const int sub = ::openat(::dirfd(dir), name.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) ThrowFileError("Can't remove folder", inner, errno);
            EmptyFolder(sub, inner);
        }
        if (::unlinkat(::dirfd(dir), name.c_str(), folder ? AT_REMOVEDIR : 0) != 0 &&
            errno != ENOENT)
            ThrowFileError(folder ? "Can't remove folder" : "Can't remove file", inner, errno);
    }
}

}  // namespace

void RemoveTree(std::string_view path) {
    const std::string target(path);
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return;
        ThrowFileError("Can't remove folder", path, errno);
    }
    // lstat above sees the entry itself: a link, even one to a folder, is removed and its target
    // kept.
    if (!S_ISDIR(st.st_mode)) return RemoveFile(path);
    const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) ThrowFileError("Can't remove folder", path, errno);
    EmptyFolder(fd, target);
    if (::rmdir(target.c_str()) != 0 && errno != ENOENT)
        ThrowFileError("Can't remove folder", path, errno);
}

void LinkOrCopyEntry(std::string_view from, std::string_view to) {
    const std::string source(from), target(to);
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), 0) == 0) return;
    const int err = errno;
    struct stat st;
    // A file system without hard links (FAT): a regular file is copied.
    const bool copyable = (err == EPERM || err == EOPNOTSUPP || err == EMLINK) &&
                          ::lstat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!copyable) ThrowFileError("Can't link file", from, err);
    WritePackageFile(to, ReadWholeFile(from));
}

std::vector<std::string> FolderEntries(std::string_view path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(std::string(path).c_str());
    // A folder that cannot be opened looks the same as an empty one. The names come in the order
    // the system lists them, unsorted.
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

// Device and inode number together tell a file apart from others whatever path leads to it; links
// are followed here, while IdentityOfEntry takes the link itself.
std::optional<FileIdentity> IdentityOf(std::string_view path) {
    struct stat st;
    if (path.empty() || ::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

void CheckOutputFile(std::string_view out, std::string_view input) {
    struct stat st;
    if (out.empty() || ::stat(std::string(out).c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode))
        throw FileError("Can't write file", std::string(out), NotRegularReason(st.st_mode));
    // Compared by identity, since two different paths may lead to one file, and writing the output
    // would then destroy the input. An input that cannot be found has no identity and matches
    // nothing.
    if (IdentityOf(input) == FileIdentity{st.st_dev, st.st_ino})
        throw FileError("Can't write file", std::string(out), "the same file as the input");
    // A file its owner made read-only is not replaced, as Save does not.
    if (const int refusal = WriteRefusal(out)) ThrowFileError("Can't write file", out, refusal);
}

std::optional<FileIdentity> IdentityOfEntry(std::string_view path) {
    struct stat st;
    if (path.empty() || ::lstat(std::string(path).c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

std::string AbsolutePath(std::string_view path) {
    if (!path.empty() && path[0] == '/') return std::string(path);
    std::string cwd(4096, '\0');
    if (!::getcwd(cwd.data(), cwd.size())) return std::string(path);
    cwd.resize(std::strlen(cwd.c_str()));
    if (path.empty()) return cwd;
    // The working folder "/" already ends in a separator: there "a" becomes "/a", while in "/home"
    // it becomes "/home/a". Parts such as ".." are kept.
    return cwd + (cwd.back() == '/' ? "" : "/") + std::string(path);
}

std::string ExeDirOf(std::string_view fileName) {
    if (fileName.size() < 2) return "";
    for (size_t i = fileName.size() - 1; i-- > 0;) {
        if (fileName[i] == '\\' || fileName[i] == '/') return std::string(fileName.substr(0, i));
    }
    return "";
}

std::string GetExeDir() {
    std::string name(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", name.data(), name.size());
    if (n <= 0 || static_cast<size_t>(n) >= name.size()) return "";
    name.resize(static_cast<size_t>(n));
    return ExeDirOf(name);
}

}  // namespace xq
