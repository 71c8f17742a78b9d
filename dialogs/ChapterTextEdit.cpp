/*
 * A plain-text editor that completes chapter ids inside links and explains and corrects what the
 * highlighter marks. After a key press FollowTyping looks at the line up to the cursor, and if a
 * link target is being typed it stores where that target starts in idStart_ and shows the matching
 * ids. Choosing one calls InsertId, which replaces the text from idStart_ to the cursor. Tooltips
 * and the context menu ask the highlighter about the block under the mouse, and spelling choices
 * go back through its spell checker.
 */
#include "dialogs/ChapterTextEdit.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QToolTip>

#include "check/Spelling.h"
#include "dialogs/ChapterHighlighter.h"
#include "platform/Files.h"
#include "ui/PopupClicks.h"
#include "ui/Text.h"

namespace {

const QString kOpen = QStringLiteral("[[");
const QString kClose = QStringLiteral("]]");
const QString kArrow = QStringLiteral("->");

}  // namespace

ChapterTextEdit::ChapterTextEdit(QWidget* parent)
    : QPlainTextEdit(parent),
      highlighter_(new ChapterHighlighter(document())),
      completer_(new QCompleter(this)),
      ids_(new QStringListModel(this)) {
    // Any part of an id, in any letter case.
    completer_->setModel(ids_);
    completer_->setFilterMode(Qt::MatchContains);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setMaxVisibleItems(8);
    // On a widget that is not a line edit the completer inserts nothing by itself: FollowTyping
    // supplies the prefix and InsertId writes the choice.
    completer_->setWidget(this);
    xq::ui::PassClicksThrough(completer_);
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
            &ChapterTextEdit::InsertId);
}

void ChapterTextEdit::SetOfferedIds(const QStringList& writtenIds) {
    ids_->setStringList(writtenIds);
}

void ChapterTextEdit::keyPressEvent(QKeyEvent* event) {
    // The popup's own keys: the completer acts on them.
    if (completer_->popup()->isVisible()) {
        switch (event->key()) {
            case Qt::Key_Enter:
            case Qt::Key_Return:
            case Qt::Key_Escape:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                // Ignoring the key hands it back to the completer. Passed on to the text edit,
                // Enter would break the line instead of choosing an id.
                event->ignore();
                return;
            default:
                break;
        }
    }
    if (event == QKeySequence::Paste) {
        PastePlainText();
        // Counts as typing, so pasted text ending in "[[" or in a link's "->" offers the ids too.
        FollowTyping(true);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // Keys without text, such as the arrows, don't open the popup, but one already open is still
    // updated or hidden.
    FollowTyping(!event->text().isEmpty());
}

void ChapterTextEdit::PastePlainText() {
    // insertPlainText writes even into a read-only editor, so the check has to be made here.
    if (isReadOnly()) return;
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) insertPlainText(text);
}

bool ChapterTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    // Rich content is accepted if it also carries text; insertFromMimeData then takes that text
    // alone, so no formatting comes in.
    return source && source->hasText();
}

void ChapterTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText() || isReadOnly()) return;
    const QString text = source->text();
    if (!text.isEmpty()) insertPlainText(text);
}

void ChapterTextEdit::FollowTyping(bool typed) {
    QAbstractItemView* popup = completer_->popup();
    if (!typed && !popup->isVisible()) return;
    const QTextCursor cursor = textCursor();
    const QString line = cursor.block().text().left(cursor.positionInBlock());
    // The target being typed: after the rightmost "->" of a link still open
    // before the cursor, or right after its "[[".
    const int open = line.lastIndexOf(kOpen);
    // A "]]" or a line break after the last "[[" means that no link is open at the cursor.
    if (open < 0 || line.indexOf(kClose, open + kOpen.size()) >= 0 ||
        line.indexOf(QChar::LineSeparator, open) >= 0) {
        popup->hide();
        return;
    }
    const int arrow = line.lastIndexOf(kArrow);
    // An arrow before the "[[" belongs to earlier text: in "a->b [[" the arrow is at 1 and the
    // brackets at 5, so the target starts at 7. In "[[Go->" it starts at 6, after the arrow.
    int start = arrow >= open + kOpen.size() ? arrow + kArrow.size() : open + kOpen.size();
    // The popup opens only when the cursor stands right at the target's start; further typing
    // narrows a list already open but does not bring back a closed one. Tested before blanks are
    // skipped, as that moves start.
    const bool triggered = typed && start == line.size();
    if (!triggered && !popup->isVisible()) return;
    while (start < line.size() && line[start].isSpace()) ++start;
    // Kept as a document position, because InsertId runs later, when an id is chosen. Skipped
    // blanks lie before it and so stay in the text.
    idStart_ = cursor.block().position() + start;
    completer_->setCompletionPrefix(line.mid(start));
    // The count depends on the prefix, so it is read only after the prefix is set.
    if (completer_->completionCount() == 0) {
        popup->hide();
        return;
    }
    popup->setFont(font());  // the ids as the text shows them
    QRect rect = cursorRect();
    // cursorRect is in viewport coordinates, while the completer expects those of the whole
    // widget.
    rect.translate(viewport()->pos());
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width() + 8);
    completer_->complete(rect);
    // Enter takes the best match; Esc closes the popup and keeps the text.
    popup->setCurrentIndex(completer_->completionModel()->index(0, 0));
}

