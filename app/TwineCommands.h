#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interop/ImportReport.h"
#include "interop/StoryImport.h"
#include "model/Book.h"
#include "model/ProjectRules.h"

namespace xq {

// Boxes of File, Import..., File, Export to Twee... and Export to EPUB...
inline constexpr const char* kCantImport = "Can't import the story!";
inline constexpr const char* kNothingToExport = "There is no loaded project to export!";

// A story file larger than this is refused before it is read: a story of
// 10,000 passages stays far below it.
inline constexpr std::uint64_t kMaxStoryFileBytes = 256u << 20;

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

// Writes the book as Twee 3 to path (atomically) under its StoryIfid; the
// document is left as it is.  A path that names the book's own file or
// anything but a regular file is refused before anything is written.
// Throws FileError.
void ExportTweeFile(const TBook& book, const std::string& path);

// The file an EPUB export writes: the chosen name, with ".epub" added when
// the name has no extension.  (publish/Epub.h WriteEpub writes it.)
std::string EpubFileName(const std::string& chosen);

}  // namespace xq
