// File, Export to EPUB...: the name it writes, the book as BuildEpub makes
// it, and the boxes of a refused or failed export.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "app/TwineCommands.h"
#include "platform/Files.h"
#include "publish/Epub.h"
#include "views/ProblemsForm.h"

using namespace xq;

// Runs the EPUB export through its menu action and checks what the author sees and what lands on
// disk. Start and Stop surround each test, and each data row, so no row inherits another's windows
// or files. The tests that open a book queue a chosen path and an answer in prompts, trigger the
// action, then read back the questions, boxes and dialogs recorded there. The queue must be filled
// before the trigger, because the checks follow it at once. File name rules are tested apart, by
// calling EpubFileName directly.
class EpubExportTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    void theItemFollowsExportToTwee() {
        const QList<QAction*> items = Form1->File1->actions();
        const int twee = int(items.indexOf(Form1->ExportTwee1));
        // indexOf gives -1 for an absent item; without this check twee + 1 would be 0 and the
        // first menu item would be compared instead.
        QVERIFY(twee >= 0);
        // value() yields a null pointer past the end of the list, so a missing neighbour fails the
        // comparison rather than reading out of range.
        QCOMPARE(items.value(twee + 1), Form1->ExportEpub1);
        QCOMPARE(test::MenuItem("File", "Export to EPUB..."), Form1->ExportEpub1);
    }

    void epubFileName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension gets .epub") << "/home/ann/book"
                                                 << "/home/ann/book.epub";
        QTest::newRow(".epub stays") << "/home/ann/book.epub"
                                     << "/home/ann/book.epub";
        // The dot in "v1.2" comes before the last slash, so the name "book" still counts as having
        // no extension and gets ".epub".
        QTest::newRow("a dot in a folder is no extension") << "/home/ann/v1.2/book"
                                                           << "/home/ann/v1.2/book.epub";
    }
    void epubFileName() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(QString::fromStdString(EpubFileName(chosen.toStdString())), written);
    }

    void withoutABookItSaysSo() {
        const int dialogsBefore = int(prompts->dialogs.size());
        Form1->ExportEpub1->trigger();
        QCOMPARE(prompts->boxes, QStringList{"Error: There is no loaded project to export!"});
        // An unchanged count shows that the refusal comes before any file dialog is opened.
        QCOMPARE(int(prompts->dialogs.size()), dialogsBefore);
    }

    // The book's pictures and music are missing: the check's problems are
    // listed and the author asked first, as before converting.
    void writesTheChosenFile() {
        Open(WriteBook());
        // Drops what opening the book reported, so the isEmpty check below speaks for the export
        // alone.
        prompts->boxes.clear();
        prompts->Choose(dir->File("Tale"), 1);
        prompts->Reply(QMessageBox::Yes);
        Form1->ExportEpub1->trigger();

        QCOMPARE(prompts->questions,
                 QStringList{"Confirm: The book has 2 errors and 1 warning. Export it anyway?"});
        QVERIFY(Form1->ProblemsForm->isVisible());
        // One row for each problem in the question: 2 errors + 1 warning = 3.
        QCOMPARE(Form1->ProblemsForm->Model->rowCount(), 3);
        const test::FakePrompts::Shown& asked = prompts->dialogs.last();
        QVERIFY(asked.kind == ui::TFileDialog::Kind::Save);
        QCOMPARE(asked.filter, QStringLiteral("EPUB books|*.epub|All files|*.*"));
        QVERIFY(prompts->boxes.isEmpty());
        // The path was chosen as "Tale" and is read back as "Tale.epub". Comparing bytes needs
        // BuildEpub to give identical output for the same book on every call.
        QVERIFY(test::ReadBytes(dir->File("Tale.epub")) == BuildEpub(Form1->Book()));
        // Exporting is not saving: it must neither mark the project as modified nor rewrite
        // book.xml.
        QVERIFY(!Form1->Session().Modified() && !Form1->isWindowModified());
        QVERIFY(test::ReadBytes(dir->File("book.xml")) == test::Cp1251Xml(kBook));
    }

    void noToTheQuestionWritesNothing() {
        Open(WriteBook());
        // With a path queued, an export that went on despite the No would leave Tale.epub behind
        // and change the listing.
        prompts->Choose(dir->File("Tale"), 1);
        prompts->Reply(QMessageBox::No);
        const std::vector<std::string> before = FolderEntries(dir->Path());
        Form1->ExportEpub1->trigger();
        QCOMPARE(prompts->questions.size(), 1);
        QCOMPARE(FolderEntries(dir->Path()), before);
    }

    // The book's own file or a folder is refused with its reason, a
    // missing folder gives the system's word; nothing is written anywhere.
    void refusalsAndFailuresGiveTheReason_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the book itself") << "book.xml"
                                         << "the same file as the input";
        QTest::newRow("a link to the book") << "link.epub"
                                            << "the same file as the input";
        QTest::newRow("a folder") << "folder.epub"
                                  << "not a regular file: folder";
        QTest::newRow("a missing folder") << "missing/book.epub"
                                          << "No such file or directory";
    }
    void refusalsAndFailuresGiveTheReason() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const std::string book = WriteBook();
        // The link and the folder are made for every row, before the listing is taken, so they
        // appear in both listings.
        QCOMPARE(::symlink(book.c_str(), dir->File("link.epub").c_str()), 0);
        QCOMPARE(::mkdir(dir->File("folder.epub").c_str(), 0700), 0);
        Open(book);
        prompts->boxes.clear();
        prompts->details.clear();
        const std::string path = dir->File(name.toStdString());
        prompts->Choose(path, 2);
        prompts->Reply(QMessageBox::Yes);
        const std::vector<std::string> before = FolderEntries(dir->Path());
        Form1->ExportEpub1->trigger();
        // The path is expected exactly as chosen: "book.xml" keeps its extension here and does not
        // become "book.xml.epub".
        QCOMPARE(prompts->details, QStringList{QString::fromStdString(path) + ": " + reason});
        QCOMPARE(prompts->icons.last(), QMessageBox::Critical);
        // Writing through link.epub would alter book.xml without adding an entry, so its bytes are
        // compared as well as the listing.
        QVERIFY(test::ReadBytes(book) == test::Cp1251Xml(kBook));
        QCOMPARE(FolderEntries(dir->Path()), before);
    }
};

XQ_GUI_TEST_MAIN(EpubExportTest)
#include "epub_export_test.moc"
