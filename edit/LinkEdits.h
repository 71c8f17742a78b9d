#pragma once

#include <string>
#include <vector>

#include "edit/ChapterOps.h"
#include "model/Book.h"

namespace xq {

// Links made by pointing from one chapter to another (the story map's
// drag): a question gets a choice, a text chapter a next link.

// Tags[from] leads to Tags[to] as one edit.  A question gets "[[target]]"
// on a new line at the end of its text, the target written as the book
// writes that chapter's id, for the author to caption later.  A text
// chapter's next becomes Tags[to], whatever it was (see ReplaceNextQuestion).
// Refused when a text chapter leads there already.
ChapterOpResult AddChoiceLink(TBook& book, int from, int to);

// A new chapter right after Tags[from] and the link from Tags[from] to it
// (AddChapter, then AddChoiceLink), undone and redone as one edit.
// Index is the new chapter's.
ChapterOpResult AddChapterLinkedFrom(TBook& book, int from, const std::string& id, bool isQuestion,
                                     const std::vector<std::string>& templateEntries = {});

// Whether linking Tags[from] to a chapter would take the place of a link
// it has: a text chapter whose next leads somewhere other than the end.
bool LinkReplacesNext(const TBook& book, int from);

// What is asked before such a link: "Chapter X already leads to Y. Lead to
// Z instead?", ids as the windows show them (Windows-1251).
std::string ReplaceNextQuestion(const TBook& book, int from, const std::string& toId);

}  // namespace xq
