// Making the book on the story map: a double click for a new chapter, a
// drag from a box's band for a link (to another box, or to empty space for
// a new chapter), the context menus, the keyboard along the links and what
// a screen reader is told.  Every change is one undo step of the main
// window's history.  Positions are read from the map's own layout.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QContextMenuEvent>
#include <QMenu>

#include "GuiTestSupport.h"
#include "dialogs/ChapterEditorForm.h"
#include "model/ChapterIds.h"
#include "project/Editing.h"
#include "ui/Text.h"
#include "views/PhonePreviewForm.h"
#include "views/StoryMapEditing.h"
#include "views/StoryMapForm.h"

using namespace xq;

namespace {

ui::TStoryMapForm* MapForm() { return Form1->StoryMapForm; }
ui::TStoryMapEditing* Editing() { return MapForm()->Editing; }
QWidget* Viewport() { return MapForm()->View->viewport(); }

QStringList MapIds() {
    QStringList ids;
    const std::vector<ui::MapChapter>& chapters = MapForm()->Map->Data().Chapters;
    for (size_t i = 1; i < chapters.size(); ++i) ids << chapters[i].Id;
    return ids;
}

QString IdOf(int chapter) { return ui::ToQString(Form1->Book().Tags[chapter].Id); }
QString NextOf(int chapter) { return ui::ToQString(Form1->Book().Tags[chapter].Next); }
QString TextOf(int chapter) { return ui::ToQString(Form1->Book().Tags[chapter].Text); }

// The chapter's box in viewport coordinates, the whole small book in view
// at zoom 1.
QRect BoxOnScreen(int chapter) {
    ui::TStoryMapView* view = MapForm()->View;
    if (view->Zoom() != 1 || view->Centre() != MapForm()->Map->boundingRect().center()) {
        view->SetZoom(1);
        view->centerOn(MapForm()->Map->boundingRect().center());
    }
    return view->mapFromScene(MapForm()->Map->BoxRect(chapter)).boundingRect();
}

// A point inside a box's band: on its left edge, half way down.
QPoint OnBand(int chapter) {
    const QRect box = BoxOnScreen(chapter);
    return {box.left() + 3, box.center().y()};
}

// A point of the viewport beside every box, near the chapter.
QPoint BesideBoxes(int chapter) {
    const QRect box = BoxOnScreen(chapter);
    return box.topLeft() - QPoint(20, 20);
}

// A press at `from`, a move in steps and a release at `to`, as a hand does.
void Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers keys = {}) {
    QTest::mousePress(Viewport(), Qt::LeftButton, keys, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(Viewport(), from + (to - from) * step / 4);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, keys, to);
}

void ContextMenuAt(const QPoint& at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Viewport()->mapToGlobal(at));
    QApplication::sendEvent(Viewport(), &event);
}

QStringList Captions(const QMenu* menu) {
    QStringList captions;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) captions << action->text();
    return captions;
}

// Edit, Undo as the menu runs it.
void Undo() {
    emit Form1->EditMenu1->aboutToShow();
    Form1->Undo1->trigger();
}

QString Question() { return ui::ToQString(QuestionCaption()); }
QString Text() { return ui::ToQString(TextCaption()); }

// Two chapters lead to a question with two choices; both choices meet again.
const char* const kDiamond =
    "<book>\n<project name=\"D\" dir=\"out\" splashdir=\"\" bgmusic=\"\"/>\n"
    "<chapter id=\"c1\" type=\"None\" splash=\"\" next=\"c2\">One.</chapter>\n"
    "<chapter id=\"c2\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">Which?\n"
    "[[Left->c3]] [[Right->c4]]</chapter>\n"
    "<chapter id=\"c3\" type=\"None\" splash=\"\" next=\"c5\">Three.</chapter>\n"
    "<chapter id=\"c4\" type=\"None\" splash=\"\" next=\"c5\">Four.</chapter>\n"
    "<chapter id=\"c5\" type=\"None\" splash=\"\" next=\"$$$END$$$\">Five.</chapter>\n"
    "</book>\n";

}  // namespace

