#pragma once

#include <optional>
#include <string>
#include <string_view>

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
// The IFID the project element keeps; nullopt when it keeps none yet.
std::optional<std::string> KeptIfid(const TBook& book);

// The project file's bytes with ifid="..." added to the project element's
// start tag and nothing else touched, so that an author's file keeps its
// encoding and layout; nullopt when the tag is not found in an 8-bit or
// UTF-8 file (then the document is saved whole instead).
std::optional<std::string> WithIfidAttribute(std::string_view projectFile, const std::string& ifid);

}  // namespace xq
