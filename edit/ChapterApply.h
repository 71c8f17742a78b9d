#pragma once

#include <string>
#include <vector>

#include "edit/ChapterOps.h"
#include "model/Book.h"
#include "project/Editing.h"

namespace xq {

// The chapter editor's Apply, with what it settles with the author first,
// so that the tool never writes a book its own loader would refuse.

// What the next field of a text chapter leads to.
enum class NextField {
    Leads,    // a chapter, the end marker, or a question (whose next is not read)
    Empty,    // nothing typed
    Unknown,  // a chapter the book lacks
};

struct NextFieldCheck {
    NextField Verdict = NextField::Leads;
    std::string Next;  // the stored form of what was typed
};

// Reads the next field as Apply will store it.  The chapter's own new id
// counts as a chapter: it names itself.
NextFieldCheck CheckNextField(const TBook& book, const ChapterFields& fields);

// Apply as one edit: an id changed in the editor renames the chapter with
// every link to it (as Chapter, Rename does), then the fields are written.
// A refused id changes nothing and says why; a failing write leaves the
// book as it was and throws.
ChapterOpResult ApplyChapterFields(TBook& book, int index, const ChapterFields& fields,
                                   const std::vector<std::string>& templateEntries = {});

}  // namespace xq