void ChapterTextEdit::InsertId(const QString& id) {
    QTextCursor cursor = textCursor();
    const int end = cursor.position();
    // The cursor may have moved since the popup was filled. If it is now before the target's start
    // or in a later block, replacing would remove other text, so nothing is inserted.
    if (idStart_ > end || idStart_ < cursor.block().position()) return;
    // An open link with no "]]" ahead on its line is closed as well.
    const QString after = cursor.block().text().mid(cursor.positionInBlock());
    const bool closed = after.indexOf(kClose) >= 0;
    // Selects the part already typed so that the insertion replaces it. With "fork" chosen,
    // "[[Go->fo" becomes "[[Go->fork]]". The end and the text ahead were read earlier because
    // setPosition moves this cursor.
    cursor.setPosition(idStart_);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(closed ? id : id + kClose);
    // The link is whole: writing goes on after it.
    if (closed && after.startsWith(kClose))
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    setTextCursor(cursor);
}

bool ChapterTextEdit::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QPlainTextEdit::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QTextCursor at = cursorForPosition(help->pos());
    // The position is counted within the block, matching the block text passed with it.
    const QString problem = highlighter_->ProblemAt(at.block().text(), at.positionInBlock());
    if (problem.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), problem, viewport());
    return true;
}

QMenu* ChapterTextEdit::ContextMenuAt(const QPoint& viewportPoint) {
    QMenu* standard = createStandardContextMenu(viewportPoint);
    auto* menu = new QMenu(this);
    // Added before the standard actions are moved over, so that corrections stand at the top of
    // the menu.
    AddSpellingEntries(menu, cursorForPosition(viewportPoint));
    const QList<QAction*> actions = standard->actions();
    for (QAction* action : actions) {
        standard->removeAction(action);
        // The standard menu owns its actions and would delete them with itself below; the new
        // parent keeps them alive.
        action->setParent(menu);
        menu->addAction(action);
    }
    delete standard;
    return menu;
}

void ChapterTextEdit::AddSpellingEntries(QMenu* menu, const QTextCursor& at) {
    xq::SpellChecker* spelling = highlighter_->SpellChecker();
    if (!spelling) return;
    const QTextBlock block = at.block();
    // A length of 0 also covers a correct word, and then the menu holds just the standard entries.
    const auto [start, length] = highlighter_->MisspeltWordAt(block.text(), at.positionInBlock());
    if (length == 0) return;
    const QString word = block.text().mid(start, length);
    // Turns the block offset into a document position for the replacement made later. The captured
    // numbers rely on the text staying unchanged while the menu is open.
    const int wordStart = block.position() + start;
    const std::vector<std::string> suggestions = spelling->Suggest(word.toStdString());
    for (const std::string& suggestion : suggestions) {
        const QString replacement = QString::fromStdString(suggestion);
        menu->addAction(replacement, this, [this, wordStart, length, replacement] {
            QTextCursor cursor(document());
            cursor.setPosition(wordStart);
            cursor.setPosition(wordStart + length, QTextCursor::KeepAnchor);
            cursor.insertText(replacement);
        });
    }
    if (suggestions.empty()) menu->addAction(QStringLiteral("No suggestions"))->setEnabled(false);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Add to the book's dictionary"), this, [this, word] {
        try {
            highlighter_->SpellChecker()->AddToBookWords(word.toStdString());
        } catch (const xq::FileError& error) {
            emit spellingFailed(xq::ui::ToQString(error.what()),
                                QString::fromStdString(error.Details()));
        } catch (const std::logic_error&) {
            // No word list: a book never saved has none; the word is ignored instead.
            highlighter_->SpellChecker()->Ignore(word.toStdString());
        }
        // Reached after a failed save too. The whole document is checked again, since the word may
        // occur in other blocks.
        highlighter_->rehighlight();
    });
    menu->addAction(QStringLiteral("Ignore"), this, [this, word] {
        highlighter_->SpellChecker()->Ignore(word.toStdString());
        highlighter_->rehighlight();
    });
    menu->addSeparator();
}

void ChapterTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = ContextMenuAt(event->pos());
    // popup returns at once, so the menu must outlive this function; it is deleted when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
