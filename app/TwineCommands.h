#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interop/StoryImport.h"
#include "model/Book.h"
#include "model/ProjectRules.h"

namespace xq {

// Boxes of File, Import... and File, Export to Twee...
inline constexpr const char* kCantImport = "Can't import the story!";
inline constexpr const char* kNothingToExport = "There is no loaded project to export!";

// A story file larger than this is refused before it is read: a story of
// 10,000 passages stays far below it.
inline constexpr std::uint64_t kMaxStoryFileBytes = 256u << 20;

// What the import changed or dropped, one "passage: what" line per loss
// (UTF-8), in the importer's order.
std::vector<std::string> ImportReportLines(const ImportedStory& story);

// The name the imported project stands under in the reasons of its load:
// the story file it came from, marked as imported, so that no reason
// passes for one about the story file itself.
std::string ImportedDocumentName(const std::string& storyPath);

// The file Save proposes for an imported book: the project name beside the
// story file (the story file's own name without its extension when the
// import gave none, or one naming another folder).  Native paths.
std::string ImportedProjectFileName(const std::string& storyPath, const std::string& name);

// The file an export writes: the chosen name, with ".twee" added when the
// name has no extension.
std::string TweeFileName(const std::string& chosen);

// Writes the book as Twee 3 to path (atomically), with the IFID the project
// keeps (created into the document on the first export).  True when the
// book was given its IFID now: a change to save, or the next export would
// name another story.  Throws FileError.
bool ExportTweeFile(TBook& book, const std::string& path);

}  // namespace xq
