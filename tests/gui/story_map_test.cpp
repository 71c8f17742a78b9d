// The story map window: how it is opened, what it draws of the book (boxes,
// links, problems), navigation, selection, the double click into the
// chapter editor, following the book, and the exported pictures.  Positions
// are read from the map's own layout, never assumed.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <cmath>

#include "GuiTestSupport.h"
#include "dialogs/ChapterEditorForm.h"
#include "project/Editing.h"
#include "ui/Text.h"
#include "views/StoryMapForm.h"

using namespace xq;
using ui::ChapterMark;

namespace {

ui::TStoryMapForm* MapForm() { return Form1->StoryMapForm; }

// Chapter ids the map shows, in table order.
QStringList MapIds() {
    QStringList ids;
    const std::vector<ui::MapChapter>& chapters = MapForm()->Map->Data().Chapters;
    for (size_t i = 1; i < chapters.size(); ++i) ids << chapters[i].Id;
    return ids;
}

int IndexOfId(const QString& id) { return int(MapIds().indexOf(id)) + 1; }

QPointF ViewCentre() { return MapForm()->View->Centre(); }

// The chapter's box, scrolled into view, in viewport coordinates.
QPoint BoxOnScreen(int chapter) {
    ui::TStoryMapView* view = MapForm()->View;
    view->SetZoom(1);
    view->centerOn(MapForm()->Map->BoxRect(chapter).center());
    return view->mapFromScene(MapForm()->Map->BoxRect(chapter).center());
}

// A book of `count` chapters "/c1".."/cN" in a chain; the first is a
// question whose choices go to the second and to the last, so that one
// link crosses the whole book.
std::string ChainBook(int count) {
    std::string xml = "<book>\n<project name=\"Chain\" dir=\"out\" splashdir=\"\" bgmusic=\"\"/>\n";
    for (int i = 1; i <= count; ++i) {
        const std::string next = i == count ? "$$$END$$$" : "c" + std::to_string(i + 1);
        const bool question = i == 1;
        xml += "<chapter id=\"c" + std::to_string(i) + "\" type=\"" +
               (question ? "Question" : "None") + "\" splash=\"\" next=\"" + next + "\">";
        xml += question ? "[[On->c2]] [[Leap->c" + std::to_string(count) + "]]" : "Text.";
        xml += "</chapter>\n";
    }
    return xml + "</book>\n";
}

// The map at scale 1 as a picture, so that marks can be looked at.
QImage Render() {
    ui::TStoryMapItem* map = MapForm()->Map;
    QImage image(map->boundingRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    MapForm()->View->scene()->render(&painter, QRectF(image.rect()), map->boundingRect());
    return image;
}

// Each chapter's mark on the map, "-", "W" or "E", in table order.
QString Marks() {
    QString marks;
    const std::vector<ui::MapChapter>& chapters = MapForm()->Map->Data().Chapters;
    for (size_t i = 1; i < chapters.size(); ++i)
        marks += chapters[i].Mark == ChapterMark::Error     ? QLatin1Char('E')
                 : chapters[i].Mark == ChapterMark::Warning ? QLatin1Char('W')
                                                            : QLatin1Char('-');
    return marks;
}

// The marks the whole-book check of the book as it is now gives: the worst
// problem of each chapter.
QString ExpectedMarks() {
    const TBook& book = Form1->Book();
    const std::vector<Problem> problems = CheckBook(book, DefaultCheckOptions());
    QString marks;
    for (int k = 1; k <= book.TagCount; ++k) {
        QChar worst = QLatin1Char('-');
        for (const Problem& p : problems)
            if (p.ChapterId == book.Tags[size_t(k)].Id)
                worst = p.Level == Severity::Error ? QLatin1Char('E')
                        : worst == QLatin1Char('-') ? QLatin1Char('W')
                                                   : worst;
        marks += worst;
    }
    return marks;
}

}  // namespace

class StoryMapTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    void menuItemAndShortcut() {
        QCOMPARE(Form1->View1->title(), QStringLiteral("View"));
        QCOMPARE(Form1->StoryMap1->text(), QStringLiteral("Story map"));
        QCOMPARE(Form1->StoryMap1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
        QVERIFY(Form1->MainMenu1->actions().contains(Form1->View1->menuAction()));
        Open(WriteBook());
        QVERIFY(!MapForm()->isVisible());
        QTest::keyClick(Form1, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(MapForm()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        QCOMPARE(MapIds(), (QStringList{"/start", "/road/fork", "/end"}));
        QVERIFY(MapForm()->Map->Paints > 0);
        // The first map shows the whole book.
        const QRectF seen =
            MapForm()->View->mapToScene(MapForm()->View->viewport()->rect()).boundingRect();
        QVERIFY(seen.adjusted(-1, -1, 1, 1).contains(MapForm()->Map->boundingRect()));
    }

    // Nothing loaded, or a failed load: an empty map, never the old table.
    void emptyMapWithoutABook() {
        Form1->StoryMap1->trigger();
        QVERIFY(MapIds().isEmpty());
        Open(WriteBook());
        QCOMPARE(MapIds().size(), 3);
        test::WriteBytes(dir->File("bad.xml"), "not xml <");
        Open(dir->File("bad.xml"));
        QVERIFY(MapIds().isEmpty());
    }

    void doubleClickOpensTheChapter_data() {
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QString>("id");
        QTest::newRow("the first") << 1 << "/start";
        QTest::newRow("a question") << 2 << "/road/fork";
        QTest::newRow("the last") << 3 << "/end";
    }
    void doubleClickOpensTheChapter() {
        QFETCH(int, chapter);
        QFETCH(QString, id);
        Open(WriteBook());
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        const QPoint at = BoxOnScreen(chapter);
        QWidget* viewport = MapForm()->View->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->TagIndex, chapter);
        QCOMPARE(Form2->Edit3->text(), id);
        QCOMPARE(MapForm()->Map->Selected(), chapter);
    }

    void doubleClickBesideTheBoxesOpensNothing() {
        Open(WriteBook());
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        ui::TStoryMapView* view = MapForm()->View;
        view->SetZoom(1);
        view->centerOn(MapForm()->Map->BoxRect(1).topLeft());
        const QPoint beside =
            view->mapFromScene(MapForm()->Map->BoxRect(1).topLeft() - QPointF(10, 10));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, beside);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, beside);
        QVERIFY(!Form2->isVisible());
        QCOMPARE(MapForm()->Map->Selected(), 0);
    }

