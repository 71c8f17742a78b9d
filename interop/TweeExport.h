#pragma once

#include <string>

#include "model/Book.h"

namespace xq {

// The loaded book as Twee 3 text (UTF-8): StoryTitle, StoryData (with the
// IFID and the first chapter as start), one passage per chapter.  ifid:
// the story's IFID, created once by the caller and kept in the project
// file (see EnsureIfid).
std::string ExportTwee(const TBook& book, const std::string& ifid);

// The IFID kept as the attribute "ifid" of the project element; created
// (an upper-case version 4 UUID) and written into the document when it is
// missing, so that a second export keeps it.  Returns it.
std::string EnsureIfid(TBook& book);

}  // namespace xq
