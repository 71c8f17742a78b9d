// One book, one truth: what the chapter editor applies is what the check,
// the phone preview and the story map see at once, and what a fresh load
// of the saved file sees; a typo never locks the author out of the book.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <filesystem>

#include "GuiTestSupport.h"
#include "check/BookCheck.h"
#include "check/ProblemCounts.h"
#include "model/ChapterIds.h"
#include "project/Loader.h"
#include "ui/Text.h"
#include "views/PhonePreviewForm.h"
#include "views/ProblemsForm.h"
#include "views/StoryMapForm.h"

using namespace xq;

namespace {

constexpr const char* kTwoChapters =
    "<book><project name=\"Tale\" dir=\"out\" splashdir=\"pics\" bgmusic=\"\"/>\n"
    "<chapter id=\"start\" type=\"None\" splash=\"\" next=\"$$$END$$$\">Начало.</chapter>\n"
    "<chapter id=\"cave\" type=\"None\" splash=\"\" next=\"$$$END$$$\">Пещера.</chapter>\n"
    "</book>\n";

QStringList ProblemLines(const std::vector<Problem>& problems) {
    QStringList lines;
    for (const Problem& p : problems)
        lines << ui::ToQString(p.ChapterId + ": " + p.Message + " " + p.Target);
    return lines;
}

// The links the map draws, as "from>to".
QStringList MapLinks(const ui::StoryMapData& data) {
    QStringList links;
    for (const MapLink& link : data.Layout.Links)
        links << QStringLiteral("%1>%2").arg(link.From).arg(link.To);
    for (int from : data.Layout.BrokenFrom) links << QStringLiteral("%1>broken").arg(from);
    links.sort();
    return links;
}

// The saved file as a fresh File, Open reads it.
std::unique_ptr<TBook> LoadedAgain(const std::string& path) {
    auto book = std::make_unique<TBook>();
    test::RecordingView view;
    LoadProject(*book, view, path);
    return book;
}

QString PreviewText() { return QString::fromStdString(Form1->PhonePreviewForm->Screen().Text); }

}  // namespace

class OneBookTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    void nextChapterAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("as the authoring guide writes it") << "cave";
        QTest::newRow("as the editor shows ids") << "/cave";
        QTest::newRow("Windows separator") << "\\cave";
        QTest::newRow("blanks around it") << " cave ";
        QTest::newRow("from the current folder") << "./cave";
    }
    // Every window agrees with a fresh load of the saved file the moment
    // Apply is pressed, before any save.
    void nextChapterAsTyped() {
        QFETCH(QString, typed);
        const std::string path = dir->File("book.xml");
        test::WriteBytes(path, test::Cp1251Xml(kTwoChapters));
        Open(path);
        DoubleClickLine(0);
        Form2->Edit2->setText(typed);
        Form2->Button2->click();
        QVERIFY(prompts->questions.isEmpty());
        QVERIFY(!Form2->isVisible());

        const TBook& book = Form1->Book();
        QCOMPARE(QString::fromStdString(book.Tags[1].Next), QStringLiteral("/cave"));
        Form1->CheckBook1->trigger();
        const std::vector<Problem> shown = Form1->ProblemsForm->Model->Problems();
        Form1->PhonePreview1->trigger();
        Form1->PhonePreviewForm->Press(-1);
        const QString previewAfterStart = PreviewText();
        Form1->StoryMap1->trigger();
        const QStringList mapLinks = MapLinks(Form1->StoryMapForm->Map->Data());

        Form1->Save1->trigger();
        auto saved = LoadedAgain(path);
        QCOMPARE(saved->TagCount, 2);
        QCOMPARE(QString::fromStdString(saved->Tags[1].Next), QStringLiteral("/cave"));
        const std::vector<Problem> fresh = ui::CheckLoadedBook(*saved);
        QCOMPARE(ProblemLines(shown), ProblemLines(fresh));
        QVERIFY2(fresh.empty(), qPrintable(ProblemLines(fresh).join('\n')));
        QCOMPARE(previewAfterStart, QStringLiteral("Пещера."));
        QCOMPARE(mapLinks, MapLinks(ui::MapBook(*saved, fresh)));
        QCOMPARE(mapLinks, QStringList{"1>2"});
    }

    // A typo in the next chapter is caught at Apply: going back writes
    // nothing; creating makes the chapter, opens it, and one undo takes
    // both back.
    void unknownNextChapterAsksFirst() {
        const std::string path = dir->File("book.xml");
        test::WriteBytes(path, test::Cp1251Xml(kTwoChapters));
        Open(path);
        DoubleClickLine(0);
        Form2->Edit2->setText("towr");
        prompts->Reply(QMessageBox::No);
        Form2->Button2->click();
        QCOMPARE(prompts->questions,
                 QStringList{"Confirm: There is no chapter /towr. Create it?\n\n"
                             "No goes back to editing."});
        QVERIFY(Form2->isVisible());
        QCOMPARE(QString::fromStdString(Form1->Book().Tags[1].Next), QStringLiteral("$$$END$$$"));

        prompts->Reply(QMessageBox::Yes);
        Form2->Button2->click();
        const TBook& book = Form1->Book();
        QCOMPARE(book.TagCount, 3);
        QCOMPARE(QString::fromStdString(book.Tags[2].Id), QStringLiteral("/towr"));
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->TagIndex, 2);
        QVERIFY(BrokenNextLinks(book).empty());

        Form2->Button1->click();
        Form1->Undo1->trigger();
        QCOMPARE(book.TagCount, 2);
        QCOMPARE(QString::fromStdString(book.Tags[1].Next), QStringLiteral("$$$END$$$"));

        // An empty next chapter is never written.
        DoubleClickLine(0);
        Form2->Edit2->clear();
        Form2->Button2->click();
        QVERIFY(prompts->boxes.last().startsWith("Error: A text chapter needs a next chapter"));
        QVERIFY(Form2->isVisible());
    }

    // The id changed in the editor renames the chapter as Chapter, Rename
    // does: the links to it follow, and one undo takes it all back.
    void changedIdTakesItsLinksAlong() {
        const std::string path = dir->File("book.xml");
        test::WriteBytes(path, test::Cp1251Xml(kTwoChapters));
        Open(path);
        DoubleClickLine(0);
        Form2->Edit2->setText("cave");
        Form2->Button2->click();
        DoubleClickLine(1);
        Form2->Edit3->setText("grotto");
        Form2->Button2->click();
        const TBook& book = Form1->Book();
        QCOMPARE(QString::fromStdString(book.Tags[2].Id), QStringLiteral("/grotto"));
        QCOMPARE(QString::fromStdString(book.Tags[1].Next), QStringLiteral("/grotto"));
        QCOMPARE(Form1->ListBox1->item(1)->text(), QStringLiteral("/grotto # N # /"));

        // Onto an id another chapter has: refused, nothing written.
        DoubleClickLine(1);
        Form2->Edit3->setText("start");
        Form2->Button2->click();
        QVERIFY(prompts->boxes.last().startsWith("Error: A chapter with this id exists"));
        QCOMPARE(QString::fromStdString(book.Tags[2].Id), QStringLiteral("/grotto"));

        prompts->Reply(QMessageBox::Yes);  // discard the refused id
        Form2->Button1->click();
        QVERIFY(!Form2->isVisible());
        Form1->Undo1->trigger();
        QCOMPARE(QString::fromStdString(book.Tags[2].Id), QStringLiteral("/cave"));
        QCOMPARE(QString::fromStdString(book.Tags[1].Next), QStringLiteral("/cave"));
    }

    // A book saved with a typo (by hand, or by another tool) opens after
    // the boxes that tell what is broken, so that it can be mended here;
    // converting waits until it is.
    void brokenLinksOpenAnywayToBeMended_data() {
        QTest::addColumn<bool>("openAnyway");
        QTest::newRow("opened anyway") << true;
        QTest::newRow("not opened") << false;
    }
    void brokenLinksOpenAnywayToBeMended() {
        QFETCH(bool, openAnyway);
        const std::string path = dir->File("book.xml");
        std::string book = kTwoChapters;
        book.replace(book.find("next=\"$$$END$$$\""), 16, "next=\"towr\"");
        test::WriteBytes(path, test::Cp1251Xml(book));
        prompts->Reply(openAnyway ? QMessageBox::Yes : QMessageBox::No);
        Open(path);
        QCOMPARE(prompts->boxes,
                 QStringList{"Error: Link to unknown tag!!!(id='/start',next='/towr')"});
        QCOMPARE(prompts->questions.size(), 1);
        QVERIFY(prompts->questions[0].contains("book.xml has links to chapters that do not exist"));
        if (!openAnyway) {
            QCOMPARE(Form1->ListBox1->count(), 0);
            QVERIFY(!Form1->SpeedButton1->isEnabled());
            return;
        }
        QCOMPARE(Form1->ListBox1->count(), 2);
        QVERIFY(Form1->ProblemsForm->isVisible());
        QVERIFY(!Form1->ProblemsForm->Model->Problems().empty());

        Form1->SpeedButton1->click();
        QCOMPARE(prompts->boxes.last(),
                 QStringLiteral("Error: Link to unknown tag!!!(id='/start',next='/towr')"));
        QVERIFY(!std::filesystem::exists(dir->File("out")));

        // Mended in the editor, the book converts... as far as a check goes:
        // its links are whole, and a fresh load agrees.
        DoubleClickLine(0);
        Form2->Edit2->setText("cave");
        Form2->Button2->click();
        QVERIFY(BrokenNextLinks(Form1->Book()).empty());
        Form1->Save1->trigger();
        QCOMPARE(LoadedAgain(path)->TagCount, 2);
    }

    // The keys a new author tries first, and a book given by name (the
    // command line, a file manager's "Open with").
    void keysAndABookGivenByName() {
        const std::string path = dir->File("book.xml");
        test::WriteBytes(path, test::Cp1251Xml(kTwoChapters));
        Form1->OpenBookFile(path);
        QCOMPARE(Form1->ListBox1->count(), 2);
        QCOMPARE(prompts->boxes, QStringList{"Information: The book is loaded. The check found "
                                             "1 warning.\nProject, Check book (F9) lists "
                                             "them."});

        Form1->ListBox1->setFocus();
        Form1->ListBox1->setCurrentRow(1);
        QTest::keyClick(Form1->ListBox1, Qt::Key_Return);
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->TagIndex, 2);
        QVERIFY(Form1->Chapter1->actions().contains(Form1->EditChapter1));
        Form2->Button1->click();

        QVERIFY(Form1->Save1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_S)));
        QVERIFY(Form1->Save1->shortcuts().contains(QKeySequence(Qt::Key_F2)));
        QVERIFY(Form1->Open1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_O)));
        QVERIFY(Form1->Open1->shortcuts().contains(QKeySequence(Qt::Key_F3)));
    }

    // Cancel puts the preview back to the chapter as applied, after asking
    // when the fields hold changes.
    void cancelledTextLeavesThePreview() {
        const std::string path = dir->File("book.xml");
        test::WriteBytes(path, test::Cp1251Xml(kTwoChapters));
        Form1->OpenBookFile(path);
        Form1->ListBox1->setCurrentRow(0);
        Form1->PhonePreview1->trigger();
        Form1->ListBox1DblClick();
        Form2->Memo1->setPlainText(QStringLiteral("Черновик."));
        QVERIFY(PreviewText().startsWith(QStringLiteral("Черновик.")));

        prompts->Reply(QMessageBox::No);
        Form2->Button1->click();
        QVERIFY(Form2->isVisible());
        QVERIFY(PreviewText().startsWith(QStringLiteral("Черновик.")));
        prompts->Reply(QMessageBox::Yes);
        Form2->Button1->click();
        QVERIFY(!Form2->isVisible());
        QCOMPARE(prompts->questions.size(), 2);
        QVERIFY(PreviewText().startsWith(QStringLiteral("Начало.")));
        QCOMPARE(Form1->Book().Tags[1].Text, ui::ToCp1251(QStringLiteral("Начало.")));
    }

    // One count: a book opened without chapters that gains a broken
    // question shows the same figures in the status bar, Problems' title and
    // the convert question, with spelling shown or not.
    void oneCountEverywhere() {
        const std::string path = dir->File("empty.xml");
        test::WriteBytes(path, test::Cp1251Xml("<book><project name=\"Tale\" dir=\"out\" "
                                               "splashdir=\"pics\" bgmusic=\"\"/></book>\n"));
        Form1->OpenBookFile(path);
        QCOMPARE(test::StatusText(), QStringLiteral("None"));
        prompts->Enter({"start", ui::ToQString(QuestionCaption())});
        Form1->NewChapter1->trigger();
        QCOMPARE(Form1->Book().TagCount, 1);
        Form1->ListBox1->setCurrentRow(0);
        Form1->ListBox1DblClick();
        Form2->Memo1->setPlainText(QStringLiteral("Куда?\n[[Налево->nowhere]]"));
        Form2->Button2->click();

        const ProblemCounts counts = CountProblems(ui::CheckLoadedBook(Form1->Book()));
        QVERIFY(counts.Errors > 0);
        const QString figures = QString::fromStdString(CountsLine(counts));
        QTRY_COMPARE(test::StatusText(), figures);
        for (bool spelling : {false, true}) {
            Form1->ProblemsForm->ShowSpelling->setChecked(spelling);
            Form1->CheckBook1->trigger();
            QVERIFY(Form1->ProblemsForm->windowTitle().startsWith("Problems: " + figures));
        }
        prompts->questions.clear();
        Form1->SpeedButton1->click();  // answered No
        QCOMPARE(prompts->questions,
                 QStringList{"Confirm: " + QString::fromStdString(ConvertAnywayQuestion(counts))});
        QCOMPARE(test::StatusText(), figures);
    }

    // The status of a run names the package of the book it converted; the
    // next book starts afresh.
    void anotherBookClearsTheLastRunsStatus() {
        const std::string path = dir->File("book.xml");
        std::string whole = kTwoChapters;  // no problem to count
        whole.replace(whole.find("next=\"$$$END$$$\""), 16, "next=\"cave\"");
        test::WriteBytes(path, test::Cp1251Xml(whole));
        Form1->OpenBookFile(path);
        const QString opened = test::StatusText();
        Form1->SetStatusText("All completed: /somewhere/else");
        Form1->OpenBookFile(path);
        QCOMPARE(test::StatusText(), opened);
        QCOMPARE(opened, QStringLiteral("None"));
    }
};

XQ_GUI_TEST_MAIN(OneBookTest)
#include "one_book_test.moc"
