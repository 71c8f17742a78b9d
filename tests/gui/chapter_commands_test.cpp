// The main window's Chapter and Edit menus: each chapter command through
// the menu, what a save then writes, refusals, undo and redo, the chapter
// editor left open under a command, Find and Go to.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>

#include "GuiTestSupport.h"
#include "app/ChapterFindBar.h"
#include "dialogs/ChapterEditorForm.h"
#include "dialogs/PropertiesForm.h"
#include "edit/ChapterFind.h"
#include "edit/ChapterOps.h"
#include "edit/ChapterQuestions.h"
#include "model/ChapterIds.h"
#include "project/Editing.h"
#include "project/Loader.h"
#include "publish/SectionNumbers.h"
#include "ui/Text.h"
#include "views/ProblemsForm.h"

using namespace xq;

namespace {

// Three chapters: the first leads to the second by next, the second (a
// question) to the third and back to the first by choice links.
const char* const kLinkedBook =
    "<book>\n"
    "<project name=\"Tale\" dir=\"out\" splashdir=\"pics\" bgmusic=\"bg.mid\"/>\n"
    "<chapter id=\"start\" type=\"None\" splash=\"pics\\forest.png\" next=\"road\\fork\">"
    "Вы просыпаетесь в лесу.</chapter>\n"
    "<chapter id=\"road\\fork\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">Куда пойти?\n"
    "[[Налево->end]] [[Назад->start]]</chapter>\n"
    "<chapter id=\"end\" type=\"None\" splash=\"\" next=\"$$$END$$$\">Конец.</chapter>\n"
    "</book>\n";

// The list lines for kLinkedBook: id, a type letter (N for None, Q for Question) and the picture.
// Ids and paths appear with a leading slash and forward slashes, so road\fork shows as /road/fork,
// and an empty splash shows as a bare slash.
const QStringList kLines = {"/start # N # /pics/forest.png", "/road/fork # Q # /", "/end # N # /"};

// The lines the Find field leaves in view.
QStringList ShownLines() {
    QStringList lines;
    // Hidden rows are skipped, not removed, so the result keeps the list's order. test::ListLines,
    // by contrast, also returns the rows the Find field has hidden.
    for (int i = 0; i < Form1->ListBox1->count(); ++i)
        if (!Form1->ListBox1->isRowHidden(i)) lines << Form1->ListBox1->item(i)->text();
    return lines;
}

// Runs a menu item as the menu would: its states brought up to date first.
void Run(const QString& menu, const QString& item) {
    // QVERIFY2 leaves only this helper when the item is missing: the test is marked failed, but
    // its own body runs on.
    QAction* action = test::MenuItem(menu, item);
    QVERIFY2(action, qPrintable(menu + ", " + item));
    // The signal has to come before the trigger, because an action that is disabled ignores
    // trigger(). That is also how the tests show a command to be out of reach: they run it and
    // check that no form or question came up.
    for (QAction* top : Form1->MainMenu1->actions())
        if (top->text() == menu) emit top->menu()->aboutToShow();
    action->trigger();
}

// The chapters as "id > next : text" (UTF-8) of a loaded table.
QStringList Rows(const TBook& book) {
    QStringList rows;
    // Chapters are numbered from 1 up to and including TagCount, while the rows of the returned
    // list start at 0: chapter 3 is rows[2].
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        rows << ui::ToQString(tag.Id + " > " + tag.Next + " : " + StripCR(tag.Text));
    }
    return rows;
}

// What File, Save writes, read back by the loader.
QStringList SavedRows() {
    // The save goes to the open project's own file, and the file is then loaded into a separate
    // table. The open book and its windows are not reloaded, so a test can call this between a
    // command and its undo.
    Form1->Save1->trigger();
    auto saved = std::make_unique<TBook>();
    test::RecordingView view;
    LoadProject(*saved, view, Form1->Book().ProjectFilePath);
    return Rows(*saved);
}

// The rows of kLinkedBook after a save and a load. A question's next comes back as /$$$END$$$,
// with a slash, while a text chapter keeps $$$END$$$. The links inside the text stay as typed,
// with no slash: ->end, not ->/end.
const QStringList kRows = {
    "/start > /road/fork : Вы просыпаетесь в лесу.",
    "/road/fork > /$$$END$$$ : Куда пойти?\n[[Налево->end]] [[Назад->start]]",
    "/end > $$$END$$$ : Конец.",
};

// Types text key by key; QTest::keyClicks takes Latin-1 only.
void Type(QWidget* widget, const QString& text) {
    // The key code is taken from the upper case letter, but the event's text carries the character
    // as given, so case and Cyrillic reach the field unchanged. The events go straight to the
    // widget and add to what it already holds; clear the field first to start afresh.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

// This replaces the whole text in one step, and the editor then counts as having unapplied
// changes.
void TypeInEditor(const QString& text) { Form2->Memo1->setPlainText(text); }

}  // namespace

class ChapterCommandsTest : public QObject, private test::WindowsFixture {
    Q_OBJECT

    // A project file in the test's folder from UTF-8 markup.
    std::string WriteXml(const std::string& name, const std::string& xml) {
        const std::string path = dir->File(name);
        // The markup above is UTF-8 in the source, so it is converted to Cp1251 before it is
        // written. The returned path is what Open takes.
        test::WriteBytes(path, test::Cp1251Xml(xml));
        return path;
    }

private slots:
    // Qt Test calls init and cleanup around each test function and around each row of its data, so
    // a test can't count on a book, a selection or a window left by another.
    void init() { Start(); }
    void cleanup() { Stop(); }

