#pragma once

#include <cstddef>
#include <string>

#include "model/Book.h"

namespace xq {

// The questions and messages of the main window's chapter commands.
// Every string is Windows-1251.

// How many chapters leading to a deleted one the question names; the rest
// are counted.
inline constexpr std::size_t kReferersNamed = 20;

// Delete's question on Tags[index]: the chapter, and the chapters that lead
// to it (they will lead nowhere), as ReferencesTo finds them.
std::string DeleteQuestion(const TBook& book, int index);

// Asked before a command changes the book while the chapter editor holds
// changes not yet applied to chapter id (as the editor shows it).
std::string ApplyChangesQuestion(const std::string& id);

// Go to found no chapter by this id or number.
std::string NoSuchChapterMessage(const std::string& typed);

}  // namespace xq
