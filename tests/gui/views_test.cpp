// The windows of the whole-book check: the problems list (rows, title,
// sorting, double click into the chapter editor), the statistics window,
// and how both follow the book the main window holds.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

#include "GuiTestSupport.h"
#include "check/Spelling.h"
#include "check/Statistics.h"
#include "dialogs/ChapterEditorForm.h"
#include "dialogs/PropertiesForm.h"
#include "platform/Encoding.h"
#include "views/ProblemsForm.h"
#include "views/StatisticsForm.h"

using namespace xq;
using ui::TProblemsModel;

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

Problem Error(std::string chapter, std::string message, std::string target = {}, bool file = false) {
    return {Severity::Error, std::move(chapter), std::move(message), std::move(target), file};
}

Problem Warning(std::string chapter, std::string message, std::string target = {}) {
    return {Severity::Warning, std::move(chapter), std::move(message), std::move(target)};
}

// errors + warnings problems, interleaved as a check of a big book would
// give them, each with its own message.
std::vector<Problem> ManyProblems(int errors, int warnings) {
    std::vector<Problem> problems;
    for (int i = 0; i < errors || i < warnings; ++i) {
        const std::string chapter = "/c" + std::to_string(i);
        if (i < errors) problems.push_back(Error(chapter, "error " + std::to_string(i)));
        if (i < warnings) problems.push_back(Warning(chapter, "warning " + std::to_string(i)));
    }
    return problems;
}

