#pragma once

#include "model/Book.h"
#include "model/ProjectRules.h"
#include "project/ProjectFile.h"

namespace xq {

// The settings of the book in memory.
ProjectSettings SettingsOf(const TBook& book);

}  // namespace xq