    void menus() {
        QStringList tops;
        for (QAction* top : Form1->MainMenu1->actions()) tops << top->text();
        QCOMPARE(tops, (QStringList{"File", "Edit", "Project", "Chapter", "View", "Help"}));

        const QList<QPair<QString, QString>> items = {
            {"Edit", "Undo"},           {"Edit", "Redo"},
            {"Chapter", "New chapter"}, {"Chapter", "Duplicate"},
            {"Chapter", "Delete"},      {"Chapter", "Move up"},
            {"Chapter", "Move down"},   {"Chapter", "Rename..."},
            {"Chapter", "Find"},        {"Chapter", "Go to chapter..."}};
        // Paired with items by position: Duplicate, fourth in both lists, has the empty shortcut.
        // An item added to one list needs its partner at the same place in the other.
        const QStringList shortcuts = {"Ctrl+Z",  "Ctrl+Shift+Z", "Ctrl+N", "",       "Del",
                                       "Ctrl+Up", "Ctrl+Down",    "Ctrl+R", "Ctrl+F", "Ctrl+G"};
        for (int i = 0; i < items.size(); ++i) {
            QAction* action = test::MenuItem(items[i].first, items[i].second);
            QVERIFY2(action, qPrintable(items[i].second));
            QCOMPARE(action->shortcut().toString(), shortcuts[i]);
        }
        // Del belongs to the list alone; a text field keeps it for itself.
        QCOMPARE(Form1->DeleteChapter1->shortcutContext(), Qt::WidgetShortcut);
        // A shortcut with the widget context fires only while a widget that owns the action has
        // the focus, so the action has to be added to the list itself, not just to the menu.
        QVERIFY(Form1->ListBox1->actions().contains(Form1->DeleteChapter1));
        // The order of the chapters is the order of the book.
        QVERIFY(Form1->MoveUp1->statusTip().contains("the first chapter is where the book starts"));
        QVERIFY(Form1->MoveDown1->statusTip().contains("where the book starts"));
        // This is the event Qt sends when the mouse rests on a menu item. Sending it by hand
        // checks that the tip reaches the status bar without moving a mouse.
        QStatusTipEvent tip(Form1->MoveUp1->statusTip());
        QCoreApplication::sendEvent(Form1, &tip);
        QCOMPARE(Form1->StatusBar1->currentMessage(), Form1->MoveUp1->statusTip());

        // A right click on the list offers the same commands.
        QCOMPARE(Form1->ChapterPopup1->actions(), Form1->Chapter1->actions());
        // The popup has to be shown without waiting for a choice: a call that blocked until the
        // menu closed would hold the test here, before it could look at the menu and hide it.
        emit Form1->ListBox1->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(Form1->ChapterPopup1->isVisible());
        Form1->ChapterPopup1->hide();
    }

    // Each command needs what it acts on: New chapter and Replace a loaded book, the
    // others a selected chapter; Undo and Redo a change to act on.
    void commandsNeedABookAndAChapter() {
        // Lists the enabled items in menu order, Chapter's first and then Edit's. This is why Undo
        // comes after Go to chapter... in the expected lists below.
        auto enabled = [] {
            QStringList on;
            for (QAction* action : Form1->Chapter1->actions() + Form1->EditMenu1->actions())
                if (!action->isSeparator() && action->isEnabled()) on << action->text();
            return on;
        };
        emit Form1->Chapter1->aboutToShow();
        QCOMPARE(enabled(), QStringList{});
        Run("Chapter", "New chapter");
        QVERIFY(prompts->forms.isEmpty());

        Open(WriteXml("linked.xml", kLinkedBook));
        // The menu is not opened again after the load, so the states must have been refreshed by
        // the load itself. The same goes for the changes of selection that follow.
        QCOMPARE(enabled(), (QStringList{"New chapter", "Find", "Go to chapter...", "Replace..."}));
        // With no line selected Delete is disabled, so the trigger must not even bring up its
        // question.
        Run("Chapter", "Delete");
        QVERIFY(prompts->questions.isEmpty());

        // The first chapter can't move up and, further down, the last can't move down, so each of
        // those lists lacks one of the two moves.
        Form1->ListBox1->setCurrentRow(0);
        QCOMPARE(enabled(),
                 (QStringList{"Edit chapter", "New chapter", "Duplicate", "Delete", "Move down",
                              "Rename...", "Find", "Go to chapter...", "Replace..."}));
        Form1->ListBox1->setCurrentRow(2);
        QCOMPARE(enabled(),
                 (QStringList{"Edit chapter", "New chapter", "Duplicate", "Delete", "Move up",
                              "Rename...", "Find", "Go to chapter...", "Replace..."}));
        // The last of three chapters moves to the middle, where both moves are possible, and the
        // move itself gives Undo something to act on.
        Run("Chapter", "Move up");
        QCOMPARE(enabled(), (QStringList{"Edit chapter", "New chapter", "Duplicate", "Delete",
                                         "Move up", "Move down", "Rename...", "Find",
                                         "Go to chapter...", "Undo", "Replace..."}));
        Run("Edit", "Undo");
        // The move was the one change made, so a single undo leaves nothing more to undo and one
        // step to redo.
        QVERIFY(enabled().contains("Redo") && !enabled().contains("Undo"));
    }

