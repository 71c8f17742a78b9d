// The chapter editor as a writer's tool: links lit as the reader takes
// them, ids offered while a link is typed, the status counts, spelling.
#include <QAbstractItemView>
#include <QClipboard>
#include <QMimeData>
#include <QCompleter>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <filesystem>
#include <fstream>

#include "GuiTestSupport.h"
#include "check/Spelling.h"
#include "dialogs/ChapterEditorForm.h"
#include "dialogs/ChapterHighlighter.h"
#include "dialogs/ChapterTextEdit.h"

using namespace xq;

namespace {

// A question whose targets are written with "\", one of them to a
// chapter with a Cyrillic id with a blank.
constexpr const char* kLinkBook =
    "<book>\n"
    "<chapter id=\"start\" type=\"None\" splash=\"\" next=\"road\\fork\">Вы в лесу.</chapter>\n"
    "<chapter id=\"road\\fork\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">Куда?\n"
    "[[Налево->Лес\\Тёмная Чаща]]\n"
    "[[road\\nowhere]] и [[ Go -> start ]]\n"
    "[[Go->]] [[Конец->$$$END$$$]]\n"
    "[[Направо->start</chapter>\n"
    "<chapter id=\"Лес\\Тёмная Чаща\" type=\"None\" splash=\"\" "
    "next=\"$$$END$$$\">Тьма.</chapter>\n"
    "</book>\n";

// The format the highlighter gave a character of a line.
QTextCharFormat FormatAt(const QTextBlock& block, int position) {
    QTextCharFormat format;
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (position >= range.start && position < range.start + range.length)
            format.merge(range.format);
    return format;
}

QTextBlock LineOf(const QString& start) {
    for (QTextBlock block = Form2->Memo1->document()->begin(); block.isValid();
         block = block.next())
        if (block.text().startsWith(start)) return block;
    return {};
}

// The character of a line where a piece of it starts (plus offset).
int Where(const QTextBlock& block, const QString& piece, int offset = 0) {
    return static_cast<int>(block.text().indexOf(piece)) + offset;
}

void PutCursorAtEnd() {
    QTextCursor cursor = Form2->Memo1->textCursor();
    cursor.movePosition(QTextCursor::End);
    Form2->Memo1->setTextCursor(cursor);
}

QString LastLine() { return Form2->Memo1->document()->lastBlock().text(); }

// Types text as keys: QTest::keyClicks takes Latin-1 alone.
void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

bool Underlined(const QTextCharFormat& format, QTextCharFormat::UnderlineStyle style) {
    return format.underlineStyle() == style;
}

}  // namespace

class ChapterEditorWritingTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() {
        Start();
        const std::string path = dir->File("links.xml");
        test::WriteBytes(path, test::Cp1251Xml(kLinkBook));
        Open(path);
        DoubleClickLine(1);
        QVERIFY(Form2->isVisible());
    }
    void cleanup() { Stop(); }

    // What is lit is what the reader takes as a link; a target that names
    // no chapter is underlined and says so.
    void linksAreLitAsTheReaderTakesThem() {
        const ChapterHighlighter* lit = Form2->Text->Highlighter();
        const QTextBlock good = LineOf("[[Налево");
        QCOMPARE(FormatAt(good, 2).foreground(), lit->CaptionFormat.foreground());
        QCOMPARE(FormatAt(good, Where(good, "->")).foreground(), lit->ArrowFormat.foreground());
        QCOMPARE(FormatAt(good, 0).foreground(), lit->BracketFormat.foreground());
        const QTextCharFormat target = FormatAt(good, Where(good, "Чаща"));
        QCOMPARE(target.foreground(), lit->TargetFormat.foreground());
        QVERIFY(!Underlined(target, QTextCharFormat::WaveUnderline));

        const QTextBlock mixed = LineOf("[[road");
        QVERIFY(
            Underlined(FormatAt(mixed, Where(mixed, "nowhere")), QTextCharFormat::WaveUnderline));
        QCOMPARE(lit->ProblemAt(mixed.text(), Where(mixed, "nowhere")),
                 QStringLiteral("No chapter has this id"));
        // Blanks around a target are the reader's too; the text between links is plain.
        const QTextCharFormat start = FormatAt(mixed, Where(mixed, "start"));
        QCOMPARE(start.foreground(), lit->TargetFormat.foreground());
        QVERIFY(!Underlined(start, QTextCharFormat::WaveUnderline));
        QVERIFY(!FormatAt(mixed, Where(mixed, " и ", 1)).hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(lit->ProblemAt(mixed.text(), Where(mixed, "start")).isEmpty());

        // The end marker ends the book: no chapter needed.
        const QTextBlock plainAndEnd = LineOf("[[Go->]]");
        QVERIFY(!Underlined(FormatAt(plainAndEnd, Where(plainAndEnd, "$$$")),
                            QTextCharFormat::WaveUnderline));
        // Markup the reader shows as text, closed or not.
        for (const QTextBlock& block : {plainAndEnd, LineOf("[[Направо")}) {
            const QTextCharFormat plain = FormatAt(block, 3);
            QVERIFY(plain.fontItalic());
            QVERIFY(Underlined(plain, lit->PlainMarkupFormat.underlineStyle()));
            QVERIFY(
                lit->ProblemAt(block.text(), 3).startsWith("The phone shows this as plain text"));
        }

        // Hovering a broken target says why; a good one says nothing.
        auto hover = [](const QTextBlock& block, int position) {
            QTextCursor at(block);
            at.setPosition(block.position() + position);
            const QPoint point = Form2->Memo1->cursorRect(at).center() + QPoint(2, 0);
            QHelpEvent help(QEvent::ToolTip, point, Form2->Memo1->viewport()->mapToGlobal(point));
            QApplication::sendEvent(Form2->Memo1->viewport(), &help);
        };
        hover(mixed, Where(mixed, "nowhere"));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("No chapter has this id"));
        hover(mixed, Where(mixed, "start"));
        QTRY_VERIFY(!QToolTip::isVisible());

        // Typing mends the line at once: the target now names a chapter.
        QTextCursor cursor(mixed);
        cursor.setPosition(mixed.position() + Where(mixed, "road\\nowhere"));
        cursor.setPosition(mixed.position() + Where(mixed, "]]"), QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("road/fork"));
        QVERIFY(!Underlined(FormatAt(LineOf("[[road"), 3), QTextCharFormat::WaveUnderline));
    }

    // "[[" offers every id; typing narrows them by any part in any letter
    // case; Enter writes the id as the book writes its targets.
    void completionOffersTheBooksIds() {
        ChapterTextEdit* text = Form2->Text;
        QCompleter* completer = text->IdCompleter();
        PutCursorAtEnd();
        QTest::keyClick(text, Qt::Key_Return);
        Type(text, QStringLiteral("Снова [["));
        QVERIFY(completer->popup()->isVisible());
        QCOMPARE(completer->completionCount(), 4);  // three chapters and the end marker
        Type(text, QStringLiteral("ЧАЩ"));
        QCOMPARE(completer->completionCount(), 1);
        QCOMPARE(completer->popup()->currentIndex().data().toString(),
                 QStringLiteral("Лес\\Тёмная Чаща"));
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QVERIFY(!completer->popup()->isVisible());
        QCOMPARE(LastLine(), QStringLiteral("Снова [[Лес\\Тёмная Чаща]]"));

        // After a caption's arrow, inside a link already closed.
        QTest::keyClick(text, Qt::Key_Return);
        Type(text, QStringLiteral("[[Вперёд]]"));
        QVERIFY(!completer->popup()->isVisible());
        QTextCursor cursor = text->textCursor();
        cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 2);
        text->setTextCursor(cursor);
        Type(text, QStringLiteral("->"));
        QVERIFY(completer->popup()->isVisible());
        Type(text, QStringLiteral("ORK"));
        QTest::keyClick(completer->popup(), Qt::Key_Enter);
        QCOMPARE(LastLine(), QStringLiteral("[[Вперёд->road\\fork]]"));

        // Esc closes the popup and keeps what was typed.
        QTest::keyClick(text, Qt::Key_Return);
        Type(text, QStringLiteral("[[st"));
        QVERIFY(completer->popup()->isVisible());
        QTest::keyClick(completer->popup(), Qt::Key_Escape);
        QVERIFY(!completer->popup()->isVisible());
        QCOMPARE(LastLine(), QStringLiteral("[[st"));
        // Ordinary words after a link opens nothing.
        QTest::keyClick(text, Qt::Key_Return);
        Type(text, QStringLiteral("[[a]] start"));
        QVERIFY(!completer->popup()->isVisible());

        // The next chapter field offers the same ids, by any part and case.
        QLineEdit* next = Form2->Edit2;
        next->clear();
        next->setFocus();
        Type(next, QStringLiteral("чАщ"));
        QCOMPARE(next->completer()->completionCount(), 1);
        QCOMPARE(next->completer()->currentCompletion(), QStringLiteral("/Лес/Тёмная Чаща"));
    }

    // A click outside the next chapter's popup closes it and lands where it
    // was aimed: the words typed next go into the text, not the field.
    void clickOutsideTheCompletionLandsWhereAimed() {
        QLineEdit* next = Form2->Edit2;
        next->clear();
        Form2->activateWindow();
        next->setFocus();
        Type(next, QStringLiteral("st"));
        QAbstractItemView* popup = next->completer()->popup();
        QVERIFY(popup->isVisible());
        QWidget* page = Form2->Memo1->viewport();
        const QPoint aim = page->mapToGlobal(QPoint(20, page->height() - 10));
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->mapFromGlobal(aim));
        QVERIFY(!popup->isVisible());
        QCOMPARE(Form2->focusWidget(), Form2->Memo1);
        Type(Form2->focusWidget(), QStringLiteral("xyz"));
        QCOMPARE(next->text(), QStringLiteral("st"));
        QVERIFY(Form2->Memo1->toPlainText().contains(QStringLiteral("xyz")));
    }

    void statusCountsWordsAndCharacters() {
        Form2->Memo1->setPlainText(QStringLiteral("Один два  три\nчетыре"));
        QCOMPARE(Form2->Status->text(), QStringLiteral("Words: 4, characters: 20"));
        Form2->Memo1->clear();
        QCOMPARE(Form2->Status->text(), QStringLiteral("Words: 0, characters: 0"));
    }

    // Only the clipboard's plain text is pasted: with nothing copied, the
    // toolkit's own paste of the empty contents crashed the tool.
    void pasteTakesOnlyPlainText() {
        QPlainTextEdit* text = Form2->Memo1;
        text->setPlainText(QStringLiteral("Начало"));
        PutCursorAtEnd();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setMimeData(new QMimeData);
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        text->paste();  // the context menu's Paste
        QCOMPARE(text->toPlainText(), QStringLiteral("Начало"));

        auto* html = new QMimeData;
        html->setHtml(QStringLiteral("<b>жирный</b>"));
        clipboard->setMimeData(html);
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text->toPlainText(), QStringLiteral("Начало"));

        clipboard->setText(QStringLiteral(" и [[конец"));
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text->toPlainText(), QStringLiteral("Начало и [[конец"));
        clipboard->clear();
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text->toPlainText(), QStringLiteral("Начало и [[конец"));
    }

    // A misspelt word is underlined as typed; its menu offers suggestions,
    // the book's dictionary and Ignore above the standard entries.
    void misspeltWordsAndTheirMenu() {
        ChapterTextEdit* text = Form2->Text;
        if (!text->Highlighter()->SpellChecker()) QSKIP("no Russian and English dictionaries");
        prompts->boxes.clear();  // the load's report
        text->setPlainText(QStringLiteral("Мы пили малако и [[Пить малако->start]].\nThe hause."));
        const QTextBlock line = text->document()->firstBlock();
        QVERIFY(Underlined(FormatAt(line, Where(line, "малако")),
                           QTextCharFormat::SpellCheckUnderline));
        QVERIFY(
            !Underlined(FormatAt(line, Where(line, "пили")), QTextCharFormat::SpellCheckUnderline));
        // A caption's word keeps its colour under the wave; a target is never checked.
        const QTextCharFormat caption = FormatAt(line, line.text().lastIndexOf("малако"));
        QVERIFY(Underlined(caption, QTextCharFormat::SpellCheckUnderline));
        QCOMPARE(caption.foreground(), text->Highlighter()->CaptionFormat.foreground());
        QVERIFY(!Underlined(FormatAt(line, Where(line, "start")),
                            QTextCharFormat::SpellCheckUnderline));

        auto menuAt = [text](const QTextBlock& block, int position) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + position + 1);
            return std::unique_ptr<QMenu>(text->ContextMenuAt(text->cursorRect(cursor).center()));
        };
        auto action = [](QMenu* menu, const QString& caption) -> QAction* {
            for (QAction* a : menu->actions())
                if (a->text() == caption) return a;
            return nullptr;
        };
        std::unique_ptr<QMenu> menu = menuAt(line, Where(line, "малако"));
        // The suggestions come first, as the checker orders them.
        const std::vector<std::string> suggested =
            text->Highlighter()->SpellChecker()->Suggest("малако");
        QVERIFY(!suggested.empty());
        const QString best = QString::fromStdString(suggested.front());
        QCOMPARE(menu->actions().first()->text(), best);
        QVERIFY(action(menu.get(), QStringLiteral("Add to the book's dictionary")));
        QVERIFY(action(menu.get(), QStringLiteral("Ignore")));
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("edit-copy")));
        QVERIFY(menu->actions().indexOf(action(menu.get(), QStringLiteral("Ignore"))) <
                menu->actions().indexOf(menu->findChild<QAction*>(QStringLiteral("edit-copy"))));
        // A word spelt right has the standard menu alone.
        std::unique_ptr<QMenu> plain = menuAt(line, Where(line, "пили"));
        QVERIFY(!action(plain.get(), QStringLiteral("Ignore")));
        QVERIFY(plain->findChild<QAction*>(QStringLiteral("edit-copy")));

        // A suggestion replaces the word.
        menu->actions().first()->trigger();
        QVERIFY(text->toPlainText().startsWith(QStringLiteral("Мы пили ") + best + " и"));
        // Ignore: underlined no more, here or elsewhere in the text.
        const QTextBlock english = text->document()->lastBlock();
        std::unique_ptr<QMenu> hause = menuAt(english, Where(english, "hause"));
        action(hause.get(), QStringLiteral("Ignore"))->trigger();
        QVERIFY(!Underlined(FormatAt(text->document()->lastBlock(), Where(english, "hause")),
                            QTextCharFormat::SpellCheckUnderline));
        // The book's dictionary is the file beside the project file.
        const QTextBlock first = text->document()->firstBlock();
        std::unique_ptr<QMenu> again = menuAt(first, first.text().lastIndexOf("малако"));
        action(again.get(), QStringLiteral("Add to the book's dictionary"))->trigger();
        QVERIFY(!Underlined(FormatAt(first, first.text().lastIndexOf("малако")),
                            QTextCharFormat::SpellCheckUnderline));
        std::ifstream words(BookWordsPathFor(dir->File("links.xml")));
        std::string all((std::istreambuf_iterator<char>(words)), {});
        QVERIFY(all.find("малако") != std::string::npos);
        QVERIFY2(prompts->boxes.isEmpty(), qPrintable(prompts->boxes.join("|")));
    }
};

XQ_GUI_TEST_MAIN(ChapterEditorWritingTest)
#include "chapter_editor_test.moc"