QString Cell(QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

QStringList Column(QTableView* view, int column) {
    QStringList cells;
    for (int row = 0; row < view->model()->rowCount(); ++row) cells << Cell(view, row, column);
    return cells;
}

Lines StatisticsShown() {
    Lines lines;
    QTableWidget* list = Form1->StatisticsForm->StatisticsList;
    for (int row = 0; row < list->rowCount(); ++row)
        lines.emplace_back(list->item(row, 0)->text().toStdString(),
                           list->item(row, 1)->text().toStdString());
    return lines;
}

// What a load or a run shows in the status bar besides its own text: the
// check's counts, or nothing when the check finds nothing.
QString CountsOf(const std::vector<Problem>& problems, const QString& otherwise) {
    return problems.empty() ? otherwise : ui::ProblemCountText(problems);
}

void ClickHeader(QTableView* view, int section) {
    QHeaderView* header = view->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class CheckWindowsTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    void rowsAndTitle_data() {
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << 0 << 0 << "Problems: none";
        QTest::newRow("one of each, singular") << 1 << 1 << "Problems: 1 error, 1 warning";
        QTest::newRow("warnings only") << 0 << 12 << "Problems: 0 errors, 12 warnings";
        // As many rows as a book of 10,000 chapters may give: a model, not
        // a widget per row, shows them.
        QTest::newRow("ten thousand") << 5000 << 5000 << "Problems: 5000 errors, 5000 warnings";
    }
    void rowsAndTitle() {
        QFETCH(int, errors);
        QFETCH(int, warnings);
        QFETCH(QString, title);
        ui::TProblemsForm* form = Form1->ProblemsForm;
        form->SetProblems(ManyProblems(errors, warnings));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->ProblemList->model()->rowCount(), errors + warnings);
        QCOMPARE(form->windowTitle(), title);
        // A new list replaces the old one whole.
        form->SetProblems({Warning("", "only this")});
        QCOMPARE(form->ProblemList->model()->rowCount(), 1);
        QCOMPARE(form->windowTitle(), QStringLiteral("Problems: 0 errors, 1 warning"));
    }

    // The core's texts are Windows-1251; a file target is UTF-8, as the
    // system names the file, and a link target is Windows-1251.
    void cellsShowTheCoreTexts_data() {
        QTest::addColumn<QString>("target");  // as UTF-8 text
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no target") << "" << false << "";
        QTest::newRow("a link target") << "/дорога/развилка" << false << "/дорога/развилка";
        QTest::newRow("a link as written") << "дорога\\развилка" << false << "дорога\\развилка";
        QTest::newRow("a file") << "/home/ann/книга/pics/forêt.png" << true
                                << "/home/ann/книга/pics/forêt.png";
        QTest::newRow("an ASCII file") << "/home/ann/bg.mid" << true << "/home/ann/bg.mid";
    }
    void cellsShowTheCoreTexts() {
        QFETCH(QString, target);
        QFETCH(bool, isFile);
        QFETCH(QString, shown);
        const std::string bytes =
            isFile ? target.toStdString() : Utf8ToCp1251(target.toStdString());
        ui::TProblemsForm* form = Form1->ProblemsForm;
        form->SetProblems({Error(Utf8ToCp1251("/глава"), Utf8ToCp1251("Нет такой главы"), bytes, isFile)});
        QTableView* view = form->ProblemList;
        QCOMPARE(Cell(view, 0, TProblemsModel::SeverityColumn), QStringLiteral("Error"));
        QCOMPARE(Cell(view, 0, TProblemsModel::ChapterColumn), QStringLiteral("/глава"));
        QCOMPARE(Cell(view, 0, TProblemsModel::MessageColumn), QStringLiteral("Нет такой главы"));
        QCOMPARE(Cell(view, 0, TProblemsModel::TargetColumn), shown);
    }

    void headerClicksSortBySeverity_data() {
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("warnings");
        QTest::newRow("a few") << 2 << 3;
        QTest::newRow("ten thousand") << 5000 << 5000;
    }
    void headerClicksSortBySeverity() {
        QFETCH(int, errors);
        QFETCH(int, warnings);
        ui::TProblemsForm* form = Form1->ProblemsForm;
        QTableView* view = form->ProblemList;
        form->SetProblems(ManyProblems(errors, warnings));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const int last = errors + warnings - 1;
        // Unsorted at first: the check's order, an error before a warning
        // of the same chapter.
        QCOMPARE(Cell(view, 0, TProblemsModel::MessageColumn), QStringLiteral("error 0"));
        QCOMPARE(Cell(view, 1, TProblemsModel::MessageColumn), QStringLiteral("warning 0"));

        ClickHeader(view, TProblemsModel::SeverityColumn);
        QCOMPARE(Cell(view, 0, TProblemsModel::SeverityColumn), QStringLiteral("Error"));
        QCOMPARE(Cell(view, errors - 1, TProblemsModel::SeverityColumn), QStringLiteral("Error"));
        QCOMPARE(Cell(view, errors, TProblemsModel::SeverityColumn), QStringLiteral("Warning"));
        // Within one severity the check's order stays.
        QCOMPARE(Cell(view, 0, TProblemsModel::MessageColumn), QStringLiteral("error 0"));
        QCOMPARE(Cell(view, 1, TProblemsModel::MessageColumn), QStringLiteral("error 1"));

        ClickHeader(view, TProblemsModel::SeverityColumn);
        QCOMPARE(Cell(view, 0, TProblemsModel::SeverityColumn), QStringLiteral("Warning"));
        QCOMPARE(Cell(view, last, TProblemsModel::SeverityColumn), QStringLiteral("Error"));
    }

    void sortingByChapter() {
        ui::TProblemsForm* form = Form1->ProblemsForm;
        QTableView* view = form->ProblemList;
        form->SetProblems({Error("/b", "1"), Warning("", "2"), Error("/a", "3")});
        view->sortByColumn(TProblemsModel::ChapterColumn, Qt::AscendingOrder);
        QCOMPARE(Column(view, TProblemsModel::ChapterColumn), (QStringList{"", "/a", "/b"}));
        view->sortByColumn(TProblemsModel::ChapterColumn, Qt::DescendingOrder);
        QCOMPARE(Column(view, TProblemsModel::MessageColumn), (QStringList{"1", "3", "2"}));
    }

    // The chapter is found by its id, through the sorting: the row
    // clicked is not the row of the list the check gave.
    void doubleClickOpensTheChapter_data() {
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<int>("tagIndex");  // 0: the editor stays closed
        QTest::newRow("a chapter's problem") << "/road/fork" << 2;
        QTest::newRow("the first chapter") << "/start" << 1;
        QTest::newRow("a problem of the whole book") << "" << 0;
        QTest::newRow("a chapter no longer in the table") << "/gone" << 0;
    }
    void doubleClickOpensTheChapter() {
        QFETCH(QString, chapter);
        QFETCH(int, tagIndex);
        Open(WriteBook());
        ui::TProblemsForm* form = Form1->ProblemsForm;
        QTableView* view = form->ProblemList;
        form->SetProblems({Warning("/end", "in the way"), Error(chapter.toStdString(), "this")});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        view->sortByColumn(TProblemsModel::SeverityColumn, Qt::AscendingOrder);
        QCOMPARE(Cell(view, 0, TProblemsModel::MessageColumn), QStringLiteral("this"));

        const QRect row = view->visualRect(view->model()->index(0, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(Form2->isVisible(), tagIndex > 0);
        if (tagIndex == 0) return;
        QCOMPARE(Form2->TagIndex, tagIndex);
        QCOMPARE(Form2->Edit3->text(), chapter);
    }

    void statisticsShowTheLines() {
        ui::TStatisticsForm* form = Form1->StatisticsForm;
        form->SetLines({{"Chapters", "3"}, {"Longest chapter", Utf8ToCp1251("/дорога (120)")}});
        QCOMPARE(StatisticsShown(),
                 (Lines{{"Chapters", "3"}, {"Longest chapter", "/дорога (120)"}}));
        QCOMPARE(form->StatisticsList->columnCount(), 2);
        form->SetLines({});
        QCOMPARE(form->StatisticsList->rowCount(), 0);
    }

    // The commands show what the check computes for the loaded book.
    void commandsShowTheCheck() {
        Open(WriteBook());
        Form1->CheckBook1->trigger();
        ui::TProblemsForm* problems = Form1->ProblemsForm;
        QVERIFY(problems->isVisible());
        const std::vector<Problem> expected = CheckBook(Form1->Book(), DefaultCheckOptions());
        QCOMPARE(problems->ProblemList->model()->rowCount(), int(expected.size()));

        Form1->Statistics1->trigger();
        QVERIFY(Form1->StatisticsForm->isVisible());
        QCOMPARE(StatisticsShown().size(),
                 StatisticsLines(ComputeStatistics(Form1->Book())).size());
    }

    // Whatever changes the table, the open windows show the new state and
    // nothing of the old.
    void windowsFollowTheBook_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("File, Open again") << "open";
        QTest::newRow("File, New") << "new";
        QTest::newRow("Apply in the chapter editor") << "apply chapter";
        QTest::newRow("Apply in the properties") << "apply properties";
    }
    void windowsFollowTheBook() {
        QFETCH(QString, change);
        const std::string book = WriteBook();
        Open(book);
        Form1->CheckBook1->trigger();
        Form1->Statistics1->trigger();
        Form1->ProblemsForm->SetProblems({Error("/start", "stale"), Warning("", "stale")});
        Form1->StatisticsForm->SetLines({{"stale", "1"}});

        if (change == "open") {
            Open(book);
        } else if (change == "new") {
            Form1->LoadProject(book);
        } else if (change == "apply chapter") {
            Form2->ShowChapter(1);
            Form2->Button2->click();
        } else {
            Form1->Properties1->trigger();
            Form4->Button2->click();
        }
        QVERIFY(!Column(Form1->ProblemsForm->ProblemList, TProblemsModel::MessageColumn)
                     .contains("stale"));
        QCOMPARE(Form1->ProblemsForm->ProblemList->model()->rowCount(),
                 int(CheckBook(Form1->Book(), DefaultCheckOptions()).size()));
        const Lines shown = StatisticsShown();
        QVERIFY(std::none_of(shown.begin(), shown.end(),
                             [](const auto& line) { return line.first == "stale"; }));
        QCOMPARE(shown.size(), StatisticsLines(ComputeStatistics(Form1->Book())).size());
    }

    // After a load the status bar counts the problems; the packaging run's
    // own status is never covered, and the problems window opens before a
    // run whenever the check finds anything.
    void statusBarAndRun() {
        Open(WriteBook());
        QCOMPARE(test::StatusText(),
                 CountsOf(CheckBook(Form1->Book(), DefaultCheckOptions()), QStringLiteral("None")));
        QVERIFY(!Form1->ProblemsForm->isVisible());

        // A run that fails, with the template reader or without: its
        // status is the reason its error box gives.
        Form1->Book().ProjectName = "../x";
        const std::vector<Problem> problems = CheckBook(Form1->Book(), DefaultCheckOptions());
        prompts->boxes.clear();
        prompts->Reply(QMessageBox::Yes);
        Form1->SpeedButton1->click();
        QCOMPARE(prompts->boxes.size(), 1);
        const QString runStatus = test::StatusText();
        QCOMPARE(QStringLiteral("Error: ") + runStatus, prompts->boxes[0]);
        QCOMPARE(Form1->ProblemsForm->isVisible(), !problems.empty());

        Form2->ShowChapter(1);
        Form2->Button2->click();
        QCOMPARE(test::StatusText(), runStatus);
    }

    // The check before a run brings the counts up to date at once: they
    // do not wait for the window to be idle after an edit.
    void countsFollowTheCheckBeforeARun() {
        Open(WriteBook());
        Form1->Book().ProjectName = "../x";
        Form1->EditRecorded(0);
        const std::vector<Problem> problems = CheckBook(Form1->Book(), DefaultCheckOptions());
        QVERIFY(test::StatusText() != ui::ProblemCountText(problems));  // once idle

        prompts->Reply(QMessageBox::No);
        Form1->SpeedButton1->click();
        QCOMPARE(test::StatusText(), ui::ProblemCountText(problems));
    }

    // Spelling warnings show only when asked for, after the check's own
    // problems; they follow the book and its word list, hiding them leaves
    // the check's list as it was, and the choice is kept.
    void spellingShownWhenAsked() {
        const std::string book = dir->File("tale.xml");
        test::WriteBytes(book,
                         test::Cp1251Xml("<book><project name=\"Tale\" dir=\"out\"/>"
                                         "<chapter id=\"a\" type=\"None\" splash=\"\" next=\"b\">"
                                         "Корова и карова, Хрюндель.</chapter>"
                                         "<chapter id=\"b\" type=\"None\" splash=\"\" "
                                         "next=\"$$$END$$$\">The end, teh end.</chapter></book>"));
        test::WriteBytes(dir->File("tale.words.txt"), "хрюндель\n");
        Open(book);
        prompts->boxes.clear();
        Form1->CheckBook1->trigger();
        ui::TProblemsForm* form = Form1->ProblemsForm;
        QTableView* view = form->ProblemList;
        const int checked = int(CheckBook(Form1->Book(), DefaultCheckOptions()).size());
        QVERIFY(!form->ShowSpelling->isChecked());
        QCOMPARE(view->model()->rowCount(), checked);

        form->ShowSpelling->click();
        QCOMPARE(view->model()->rowCount(), checked + 2);
        QCOMPARE(Cell(view, checked, TProblemsModel::ChapterColumn), QStringLiteral("/a"));
        QCOMPARE(Cell(view, checked, TProblemsModel::MessageColumn),
                 QStringLiteral("Unknown word: карова"));
        QCOMPARE(Cell(view, checked + 1, TProblemsModel::SeverityColumn),
                 QStringLiteral("Warning"));
        QCOMPARE(Cell(view, checked + 1, TProblemsModel::TargetColumn), QStringLiteral("teh"));
        // Unknown words are named apart from the check's counts, which the
        // status bar and the convert question show as well.
        QCOMPARE(form->windowTitle(), QStringLiteral("Problems: none (unknown words: 2)"));

        // A fresh check of the book (here after the list lost its word)
        // keeps the spelling shown.
        test::WriteBytes(dir->File("tale.words.txt"), "");
        Form1->CheckBook1->trigger();
        QCOMPARE(view->model()->rowCount(), checked + 3);
        QVERIFY(Column(view, TProblemsModel::TargetColumn).contains(QStringLiteral("Хрюндель")));

        // The choice is remembered for the next window.
        QVERIFY(ui::TProblemsForm(Form1->Book()).ShowSpelling->isChecked());
        form->ShowSpelling->click();
        QCOMPARE(view->model()->rowCount(), checked);
        QVERIFY(!ui::TProblemsForm(Form1->Book()).ShowSpelling->isChecked());
        QCOMPARE(prompts->boxes, QStringList{});
    }

    // Nothing loaded or a failed load: the table must not be read, so the
    // windows show nothing and the status bar stays as it is.
    void nothingLoadedShowsNothing() {
        Form1->CheckBook1->trigger();
        QCOMPARE(Form1->ProblemsForm->ProblemList->model()->rowCount(), 0);
        QCOMPARE(Form1->ProblemsForm->windowTitle(), QStringLiteral("Problems: none"));
        Form1->Statistics1->trigger();
        QCOMPARE(Form1->StatisticsForm->StatisticsList->rowCount(), 0);

        Form1->ProblemsForm->SetProblems({Error("/start", "stale")});
        test::WriteBytes(dir->File("bad.xml"), "not xml <");
        Open(dir->File("bad.xml"));
        QVERIFY(Form1->Book().ErrorFlag);
        QCOMPARE(Form1->ProblemsForm->ProblemList->model()->rowCount(), 0);
        QCOMPARE(test::StatusText(), QStringLiteral("None"));
    }
};

XQ_GUI_TEST_MAIN(CheckWindowsTest)
#include "views_test.moc"
