#pragma once

#include <QPlainTextEdit>
#include <QStringList>
#include <functional>

class QCompleter;
class QMimeData;
class QMenu;
class QStringListModel;
class ChapterHighlighter;

namespace xq {
class SpellChecker;
}

// The chapter editor's text: links lit as the reader takes them, the
// book's ids offered after "[[" and "->", a tooltip on markup the reader
// will not follow, and spelling suggestions on the context menu.
class ChapterTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ChapterTextEdit(QWidget* parent = nullptr);

    ChapterHighlighter* Highlighter() const { return highlighter_; }
    QCompleter* IdCompleter() const { return completer_; }
    // The ids offered, as the book writes its targets ("road\fork").
    void SetOfferedIds(const QStringList& writtenIds);

    // The context menu for a point of the viewport: spelling entries on a
    // misspelt word, then the standard ones.  The caller owns it.
    QMenu* ContextMenuAt(const QPoint& viewportPoint);

signals:
    // The book's word list could not be written: the message and the
    // file's reason, for an error box.
    void spellingFailed(const QString& message, const QString& details);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Only plain text is taken in, by paste or drop: the toolkit's own
    // reading of other clipboard contents can crash when nothing was copied.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Offers ids for the link target being typed; opens the popup only
    // when the author has just typed "[[" or "->".
    void FollowTyping(bool typed);
    // Ctrl+V: the clipboard's plain text, when it holds any.
    void PastePlainText();
    void InsertId(const QString& id);
    void AddSpellingEntries(QMenu* menu, const QTextCursor& at);

    ChapterHighlighter* highlighter_;
    QCompleter* completer_;
    QStringListModel* ids_;
    int idStart_ = 0;  // document position where the id being typed starts
};
