#pragma once

#include <memory>
#include <string>
#include <vector>

#include "edit/EditHistory.h"
#include "model/Book.h"
#include "model/ChapterIds.h"
#include "project/Editing.h"

namespace xq {

// The chapter commands: each changes the chapter table and the XML document
// together, so that what is saved is what the table shows.  Ids typed by
// the author come as the editor shows them ("road/fork", "/road/fork" or
// "road\fork"); the table keeps the loaded form ("/road/fork").

// What a command did: the chapter to select and the change to record, or
// the reason it changed nothing.
struct ChapterOpResult {
    int Index = 0;
    std::string Refusal;  // empty when the command was done
    std::unique_ptr<BookEdit> Edit;

    bool Done() const { return Refusal.empty(); }
};

// Why a chapter may not take this id (table form), or "" when it may:
// an id another chapter has, or one the packager would refuse (the reader
// archive's names among them when templateEntries lists them).
// exceptIndex: the chapter being renamed.
std::string IdRefusal(const TBook& book, const std::string& tableId, int exceptIndex = 0,
                      const std::vector<std::string>& templateEntries = {});

// A new chapter after Tags[afterIndex] (0: at the end of the book), its
// next set to the end marker, no picture, no text.
ChapterOpResult AddChapter(TBook& book, int afterIndex, const std::string& id, bool isQuestion,
                           const std::vector<std::string>& templateEntries = {});
// A copy of Tags[index] with every field and attribute but the id, after it.
ChapterOpResult DuplicateChapter(TBook& book, int index, const std::string& id,
                                 const std::vector<std::string>& templateEntries = {});
// An id for a copy of Tags[index] that no chapter has.
std::string CopyIdFor(const TBook& book, int index);
// Takes Tags[index] out of the book; what linked to it is left to the
// author (see ReferencesTo).
ChapterOpResult RemoveChapter(TBook& book, int index);
// The chapter editor's Apply (ApplyChapter) as an edit: the chapter's id,
// picture, next, type and text as they were before come back on undo.  A
// failing write leaves the chapter as it was and throws, and so does an
// index outside the table.  No edit when
// the fields held what the chapter had.
ChapterOpResult ApplyChapterEdit(TBook& book, int index, const ChapterFields& fields);

// The document's bytes as a save would write them with the fields applied
// to Tags[index], the book left as it was: what a recovery copy keeps of a
// chapter being typed but not yet applied.
std::string SavedWithFieldsApplied(TBook& book, int index, const ChapterFields& fields);

// Indices of the chapters whose next or whose choice links (in question
// chapters) lead to Tags[index], in book order, each once.
std::vector<int> ReferencesTo(const TBook& book, int index);
// Moves Tags[index] delta places (negative: towards the start, where the
// book begins), in the table and in the document.
ChapterOpResult MoveChapter(TBook& book, int index, int delta);
// Gives Tags[index] a new id and every next and choice link that led to it
// the new one, each written with the separator its author used.
ChapterOpResult RenameChapter(TBook& book, int index, const std::string& newId,
                              const std::vector<std::string>& templateEntries = {});

}  // namespace xq
