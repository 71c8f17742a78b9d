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
// WriteFileAtomic there is no flush to disk: every package file is made
// again by the next run, and thousands of flushes would dominate it.
void WriteFileReplacing(std::string_view path, std::string_view bytes);

// Copies a file over the target the same way.
void CopyFileReplacing(std::string_view from, std::string_view to);

// Renames a file, replacing the target.
void MoveFileReplacing(std::string_view from, std::string_view to);

// The folder of the running program, without a trailing separator.
std::string GetExeDir();

// The folder part of a program's full file name, as GetExeDir takes it:
// everything before the last separator, where a separator in the last
// place does not count; empty when there is none or it comes first.
std::string ExeDirOf(std::string_view fileName);

}  // namespace xq