    // Whatever changes the table, the map shows the new state, keeps the
    // centre and the zoom, and a map hidden meanwhile is up to date when
    // shown again.
    void mapFollowsTheBook_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("a bigger book opened") << "open" << false;
        QTest::newRow("an id renamed by Apply") << "rename" << false;
        QTest::newRow("an id renamed while the map is closed") << "rename" << true;
        QTest::newRow("a bigger book while the map is closed") << "open" << true;
    }
    void mapFollowsTheBook() {
        QFETCH(QString, change);
        QFETCH(bool, hidden);
        if (change == "open") {
            test::WriteBytes(dir->File("chain.xml"), test::Cp1251Xml(ChainBook(100)));
            Open(dir->File("chain.xml"));
        } else {
            Open(WriteBook());
        }
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        ui::TStoryMapView* view = MapForm()->View;
        view->SetZoom(0.7);
        view->centerOn(MapForm()->Map->BoxRect(2).center() + QPointF(3, 5));
        const QPointF centre = ViewCentre();
        if (hidden) MapForm()->close();

        QStringList expected;
        if (change == "open") {
            test::WriteBytes(dir->File("longer.xml"), test::Cp1251Xml(ChainBook(300)));
            Open(dir->File("longer.xml"));
            for (int i = 1; i <= 300; ++i) expected << QStringLiteral("/c%1").arg(i);
        } else {
            Form2->ShowChapter(2);
            Form2->Edit3->setText(QStringLiteral("/road/split"));
            Form2->Button2->click();
            expected = QStringList{"/start", "/road/split", "/end"};
        }
        if (hidden) Form1->StoryMap1->trigger();
        QCOMPARE(MapIds(), expected);
        QCOMPARE(view->Zoom(), 0.7);
        QVERIFY((ViewCentre() - centre).manhattanLength() < 2);
    }

    // An edit that leaves every id and every chapter's links where they
    // were keeps each box in place; anything else lays the book out again.
    void layoutKeptForLocalEdits_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("holds");
        QTest::newRow("a text without links changed") << "text" << true;
        QTest::newRow("a choice's caption changed") << "caption" << true;
        QTest::newRow("a picture changed") << "picture" << true;
        QTest::newRow("a choice's target changed") << "target" << false;
        QTest::newRow("a next changed") << "next" << false;
        QTest::newRow("an id renamed") << "id" << false;
        QTest::newRow("a chapter added") << "added" << false;
    }
    void layoutKeptForLocalEdits() {
        QFETCH(QString, edit);
        QFETCH(bool, holds);
        auto book = std::make_unique<TBook>();
        auto add = [&book](const char* id, const char* next, const char* text, bool question) {
            TMyTag& tag = book->Tags[size_t(++book->TagCount)];
            tag.Id = id;
            tag.Next = next;
            tag.Splash = "/";
            tag.Text = text;
            tag.IsQuestion = question;
        };
        add("/a", "/b", "Go.", false);
        add("/b", "$$$END$$$", "[[Left->c]] [[Right->a]]", true);
        add("/c", "$$$END$$$", "End.", false);
        const std::vector<TMyTag> laidOut(book->Tags.begin(), book->Tags.begin() + 4);
        if (edit == "text") book->Tags[1].Text = "Went.";
        if (edit == "caption") book->Tags[2].Text = "[[To the left->c]] [[Right->a]]";
        if (edit == "picture") book->Tags[3].Splash = "/c.png";
        if (edit == "target") book->Tags[2].Text = "[[Left->a]] [[Right->a]]";
        if (edit == "next") book->Tags[1].Next = "/c";
        if (edit == "id") book->Tags[3].Id = "/d";
        if (edit == "added") add("/d", "$$$END$$$", "", false);
        QCOMPARE(ui::LayoutStillHolds(laidOut, *book), holds);
    }

    // Whatever form the author types the id in, the chapter is selected
    // and comes to the middle of the view.
    void goToChapter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("chapter");  // 0: no such chapter
        QTest::newRow("the table's form") << "/road/fork" << 2;
        QTest::newRow("without the slash") << "road/fork" << 2;
        QTest::newRow("as the book writes it") << "road\\fork" << 2;
        QTest::newRow("with blanks around") << "  end " << 3;
        QTest::newRow("no such chapter") << "/nowhere" << 0;
        QTest::newRow("ids are case-sensitive") << "/END" << 0;
    }
    void goToChapter() {
        QFETCH(QString, typed);
        QFETCH(int, chapter);
        Open(WriteBook());
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        MapForm()->SelectChapter(1);
        MapForm()->View->Fit();

        // Ctrl+G, the id, Enter, as the author does it.
        QTest::keyClick(MapForm(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(MapForm()->GoToBar->isVisible());
        QVERIFY(MapForm()->GoToEdit->hasFocus());
        QTest::keyClicks(MapForm()->GoToEdit, typed);
        QTest::keyClick(MapForm()->GoToEdit, Qt::Key_Return);

        if (chapter == 0) {
            QCOMPARE(MapForm()->Map->Selected(), 1);
            QVERIFY(MapForm()->StatusPanel->text().startsWith("No chapter"));
            return;
        }
        QCOMPARE(MapForm()->Map->Selected(), chapter);
        const QPointF box = MapForm()->Map->BoxRect(chapter).center();
        QVERIFY2((ViewCentre() - box).manhattanLength() < 2, "the chapter is in the middle");
        QVERIFY(MapForm()->View->Zoom() >= 1);  // close enough to read it
    }

    // A click selects a chapter and lights up the chapters at the other
    // ends of its links, both ways; a click beside every box clears it.
    void clickSelectsWithNeighbours() {
        test::WriteBytes(dir->File("chain.xml"), test::Cp1251Xml(ChainBook(5)));
        Open(dir->File("chain.xml"));
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        ui::TStoryMapItem* map = MapForm()->Map;
        QWidget* viewport = MapForm()->View->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, BoxOnScreen(IndexOfId("/c2")));
        QCOMPARE(map->Selected(), 2);
        QVERIFY(map->IsNeighbour(1));  // leads to it
        QVERIFY(map->IsNeighbour(3));  // it leads there
        QVERIFY(!map->IsNeighbour(4));
        QVERIFY(!map->IsNeighbour(5));
        QVERIFY(MapForm()->StatusPanel->text().contains("/c2"));

        QTest::mouseClick(viewport, Qt::LeftButton, {}, BoxOnScreen(5));
        QCOMPARE(map->Selected(), 5);
        QVERIFY(map->IsNeighbour(4) && map->IsNeighbour(1));
        QVERIFY(!map->IsNeighbour(2));

        const QPoint beside =
            MapForm()->View->mapFromScene(map->BoxRect(5).topLeft() - QPointF(10, 10));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, beside);
        QCOMPARE(map->Selected(), 0);
        QVERIFY(!map->IsNeighbour(4));
    }

    // A long link is drawn whole only while one of its ends is selected:
    // otherwise the map of a big book drowns in arrows.
    void longLinksOnlyForTheSelection() {
        test::WriteBytes(dir->File("chain.xml"), test::Cp1251Xml(ChainBook(40)));
        Open(dir->File("chain.xml"));
        Form1->StoryMap1->trigger();
        ui::TStoryMapItem* map = MapForm()->Map;
        const std::vector<MapLink>& links = map->Data().Layout.Links;
        size_t leap = links.size(), shortLink = links.size();
        for (size_t k = 0; k < links.size(); ++k) {
            if (links[k].From == 1 && links[k].To == 40) leap = k;
            if (links[k].From == 20 && links[k].To == 21 && links[k].Span <= 1) shortLink = k;
        }
        QVERIFY(leap < links.size());
        QVERIFY(links[leap].Span > 2);
        QVERIFY(!map->IsDrawnWhole(leap));
        map->Select(1);
        QVERIFY(map->IsDrawnWhole(leap));
        map->Select(40);
        QVERIFY(map->IsDrawnWhole(leap));
        map->Select(20);
        QVERIFY(!map->IsDrawnWhole(leap));
        if (shortLink < links.size()) {
            map->Select(0);
            QVERIFY(map->IsDrawnWhole(shortLink));
        }
    }

    // Every box is found by a point inside it, and no box by a point in a
    // gap: the grid behind hit tests misses nothing and invents nothing.
    void hitTestsFindEveryBox() {
        test::WriteBytes(dir->File("chain.xml"), test::Cp1251Xml(ChainBook(300)));
        Open(dir->File("chain.xml"));
        Form1->StoryMap1->trigger();
        ui::TStoryMapItem* map = MapForm()->Map;
        for (int k = 1; k <= 300; ++k) {
            const QRectF box = map->BoxRect(k);
            QCOMPARE(map->ChapterAt(box.center()), k);
            QCOMPARE(map->ChapterAt(box.topLeft() + QPointF(0.5, 0.5)), k);
            QCOMPARE(map->ChapterAt(box.bottomRight() - QPointF(0.5, 0.5)), k);
        }
        QCOMPARE(map->ChapterAt(QPointF(-5, -5)), 0);
        QCOMPARE(map->ChapterAt(map->boundingRect().bottomRight() + QPointF(5, 5)), 0);
    }

    void zoomAndFit() {
        test::WriteBytes(dir->File("chain.xml"), test::Cp1251Xml(ChainBook(200)));
        Open(dir->File("chain.xml"));
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        ui::TStoryMapView* view = MapForm()->View;
        view->SetZoom(1);
        QTest::keyClick(view, Qt::Key_Plus);
        QVERIFY(view->Zoom() > 1);
        QTest::keyClick(view, Qt::Key_Minus);
        QTest::keyClick(view, Qt::Key_Minus);
        QVERIFY(view->Zoom() < 1);
        // Arrows follow the links, not the pixels, and the chapter they
        // reach stays in view even far along a folded chain.
        view->SetZoom(2);
        for (int k = 0; k < 30; ++k) QTest::keyClick(view, Qt::Key_Down);
        const int reached = MapForm()->Map->Selected();
        QVERIFY(reached > 1);
        const QRectF inView = view->mapToScene(view->viewport()->rect()).boundingRect();
        QVERIFY(inView.intersects(MapForm()->Map->BoxRect(reached)));

        MapForm()->Fit1->trigger();
        const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
        QVERIFY(seen.adjusted(-1, -1, 1, 1).contains(MapForm()->Map->boundingRect()));
        // The whole book in view: the minimap covers none of its chapters.
        QVERIFY(!view->Minimap->isVisible());
        view->SetZoom(2);
        QVERIFY(view->Minimap->isVisible());
    }

    // A click in the minimap brings that part of the book into view.
    void minimapMovesTheView() {
        test::WriteBytes(dir->File("chain.xml"), test::Cp1251Xml(ChainBook(400)));
        Open(dir->File("chain.xml"));
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        ui::TStoryMapView* view = MapForm()->View;
        view->SetZoom(1);
        view->centerOn(MapForm()->Map->boundingRect().topLeft());
        QWidget* minimap = view->Minimap;
        QVERIFY(minimap->isVisible());
        const QPointF topLeft = ViewCentre();
        QTest::mouseClick(minimap, Qt::LeftButton, {}, minimap->rect().center());
        const QPointF middle = view->MapArea().center();
        QVERIFY((ViewCentre() - middle).manhattanLength() <
                (topLeft - middle).manhattanLength() / 4);
    }

    // Each chapter shows the worst of its problems in the whole-book
    // check; a broken choice link (a broken next fails the load) ends in a
    // marker; a chapter no reader reaches is greyed.
    void problemsOnTheMap() {
        test::WriteBytes(dir->File("broken.xml"),
                         test::Cp1251Xml("<book>\n<project name=\"B\" dir=\"out\" splashdir=\"\" "
                                         "bgmusic=\"\"/>\n"
                                         "<chapter id=\"start\" type=\"Question\" splash=\"\" "
                                         "next=\"$$$END$$$\">[[Go->nowhere]]</chapter>\n"
                                         "<chapter id=\"island\" type=\"None\" splash=\"\" "
                                         "next=\"$$$END$$$\">Alone.</chapter>\n"
                                         "</book>\n"));
        Open(dir->File("broken.xml"));
        Form1->StoryMap1->trigger();
        ui::TStoryMapItem* map = MapForm()->Map;
        QCOMPARE(MapIds(), (QStringList{"/start", "/island"}));
        const std::vector<Problem> problems = CheckBook(Form1->Book(), DefaultCheckOptions());
        for (int k = 1; k <= 2; ++k) {
            ChapterMark worst = ChapterMark::None;
            for (const Problem& p : problems)
                if (p.ChapterId == Form1->Book().Tags[k].Id)
                    worst = p.Level == Severity::Error   ? ChapterMark::Error
                            : worst == ChapterMark::None ? ChapterMark::Warning
                                                         : worst;
            QCOMPARE(map->Data().Chapters[size_t(k)].Mark, worst);
        }
        QCOMPARE(map->Data().Chapters[1].Mark, ChapterMark::Error);  // the broken link
        QCOMPARE(map->Data().Layout.BrokenFrom, std::vector<int>{1});
        QVERIFY(!map->Data().Chapters[1].Unreachable);
        QVERIFY(map->Data().Chapters[2].Unreachable);
        QVERIFY(map->Data().Layout.Ending[2]);

        // And the marks are drawn where the author sees them.
        const QImage image = Render();
        auto colourNear = [&](QPointF at) { return image.pixelColor(at.toPoint()); };
        const QRectF start = map->BoxRect(1), island = map->BoxRect(2);
        QCOMPARE(colourNear(start.topRight() + QPointF(-8, 8)), QColor(0xdc, 0x26, 0x26));
        QCOMPARE(colourNear(QPointF(start.center().x() + start.width() / 4, start.bottom() + 10)),
                 QColor(0xdc, 0x26, 0x26));  // the broken link's stem
        QCOMPARE(colourNear(island.topLeft() + QPointF(island.width() / 2, island.height() - 4)),
                 QColor(0xe5, 0xe7, 0xeb));  // greyed
    }

    // After an edit the map shows the book as it is at once, each chapter
    // keeping its mark, and the marks of the book's one check follow once
    // the window is idle; with the Problems window open they come with the
    // edit, from the check that window shows.
    void marksFollowTheEdits_data() {
        QTest::addColumn<bool>("problemsOpen");
        QTest::newRow("the map alone") << false;
        QTest::newRow("the Problems window open") << true;
    }
    void marksFollowTheEdits() {
        QFETCH(bool, problemsOpen);
        test::WriteBytes(dir->File("broken.xml"),
                         test::Cp1251Xml("<book>\n<project name=\"B\" dir=\"out\" splashdir=\"\" "
                                         "bgmusic=\"\"/>\n"
                                         "<chapter id=\"start\" type=\"Question\" splash=\"\" "
                                         "next=\"$$$END$$$\">[[Go->nowhere]] [[On->end]]</chapter>\n"
                                         "<chapter id=\"end\" type=\"None\" splash=\"\" "
                                         "next=\"$$$END$$$\">The end.</chapter>\n"
                                         "</book>\n"));
        Open(dir->File("broken.xml"));
        if (problemsOpen) Form1->CheckBook1->trigger();
        Form1->StoryMap1->trigger();
        ui::TStoryMapItem* map = MapForm()->Map;
        QCOMPARE(Marks(), ExpectedMarks());
        QCOMPARE(map->Data().Chapters[1].Mark, ChapterMark::Error);  // the broken link

        Form1->ListBox1->setCurrentRow(1);
        prompts->Enter({"orphan", ui::ToQString(TextCaption())});
        Form1->NewChapter1->trigger();
        QCOMPARE(MapIds(), (QStringList{"/start", "/end", "/orphan"}));
        QCOMPARE(map->Data().Chapters[1].Mark, ChapterMark::Error);
        const QString expected = ExpectedMarks();
        QVERIFY(expected[2] != QLatin1Char('-'));  // no chapter leads to it
        if (problemsOpen) QCOMPARE(Marks(), expected);
        QTRY_COMPARE(Marks(), expected);

        // Taken back: the chapter that is left keeps its mark, and so on.
        Form1->Undo1->trigger();
        QCOMPARE(MapIds(), (QStringList{"/start", "/end"}));
        QTRY_COMPARE(Marks(), ExpectedMarks());
        QCOMPARE(map->Data().Chapters[1].Mark, ChapterMark::Error);
    }

    void exportWritesPictures_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("PNG") << "png"
                             << "map.png"
                             << "map.png";
        QTest::newRow("PNG, the extension added") << "png"
                                                  << "map"
                                                  << "map.png";
        QTest::newRow("SVG") << "svg"
                             << "map.svg"
                             << "map.svg";
        QTest::newRow("SVG, the extension added") << "svg"
                                                  << "map"
                                                  << "map.svg";
    }
    void exportWritesPictures() {
        QFETCH(QString, format);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        Open(WriteBook());
        Form1->StoryMap1->trigger();
        prompts->Choose(dir->File(chosen.toStdString()));
        prompts->boxes.clear();
        (format == "png" ? MapForm()->ExportPng1 : MapForm()->ExportSvg1)->trigger();
        QCOMPARE(prompts->boxes, QStringList());
        QCOMPARE(prompts->dialogs.last().kind, ui::TFileDialog::Kind::Save);
        const QString path = QString::fromStdString(dir->File(written.toStdString()));
        QVERIFY(QFile::exists(path));
        if (format == "png") {
            const QImage image(path, "PNG");
            QVERIFY(!image.isNull());
            const QSizeF map = MapForm()->View->MapArea().size();
            QCOMPARE(image.size(),
                     QSize(int(std::ceil(map.width())), int(std::ceil(map.height()))));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray svg = file.readAll();
            QVERIFY(svg.contains("<svg"));
            QVERIFY(svg.contains("</svg>"));
            QVERIFY(svg.contains("road/fork"));  // the ids are text in the picture
        }
    }

    // A file that cannot be written is reported, and a cancelled dialog
    // writes nothing.
    void exportFailures() {
        Open(WriteBook());
        Form1->StoryMap1->trigger();
        prompts->boxes.clear();
        prompts->Choose(dir->File("no/such/folder/map.png"));
        MapForm()->ExportPng1->trigger();
        QCOMPARE(prompts->boxes.size(), 1);
        QVERIFY(prompts->boxes[0].startsWith("Error: Cannot export the map"));
        QVERIFY(prompts->details.last().contains("no/such/folder/map.png"));

        prompts->Cancel();
        MapForm()->ExportSvg1->trigger();
        QCOMPARE(prompts->boxes.size(), 1);
        QVERIFY(QDir(QString::fromStdString(dir->Path()))
                    .entryList(QDir::Files)
                    .filter("svg")
                    .isEmpty());
    }

    // A book too big to read whole opens on its first chapter, close
    // enough to read the ids; Whole book still shows all of it.
    void opensOnTheFirstChapter() {
        test::WriteBytes(dir->File("chain.xml"), test::Cp1251Xml(ChainBook(2000)));
        Open(dir->File("chain.xml"));
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        ui::TStoryMapView* view = MapForm()->View;
        const QRect first = view->mapFromScene(MapForm()->Map->BoxRect(1)).boundingRect();
        QVERIFY(view->viewport()->rect().contains(first));
        QVERIFY(view->Zoom() >= 0.5);  // ids readable
        // No blank space beyond the map's corner.
        const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
        QVERIFY(view->MapArea().contains(seen.adjusted(1, 1, -1, -1)));

        MapForm()->Fit1->trigger();
        const QRectF whole = view->mapToScene(view->viewport()->rect()).boundingRect();
        QVERIFY(whole.adjusted(-1, -1, 1, 1).contains(MapForm()->Map->boundingRect()));
        // Folded, the book fills the window rather than a thin line of it.
        const QRect drawn = view->mapFromScene(MapForm()->Map->boundingRect()).boundingRect();
        QVERIFY(drawn.width() > view->viewport()->width() / 3);
        QVERIFY(drawn.height() > view->viewport()->height() / 3);
    }

    // The minimap shows every part of a long chain, not an empty frame.
    void minimapShowsTheWholeBook() {
        test::WriteBytes(dir->File("chain.xml"), test::Cp1251Xml(ChainBook(2000)));
        Open(dir->File("chain.xml"));
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        const QImage& picture = MapForm()->View->Minimap->Picture();
        QVERIFY(!picture.isNull());
        const QRgb background = picture.pixel(0, 0);
        QRect marked;
        int pixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != background) {
                    ++pixels;
                    marked |= QRect(x, y, 1, 1);
                }
        QVERIFY(pixels > picture.width() * picture.height() / 10);
        QVERIFY(marked.width() > picture.width() / 2 || marked.height() > picture.height() / 2);
    }

    // Far out, frames come from a picture of the whole book: it shows the
    // boxes in their colours, the selection drawn over it, and the heat
    // once it is turned on.
    void overviewOfTheWholeBook() {
        test::WriteBytes(dir->File("chain.xml"), test::Cp1251Xml(ChainBook(2000)));
        Open(dir->File("chain.xml"));
        Form1->StoryMap1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(MapForm()));
        ui::TStoryMapView* view = MapForm()->View;
        ui::TStoryMapItem* map = MapForm()->Map;
        view->SetZoom(0.05);
        const int far = 1000, neighbour = 1001;
        view->centerOn(map->BoxRect(far).center());
        const auto frame = [&] {
            QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            view->render(&painter, QRectF(image.rect()), view->viewport()->rect());
            return image;
        };
        const auto colourOf = [&](const QImage& image, int chapter) {
            return image.pixelColor(view->mapFromScene(map->BoxRect(chapter).center()));
        };
        // The pictures are drawn when the processor would idle: a busy
        // machine may take a while.
        constexpr int kDrawn = 60000;
        QVERIFY(map->OverviewPicture(0.2).isNull());  // close up: every box drawn
        QTRY_VERIFY_WITH_TIMEOUT(!map->OverviewPicture(view->Zoom()).isNull(), kDrawn);
        const QColor plain(0x6b, 0x72, 0x80), neighbourFill(0xfe, 0xf9, 0xc3);
        QImage image = frame();
        QCOMPARE(colourOf(image, far), plain);
        QCOMPARE(colourOf(image, neighbour), plain);

        map->Select(far);
        image = frame();
        QCOMPARE(colourOf(image, neighbour), neighbourFill);
        QVERIFY(colourOf(image, far) != plain);
        QCOMPARE(colourOf(image, far + 5), plain);

        // Every chapter seen by every run: the deepest heat.
        MapForm()->ShowHeat(std::vector<std::uint64_t>(2001, 3), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!map->OverviewPicture(view->Zoom()).isNull(), kDrawn);
        image = frame();
        QCOMPARE(colourOf(image, far + 5), ui::HeatColor(ui::kHeatLevels - 1));
        QCOMPARE(colourOf(image, neighbour), neighbourFill);
        MapForm()->ClearHeat();
        QTRY_VERIFY_WITH_TIMEOUT(!map->OverviewPicture(view->Zoom()).isNull(), kDrawn);
        QCOMPARE(colourOf(frame(), far + 5), plain);
    }

    // A choice's caption is ready to be written along its arrow; a next
    // link has none.
    void captionsOfChoices() {
        test::WriteBytes(dir->File("chain.xml"), test::Cp1251Xml(ChainBook(40)));
        Open(dir->File("chain.xml"));
        Form1->StoryMap1->trigger();
        const ui::StoryMapData& data = MapForm()->Map->Data();
        QStringList captions;
        for (size_t k = 0; k < data.Layout.Links.size(); ++k)
            if (data.Layout.Links[k].From == 1 || data.Layout.Links[k].From == 20)
                captions << data.Captions[k];
        QCOMPARE(captions, (QStringList{"On", "Leap", ""}));
    }

    // Chapters of one folder share a soft region behind their boxes, with
    // room above them for the folder's name.
    void folderRegionsBehindTheBoxes() {
        test::WriteBytes(
            dir->File("folders.xml"),
            test::Cp1251Xml(
                "<book><project name=\"F\" dir=\"out\" splashdir=\"\" bgmusic=\"\"/>"
                "<chapter id=\"start\" type=\"Question\" splash=\"\" next=\"\">"
                "[[West->wood\\a]] [[East->wood\\b]]</chapter>"
                "<chapter id=\"wood\\a\" type=\"None\" splash=\"\" next=\"end\">A.</chapter>"
                "<chapter id=\"wood\\b\" type=\"None\" splash=\"\" next=\"end\">B.</chapter>"
                "<chapter id=\"end\" type=\"None\" splash=\"\" next=\"$$$END$$$\">E.</chapter>"
                "</book>"));
        Open(dir->File("folders.xml"));
        Form1->StoryMap1->trigger();
        const std::vector<ui::MapRegion>& regions = MapForm()->Map->Data().Regions;
        QCOMPARE(regions.size(), size_t(1));
        QCOMPARE(regions[0].Folder, QStringLiteral("wood"));
        const QRectF a = MapForm()->Map->BoxRect(IndexOfId("/wood/a"));
        const QRectF b = MapForm()->Map->BoxRect(IndexOfId("/wood/b"));
        QVERIFY(regions[0].Area.contains(a | b));
        QVERIFY(!regions[0].Area.intersects(MapForm()->Map->BoxRect(IndexOfId("/start"))));
        // Painted: between the two boxes the region shows, not the page.
        const QImage image = Render();
        const QPointF origin = MapForm()->Map->boundingRect().topLeft();
        const QPointF between = QPointF((a.right() + b.left()) / 2, a.center().y()) - origin;
        const QPointF outside = QPointF((a.right() + b.left()) / 2, a.bottom() + 40) - origin;
        QVERIFY(image.pixelColor(between.toPoint()) != image.pixelColor(outside.toPoint()));
    }
};

XQ_GUI_TEST_MAIN(StoryMapTest)
#include "story_map_test.moc"
