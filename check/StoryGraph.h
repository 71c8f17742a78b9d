#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "check/ChoiceLinks.h"
#include "model/Book.h"
#include "model/ChapterIds.h"

namespace xq {

// The book as the phone plays it: where each chapter can lead.  A text
// chapter goes to its next chapter; a question to the targets of its
// choice links, or, without any, to its next chapter as a text chapter
// does.  A choice, like a next link, that names the end marker and no
// chapter ends the book.  Chapters are numbered as in the table, 1 to TagCount.
struct StoryGraph {
    // Chapter number by id (the table's form).
    std::unordered_map<std::string, int> IndexOf;
    // For each chapter (index 0 unused): the chapters it leads to.
    std::vector<std::vector<int>> Next;
    // After these the book ends (after a question's, on one of its choices).
    std::vector<bool> Ending;
    // The choice links and suspicious markup of each chapter's text.
    std::vector<LinkScan> Links;
    // Whether a question chapter's choices are what it plays (it has any).
    std::vector<bool> PlaysChoices;

    int Find(const std::string& id) const {
        auto found = IndexOf.find(id);
        return found == IndexOf.end() ? 0 : found->second;
    }
    // Whether following this next link or choice target (the table's
    // form) ends the book: the end marker, unless a chapter has its name.
    bool EndsBook(const std::string& id) const { return !Find(id) && IsEndMarker(id); }
};

StoryGraph BuildStoryGraph(const TBook& book);

// The graph of the book after an edit, from the graph `before` of its
// chapters `beforeTags` (index 0 unused): only chapters whose type, next
// link or text changed are scanned again.  Built afresh when a chapter
// was added, removed, renamed or moved.
StoryGraph RefreshStoryGraph(StoryGraph before, const std::vector<TMyTag>& beforeTags,
                             const TBook& book);


// Steps from chapter `from` to every chapter along the links (-1 where
// none leads); index 0 unused.
std::vector<int> StepsFrom(const StoryGraph& graph, int from);

// Which chapters can reach an ending along the links.
std::vector<bool> CanReachEnding(const StoryGraph& graph);

}  // namespace xq