class StoryMapEditingTest : public QObject, private test::WindowsFixture {
    Q_OBJECT

    void OpenMap(const std::string& path) {
        Open(path);
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
    }
    void OpenMapOf(const char* xml) {
        const std::string path = dir->File("map.xml");
        test::WriteBytes(path, test::Cp1251Xml(xml));
        OpenMap(path);
    }

private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    // The book of the fixture, and a new book that has no chapter yet.
    void doubleClickOnEmptySpaceMakesAChapter_data() {
        QTest::addColumn<bool>("empty");
        QTest::newRow("beside the boxes") << false;
        QTest::newRow("a new book") << true;
    }
    void doubleClickOnEmptySpaceMakesAChapter() {
        QFETCH(bool, empty);
        if (empty) {
            const std::string path = dir->File("new.xml");
            test::WriteBytes(path,
                             "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<book>\r\n"
                             "<project name=\"N\" dir=\"out\" splashdir=\"\" bgmusic=\"\"/>\r\n"
                             "</book>\r\n");
            OpenMap(path);
        } else {
            OpenMap(WriteBook());
        }
        const int before = Form1->Book().TagCount;
        const QPoint at = empty ? Viewport()->rect().center() : BesideBoxes(1);
        prompts->Enter({"cave", Question()});
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(prompts->forms.size(), 1);
        QCOMPARE(prompts->forms[0].Title, QStringLiteral("New chapter"));
        QCOMPARE(Form1->Book().TagCount, before + 1);
        const int made = TagIndexOf(Form1->Book(), "/cave");
        QVERIFY(made > 0);
        QVERIFY(Form1->Book().Tags[made].IsQuestion);
        QVERIFY(MapIds().contains("/cave"));  // the map follows at once
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->TagIndex, made);
        Undo();
        QCOMPARE(Form1->Book().TagCount, before);
    }

    void doubleClickOnABoxStillOpensIt() {
        OpenMap(WriteBook());
        const QPoint at = BoxOnScreen(2).center();
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, at);
        QVERIFY(prompts->forms.isEmpty());
        QCOMPARE(Form2->TagIndex, 2);
    }

    void dragFromTheBandToAQuestionsTarget() {
        OpenMap(WriteBook());
        const QString before = TextOf(2);
        Drag(OnBand(2), BoxOnScreen(3).center());
        QCOMPARE(TextOf(2), before + "\n[[end]]");
        QVERIFY(prompts->questions.isEmpty());
        QCOMPARE(MapForm()->Map->Data().Layout.Links.size(), size_t(2));  // laid out again
        Undo();
        QCOMPARE(TextOf(2), before);
        QVERIFY(!Form1->Session().CanUndo());
        QCOMPARE(MapForm()->Map->Data().Layout.Links.size(), size_t(1));
    }

    // A text chapter that leads somewhere is asked about first.
    void dragFromATextChapter_data() {
        QTest::addColumn<QMessageBox::StandardButton>("reply");
        QTest::addColumn<QString>("next");
        QTest::newRow("yes") << QMessageBox::Yes << "/end";
        QTest::newRow("no") << QMessageBox::No << "/road/fork";
    }
    void dragFromATextChapter() {
        QFETCH(QMessageBox::StandardButton, reply);
        QFETCH(QString, next);
        OpenMap(WriteBook());
        prompts->Reply(reply);
        Drag(OnBand(1), BoxOnScreen(3).center());
        QCOMPARE(prompts->questions,
                 QStringList{"Confirm: Chapter /start already leads to /road/fork. Lead to /end "
                             "instead?"});
        QCOMPARE(NextOf(1), next);
        QCOMPARE(Form1->Session().CanUndo(), reply == QMessageBox::Yes);
    }

    void dragToEmptySpaceMakesALinkedChapter() {
        OpenMap(WriteBook());
        prompts->Enter({"epilogue", Text()});
        Drag(OnBand(3), BesideBoxes(3));
        QVERIFY(prompts->questions.isEmpty());  // /end leads to the end of the book
        QCOMPARE(Form1->Book().TagCount, 4);
        QCOMPARE(IdOf(4), "/epilogue");
        QCOMPARE(NextOf(3), "/epilogue");
        QVERIFY(MapIds().contains("/epilogue"));
        QCOMPARE(Form2->TagIndex, 4);
        Undo();  // the chapter and its link: one step
        QCOMPARE(Form1->Book().TagCount, 3);
        QCOMPARE(NextOf(3), "$$$END$$$");
        QVERIFY(!Form1->Session().CanUndo());
    }

    // Inside the box without Shift, or from empty space, a drag moves the
    // view; with Shift it links from anywhere on the box.
    void aPlainDragPans() {
        OpenMap(WriteBook());
        const QPoint inside = BoxOnScreen(2).center();
        const QPointF centre = MapForm()->View->Centre();
        Drag(inside, inside + QPoint(0, 60));
        QVERIFY(!Form1->Session().CanUndo());
        QVERIFY(prompts->forms.isEmpty());
        QVERIFY(MapForm()->View->Centre() != centre);
        QCOMPARE(Editing()->EdgeAt(inside), 0);
        QCOMPARE(Editing()->EdgeAt(OnBand(2)), 2);

        // From the band back onto its own box: nothing meant; a click on
        // the band selects, as a click anywhere on the box does.
        Drag(OnBand(2), BoxOnScreen(2).center());
        QVERIFY(!Form1->Session().CanUndo());
        QVERIFY(prompts->forms.isEmpty());
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, OnBand(3));
        QCOMPARE(MapForm()->Map->Selected(), 3);
    }

    void shiftDragLinksFromInside() {
        OpenMap(WriteBook());
        Drag(BoxOnScreen(2).center(), BoxOnScreen(1).center(), Qt::ShiftModifier);
        QVERIFY(TextOf(2).endsWith("\n[[start]]"));
    }

    void crossOverTheBand() {
        OpenMap(WriteBook());
        QTest::mouseMove(Viewport(), OnBand(2));
        QCOMPARE(Viewport()->cursor().shape(), Qt::CrossCursor);
        QTest::mouseMove(Viewport(), BoxOnScreen(2).center());
        QCOMPARE(Viewport()->cursor().shape(), Qt::OpenHandCursor);
    }

    void chapterMenu() {
        OpenMap(WriteBook());
        ContextMenuAt(BoxOnScreen(2).center());
        QVERIFY(Editing()->ChapterMenu1->isVisible());
        Editing()->ChapterMenu1->close();
        QCOMPARE(
            Captions(Editing()->ChapterMenu1),
            (QStringList{"Edit chapter", "Rename...", "Duplicate", "Delete", "Play from here"}));
        QCOMPARE(Editing()->MenuChapter(), 2);
        QCOMPARE(MapForm()->Map->Selected(), 2);

        Editing()->EditChapter1->trigger();
        QCOMPARE(Form2->TagIndex, 2);
        Form2->CloseForNewTable();

        prompts->Enter({"fork2"});
        Editing()->RenameChapter1->trigger();
        QCOMPARE(IdOf(2), "/fork2");
        QCOMPARE(NextOf(1), "/fork2");  // renamed with its links

        ContextMenuAt(BoxOnScreen(3).center());
        Editing()->ChapterMenu1->close();
        prompts->Enter({"end2"});
        Editing()->DuplicateChapter1->trigger();
        QCOMPARE(IdOf(4), "/end2");

        ContextMenuAt(BoxOnScreen(4).center());
        Editing()->ChapterMenu1->close();
        prompts->Reply(QMessageBox::Yes);
        Editing()->DeleteChapter1->trigger();
        QCOMPARE(Form1->Book().TagCount, 3);
        QVERIFY(!MapIds().contains("/end2"));

        ContextMenuAt(BoxOnScreen(2).center());
        Editing()->ChapterMenu1->close();
        Editing()->PlayFromHere1->trigger();
        QVERIFY(Form1->PhonePreviewForm->isVisible());
        QCOMPARE(Form1->PhonePreviewForm->Screen().Chapter, 2);
    }

    // The menu key: the selected chapter's menu, at its box.
    void menuKeyOpensTheSelectedChaptersMenu() {
        OpenMap(WriteBook());
        MapForm()->SelectChapter(3);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                Viewport()->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(Viewport(), &event);
        QVERIFY(Editing()->ChapterMenu1->isVisible());
        Editing()->ChapterMenu1->close();
        QCOMPARE(Editing()->MenuChapter(), 3);
    }

    void emptySpaceMenu() {
        OpenMap(WriteBook());
        ContextMenuAt(BesideBoxes(1));
        QVERIFY(Editing()->MapMenu1->isVisible());
        Editing()->MapMenu1->close();
        QCOMPARE(Captions(Editing()->MapMenu1), QStringList{"New chapter..."});
        prompts->Enter({"menu", Text()});
        Editing()->NewChapter1->trigger();
        QVERIFY(TagIndexOf(Form1->Book(), "/menu") > 0);
    }

    void arrowsFollowTheLinks() {
        OpenMapOf(kDiamond);
        ui::TStoryMapView* view = MapForm()->View;
        view->setFocus();
        // Right goes round the choices as the map shows them, from the left.
        QVERIFY(MapForm()->Map->BoxRect(3).x() < MapForm()->Map->BoxRect(4).x());
        const QList<QPair<Qt::Key, QString>> steps = {
            {Qt::Key_Down, "/c1"},  // nothing selected: where the book starts
            {Qt::Key_Down, "/c2"},  {Qt::Key_Down, "/c3"},   // the first choice
            {Qt::Key_Right, "/c4"}, {Qt::Key_Right, "/c3"},  // round the choices
            {Qt::Key_Left, "/c4"},  {Qt::Key_Down, "/c5"},
            {Qt::Key_Up, "/c4"},  // back the way it came
            {Qt::Key_Up, "/c2"},    {Qt::Key_Up, "/c1"},
            {Qt::Key_Up, "/c1"},  // nothing leads to the first
        };
        for (const auto& [key, id] : steps) {
            QTest::keyClick(view, key);
            QCOMPARE(MapForm()->Map->Data().Chapters[size_t(MapForm()->Map->Selected())].Id, id);
        }
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->TagIndex, 1);
    }

    void screenReadersHearTheSelectedBox() {
        OpenMapOf(kDiamond);
        ui::TStoryMapView* view = MapForm()->View;
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);  // at /c2 by the keyboard

        QAccessibleInterface* map = QAccessible::queryAccessibleInterface(view);
        QVERIFY(map);
        QCOMPARE(map->role(), QAccessible::List);
        QVERIFY(map->focusChild());
        QCOMPARE(map->focusChild()->text(QAccessible::Name), "/c2, question");
        QStringList names;
        for (int i = 0; i < map->childCount(); ++i) {
            QAccessibleInterface* box = map->child(i);
            QCOMPARE(box->role(), QAccessible::ListItem);
            QCOMPARE(map->indexOfChild(box), i);
            names << box->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{"/c2, question", "/c3, text", "/c4, text", "/c1, text"}));
        QVERIFY(map->child(0)->state().selected);
        QVERIFY(!map->child(1)->state().selected);
        QVERIFY(map->child(0)->rect().isValid());
        QCOMPARE(map->child(0)->parent(), map);

        QTest::keyClick(view, Qt::Key_Down);  // the box the reader is told of follows
        QCOMPARE(map->focusChild()->text(QAccessible::Name), "/c3, text");
    }
};

XQ_GUI_TEST_MAIN(StoryMapEditingTest)
#include "story_map_editing_test.moc"
