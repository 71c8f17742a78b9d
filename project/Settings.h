#pragma once

#include <string_view>

#include "model/Book.h"
#include "project/ProjectFile.h"

namespace xq {

// A project name may hold only a-z (either case), 0-9 and ~ ! # _ -.
// The empty name is valid.
bool IsValidProjectName(std::string_view name);

// The four settings of the book in memory.
ProjectSettings SettingsOf(const TBook& book);

// The properties dialog's Apply: replaces the four settings in memory, in
// the order name, dir, splashdir, bgmusic; the document keeps its values.
void ApplySettings(TBook& book, const ProjectSettings& settings);

}  // namespace xq
