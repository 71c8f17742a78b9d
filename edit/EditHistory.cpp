#include "edit/EditHistory.h"

#include <algorithm>

namespace xq {

void UndoHistory::Do(std::unique_ptr<BookEdit> edit) {
    if (!edit) return;
    edits_.resize(done_);
    edits_.push_back(std::move(edit));
    ++done_;
}

int UndoHistory::Undo(TBook& book) {
    if (!CanUndo()) return 0;
    BookEdit& edit = *edits_[--done_];
    edit.Undo(book);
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
    forcedModified_ = true;
}

}  // namespace xq
