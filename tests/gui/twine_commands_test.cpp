// File, Import... and File, Export to Twee...: the names and lines they
// work out, the window's commands with an importer put in place (so that
// the cases hold whatever the real importer makes of a story), and the
// import report.
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <string>
#include <string_view>
#include <vector>

#include "FileSizeLimit.h"
#include "GuiTestSupport.h"
#include "app/TwineCommands.h"
#include "interop/TweeExport.h"
#include "platform/Files.h"
#include "views/ImportReportForm.h"

using namespace xq;

namespace {

// Reads the list widget through the global Form1, so it may be called only between Start() and
// Stop(). The rows come back in the order shown on screen, which lets the cases compare order as
// well as text.
QStringList ReportLines() {
    QStringList lines;
    QListWidget* list = Form1->ImportReportForm->LossList;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// A book from WriteBook() and the default imported story both show these same three lines. The
// list alone therefore can't tell which of the two is open, and the cases look at the project path
// or Edit1 as well.
const QStringList kBookLines{"/start # N # /pics/forest.png", "/road/fork # Q # /", "/end # N # /"};

// Records when a window is shown, so that the order of windows and boxes
// can be told.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(std::function<void()> onShow) : onShow_(std::move(onShow)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // An event filter runs before the window handles the event itself, so the callback sees
        // the state of the program at the moment of showing.
        if (event->type() == QEvent::Show) onShow_();
        // Returning false passes the event on to the window; true would swallow it.
        return false;
    }

private:
    std::function<void()> onShow_;
};

}  // namespace

