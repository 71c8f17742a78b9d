#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace xq {

// File and folder services of the packager.  Paths are the system's 8-bit
// Windows-1251 text with "\" and "/" both as separators; failures throw
// FileError naming the file and the reason.

bool FolderExists(std::string_view path);

// Creates one folder; its parent must exist.
void CreateFolder(std::string_view path);

std::uint64_t FileSize(std::string_view path);

// Writes the bytes to a new file beside the target and renames it into
// place, so a failure leaves the old file as it was.  Unlike
// WriteFileAtomic there is no flush to disk: the package is made again by
// the next run.
void WriteFileReplacing(std::string_view path, std::string_view bytes);

// Writes the bytes straight into the file, creating or emptying it.  A
// file that holds these bytes already is left alone, so a repeated run
// rewrites only what changed.  A failure may leave the file incomplete:
// for the thousands of small files that the next run makes again, where
// a temporary file and a rename each would double the cost.
void WriteFileInPlace(std::string_view path, std::string_view bytes);

// Copies a file the same way.
void CopyFileInPlace(std::string_view from, std::string_view to);

// Renames a file, replacing the target.
void MoveFileReplacing(std::string_view from, std::string_view to);

// The folder of the running program, without a trailing separator.
std::string GetExeDir();

// The folder part of a program's full file name, as GetExeDir takes it:
// everything before the last separator, where a separator in the last
// place does not count; empty when there is none or it comes first.
std::string ExeDirOf(std::string_view fileName);

}  // namespace xq
