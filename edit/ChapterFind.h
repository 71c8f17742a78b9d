#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/Book.h"
#include "model/ChapterIds.h"

namespace xq {

// Finding chapters in the chapter list.  Every string is Windows-1251.

// Whether the chapter's id or text holds needle, in any letter case
// (Cyrillic included).  A "\" in the needle stands for the "/" the id
// shows; an empty needle is in every chapter.
bool ChapterMatches(const TMyTag& tag, std::string_view needle);

// The 1-based indices of the chapters ChapterMatches finds, in book order.
std::vector<int> FindChapters(const TBook& book, std::string_view needle);
// The same, looking only at the chapters among (in book order): a needle
// grown by a keystroke is found only where the shorter one was.
std::vector<int> FindChapters(const TBook& book, std::string_view needle,
                              const std::vector<int>& among);

}  // namespace xq
