/*
 * Judges what the editor's next field leads to, and writes the editor's fields as one edit,
 * putting a rename in front when the id was changed.
 */
#include "edit/ChapterApply.h"

#include <utility>

#include "model/ChapterIds.h"

namespace xq {

NextFieldCheck CheckNextField(const TBook& book, const ChapterFields& fields) {
    const bool question = IsQuestionCaption(fields.TypeText);
    NextFieldCheck check{NextField::Leads, StoredNext(TypedId(fields.Next), question)};
    if (question || IsEndMarker(check.Next)) return check;
    // "/" is the stored form of an empty field, so it is told apart before the table is searched.
    if (check.Next == "/")
        check.Verdict = NextField::Empty;
    else if (TagIndexOf(book, check.Next) == 0 && check.Next != TypedId(fields.Id))
        check.Verdict = NextField::Unknown;
    return check;
}

ChapterOpResult ApplyChapterFields(TBook& book, int index, const ChapterFields& fields,
                                   const std::vector<std::string>& templateEntries) {
    if (index < 1 || index > book.TagCount) return ApplyChapterEdit(book, index, fields);  // throws
    const std::string oldId = book.Tags[index].Id;
    const std::string newId = TypedId(fields.Id);
    if (newId == oldId) return ApplyChapterEdit(book, index, fields);

    // Rename must come first: it finds the links by the old id, which the table still holds only
    // until the fields are written.
    ChapterOpResult renamed = RenameChapter(book, index, fields.Id, templateEntries);
    if (!renamed.Done()) return renamed;
    ChapterFields written = fields;
    // A chapter that led to itself still does, under its new id.
    if (TypedId(fields.Next) == oldId) written.Next = newId;
    ChapterOpResult applied;
    try {
        applied = ApplyChapterEdit(book, index, written);
    } catch (...) {
        // The rename is already in the book when the write fails, so it is taken back here.
        renamed.Edit->Undo(book);
        throw;
    }
    return {index, "", Combined(std::move(renamed.Edit), std::move(applied.Edit))};
}

}  // namespace xq
