#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Book.h"

namespace xq {

// The loaded book as Twee 3 text (UTF-8): StoryTitle, StoryData (with the
// IFID and the first chapter as start), one passage per chapter with its
// type as a tag ("question" or "text") and as metadata, and its place on
// the story map as "position", so that Twine opens an orderly map.  A
// chapter whose id Twee or a story format keeps for itself (StoryTitle,
// StoryData, StoryInit, ...) or that would not read back whole gets
// another passage name and its id as the metadata "id"; a text line that
// would read as a header gets one more "\" ahead of it.
std::string ExportTwee(const TBook& book, const std::string& ifid);

// The IFID an export names the story with: the one the project element
// keeps (attribute "ifid") when it is one, else DerivedIfid.
std::string StoryIfid(const TBook& book);
// The IFID the project element keeps; nullopt when it keeps none.
std::optional<std::string> KeptIfid(const TBook& book);
// A name-based (version 5) UUID of the project name and package folder,
// upper case: the same book exports under the same IFID every time
// without the project file being written.
std::string DerivedIfid(const TBook& book);
// Whether the text is a UUID in its 8-4-4-4-12 hexadecimal form.
bool IsIfid(std::string_view text);

}  // namespace xq
