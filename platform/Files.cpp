#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Encoding.h"

namespace xq {
namespace {

std::string Reason(int err) { return Utf8ToCp1251(std::strerror(err)); }

FileError ErrorFor(const char* what, std::string_view path, int err) {
    return FileError(std::string(what) + " '" + std::string(path) + "': " + Reason(err));
}

}  // namespace

std::string ToNativePath(std::string_view path) {
    std::string native = Cp1251ToUtf8(path);
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

bool FileExists(std::string_view path) {
    struct stat st;
    return !path.empty() && ::stat(ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadWholeFile(std::string_view path) {
    std::string native = ToNativePath(path);
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ErrorFor("Can't open file", path, errno);
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw ErrorFor("Can't read file", path, err);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

void WriteFileAtomic(std::string_view path, std::string_view bytes) {
    std::string native = ToNativePath(path);
    std::string temp = native + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw ErrorFor("Can't create file", path, errno);

    // Keep the permissions of the file we replace; a new file gets the
    // usual 0666 less the umask instead of mkstemp's 0600.
    struct stat st;
    mode_t mode;
    if (::stat(native.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    const char* p = bytes.data();
    size_t left = bytes.size();
    int err = 0;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), native.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        throw ErrorFor("Can't write file", path, err);
    }
}

}  // namespace xq
