// The playtest window: Project, Playtest... on the example book, a run
// that reached an ending played in the phone preview, and the story map's
// heat view.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "GuiTestSupport.h"
#include "views/PhonePreviewForm.h"
#include "views/PlaytestForm.h"
#include "views/StoryMapForm.h"

using namespace xq;

namespace {

ui::TPlaytestForm* Report() { return Form1->PlaytestForm; }

QString Summary(const QString& name) {
    QTableWidget* list = Report()->SummaryList;
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->item(row, 0)->text() == name) return list->item(row, 1)->text();
    return {};
}

QString EndingCell(int row, int column) {
    QTableWidgetItem* item = Report()->EndingsTable->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

class PlaytestTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    void menuShowsTheReport() {
        QMenu* project = Form1->Project1;
        const QList<QAction*> items = project->actions();
        QVERIFY(items.indexOf(Form1->Playtest1) == items.indexOf(Form1->Statistics1) + 1);
        QCOMPARE(test::MenuItem(QStringLiteral("Project"), QStringLiteral("Playtest...")),
                 Form1->Playtest1);

        Open(XQ_EXAMPLE_BOOK);
        Form1->Playtest1->trigger();
        QVERIFY(Report()->isVisible());
        QCOMPARE(Summary(QStringLiteral("Runs")), QStringLiteral("10000"));
        QCOMPARE(Summary(QStringLiteral("Seed")), QStringLiteral("1"));
        QCOMPARE(Summary(QStringLiteral("Broken")), QStringLiteral("0"));
        QCOMPARE(Summary(QStringLiteral("Ways through")), QStringLiteral("3"));
        QVERIFY(Summary(QStringLiteral("Reading time")).startsWith(QStringLiteral("about ")));
        // Every run of the example book ends at /end.
        QCOMPARE(Report()->EndingsTable->rowCount(), 1);
        QCOMPARE(EndingCell(0, ui::TPlaytestForm::EndingIdColumn), QStringLiteral("/end"));
        QCOMPARE(EndingCell(0, ui::TPlaytestForm::ShareColumn), QStringLiteral("100.0%"));
        QCOMPARE(Report()->NeverVisitedList->count(), 0);

        // Play again: the next seed, the same book.
        Report()->PlayAgainButton->click();
        QCOMPARE(Summary(QStringLiteral("Seed")), QStringLiteral("2"));

        // Another book: the old report goes.
        Open(WriteBook());
        QCOMPARE(Report()->EndingsTable->rowCount(), 0);
        QCOMPARE(Report()->SummaryList->rowCount(), 0);
    }

    void neverVisitedChaptersAreListed() {
        Open(WriteBook());  // its question has no choices: it plays on to the end marker
        Form1->Playtest1->trigger();
        QStringList never;
        for (int i = 0; i < Report()->NeverVisitedList->count(); ++i)
            never << Report()->NeverVisitedList->item(i)->text();
        QCOMPARE(never, QStringList{QStringLiteral("/end")});
    }

    // A double click on an ending plays one of its runs in the phone
    // preview, a step at a time, to the end of the book.
    void anEndingsRunPlaysInThePreview() {
        Open(XQ_EXAMPLE_BOOK);
        Form1->Playtest1->trigger();
        const std::vector<int> run = Report()->Report().Endings.at(0).SampleRuns.at(0);
        QTableWidget* table = Report()->EndingsTable;
        QVERIFY(QTest::qWaitForWindowExposed(Report()));
        const QRect cell = table->visualItemRect(table->item(0, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());

        ui::TPhonePreviewForm* preview = Form1->PhonePreviewForm;
        QVERIFY(preview->isVisible());
        QVERIFY(preview->NextStepButton->isVisible());
        std::vector<int> shown{preview->Screen().Chapter};
        while (preview->NextStepButton->isVisible() && shown.size() <= run.size()) {
            preview->NextStepButton->click();
            shown.push_back(preview->Screen().Chapter);
        }
        QCOMPARE(preview->Screen().Type, PhoneScreen::Kind::End);
        shown.pop_back();  // the end screen
        QCOMPARE(shown, run);
        QVERIFY(preview->BackButton->isEnabled());
    }

    void heatOnTheMap() {
        Open(XQ_EXAMPLE_BOOK);
        ui::TStoryMapForm* map = Form1->StoryMapForm;
        QVERIFY(!map->Heat1->isEnabled());
        Form1->Playtest1->trigger();
        Report()->HeatButton->click();
        QVERIFY(map->isVisible());
        QVERIFY(map->Heat1->isChecked());
        QVERIFY(map->Map->ShowsHeat());
        QVERIFY(map->HeatLegend->isVisible());
        map->Heat1->trigger();
        QVERIFY(!map->Map->ShowsHeat());
        QVERIFY(!map->HeatLegend->isVisible());
        map->Heat1->trigger();
        QVERIFY(map->Map->ShowsHeat());
        // Other chapters: the visits no longer apply.
        Open(WriteBook());
        QVERIFY(!map->Map->ShowsHeat());
        QVERIFY(!map->Heat1->isEnabled());
    }

    void heatLevels() {
        QCOMPARE(ui::HeatLevel(0, 100), 0);
        QCOMPARE(ui::HeatLevel(1, 100), 1);
        QCOMPARE(ui::HeatLevel(5, 100), 1);
        QCOMPARE(ui::HeatLevel(6, 100), 2);
        QCOMPARE(ui::HeatLevel(50, 100), 3);
        QCOMPARE(ui::HeatLevel(100, 100), ui::kHeatLevels - 1);
        QCOMPARE(ui::HeatLevelText(0), QStringLiteral("never"));
    }
};

XQ_GUI_TEST_MAIN(PlaytestTest)
#include "playtest_test.moc"
