#pragma once
#include <string>
#include <vector>

#include "model/Book.h"
#include "publish/EpubBook.h"

namespace xq {

// The entries as a ZIP archive, in their order, each dated alike so that
// the same entries give the same bytes; throws std::runtime_error when
// the archive cannot be made.
std::string EpubArchive(const std::vector<EpubEntry>& entries);

// The loaded book as the bytes of an EPUB 3 file (EpubEntries zipped).
std::string BuildEpub(const TBook& book);

// Writes the loaded book as an EPUB 3 file at `path`, replacing whatever
// file stands there whole or not at all (WriteFileAtomic).  A path that
// names the book's own file or anything but a regular file the user may
// write is refused before anything is built (CheckOutputFile).  Throws
// FileError with the file and the reason.
void WriteEpub(const TBook& book, const std::string& path);

}  // namespace xq
