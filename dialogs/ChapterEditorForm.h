#pragma once

#include <QWidget>
#include <memory>

#include "edit/EditHistory.h"
#include "model/Book.h"
#include "project/Editing.h"
#include "ui/Prompts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class ChapterTextEdit;

namespace xq {
class SpellChecker;
}

// The chapter editor: one chapter's id, picture, following chapter, type
// and text, written back by Apply into the chapter table and the document.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    TForm2(xq::TBook& book, xq::EditSession& session, QWidget* parent = nullptr);
    ~TForm2() override;

    QPlainTextEdit* Memo1;  // a ChapterTextEdit: links lit, ids offered, spelling
    ChapterTextEdit* Text;  // the same widget
    QLabel* Status;         // "Words: N, characters: M"
    QPushButton* Button1;  // "Отмена"
    QPushButton* Button2;  // "Применить"
    QLabel* Label1;
    QLineEdit* Edit1;  // picture
    QLabel* Label2;
    QPushButton* Button3;  // picture picker
    QLabel* Label3;
    QLineEdit* Edit2;  // next chapter
    QLabel* Label4;
    QComboBox* ComboBox1;  // "Вопрос" or "Текст"
    QLineEdit* Edit3;      // id
    xq::ui::TFileDialog OpenPictureDialog1;
    int TagIndex = 0;  // 1-based index into Tags of the chapter shown

    // Fills every field from Tags[k] and shows the editor beside the main
    // window (the main window's double click on the chapter list).
    void ShowChapter(int k);
    // Appends the lines of a chapter text to the memo.
    void FillMemo(const std::string& text);
    // The memo's lines, each ended by CR LF (Windows-1251).
    std::string MemoText() const;

    // The chapter as the fields hold it now, not yet applied.
    xq::TMyTag EditedChapter() const;

    // The editor shows a chapter and its fields differ from what they
    // showed when it was opened: Apply would change the book.
    bool HasUnappliedChanges() const;
    // The fields as the author left them, not yet applied.
    xq::ChapterFields CurrentFields() const;
    // Counts the author's changes to the fields since the editor was made.
    unsigned long FieldChanges() const { return fieldChanges_; }
    // A load is replacing the chapter table: closes without applying and
    // forgets the chapter, so nothing can be written into the new table.
    void CloseForNewTable();

    void Button1Click();  // Cancel
    void Button2Click();  // Apply
    void Button3Click();  // picture picker
    // F2: Apply, then File, Save.
    void SaveChapterAndBook();

signals:
    // The editor shows Tags[tagIndex] now.
    void chapterShown(int tagIndex);
    // Apply has written the fields into the table and recorded the change
    // for undo: what is computed from the table is out of date.
    void chapterApplied(int tagIndex);
    // A field changed: the chapter as shown differs from what it was.
    void chapterEdited();
    // F2 in the editor: the fields were applied, and the book is to be saved.
    void saveRequested();
    // Cancel: the fields were dropped, the chapter stays as applied.
    void chapterCancelled(int tagIndex);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Closing the window is Cancel.
    void closeEvent(QCloseEvent* event) override;

private:
    // Cancel: true when the fields may be dropped (nothing typed, or the
    // author agrees), and then they are.
    bool DropFields();
    // Apply; false when it wrote nothing (refused, or the author went back
    // to the fields).
    bool ApplyFields();
    // The ids the next field and the text complete and the text's links
    // are checked against, from the table as it is now.
    void OfferIds();
    // The book's spell checker, made when a chapter is first shown (none
    // without dictionaries), with the word list beside the book's file.
    void UseSpelling();
    void ShowCounts();
    std::vector<std::string> CurrentMemoLines() const;
    xq::ChapterFields shownFields_;  // as ShowChapter filled them
    unsigned long fieldChanges_ = 0;
    QStringListModel* nextIds_;
    std::unique_ptr<xq::SpellChecker> spelling_;
    bool spellingTried_ = false;

    xq::TBook& book_;
    xq::EditSession& session_;
};
