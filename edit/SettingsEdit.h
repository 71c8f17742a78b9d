#pragma once

#include <memory>

#include "edit/EditHistory.h"
#include "model/Book.h"
#include "project/ProjectFile.h"

namespace xq {

// The properties dialog's Apply: replaces the settings in memory, in the
// order name, dir, splashdir, bgmusic, author, and writes each one that changed
// into the document's last "project" element (the one loading reads last),
// made at the top of the book when there is none, so that a save keeps
// them.  A setting left as it was keeps its characters in the document.
// Returns the edit that takes it back; nullptr when nothing changed or no
// document is held (the settings then live in memory only).
std::unique_ptr<BookEdit> ApplySettings(TBook& book, const ProjectSettings& settings);

}  // namespace xq
