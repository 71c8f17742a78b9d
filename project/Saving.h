#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/Book.h"
#include "model/View.h"

namespace xq {

// Shown instead of writing a file when no document is held (before the
// first load, or after a file that failed to load).
inline constexpr const char* kNothingToSave = "There is no loaded project to save!";

// The encoding every save writes a book in.
inline constexpr const char* kSavedEncoding = "windows-1251";

// A file chosen in a save dialog; FilterIndex counts the filter's choices from 1.
struct SaveChoice {
    std::string FileName;
    int FilterIndex = 1;
};
// Asks for the file to write; nullopt when the user cancels.
using ChooseSaveFile = std::function<std::optional<SaveChoice>()>;

// The path to write: with the first filter choice (XML) ".xml" is appended
// unless the name ends with it already (in any letter case); with any other
// choice the name stays.
std::string PathForChoice(const SaveChoice& choice);

// Where a save keeps the version it replaces: "<path>.bak", one generation.
std::string BackupPath(std::string_view path);

// The book's file name as captions and questions name it: the last part of
// the path, "Untitled" for a book that no file holds yet.
std::string BookFileName(std::string_view projectFilePath);

// Where an export is first offered: beside the book's file, under its name
// with the export's extension (".twee"); a book no file holds yet is
// named by its project name (Windows-1251), or "book".
std::string ExportPathFor(std::string_view projectFilePath, const std::string& projectName,
                          std::string_view extension);

// File, Save: writes the document to the current project file path, or
// asks for one as Save as does when it is empty.  True when the file was
// written (false: cancelled, or no document to write).  The file it
// replaces becomes the backup first; a backup that cannot be written stops
// the save (FileError naming it).  A linked book is written at the link's
// final target, the backup beside it; a file the user may not write is
// refused (FileError) and nothing is written.
bool SaveProject(TBook& book, IMainView& view, const ChooseSaveFile& chooseFile);

// True when Save would refuse the book's file because the user may not
// write it (a read-only book): a case for Save as.
bool SaveRefused(const TBook& book);

// File, Save as: asks for a new path, makes it the current one, writes.
// A file that cannot be written throws FileError naming it and the reason;
// the old file is left as it was.  The path is native (as the dialog gave it).
bool SaveProjectAs(TBook& book, IMainView& view, const ChooseSaveFile& chooseFile);

}  // namespace xq