// Qt Test runs the private slots as cases, with init() before and cleanup() after each data row,
// and takes the rows from the slot of the same name ending in _data. A row therefore gets fresh
// windows and a fresh importer and can't lean on what an earlier row left.
class TwineCommandsTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() {
        // Has to come first: the importer below is set on Form1.
        Start();
        importerCalls = 0;
        importedBytes.clear();
        // The lambda reads importResult and importFailure when an import runs, not when it is
        // installed. That is why a case can change them afterwards, even between two imports.
        Form1->StoryImporter = [this](std::string_view bytes, const std::string&) {
            // Counted before the throw, so an import that is refused still counts as one call.
            ++importerCalls;
            // A copy, since the view may point into a buffer that lasts only as long as the call.
            importedBytes = std::string(bytes);
            if (!importFailure.empty()) throw ImportError(importFailure);
            return importResult;
        };
        // The default is a story with no losses, so a case sees the import report only if it sets
        // losses itself.
        importResult = test::TaleStory();
        importFailure.clear();
    }
    void cleanup() { Stop(); }

    void tweeFileName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension gets .twee") << "/home/ann/story"
                                                 << "/home/ann/story.twee";
        QTest::newRow(".twee stays") << "/home/ann/story.twee"
                                     << "/home/ann/story.twee";
        QTest::newRow("another extension is the author's choice") << "/home/ann/story.txt"
                                                                  << "/home/ann/story.txt";
        // The dot belongs to the folder, not to the file's name.
        QTest::newRow("a dot in a folder is no extension") << "/home/ann/v1.2/story"
                                                           << "/home/ann/v1.2/story.twee";
        // A leading dot starts a hidden name; it ends in no extension.
        QTest::newRow("a hidden name") << "/home/ann/.story"
                                       << "/home/ann/.story.twee";
        QTest::newRow("a name with é") << "/home/ann/café/forêt"
                                       << "/home/ann/café/forêt.twee";
    }
    void tweeFileName() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(QString::fromStdString(TweeFileName(chosen.toStdString())), written);
    }

    void importedProjectFileName_data() {
        QTest::addColumn<QString>("story");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        // The proposal carries no extension, whatever the story file had. The save adds .xml
        // later, as importOpensANewUnsavedBook shows.
        QTest::newRow("the project name beside the story") << "/home/ann/café/story.twee"
                                                           << "Tale"
                                                           << "/home/ann/café/Tale";
        // An empty project name falls back to the story's path with its extension cut off, so
        // story.html gives story.
        QTest::newRow("no name: the story file's own name") << "/home/ann/story.html"
                                                            << ""
                                                            << "/home/ann/story";
        // Only a dot in the last part of the path counts as an extension; cutting at the last dot
        // of the whole path would leave /home/ann/v1.
        QTest::newRow("no name, no extension") << "/home/ann/v1.2/story"
                                               << ""
                                               << "/home/ann/v1.2/story";
        // A name may not lead the save into another folder.
        QTest::newRow("a name with a separator") << "/home/ann/story.twee"
                                                 << "../Tale"
                                                 << "/home/ann/story";
        // This name holds no separator, yet joined to the folder it would mean the parent folder,
        // so it is treated like an empty name.
        QTest::newRow("a name of dots") << "/home/ann/story.twee"
                                        << ".."
                                        << "/home/ann/story";
    }
    void importedProjectFileName() {
        QFETCH(QString, story);
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        QCOMPARE(QString::fromStdString(
                     ImportedProjectFileName(story.toStdString(), name.toStdString())),
                 proposed);
    }

    void reportLinesNamePassageAndLoss() {
        const ImportedStory story =
            test::TaleStory({{"Лес", "setter dropped from the link [[Go->Cave][$x to 1]]"},
                             {"Start", "tag \"script\" passage left out"}});
        // A line is the passage name, a colon and a space, then the loss, in the order the story
        // lists its losses.
        QCOMPARE(
            ImportReportLines(story),
            (std::vector<std::string>{"Лес: setter dropped from the link [[Go->Cave][$x to 1]]",
                                      "Start: tag \"script\" passage left out"}));
        // No losses give no lines at all, not a line saying so.
        QVERIFY(ImportReportLines(test::TaleStory()).empty());
    }

    // What reaches the report list or a terminal: control characters
    // shown, long names and losses cut with "…", a nameless passage named.
    void reportLinesArePrintable() {
        // Longer than the 80 characters kept of a passage name, as the 500 characters below are
        // longer than the 160 kept of a loss.
        const std::string longName(100, 'n');
        const ImportedStory story =
            test::TaleStory({{"Bell\x07\x1b[2J", "metadata dropped: {\x1b]0;x\x07"},
                             {"", "metadata dropped"},
                             {longName, std::string(500, 'w')},
                             {"Ошибка\xC2\x9B\xFF", "tab\there\nline"}});
        const std::vector<std::string> lines = ImportReportLines(story);
        QCOMPARE(lines.size(), std::size_t(4));
        // The escape and bell characters come out as the visible text \x1b and \x07, so a terminal
        // would print them instead of acting on them.
        QCOMPARE(lines[0], std::string("Bell\\x07\\x1b[2J: metadata dropped: {\\x1b]0;x\\x07"));
        QCOMPARE(lines[1], std::string("(unnamed passage): metadata dropped"));
        // The ellipsis is added after the full 80 or 160 characters and isn't counted within the
        // limit.
        QCOMPARE(lines[2], std::string(80, 'n') + "…: " + std::string(160, 'w') + "…");
        // The bytes C2 9B are valid UTF-8 for the control character U+009B and are shown by its
        // code, \x9b. The byte FF can't occur in UTF-8 and is shown by its own value. Tab and
        // newline get their short forms, which keeps a loss on one line.
        QCOMPARE(lines[3], std::string("Ошибка\\x9b\\xff: tab\\there\\nline"));
        // The limit counts characters, not bytes. "Лес" is three characters in six bytes: a limit
        // of 2 keeps "Ле" and adds the ellipsis, while a limit of 3 leaves the word whole.
        QCOMPARE(PrintableText("Лес", 2), std::string("Ле…"));
        QCOMPARE(PrintableText("Лес", 3), std::string("Лес"));
    }

    // The file is read byte for byte under the name the system gives it,
    // and the story opens as a book that no file holds: Save must ask,
    // never write over the story file or the book opened before.
    void importOpensANewUnsavedBook() {
        // A book with a file of its own is opened first, so that the import has an old path to
        // forget.
        const std::string before = WriteBook();
        Open(before);
        const std::string oldBook = test::ReadBytes(before);
        std::filesystem::create_directory(dir->File("café"));
        const std::string storyPath = dir->File("café/story.twee");
        // The importer put in place doesn't parse this text. It holds Cyrillic letters and a line
        // break so that recoding or newline conversion on the way would change the bytes.
        const std::string storyBytes = ":: Start\nВ лесу.\n";
        test::WriteBytes(storyPath, storyBytes);
        // Leaves only the boxes that the import itself shows for the comparison below.
        prompts->boxes.clear();

        // The answer is set before the command is triggered, because the dialog asks for it while
        // trigger() is still running.
        prompts->Choose(storyPath);
        Form1->Import1->trigger();

        QCOMPARE(prompts->dialogs.last().filter,
                 QStringLiteral("Twine stories|*.twee *.tw *.html *.htm|All files|*.*"));
        QVERIFY(prompts->dialogs.last().kind == ui::TFileDialog::Kind::Open);
        QCOMPARE(importerCalls, 1);
        QVERIFY(importedBytes == storyBytes);
        QCOMPARE(test::ListLines(), kBookLines);
        QCOMPARE(Form1->Book().TagCount, 3);
        // Comparing the whole list also proves that no other box appeared. Errors found by the
        // check don't keep the book from loading.
        QCOMPARE(prompts->boxes,
                 QStringList{"Information: The book is loaded. The check found 2 errors and "
                             "1 warning.\nProject, Check book (F9) lists them."});
        // The old book shows the same list lines, so the empty path here and the empty Edit1 are
        // what prove that it was replaced.
        QVERIFY(Form1->Book().ProjectFilePath.empty());
        QVERIFY(Form1->Edit1->text().isEmpty());
        QVERIFY(!Form1->ImportReportForm->isVisible());  // nothing was lost

        // Save asks, proposing the project name beside the story file.
        const int dialogsBefore = int(prompts->dialogs.size());
        // The chosen name has no extension, yet the file written is Tale.xml.
        prompts->Choose(dir->File("café/Tale"), 1);
        Form1->Save1->trigger();
        QCOMPARE(int(prompts->dialogs.size()), dialogsBefore + 1);
        const test::FakePrompts::Shown& asked = prompts->dialogs.last();
        QVERIFY(asked.kind == ui::TFileDialog::Kind::Save);
        QCOMPARE(asked.fileName.toStdString(), dir->File("café/Tale"));
        QCOMPARE(asked.filterIndex, 1);
        QVERIFY(FileExists(dir->File("café/Tale.xml")));
        QCOMPARE(Form1->Edit1->text().toStdString(), dir->File("café/Tale.xml"));
        // Neither the story file nor the book opened earlier may be touched by the save.
        QVERIFY(test::ReadBytes(storyPath) == storyBytes);
        QVERIFY(test::ReadBytes(before) == oldBook);
    }

    // The report is on screen before the book replaces the old one, and
    // the load's own box comes after it.
    void reportComesBeforeTheBook() {
        importResult =
            test::TaleStory({{"Start", "setter dropped from the link [[Go->Cave][$x to 1]]"},
                             {"Лес", "passage tagged \"script\" left out"}});
        const std::string storyPath = dir->File("story.twee");
        test::WriteBytes(storyPath, ":: Start\n");
        // Starts at -1 so that a report that is never shown fails the comparison with 0 below.
        int chaptersWhenShown = -1;
        int boxesWhenShown = -1;
        QStringList linesWhenShown;
        ShowWatcher watcher([&] {
            chaptersWhenShown = Form1->Book().TagCount;
            boxesWhenShown = int(prompts->boxes.size());
            linesWhenShown = ReportLines();
        });
        Form1->ImportReportForm->installEventFilter(&watcher);

        prompts->Choose(storyPath);
        Form1->Import1->trigger();
        // Only the first showing is of interest; the third import below shows the form again.
        Form1->ImportReportForm->removeEventFilter(&watcher);

        // No book was opened in this case, so 0 chapters means the load had not yet filled the
        // book when the report appeared.
        QCOMPARE(chaptersWhenShown, 0);
        QCOMPARE(boxesWhenShown, 0);
        QCOMPARE(linesWhenShown,
                 (QStringList{"Start: setter dropped from the link [[Go->Cave][$x to 1]]",
                              "Лес: passage tagged \"script\" left out"}));
        // Still visible after the command has returned: the report doesn't hold up the load while
        // it waits to be closed.
        QVERIFY(Form1->ImportReportForm->isVisible());
        QCOMPARE(Form1->ImportReportForm->windowTitle(), QStringLiteral("Import report"));
        QVERIFY(
            Form1->ImportReportForm->Summary->text().contains(QString::fromStdString(storyPath)));
        // The report on screen says what the load has to say: no "All is ok!" over it.
        QVERIFY2(prompts->boxes.isEmpty(), qPrintable(prompts->boxes.join("|")));
        QCOMPARE(test::ListLines(), kBookLines);

        // A later import that lost nothing takes the old report away.
        importResult = test::TaleStory();
        prompts->Reply(QMessageBox::Discard);  // the imported book was never saved
        prompts->Choose(storyPath);
        Form1->Import1->trigger();
        QVERIFY(!Form1->ImportReportForm->isVisible());

        // The report closes with its book when another book is opened.
        importResult =
            test::TaleStory({{"Start", "setter dropped from the link [[Go->Cave][$x to 1]]"}});
        // The second import left an unsaved book too, so the question about it comes up again.
        prompts->Reply(QMessageBox::Discard);
        prompts->Choose(storyPath);
        Form1->Import1->trigger();
        QVERIFY(Form1->ImportReportForm->isVisible());
        const std::string book = dir->File("book.xml");
        // A project with no chapters is enough here, since only the change of book matters.
        test::WriteBytes(book, test::Cp1251Xml("<book><project name=\"Tale\" dir=\"o\" "
                                               "splashdir=\"\" bgmusic=\"\"/></book>\n"));
        prompts->Reply(QMessageBox::Discard);
        // The path is passed in directly, so no file choice is prepared, only the answer about the
        // unsaved import.
        Form1->OpenBookFile(book);
        // Makes sure that the book really opened, so that the hidden report isn't the result of a
        // failed load.
        QCOMPARE(Form1->Book().ProjectFilePath, book);
        QVERIFY(!Form1->ImportReportForm->isVisible());
    }

    // Whatever stops an import, the author learns why, and the book
    // already open stays as it was.
    void importThatFailsKeepsTheBook_data() {
        // Selects the setup in the test body. "missing" matches no branch there: the path is
        // chosen, but no file is created.
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QStringList>("boxes");
        // The folder is known only when the test runs, so the rows carry %1 and the test body
        // fills in the path. An empty string means that no details are expected.
        QTest::addColumn<QString>("details");  // %1: the story file
        QTest::addColumn<int>("importerCalls");
        QTest::newRow("cancelled") << "cancel" << QStringList{} << "" << 0;
        // The box stays general, while the importer's own reason goes into the details behind the
        // file name.
        QTest::newRow("not a story")
            << "import error" << QStringList{"Error: Can't import the story!"}
            << "%1: more than 10,000 passages" << 1;
        // The file can't be read, so the importer must not be called at all.
        QTest::newRow("no such file")
            << "missing"
            << QStringList{"TNW XML2Quillet: Can't open file '%1': No such file or directory."}
            << "%1: No such file or directory" << 0;
        // A FIFO would block the read for ever.
        QTest::newRow("a FIFO")
            << "fifo"
            << QStringList{"TNW XML2Quillet: Can't open file '%1': not a regular file: FIFO."}
            << "%1: not a regular file: FIFO" << 0;
    }
    void importThatFailsKeepsTheBook() {
        QFETCH(QString, case_);
        QFETCH(QStringList, boxes);
        QFETCH(QString, details);
        // This local hides the member of the same name, hence this-> in the comparison below.
        QFETCH(int, importerCalls);
        const std::string book = WriteBook();
        Open(book);
        prompts->boxes.clear();
        prompts->details.clear();
        const std::string storyPath = dir->File("story.twee");
        if (case_ == "import error") {
            test::WriteBytes(storyPath, "not a story");
            importFailure = "more than 10,000 passages";
        }
        if (case_ == "fifo") QCOMPARE(::mkfifo(storyPath.c_str(), 0600), 0);
        if (case_ == "cancel")
            prompts->Cancel();
        else
            prompts->Choose(storyPath);

        Form1->Import1->trigger();

        const QString story = QString::fromStdString(storyPath);
        // A text without %1, such as the one for "not a story", comes back from arg() unchanged;
        // Qt only logs a warning about it.
        for (QString& box : boxes) box = box.arg(story);
        QCOMPARE(prompts->boxes, boxes);
        QCOMPARE(prompts->details,
                 details.isEmpty() ? QStringList{} : QStringList{details.arg(story)});
        QCOMPARE(this->importerCalls, importerCalls);
        QCOMPARE(test::ListLines(), kBookLines);
        // The list lines would be the same for an imported story, so the path is what shows that
        // the old book is still the open one.
        QCOMPARE(Form1->Edit1->text().toStdString(), book);
        QVERIFY(!Form1->ImportReportForm->isVisible());
    }

    // The menu item exists in any state; without a usable book it says
    // so before asking for a file.
    void exportWithoutABookSaysSo_data() {
        QTest::addColumn<QString>("before");
        // An empty value means that nothing is opened before the export is tried.
        QTest::newRow("nothing loaded") << "";
        QTest::newRow("a load that failed") << "bad.xml";
    }
    void exportWithoutABookSaysSo() {
        QFETCH(QString, before);
        if (!before.isEmpty()) {
            // Malformed XML, so the load fails and leaves no book that could be exported.
            test::WriteBytes(dir->File("bad.xml"), "not xml <");
            Open(dir->File("bad.xml"));
        }
        // Drops the box that the failed load showed, leaving only the one from the export.
        prompts->boxes.clear();
        const int dialogsBefore = int(prompts->dialogs.size());
        Form1->ExportTwee1->trigger();
        QCOMPARE(prompts->boxes, QStringList{"Error: There is no loaded project to export!"});
        // An unchanged count proves that the command refused before it asked for a file name.
        QCOMPARE(int(prompts->dialogs.size()), dialogsBefore);
    }

    void exportWritesTheChosenFile_data() {
        QTest::addColumn<QString>("name");
        // Filter numbers start at 1, in the order of the filter text checked below: 1 is Twee 3, 2
        // is all files.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("Twee choice adds .twee") << "story" << 1 << "story.twee";
        QTest::newRow("all files adds it too") << "story" << 2 << "story.twee";
        QTest::newRow(".twee is not doubled") << "story.twee" << 1 << "story.twee";
        QTest::newRow("another extension stays") << "story.txt" << 2 << "story.txt";
        QTest::newRow("a name with é, as typed") << "Forêt" << 1 << "Forêt.twee";
    }
    void exportWritesTheChosenFile() {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(QString, written);
        Open(WriteBook());
        prompts->boxes.clear();
        prompts->Choose(dir->File(name.toStdString()), filter);

        Form1->ExportTwee1->trigger();

        const test::FakePrompts::Shown& asked = prompts->dialogs.last();
        QVERIFY(asked.kind == ui::TFileDialog::Kind::Save);
        QCOMPARE(asked.filter, QStringLiteral("Twee 3|*.twee|All files|*.*"));
        QVERIFY(prompts->boxes.isEmpty());
        const std::string path = dir->File(written.toStdString());
        QVERIFY(FileExists(path));
        // The IFID is derived from the book: no change to save, and the
        // book's file is left as it was.
        const TBook& book = Form1->Book();
        // The expected text is worked out afresh from the open book. It can match only because
        // StoryIfid gives the same result for the same book; a random identifier would differ on
        // every call.
        QVERIFY(test::ReadBytes(path) == ExportTwee(book, StoryIfid(book)));
        // The export must not store the derived IFID in the book, since that would be a change to
        // save.
        QVERIFY(!KeptIfid(book));
        QVERIFY(!Form1->Session().Modified() && !Form1->isWindowModified());
        QVERIFY(test::ReadBytes(dir->File("book.xml")) == test::Cp1251Xml(kBook));
    }

    // The book's own file, a link to it or a FIFO is refused with its
    // reason; nothing is written anywhere.
    void exportRefusesTheBookAndNonFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the book itself") << "book.xml" << "the same file as the input";
        // The names differ, so comparing paths as text would not find this one; the link has to be
        // followed to the file behind it.
        QTest::newRow("a link to the book") << "link.twee" << "the same file as the input";
        QTest::newRow("a FIFO") << "fifo.twee" << "not a regular file: FIFO";
        QTest::newRow("a folder") << "folder.twee" << "not a regular file: folder";
    }
    void exportRefusesTheBookAndNonFiles() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const std::string book = WriteBook();
        // The link, the FIFO and the folder are made for every row, whichever of them is chosen.
        QCOMPARE(::symlink(book.c_str(), dir->File("link.twee").c_str()), 0);
        QCOMPARE(::mkfifo(dir->File("fifo.twee").c_str(), 0600), 0);
        QCOMPARE(::mkdir(dir->File("folder.twee").c_str(), 0700), 0);
        Open(book);
        prompts->boxes.clear();
        prompts->details.clear();
        const std::string path = dir->File(name.toStdString());
        // The names in these rows have extensions already, so the path is used as it stands and
        // book.xml doesn't turn into book.xml.twee.
        prompts->Choose(path, 2);
        // Taken after the setup and just before the export, so that a leftover temporary file
        // would show up as a difference.
        const std::vector<std::string> before = FolderEntries(dir->Path());
        Form1->ExportTwee1->trigger();
        QCOMPARE(prompts->details, QStringList{QString::fromStdString(path) + ": " + reason});
        QVERIFY(test::ReadBytes(book) == test::Cp1251Xml(kBook));
        QCOMPARE(FolderEntries(dir->Path()), before);  // nothing new beside them
        QVERIFY(!Form1->Session().Modified());
    }

    void exportOfAnImportedBook() {
        // The importer put in place supplies the story; the file only has to exist and be
        // readable.
        test::WriteBytes(dir->File("story.twee"), ":: Start\n");
        prompts->Choose(dir->File("story.twee"));
        Form1->Import1->trigger();
        prompts->boxes.clear();
        prompts->Choose(dir->File("again"));
        Form1->ExportTwee1->trigger();
        QVERIFY(prompts->boxes.isEmpty());
        QVERIFY(FileExists(dir->File("again.twee")));
        QVERIFY(Form1->Book().ProjectFilePath.empty());  // still no file of its own
    }

    // A failed write names the file and the reason, and leaves a file
    // already there as it was.
    void exportThatFailsGivesTheReason_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("reason");
        // The name is given without an extension, but the error must name the path that was really
        // tried, with .twee added.
        QTest::newRow("a missing folder") << "missing/story"
                                          << "Can't create file"
                                          << "No such file or directory";
        QTest::newRow("a disk that takes no more") << "story"
                                                   << "Can't write file"
                                                   << "File too large";
    }
    void exportThatFailsGivesTheReason() {
        QFETCH(QString, name);
        QFETCH(QString, box);
        QFETCH(QString, reason);
        Open(WriteBook());
        prompts->boxes.clear();
        prompts->details.clear();
        const std::string path = dir->File(name.toStdString() + ".twee");
        // The expected reason tells the two rows apart; only the second needs a file already there
        // and a size limit.
        const bool fills = reason == "File too large";
        // These four bytes fit under the limit of eight set below, but an exported story doesn't.
        // Writing straight into the file would destroy them before the failure came to light.
        if (fills) test::WriteBytes(path, "kept");
        prompts->Choose(dir->File(name.toStdString()));
        {
            // The inner block ends the limit's life right after the export, before the checks run.
            // With RLIM_INFINITY the other row runs without a limit.
            test::FileSizeLimit limit(fills ? 8 : RLIM_INFINITY);
            Form1->ExportTwee1->trigger();
        }
        const QString file = QString::fromStdString(path);
        // Giving all three values to one arg() call fills them in a single pass, so a percent sign
        // in a path can't be taken for a placeholder.
        QCOMPARE(
            prompts->boxes,
            QStringList{QStringLiteral("TNW XML2Quillet: %1 '%2': %3.").arg(box, file, reason)});
        QCOMPARE(prompts->icons.last(), QMessageBox::Critical);
        QCOMPARE(prompts->details, QStringList{file + ": " + reason});
        if (fills) QCOMPARE(test::ReadBytes(path), std::string("kept"));
    }

private:
    // What the importer put in place was given and answers.
    int importerCalls = 0;
    // Kept as raw bytes, so that a case can compare them exactly with the file it wrote.
    std::string importedBytes;
    ImportedStory importResult;
    std::string importFailure;  // not empty: the import fails with this reason
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included after
// it.
XQ_GUI_TEST_MAIN(TwineCommandsTest)
#include "twine_commands_test.moc"
