/*
 * Creates, writes, measures and renames files and folders given by 8-bit paths, which go through
 * ToNativePath for the system calls while errors quote them as given. Bytes reach a file in two
 * ways: through a temporary file that is renamed over the target, so readers see the old or the
 * new content whole, or straight into the file after a comparison that skips equal content. The
 * first way needs Write before Commit; without Commit the temporary file is removed. Failures
 * leave as FileError built from errno.
 */
#include "platform/FileServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/Encoding.h"

namespace xq {
namespace {

FileError ErrorFor(const char* what, std::string_view path, int err) {
    return FileError(std::string(what) + " '" + std::string(path) +
                     "': " + Utf8ToCp1251(std::strerror(err)));
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool WriteAll(int fd, const char* p, size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked: of 100 it may take 60, and the loop goes on with
        // the other 40.
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A new file beside the target that becomes the target on Commit and is
// removed otherwise.  Created with 0666 so the umask decides its rights.
class FileBeside {
public:
    explicit FileBeside(std::string_view target) : target_(target), native_(ToNativePath(target)) {
        static std::atomic<unsigned> counter{0};
        // The process id and a counter shared by the whole process make the name; O_EXCL refuses a
        // name that is taken, and the next number is tried. Another error, such as a missing
        // folder, would repeat, so it ends the loop at once.
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temp_ = native_ + ".xq" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
            fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) throw ErrorFor("Can't create file", target_, errno);
    }
    ~FileBeside() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(temp_.c_str());
    }
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    void Write(const char* p, size_t n) {
        if (!WriteAll(fd_, p, n)) throw ErrorFor("Can't write file", target_, errno);
    }
    void Commit() {
        int fd = fd_;
        // Forgotten before the close, so the destructor does not close the same number again;
        // close itself can report a late write error, and then the rename must not happen.
        fd_ = -1;
        if (::close(fd) != 0) throw ErrorFor("Can't write file", target_, errno);
        if (::rename(temp_.c_str(), native_.c_str()) != 0)
            throw ErrorFor("Can't write file", target_, errno);
        committed_ = true;
    }

private:
    std::string target_;
    std::string native_;
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
};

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

}  // namespace

bool FolderExists(std::string_view path) {
    struct stat st;
    return !path.empty() && ::stat(ToNativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CreateFolder(std::string_view path) {
    if (::mkdir(ToNativePath(path).c_str(), 0777) != 0)
        throw ErrorFor("Can't create folder", path, errno);
}

std::uint64_t FileSize(std::string_view path) {
    struct stat st;
    if (::stat(ToNativePath(path).c_str(), &st) != 0)
        throw ErrorFor("Can't open file", path, errno);
    if (!S_ISREG(st.st_mode)) throw ErrorFor("Can't open file", path, EISDIR);
    return static_cast<std::uint64_t>(st.st_size);
}

void WriteFileReplacing(std::string_view path, std::string_view bytes) {
    FileBeside file(path);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

void WriteFileInPlace(std::string_view path, std::string_view bytes) {
    const std::string native = ToNativePath(path);
    // Opened for reading too, since the old content is compared through this descriptor, and
    // without O_TRUNC, which would destroy it first.
    int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw ErrorFor("Can't create file", path, errno);
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } file{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) throw ErrorFor("Can't write file", path, errno);
    const uint64_t oldSize = static_cast<uint64_t>(st.st_size);
    // HoldsBytes reads with pread, which leaves the file offset at 0, so the write below starts at
    // the beginning.
    if (HoldsBytes(fd, oldSize, bytes)) return;
    // Overwrite from the start and cut only a longer old file: emptying
    // first would cost a truncation for every new file too.
    if (!WriteAll(fd, bytes.data(), bytes.size()) ||
        (oldSize > bytes.size() && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0))
        throw ErrorFor("Can't write file", path, errno);
    file.fd = -1;
    if (::close(fd) != 0) throw ErrorFor("Can't write file", path, errno);
}

void CopyFileInPlace(std::string_view from, std::string_view to) {
    WriteFileInPlace(to, ReadWholeFile(from));
}

void MoveFileReplacing(std::string_view from, std::string_view to) {
    if (::rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) != 0)
        throw ErrorFor("Can't rename file", from, errno);
}

std::string ExeDirOf(std::string_view fileName) {
    if (fileName.size() < 2) return "";
    // The search starts at the last character but one: "/opt/a/" gives "/opt", and "/a" gives an
    // empty string.
    for (size_t i = fileName.size() - 1; i-- > 0;) {
        if (IsSeparator(fileName[i])) return std::string(fileName.substr(0, i));
    }
    return "";
}

std::string GetExeDir() {
    std::string name(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", name.data(), name.size());
    // A result that fills the buffer may have been cut, so it counts as a failure.
    if (n <= 0 || static_cast<size_t>(n) >= name.size()) return "";
    name.resize(static_cast<size_t>(n));
    return ExeDirOf(Utf8ToCp1251(name));
}

}  // namespace xq
