// File, Export to web page...: the item after Export to Twee..., the file
// it writes (the same page as the command line's) and what it refuses.
#include <unistd.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/Files.h"
#include "publish/WebBook.h"

using namespace xq;

// Drives the exports of the File menu through their actions, mostly the web page one, and judges
// them by the prompts they raise and the files they leave in the test folder. A test that expects
// a dialog queues its answers in `prompts` before the trigger, then reads back the recorded
// dialogs, boxes and details. Qt Test runs init and cleanup around each data row as well as each
// plain test, so the rows do not lean on one another.
class WebExportTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    // The exports stand together: Twee, EPUB, then the web page.
    void itemFollowsTheOtherExports() {
        QStringList items;
        for (QAction* action : Form1->File1->actions()) items << action->text();
        const int twee = int(items.indexOf(QStringLiteral("Export to Twee...")));
        // indexOf gives -1 for a missing item, and twee + 1 would then point at the first entry of
        // the menu. Past the end, value() gives an empty string, so a menu that is too short fails
        // the comparison instead of asserting.
        QVERIFY(twee >= 0);
        QCOMPARE(items.value(twee + 1), QStringLiteral("Export to EPUB..."));
        QCOMPARE(items.value(twee + 2), QStringLiteral("Export to web page..."));
        QCOMPARE(test::MenuItem("File", "Export to web page..."), Form1->ExportWeb1);
    }

    void withoutABookItSaysSo() {
        const int dialogsBefore = int(prompts->dialogs.size());
        Form1->ExportWeb1->trigger();
        // Comparing the whole list also proves that there was just one box.
        QCOMPARE(prompts->boxes, QStringList{"Error: There is no loaded project to export!"});
        QCOMPARE(int(prompts->dialogs.size()), dialogsBefore);
    }

    void writesTheChosenFile_data() {
        QTest::addColumn<QString>("name");
        // The filter counts from 1: in the filter text checked below, 1 is the web page entry and
        // 2 is all files.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension gets .html") << "tale" << 1 << "tale.html";
        QTest::newRow("all files adds it too") << "tale" << 2 << "tale.html";
        QTest::newRow(".htm stays") << "tale.htm" << 1 << "tale.htm";
        QTest::newRow("a name with é, as typed") << "Forêt" << 1 << "Forêt.html";
    }
    void writesTheChosenFile() {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(QString, written);
        Open(WriteBook());
        // Drops whatever loading the book may have shown, so the isEmpty check below speaks only
        // of the export.
        prompts->boxes.clear();
        prompts->Choose(dir->File(name.toStdString()), filter);
        prompts->Reply(QMessageBox::Yes);  // to the book's problems

        Form1->ExportWeb1->trigger();

        const test::FakePrompts::Shown& asked = prompts->dialogs.last();
        QVERIFY(asked.kind == ui::TFileDialog::Kind::Save);
        QCOMPARE(asked.filter, QStringLiteral("Web page|*.html *.htm|All files|*.*"));
        QVERIFY(prompts->boxes.isEmpty());
        const std::string path = dir->File(written.toStdString());
        QVERIFY(FileExists(path));
        // The expected bytes come from the same book through WebBookPage, so this proves that the
        // menu writes that page whole, not that the page itself is right.
        QVERIFY(test::ReadBytes(path) == WebBookPage(Form1->Book()));
        QVERIFY(!Form1->Session().Modified());
        QVERIFY(test::ReadBytes(dir->File("book.xml")) == test::Cp1251Xml(kBook));
    }

    // Every export first offers the book's folder and name with its own
    // extension, and a written export is named in the status bar.
    void exportsOfferTheBooksFolderAndName_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::newRow("Twee") << "Export to Twee..."
                              << "book.twee";
        QTest::newRow("EPUB") << "Export to EPUB..."
                              << "book.epub";
        QTest::newRow("web page") << "Export to web page..."
                                  << "book.html";
    }
    void exportsOfferTheBooksFolderAndName() {
        QFETCH(QString, item);
        QFETCH(QString, file);
        Open(WriteBook());
        // The path expected as the offer is also the one chosen, so one string checks the dialog,
        // the file and the status text.
        const QString offered = QString::fromStdString(dir->File(file.toStdString()));
        prompts->Choose(offered);
        prompts->Reply(QMessageBox::Yes);  // the EPUB and the page: written despite the problems
        test::MenuItem("File", item)->trigger();
        const test::FakePrompts::Shown& asked = prompts->dialogs.last();
        QCOMPARE(asked.initialDir, QString::fromStdString(dir->Path()));
        QCOMPARE(asked.fileName, offered);
        QVERIFY(FileExists(offered.toStdString()));
        QCOMPARE(test::StatusText(), "Exported to " + offered);
    }

    // The book's own file (through a link too) is refused with its reason;
    // nothing is written anywhere.
    void refusesTheBookItself() {
        const std::string book = WriteBook();
        // A link that failed to be made would leave link.html an ordinary free name, with nothing
        // to refuse.
        QCOMPARE(::symlink(book.c_str(), dir->File("link.html").c_str()), 0);
        Open(book);
        for (const std::string& name : {std::string("book.xml"), std::string("link.html")}) {
            // Without clearing, the second pass would find two details where one is expected.
            prompts->boxes.clear();
            prompts->details.clear();
            const std::string path = dir->File(name);
            // The web page filter lists only .html and .htm, so book.xml is chosen under all
            // files.
            prompts->Choose(path, 2);
            prompts->Reply(QMessageBox::Yes);
            // Taken after the link is made, so a stray file such as book.xml.html would show as a
            // difference.
            const std::vector<std::string> before = FolderEntries(dir->Path());
            Form1->ExportWeb1->trigger();
            QCOMPARE(prompts->details,
                     QStringList{QString::fromStdString(path) + ": the same file as the input"});
            QVERIFY(test::ReadBytes(book) == test::Cp1251Xml(kBook));
            QCOMPARE(FolderEntries(dir->Path()), before);
        }
    }
};

XQ_GUI_TEST_MAIN(WebExportTest)
#include "web_export_test.moc"
