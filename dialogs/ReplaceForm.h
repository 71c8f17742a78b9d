#pragma once

#include <QWidget>
#include <string>

#include "edit/BookReplace.h"
#include "model/Book.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace xq::ui {

// "3 matches in 2 chapters" (singular for one).
QString MatchCountText(const FindResult& found);

// Edit, Replace...: find across the book and replace every match at once.
// The window only finds and shows; Replace all and Rename are the main
// window's commands (app/ChapterCommands), which the buttons ask for, so
// that they settle the chapter editor and record the change for undo.
class TReplaceForm : public QWidget {
    Q_OBJECT
public:
    // The scope box's items, in order.
    enum ScopeItem { TextsItem, CaptionsItem, IdsItem };

    explicit TReplaceForm(const TBook& book, QWidget* parent = nullptr);

    QLineEdit* FindEdit;
    QLineEdit* ReplaceEdit;
    QCheckBox* MatchCase;
    QCheckBox* WholeWord;
    QComboBox* ScopeBox;
    QLabel* NoteLabel;      // what Replace all never changes
    QLabel* CountLabel;     // "N matches in M chapters"
    QLabel* ReplacedLabel;  // what the last Replace all did
    QListWidget* ChapterList;
    QPushButton* FindButton;
    QPushButton* ReplaceAllButton;
    QPushButton* RenameButton;
    QPushButton* CloseButton;

    // Shows the window over the main window, the Find field focused; a
    // list cleared while it was hidden is found again.
    void Open();
    // What the fields ask for (Windows-1251).
    std::string What() const;
    std::string With() const;
    ReplaceOptions Options() const;
    bool InIds() const;
    // The chapter (1-based) of the list's selected line; 0 when none.
    int SelectedChapter() const;

    // Finds what the fields ask for and lists the chapters.
    void FindClick();
    // The book changed (an edit, an undo, a load): a list shown is found
    // again, or, while the window is hidden, cleared until it opens again.
    void BookChanged();
    // After Replace all: what it replaced, below the count.
    void ShowReplaced(int matches, int chapters);

signals:
    // Tags[tagIndex] is to be opened in the chapter editor (a double click).
    void chapterChosen(int tagIndex);
    void replaceAllRequested();
    // Tags[tagIndex] is to be renamed (Ids scope).
    void renameRequested(int tagIndex);

private:
    void ShowFound(const FindResult& found);
    void UpdateButtons();

    const TBook& book_;
    bool shown_ = false;  // the list holds a find's result
};

}  // namespace xq::ui
