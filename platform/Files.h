#pragma once

#include <string>
#include <string_view>

namespace xq {

// The system's paths are 8-bit Windows-1251 text in which "\" and "/" are
// both separators.  These services take such paths and reach the host's
// file system with native names.

// Host form of a system path: UTF-8, "/" separators.
std::string ToNativePath(std::string_view path);

// Failure of a file service; the message names the file and the reason
// (8-bit Windows-1251, like every string of the system).
class FileError : public std::exception {
public:
    explicit FileError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

bool FileExists(std::string_view path);  // a file, not a folder

// Whole file into memory; throws FileError.
std::string ReadWholeFile(std::string_view path);

// Writes the bytes to a temporary file beside the target and renames it
// into place, so a failure never leaves the old file damaged.  Throws
// FileError naming the file and the system's reason.
void WriteFileAtomic(std::string_view path, std::string_view bytes);

}  // namespace xq
