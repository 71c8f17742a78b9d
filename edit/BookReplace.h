#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "edit/ChapterOps.h"
#include "model/Book.h"

namespace xq {

// Find and replace across the whole book.  Every string is Windows-1251.
//
// Texts: the chapter texts, except the markup of a question's choice links
// ([[caption->target]]): a caption is text, but a target, its "->" and the
// brackets are never found nor changed (ids change only through Rename, so
// that links follow).  Captions: only the captions of question chapters'
// choice links.  A match lies wholly inside what it may change.
struct ReplaceOptions {
    enum class Scope { Texts, Captions };
    // Off: letter case is folded for Latin and Cyrillic letters alike (Ё and ё).
    bool MatchCase = false;
    // On: a match has no letter or digit (of either alphabet) right before
    // or after it.
    bool WholeWord = false;
    Scope In = Scope::Texts;
};

// What a find met: the matches in all, and each chapter (1-based index, in
// book order) that has any with its count.  Matches do not overlap; they
// are the ones a Replace all with the same options would change.
struct FindResult {
    int Matches = 0;
    std::vector<std::pair<int, int>> Chapters;
};

FindResult FindInBook(const TBook& book, std::string_view what, const ReplaceOptions& options);

// Replaces every match FindInBook finds by with, in the chapter table and in
// the document together, as one edit: one undo takes all of it back.  The
// document keeps every character outside the matches as it was (those
// Windows-1251 has no form for included).  Index is the first chapter
// changed; no Edit when nothing matched.  Refused, changing nothing, when
// what is empty or when the new text would make a choice lead elsewhere
// (with holding "]]" or "[["). replaced, when given, gets the count.
ChapterOpResult ReplaceInBook(TBook& book, std::string_view what, std::string_view with,
                              const ReplaceOptions& options, int* replaced = nullptr);

// The chapters whose id (as the windows show it, "\" read as "/") holds
// what, with the count in each: ids are changed one by one through Rename.
FindResult FindInIds(const TBook& book, std::string_view what, const ReplaceOptions& options);

}  // namespace xq