    void commandThroughTheMenu_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("row");  // selected before, -1: none
        // The answers for the command's form, one per field; an empty list means that no form is
        // expected. Of the columns after it, lines is the whole list after the command, selected a
        // row counted from 0, and saved the rows read back from the written file.
        QTest::addColumn<QStringList>("entry");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("saved");
        // The new chapter goes directly below the selected one, so row 0 gives row 1. The typed
        // mid\dle becomes /mid/dle, and being a question it starts with /$$$END$$$ as its next and
        // an empty text.
        QTest::newRow("New chapter after the selected one")
            << "New chapter" << 0 << QStringList{"mid\\dle", "Вопрос"}
            << QStringList{kLines[0], "/mid/dle # Q # /", kLines[1], kLines[2]} << 1
            << QStringList{kRows[0], "/mid/dle > /$$$END$$$ : ", kRows[1], kRows[2]};
        // With nothing selected the new chapter is added after the last one. As a text chapter it
        // gets $$$END$$$ without the slash.
        QTest::newRow("New chapter at the end")
            << "New chapter" << -1 << QStringList{"epilogue", "Текст"}
            << QStringList{kLines[0], kLines[1], kLines[2], "/epilogue # N # /"} << 3
            << QStringList{kRows[0], kRows[1], kRows[2], "/epilogue > $$$END$$$ : "};
        // The copy takes over the next, the text and the picture, and stands right after its
        // source. Nothing leads to it yet: the other rows are unchanged.
        QTest::newRow("Duplicate")
            << "Duplicate" << 0 << QStringList{"/start_copy"}
            << QStringList{kLines[0], "/start_copy # N # /pics/forest.png", kLines[1], kLines[2]}
            << 1
            << QStringList{kRows[0],
                           "/start_copy > /road/fork : Вы просыпаетесь в "
                           "лесу.",
                           kRows[1], kRows[2]};
        // The fork's text still holds [[Налево->end]] after /end is gone. The deleted row was the
        // last, so the selection falls back from row 2 to row 1.
        QTest::newRow("Delete, the link to it left")
            << "Delete" << 2 << QStringList{} << QStringList{kLines[0], kLines[1]} << 1
            << QStringList{kRows[0], kRows[1]};
        // The selection travels with the chapter, from row 1 to row 0, so the same command can be
        // given again.
        QTest::newRow("Move up") << "Move up" << 1 << QStringList{}
                                 << QStringList{kLines[1], kLines[0], kLines[2]} << 0
                                 << QStringList{kRows[1], kRows[0], kRows[2]};
        QTest::newRow("Move down")
            << "Move down" << 1 << QStringList{} << QStringList{kLines[0], kLines[2], kLines[1]}
            << 2 << QStringList{kRows[0], kRows[2], kRows[1]};
        // The next of /start changes from /road/fork to /path/split along with the chapter's own
        // id. The replace on kRows[1] touches only the id, since the fork's text does not contain
        // /road/fork.
        QTest::newRow("Rename rewrites the next")
            << "Rename..." << 1 << QStringList{"path/split"}
            << QStringList{kLines[0], "/path/split # Q # /", kLines[2]} << 1
            << QStringList{
                   "/start > /path/split : Вы "
                   "просыпаетесь в лесу.",
                   QString(kRows[1]).replace("/road/fork", "/path/split"), kRows[2]};
        // The link inside the text is rewritten in the author's style, ->end to ->finale without a
        // slash, and the other link, ->start, is left alone.
        QTest::newRow("Rename rewrites the choice links")
            << "Rename..." << 2 << QStringList{"finale"}
            << QStringList{kLines[0], kLines[1], "/finale # N # /"} << 2
            << QStringList{kRows[0], QString(kRows[1]).replace("->end", "->finale"),
                           "/finale > $$$END$$$ : Конец."};
    }
    void commandThroughTheMenu() {
        QFETCH(QString, item);
        QFETCH(int, row);
        QFETCH(QStringList, entry);
        QFETCH(QStringList, lines);
        QFETCH(int, selected);
        QFETCH(QStringList, saved);
        const std::string path = WriteXml("linked.xml", kLinkedBook);
        Open(path);
        QCOMPARE(test::ListLines(), kLines);
        // A save before the command gives the starting point: if loading and saving already
        // altered a row, the comparison after the command would blame the command for it.
        QCOMPARE(SavedRows(), kRows);
        if (row >= 0) Form1->ListBox1->setCurrentRow(row);
        if (!entry.isEmpty()) prompts->Enter(entry);
        prompts->Reply(QMessageBox::Yes);  // Delete's question
        // Counted after the load and the first save, so that a message of theirs is not taken for
        // one of the command's. The command itself must add none.
        const qsizetype boxes = prompts->boxes.size();

        Run("Chapter", item);
        QCOMPARE(prompts->boxes.size(), boxes);
        QCOMPARE(test::ListLines(), lines);
        QCOMPARE(Form1->ListBox1->currentRow(), selected);
        // ChosenListLine counts from 1 and gives 0 for no line, while currentRow counts from 0.
        QCOMPARE(Form1->ChosenListLine(), selected + 1);
        if (item == "New chapter") {
            QVERIFY(Form2->isVisible());
            QCOMPARE(Form2->TagIndex, selected + 1);
            // The id is the part of the list line before the first separator: /mid/dle from
            // /mid/dle # Q # /.
            QCOMPARE(Form2->Edit3->text(), lines[selected].section(" # ", 0, 0));
        }
        QCOMPARE(SavedRows(), saved);

        // The file was saved between the command and this undo, so the undo history has to outlive
        // a save. For New chapter the undo also has to close the editor, which was open on the
        // chapter that goes away.
        Run("Edit", "Undo");
        QVERIFY(!Form2->isVisible());
        QCOMPARE(test::ListLines(), kLines);
        QCOMPARE(SavedRows(), kRows);
        Run("Edit", "Redo");
        QCOMPARE(test::ListLines(), lines);
        QCOMPARE(SavedRows(), saved);

        // The saved file opens to the same list.
        Open(path);
        QCOMPARE(test::ListLines(), lines);
    }

    // The printed book's section numbers follow a rename, and its undo and
    // redo, so that the chapter keeps its number in the next printing.
    void sectionNumbersFollowRenameUndoAndRedo() {
        const std::string path = WriteXml("linked.xml", kLinkedBook);
        const std::string numbersFile = SectionNumbersPathFor(path);
        // The fork has 7 and the end 4, which match neither their places in the book nor their
        // order, so numbers worked out afresh from the list would not pass for the kept ones.
        test::WriteBytes(numbersFile,
                         FormatSectionNumbers({{"/start", 1}, {"/road/fork", 7}, {"/end", 4}}));
        Open(path);
        const SectionNumbers renamed{{"/start", 1}, {"/path/split", 7}, {"/end", 4}};
        const SectionNumbers original{{"/start", 1}, {"/road/fork", 7}, {"/end", 4}};
        Form1->ListBox1->setCurrentRow(1);
        prompts->Enter({"path/split"});
        Run("Chapter", "Rename...");
        QCOMPARE(ReadSectionNumbers(numbersFile), renamed);
        Run("Edit", "Undo");
        QCOMPARE(ReadSectionNumbers(numbersFile), original);
        Run("Edit", "Redo");
        QCOMPARE(ReadSectionNumbers(numbersFile), renamed);
        // A move changes no id: the numbers stay.
        Run("Chapter", "Move up");
        // The file is looked at after the move and its undo together; neither may rewrite it in
        // another way.
        Run("Edit", "Undo");
        QCOMPARE(ReadSectionNumbers(numbersFile), renamed);
    }

    void newChapterAsksIdAndType() {
        Open(WriteBook());
        // Refuse answers the next form with a cancel. The form is still recorded, so its fields
        // can be examined below while the book must stay as it was.
        prompts->Refuse();
        Run("Chapter", "New chapter");
        QCOMPARE(prompts->forms.size(), 1);
        const ui::TInputForm& form = prompts->forms[0];
        QCOMPARE(form.Fields.size(), 2);
        QVERIFY(form.Fields[0].Choices.isEmpty() && form.Fields[0].Text.isEmpty());
        // The id is a free field that starts empty, while the type is a choice that starts on the
        // text type, although the question type stands first in it.
        QCOMPARE(form.Fields[1].Choices,
                 (QStringList{ui::ToQString(QuestionCaption()), ui::ToQString(TextCaption())}));
        QCOMPARE(form.Fields[1].Text, ui::ToQString(TextCaption()));
        QCOMPARE(Form1->Book().TagCount, 3);
        QVERIFY(!Form1->Undo1->isEnabled());

        // Duplicate and Rename start from an id to change.
        Form1->ListBox1->setCurrentRow(1);
        prompts->Refuse();
        Run("Chapter", "Duplicate");
        // The suggested id is the selected one with _copy added, /road/fork giving
        // /road/fork_copy.
        QCOMPARE(prompts->forms.last().Fields[0].Text, QStringLiteral("/road/fork_copy"));
        prompts->Refuse();
        Run("Chapter", "Rename...");
        QCOMPARE(prompts->forms.last().Fields[0].Text, QStringLiteral("/road/fork"));
        // OK on the same id, in another form, changes nothing.
        prompts->Enter({"road\\fork"});
        Run("Chapter", "Rename...");
        // The typed road\fork becomes /road/fork, the id the chapter already has, so no step may
        // be added to the undo history.
        QVERIFY(!Form1->Undo1->isEnabled());
        QCOMPARE(prompts->boxes.size(), 1);  // the load's
    }

    void refusalsAreShown_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("id");
        QTest::newRow("New chapter, an id that exists") << "New chapter"
                                                        << "road\\fork";
        QTest::newRow("New chapter, a path outside the book") << "New chapter"
                                                              << "../up";
        QTest::newRow("New chapter, no file name") << "New chapter"
                                                   << "dir/";
        QTest::newRow("Duplicate, an id that exists") << "Duplicate"
                                                      << "/end";
        QTest::newRow("Rename, an id that exists") << "Rename..."
                                                   << "end";
        QTest::newRow("Rename, a name the package keeps") << "Rename..."
                                                          << "book.txt";
    }
    void refusalsAreShown() {
        QFETCH(QString, item);
        QFETCH(QString, id);
        Open(WriteBook());
        Form1->ListBox1->setCurrentRow(0);
        // The expected reason comes from the same check on the same typed id, so the test ties the
        // command to that reason and not to its wording. The next line makes sure that the id
        // really is one to refuse.
        const std::string why = IdRefusal(Form1->Book(), TypedId(ui::ToCp1251(id)));
        QVERIFY(!why.empty());
        // The second answer is for New chapter's type field; the forms of Duplicate and Rename...
        // ask for the id.
        prompts->Enter({id, ui::ToQString(TextCaption())});
        prompts->boxes.clear();
        Run("Chapter", item);
        QCOMPARE(prompts->boxes, QStringList{"Error: " + ui::ToQString(why)});
        QCOMPARE(test::ListLines(), (QStringList{"/start # N # /pics/forest.png",
                                                 "/road/fork # Q # /", "/end # N # /"}));
        QVERIFY(!Form1->Undo1->isEnabled());
        QVERIFY(!Form2->isVisible());
    }

    void deleteNamesTheChaptersLeadingToIt() {
        const std::string path = WriteXml("linked.xml", kLinkedBook);
        Open(path);
        Form1->ListBox1->setCurrentRow(0);
        prompts->Reply(QMessageBox::No);
        Run("Chapter", "Delete");
        // The fork leads to /start by a choice link in its text, not by its next, so links in the
        // text have to be searched as well.
        QCOMPARE(prompts->questions,
                 QStringList{"Confirm: Delete chapter /start?\n\n"
                             "These chapters lead to it and will lead nowhere:\n/road/fork"});
        QCOMPARE(test::ListLines(), kLines);  // No keeps it
        QVERIFY(!Form1->Undo1->isEnabled());

        // Many: the first twenty named, the rest counted.
        std::string xml =
            "<book><project name=\"Hub\" dir=\"o\" splashdir=\"p\" bgmusic=\"\"/>"
            "<chapter id=\"hub\" type=\"None\" splash=\"\" next=\"$$$END$$$\"/>";
        // All thirty chapters lead to hub by next. The question names c1 to c20 and counts the
        // other 30 - 20 = 10; after the deletion 31 - 1 = 30 chapters remain, with c1 first.
        for (int i = 1; i <= 30; ++i)
            xml += "<chapter id=\"c" + std::to_string(i) +
                   "\" type=\"None\" splash=\"\" next=\"hub\"/>";
        Open(WriteXml("hub.xml", xml + "</book>"));
        Form1->ListBox1->setCurrentRow(0);
        prompts->Reply(QMessageBox::Yes);
        Run("Chapter", "Delete");
        QVERIFY(prompts->questions.last().endsWith("\n/c19\n/c20\n... and 10 more"));
        QCOMPARE(Form1->Book().TagCount, 30);
        QCOMPARE(test::ListLines().first(), QStringLiteral("/c1 # N # /"));
    }

    void deleteKeyWorksInTheListOnly() {
        Open(WriteBook());
        // Shortcuts are delivered only in the active window, so the test waits for it before
        // sending keys. Del needs the focus on the list as well.
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->ListBox1->setCurrentRow(2);
        Form1->ListBox1->setFocus();
        prompts->Reply(QMessageBox::Yes);
        QTest::keyClick(Form1->ListBox1, Qt::Key_Delete);
        QCOMPARE(prompts->questions.size(), 1);
        QCOMPARE(Form1->Book().TagCount, 2);

        // In the Find field Del deletes characters.
        QTest::keyClick(Form1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Form1->FindBar1->hasFocus());
        // Home puts the cursor before the s and Del removes it, leaving t. Had the key reached the
        // list's action instead, a second question would have been counted.
        Type(Form1->FindBar1, "st");
        QTest::keyClick(Form1->FindBar1, Qt::Key_Home);
        QTest::keyClick(Form1->FindBar1, Qt::Key_Delete);
        QCOMPARE(Form1->FindBar1->text(), QStringLiteral("t"));
        QCOMPARE(prompts->questions.size(), 1);
        QCOMPARE(Form1->Book().TagCount, 2);
    }

    // The editor's Apply and Properties are changes like the commands.
    void undoAndRedoOfApplyAndProperties() {
        Open(WriteBook());
        DoubleClickLine(2);
        TypeInEditor(QStringLiteral("Новый конец."));
        Form2->Button2->click();
        // Applying adds a line break at the end of the text, which is why the expected texts here
        // and in the saved row end in one.
        QCOMPARE(Form1->Book().Tags[3].Text, ui::ToCp1251(QStringLiteral("Новый конец.\n")));

        Form1->Properties1->trigger();
        Form4->Edit1->setText(QStringLiteral("Saga"));
        Form4->Button2->click();
        QCOMPARE(Form1->Book().ProjectName, std::string("Saga"));

        // Steps come off in reverse order, first the project name and then the chapter's text.
        // Both kinds of change share one history.
        Run("Edit", "Undo");
        QCOMPARE(Form1->Book().ProjectName, std::string("Tale"));
        Run("Edit", "Undo");
        QCOMPARE(Form1->Book().Tags[3].Text, ui::ToCp1251(QStringLiteral("Конец.\n")));
        QCOMPARE(Form1->ListBox1->currentRow(), 2);
        QVERIFY(!Form1->Undo1->isEnabled());
        Run("Edit", "Redo");
        Run("Edit", "Redo");
        QVERIFY(!Form1->Redo1->isEnabled());
        QCOMPARE(Form1->Book().ProjectName, std::string("Saga"));
        const QStringList saved = SavedRows();
        QCOMPARE(saved[2], QStringLiteral("/end > $$$END$$$ : Новый конец.\n"));

        // The shortcuts do the same.
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form1->Book().ProjectName, std::string("Tale"));
        QTest::keyClick(Form1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Form1->Book().ProjectName, std::string("Saga"));
    }

    // The editor open on a chapter while a command changes the table: its
    // changes are applied or dropped as the author says, then it closes
    // (New chapter opens the new chapter in it instead).
    void editorOpenUnderACommand_data() {
        // The answer is given to the editor's question about its changes; ran tells whether the
        // command took effect, and applied whether /start holds the typed text at the end.
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<bool>("applied");
        QTest::newRow("Yes applies, then Move down")
            << "Move down" << int(QMessageBox::Yes) << true << true;
        QTest::newRow("No drops, then Move down")
            << "Move down" << int(QMessageBox::No) << true << false;
        QTest::newRow("Cancel stops Move down")
            << "Move down" << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("Yes applies, then New chapter")
            << "New chapter" << int(QMessageBox::Yes) << true << true;
        QTest::newRow("No drops, then New chapter")
            << "New chapter" << int(QMessageBox::No) << true << false;
        QTest::newRow("Cancel stops New chapter")
            << "New chapter" << int(QMessageBox::Cancel) << false << false;
        // Yes makes the Apply the newest step, so the undo takes back that one and not the earlier
        // Move up. The command ran, yet the typed text is gone from the book again.
        QTest::newRow("Yes applies, then Undo takes the Apply back")
            << "Undo" << int(QMessageBox::Yes) << true << false;
        QTest::newRow("Cancel stops Undo") << "Undo" << int(QMessageBox::Cancel) << false << false;
    }
    void editorOpenUnderACommand() {
        QFETCH(QString, item);
        QFETCH(int, answer);
        QFETCH(bool, ran);
        QFETCH(bool, applied);
        Open(WriteBook());
        Form1->ListBox1->setCurrentRow(1);
        // The fork moves to the top and /start becomes the second chapter, which is why row 1
        // opens the editor on chapter 2.
        Run("Chapter", "Move up");  // something to undo
        QCOMPARE(test::ListLines()[0], QStringLiteral("/road/fork # Q # /"));
        DoubleClickLine(1);
        QCOMPARE(Form2->TagIndex, 2);
        TypeInEditor(QStringLiteral("Изменено."));
        QVERIFY(Form2->HasUnappliedChanges());
        const QStringList before = test::ListLines();

        prompts->Reply(QMessageBox::StandardButton(answer));
        // Queued for each row of the data, though only New chapter asks for it; with Cancel it
        // stays unused.
        prompts->Enter({"new", ui::ToQString(TextCaption())});
        Run(item == "Undo" ? "Edit" : "Chapter", item);
        QCOMPARE(prompts->questions, QStringList{"Confirm: Apply the changes to chapter /start?"});
        const TBook& book = Form1->Book();
        // Looked up by id because the command may have moved the chapter: after Move down /start
        // is number 3, not 2.
        const int start = ChapterByIdOrNumber(book, "start");
        QCOMPARE(book.Tags[start].Text == ui::ToCp1251(QStringLiteral("Изменено.\n")), applied);
        // For Undo the order of the lines can't tell, since with Yes only the Apply is taken back
        // and the list looks as before. A step to redo shows that the undo took place.
        QCOMPARE(item == "Undo" ? Form1->Session().CanRedo() : test::ListLines() != before, ran);
        if (!ran) {
            // Nothing lost: the editor keeps the changes on its chapter.
            QVERIFY(Form2->isVisible() && Form2->HasUnappliedChanges());
            QCOMPARE(Form2->TagIndex, 2);
        } else if (item == "New chapter") {
            QVERIFY(Form2->isVisible() && !Form2->HasUnappliedChanges());
            QCOMPARE(Form2->Edit3->text(), QStringLiteral("/new"));
        } else {
            QVERIFY(!Form2->isVisible());
            // A closed editor holds no chapter, marked by index 0. An index kept from before could
            // point at another chapter once the table has changed.
            QCOMPARE(Form2->TagIndex, 0);
        }
    }

    void editorWithoutChangesClosesWithoutAQuestion() {
        Open(WriteBook());
        DoubleClickLine(0);
        QVERIFY(Form2->isVisible());
        Run("Chapter", "Move down");
        // No answer was queued, as none should be needed: an editor without changes has nothing to
        // ask about.
        QVERIFY(prompts->questions.isEmpty());
        QVERIFY(!Form2->isVisible());
        QCOMPARE(test::ListLines()[1], QStringLiteral("/start # N # /pics/forest.png"));
    }

    void findFiltersByIdAndTextInAnyCase() {
        const std::string path = WriteXml("linked.xml", kLinkedBook);
        Open(path);
        // Measured before the field opens. The field takes its height from the top of the list and
        // leaves the window's size alone, and Esc must bring back exactly this area.
        const QRect listArea = Form1->ListBox1->geometry();
        const QSize windowSize = Form1->size();
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Form1->FindBar1->isVisible() && Form1->FindBar1->hasFocus());
        QCOMPARE(Form1->FindBar1->placeholderText(), QStringLiteral("Find chapter"));
        QCOMPARE(Form1->FindBar1->geometry().top(), listArea.top());
        QCOMPARE(Form1->ListBox1->geometry(),
                 listArea.adjusted(0, Form1->FindBar1->height(), 0, 0));
        QCOMPARE(Form1->size(), windowSize);

        const QList<QPair<QString, QStringList>> typed = {
            {"ЛЕС", {kLines[0]}},           // in the text, Cyrillic in upper case
            {"куДА", {kLines[1]}},          // mixed case
            {"ROAD\\", {kLines[1]}},        // the id as the author writes it
            {"e", {kLines[1], kLines[2]}},  // a link to /end, /end
            {"нет такого", {}},
            {"", kLines},
        };
        for (const auto& [text, shown] : typed) {
            // Type adds to the text in the field, so without the clear each search would run on
            // the previous words plus the new ones.
            Form1->FindBar1->clear();
            Type(Form1->FindBar1, text);
            QCOMPARE(Form1->FindBar1->text(), text);
            QCOMPARE(ShownLines(), shown);
            QCOMPARE(test::ListLines(), kLines);  // hidden, never taken out
        }

        // The commands act on the chapter of the selected line in view.
        Form1->FindBar1->clear();
        Type(Form1->FindBar1, QStringLiteral("КОНЕЦ"));
        QCOMPARE(ShownLines(), QStringList{kLines[2]});
        // The filter itself moved the selection to the one line in view. The number is the line's
        // place in the whole list, 3, not its place among the shown lines, 1.
        QCOMPARE(Form1->ChosenListLine(), 3);
        prompts->Enter({"finale"});
        // The key is sent to the window while the Find field is in use, so the rename has to work
        // without going back to the list.
        QTest::keyClick(Form1, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(Form1->Book().Tags[3].Id, std::string("/finale"));
        QCOMPARE(ShownLines(), QStringList{"/finale # N # /"});  // still found by its text
        DoubleClickLine(2);
        QCOMPARE(Form2->TagIndex, 3);
        Form2->Button1Click();

        // A line the typed text no longer finds gives up the selection.
        Type(Form1->FindBar1, QStringLiteral("!"));
        // The field now holds КОНЕЦ! while the text reads Конец. with a full stop, so no line
        // matches. Without a line in view there must be no selection, or a command would act on a
        // chapter that can't be seen.
        QCOMPARE(ShownLines(), QStringList{});
        QCOMPARE(Form1->ChosenListLine(), 0);
        QVERIFY(!Form1->RenameChapter1->isEnabled());

        // Esc empties the field and gives the list its place back.
        Form1->FindBar1->setFocus();
        QTest::keyClick(Form1->FindBar1, Qt::Key_Escape);
        QVERIFY(!Form1->FindBar1->isVisible());
        QVERIFY(Form1->FindBar1->text().isEmpty());
        QCOMPARE(Form1->ListBox1->geometry(), listArea);
        QCOMPARE(ShownLines().size(), 3);
    }

    void goTo_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");  // -1: an error box
        QTest::newRow("id with \\") << "road\\fork" << 1;
        QTest::newRow("id as the editor shows it") << "/road/fork" << 1;
        QTest::newRow("id with /") << "road/fork" << 1;
        // A number is the chapter's place counted from 1, so 3 selects row 2. The book has three
        // chapters, which makes 4 the first number out of range.
        QTest::newRow("number") << "3" << 2;
        QTest::newRow("number past the end") << "4" << -1;
        QTest::newRow("unknown id") << "nowhere" << -1;
    }
    void goTo() {
        QFETCH(QString, typed);
        QFETCH(int, row);
        Open(WriteBook());
        // Starting on the first row, which no data row asks for, shows both cases: a good entry
        // has to move the selection and a bad one has to leave it here.
        Form1->ListBox1->setCurrentRow(0);
        prompts->Enter({typed});
        prompts->boxes.clear();
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(prompts->forms.size(), 1);
        if (row < 0) {
            QCOMPARE(prompts->boxes,
                     QStringList{"Error: There is no chapter '" + typed + "' in the book!"});
            QCOMPARE(Form1->ListBox1->currentRow(), 0);
        } else {
            QVERIFY(prompts->boxes.isEmpty());
            QCOMPARE(Form1->ChosenListLine(), row + 1);
        }
    }

    void goToALineFindHidesShowsEveryLine() {
        Open(WriteBook());
        Form1->FindChapter1->trigger();
        // Only /start is found, so the chapter asked for next, /end, is hidden at that moment.
        Type(Form1->FindBar1, QStringLiteral("лес"));
        QCOMPARE(ShownLines().size(), 1);
        prompts->Enter({"end"});
        Run("Chapter", "Go to chapter...");
        // The field completes the book's ids as the editor does.
        QCOMPARE(prompts->forms.last().Fields[0].Completions,
                 (QStringList{"/start", "/road/fork", "/end"}));
        // A hidden line can't be shown as selected, so going to it closes the field, which brings
        // all three lines back.
        QVERIFY(!Form1->FindBar1->isVisible());
        QCOMPARE(ShownLines().size(), 3);
        QCOMPARE(Form1->ChosenListLine(), 3);
    }

    // An edit while Find is open: the new lines are filtered too.
    void findFollowsTheEdits() {
        Open(WriteBook());
        Form1->FindChapter1->trigger();
        Type(Form1->FindBar1, QStringLiteral("о"));  // in every chapter's id or text
        QCOMPARE(ShownLines().size(), 3);
        Form1->FindBar1->setText(QStringLiteral("ПУТЬ"));  // the first chapter's text
        QCOMPARE(Form1->ChosenListLine(), 1);
        Run("Chapter", "Move down");
        QCOMPARE(ShownLines(), QStringList{"/start # N # /pics/forest.png"});
        QCOMPARE(Form1->ChosenListLine(), 2);
        Run("Edit", "Undo");
        QCOMPARE(ShownLines(), QStringList{"/start # N # /pics/forest.png"});
        QCOMPARE(Form1->ChosenListLine(), 1);
        // A new chapter the text does not find is shown with every line.
        prompts->Enter({"extra", ui::ToQString(TextCaption())});
        Run("Chapter", "New chapter");
        // Neither the id /extra nor its empty text contains ПУТЬ. If the search stayed on, the
        // author would not see the chapter just made, so the field closes and all 3 + 1 lines
        // appear.
        QVERIFY(!Form1->FindBar1->isVisible());
        QCOMPARE(Form1->ChosenListLine(), 2);
        QCOMPARE(ShownLines().size(), 4);
    }

    // After every command, undo and redo the list holds the line a load
    // builds for each chapter of the table: the rows an edit changed are
    // rewritten, the others kept, and the selection stays on its chapter.
    void listLinesFollowEveryCommand() {
        Open(WriteXml("linked.xml", kLinkedBook));
        // Builds the expected lines anew from the table at each call, so they show the book as it
        // is after the latest step.
        auto tableLines = [] {
            QStringList lines;
            for (int i = 1; i <= Form1->Book().TagCount; ++i)
                lines << ui::ToQString(ChapterListLine(Form1->Book(), i));
            return lines;
        };
        // The first check compares the whole list, the second the selected line. A chosen line of
        // 0 ends the second check early, before the current item is used. The step's name tells
        // which command failed.
        auto follows = [&](const char* step) {
            QVERIFY2(test::ListLines() == tableLines(), step);
            QVERIFY2(Form1->ChosenListLine() == 0 ||
                         Form1->ListBox1->currentItem()->text() ==
                             tableLines()[Form1->ChosenListLine() - 1],
                     step);
        };
        // Five changes follow, each acting on the selection left by the one before: rename row 1,
        // add /extra at row 2, move it up to row 1, copy it to row 2, and delete row 0.
        Form1->ListBox1->setCurrentRow(1);
        prompts->Enter({"road/split"});
        Run("Chapter", "Rename...");
        follows("rename");
        QCOMPARE(test::ListLines()[1], QStringLiteral("/road/split # Q # /"));
        prompts->Enter({"extra", ui::ToQString(QuestionCaption())});
        Run("Chapter", "New chapter");
        follows("new chapter");
        // New chapter left the editor open on /extra; it is closed here so that the commands after
        // it run with no editor in the way.
        Form2->CloseForNewTable();
        Run("Chapter", "Move up");
        follows("move up");
        prompts->Enter({"copy"});
        Run("Chapter", "Duplicate");
        follows("duplicate");
        prompts->Reply(QMessageBox::Yes);
        Form1->ListBox1->setCurrentRow(0);
        Run("Chapter", "Delete");
        follows("delete");
        // One undo for each of the five commands above, back to the list as loaded. A command
        // added to the sequence needs this count and the redo count below raised with it.
        for (int step = 0; step < 5; ++step) {
            Run("Edit", "Undo");
            follows("undo");
        }
        QCOMPARE(test::ListLines(), kLines);
        for (int step = 0; step < 5; ++step) {
            Run("Edit", "Redo");
            follows("redo");
        }
        // Three chapters, plus the new one and the copy, less the deleted one, makes four. The
        // list's row count must agree with the table after all the steps.
        QCOMPARE(Form1->ListBox1->count(), Form1->Book().TagCount);
    }

    // The problem counts in the status bar follow the commands, once the
    // window is idle.
    void problemCountsFollowTheEdits() {
        Open(WriteBook());
        // Works out the counts directly from the current table, to compare with what the status
        // bar shows.
        auto counts = [] { return ui::ProblemCountText(ui::CheckLoadedBook(Form1->Book())); };
        const QString before = counts();
        QCOMPARE(test::StatusText(), before);
        prompts->Enter({"orphan", ui::ToQString(TextCaption())});
        Run("Chapter", "New chapter");
        const QString after = counts();
        // Without a difference the wait below would succeed at once on the old text, and prove
        // nothing about an update.
        QVERIFY(after != before);
        // The status bar is refreshed later, from the event loop, so this check repeats while
        // events are processed instead of looking once.
        QTRY_COMPARE(test::StatusText(), after);
        Run("Edit", "Undo");
        QTRY_COMPARE(test::StatusText(), before);
    }

    void aFullBookTakesNoNewChapter() {
        std::string xml = "<book><project name=\"Big\" dir=\"o\" splashdir=\"p\" bgmusic=\"\"/>";
        for (int i = 1; i <= MaxTags; ++i)
            xml += "<chapter id=\"c" + std::to_string(i) +
                   "\" type=\"None\" splash=\"\" next=\"$$$END$$$\"/>";
        Open(WriteXml("full.xml", xml + "</book>"));
        QCOMPARE(Form1->ListBox1->count(), MaxTags);
        // Duplicate needs a selected chapter to be enabled; without one its refusal would not be
        // reached.
        Form1->ListBox1->setCurrentRow(5);
        prompts->boxes.clear();
        Run("Chapter", "New chapter");
        Run("Chapter", "Duplicate");
        QCOMPARE(prompts->boxes, (QStringList{QString("Error: ") + kTooManyChapters,
                                              QString("Error: ") + kTooManyChapters}));
        // The limit is checked before anything is asked, so the author does not fill in a form
        // only to be refused.
        QVERIFY(prompts->forms.isEmpty());
        QCOMPARE(Form1->ListBox1->count(), MaxTags);

        // Deleting one makes room again.
        prompts->Reply(QMessageBox::Yes);
        Run("Chapter", "Delete");
        prompts->Enter({"again", ui::ToQString(TextCaption())});
        Run("Chapter", "New chapter");
        QCOMPARE(Form1->ListBox1->count(), MaxTags);
        // Deleting /c6 at row 5 leaves the selection on row 5, now /c7, and the new chapter goes
        // below it, at row 6. The count is back at MaxTags.
        QCOMPARE(Form1->ListBox1->item(6)->text(), QStringLiteral("/again # N # /"));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the code moc generates for it has to be
// included here, after the class.
XQ_GUI_TEST_MAIN(ChapterCommandsTest)
#include "chapter_commands_test.moc"
