/*
 * Keeps the edits made to a book in one list split by a position: those before it are in effect,
 * those from it on can be redone. EditSession passes changes on to that list and remembers the
 * position its file holds, so comparing the two tells whether the book is modified. Callers change
 * the book first and record the edit afterwards; recording does not run it.
 */
#include "edit/EditHistory.h"

#include <algorithm>
#include <utility>

namespace xq {
namespace {

class CombinedEdit : public BookEdit {
public:
    CombinedEdit(std::unique_ptr<BookEdit> first, std::unique_ptr<BookEdit> then)
        : first_(std::move(first)), then_(std::move(then)) {}
    void Undo(TBook& book) override {
        // Newest first: the second edit was made on the book as the first left it.
        then_->Undo(book);
        first_->Undo(book);
    }
    void Redo(TBook& book) override {
        first_->Redo(book);
        then_->Redo(book);
    }
    int SelectAfterUndo() const override { return first_->SelectAfterUndo(); }
    int SelectAfterRedo() const override { return then_->SelectAfterRedo(); }

private:
    std::unique_ptr<BookEdit> first_, then_;
};

}  // namespace

std::unique_ptr<BookEdit> Combined(std::unique_ptr<BookEdit> first,
                                   std::unique_ptr<BookEdit> then) {
    if (!first) return then;
    if (!then) return first;
    return std::make_unique<CombinedEdit>(std::move(first), std::move(then));
}

void UndoHistory::Do(std::unique_ptr<BookEdit> edit) {
    if (!edit) return;
    // With five edits and done_ at 3, the last two go and the new one becomes the fourth.
    edits_.resize(done_);
    edits_.push_back(std::move(edit));
    ++done_;
}

int UndoHistory::Undo(TBook& book) {
    if (!CanUndo()) return 0;
    BookEdit& edit = *edits_[--done_];
    edit.Undo(book);
    // Undoing may have shortened the table, so the index is held to its present last chapter.
    return std::min(edit.SelectAfterUndo(), book.TagCount);
}

int UndoHistory::Redo(TBook& book) {
    if (!CanRedo()) return 0;
    BookEdit& edit = *edits_[done_++];
    edit.Redo(book);
    return std::min(edit.SelectAfterRedo(), book.TagCount);
}

void UndoHistory::Clear() {
    edits_.clear();
    done_ = 0;
}

void EditSession::Record(std::unique_ptr<BookEdit> edit) {
    if (!edit) return;
    // The saved state was among the edits a new change drops: no undo
    // leads back to it any more.
    if (savedAt_ > history_.Position()) savedAt_ = kUnreachable;
    // Must follow the check above: with savedAt_ 3 and position 2, recording moves the position to
    // 3, which would then pass for the saved state.
    history_.Do(std::move(edit));
    ++changes_;
}

int EditSession::Undo(TBook& book) {
    if (!CanUndo()) return 0;
    ++changes_;
    return history_.Undo(book);
}

int EditSession::Redo(TBook& book) {
    if (!CanRedo()) return 0;
    ++changes_;
    return history_.Redo(book);
}

void EditSession::MarkSaved() {
    savedAt_ = history_.Position();
    forcedModified_ = false;
}

void EditSession::Reset() {
    history_.Clear();
    savedAt_ = 0;
    forcedModified_ = false;
    ++changes_;
}

void EditSession::MarkChanged() {
    forcedModified_ = true;
    ++changes_;
}

void EditSession::ResetUnsaved() {
    Reset();
    // Set after Reset, which clears the flag.
    forcedModified_ = true;
}

}  // namespace xq
