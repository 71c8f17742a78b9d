#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "model/Book.h"

namespace xq {

// A change already made to the book that can be taken back and made again.
// Edits rely on the book being as the change left it: a history's edits
// are undone newest first.
class BookEdit {
public:
    virtual ~BookEdit() = default;
    virtual void Undo(TBook& book) = 0;
    virtual void Redo(TBook& book) = 0;
    // The chapter to select after undoing or redoing (0: none).
    virtual int SelectAfterUndo() const = 0;
    virtual int SelectAfterRedo() const = 0;
};

// Two changes made one after the other, taken back and made again as one;
// either may be nullptr (nothing changed).
std::unique_ptr<BookEdit> Combined(std::unique_ptr<BookEdit> first, std::unique_ptr<BookEdit> then);

// Undo and redo of every change recorded as a BookEdit.  A new change drops
// what could be redone.  Clear it when another book is loaded.
class UndoHistory {
public:
    // Records a change already made; nullptr (nothing changed) records nothing.
    void Do(std::unique_ptr<BookEdit> edit);
    // Each returns the chapter to select.
    int Undo(TBook& book);
    int Redo(TBook& book);
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < edits_.size(); }
    // How many edits are in effect: the book's state as the history knows it.
    std::size_t Position() const { return done_; }
    void Clear();

private:
    std::vector<std::unique_ptr<BookEdit>> edits_;
    std::size_t done_ = 0;  // edits_[0 .. done_) are in effect
};

// The book being written: its history and whether it differs from what its
// file holds.  Undoing back to the saved state makes it unmodified again.
class EditSession {
public:
    // Records a change already made (nullptr: nothing changed).
    void Record(std::unique_ptr<BookEdit> edit);
    int Undo(TBook& book);
    int Redo(TBook& book);
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }

    // Whether there are changes no file holds.
    bool Modified() const { return forcedModified_ || savedAt_ != history_.Position(); }
    // The book as it is now is in its file (after a save).
    void MarkSaved();
    // Another book is loaded from its file: no history, nothing modified.
    void Reset();
    // A book that no file holds yet (an import): modified until saved.
    void ResetUnsaved();
    // A change kept out of the history, as no undo should take it back (an
    // IFID the book is given once): modified until saved.
    void MarkChanged();
    // Counts every change, undo and redo: a recovery copy written at one
    // count is out of date at another.
    unsigned long Changes() const { return changes_; }

private:
    static constexpr std::size_t kUnreachable = static_cast<std::size_t>(-1);
    UndoHistory history_;
    std::size_t savedAt_ = 0;  // history position the file holds
    bool forcedModified_ = false;
    unsigned long changes_ = 0;
};

}  // namespace xq
