// The main window: start-up, size, menu and shortcuts, File, Open, Save
// and Save as, the default error box.
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "FileSizeLimit.h"
#include "GuiTestSupport.h"
#include "Unprivileged.h"
#include "dialogs/ChapterEditorForm.h"
#include "dialogs/NewProjectForm.h"
#include "dialogs/PropertiesForm.h"
#include "platform/Files.h"
#include "ui/Handlers.h"
#include "views/ProblemsForm.h"

using namespace xq;

namespace {

// Drives the main window through its own actions, buttons and keys, then checks what a user would
// meet: the chapter list, status bar, path field, boxes, questions and file dialogs, and the files
// left on disk. A test scripts the fake prompts first (Choose, Cancel, Reply), triggers an action,
// and then reads what the prompts recorded. The records pile up within a test, so tests that judge
// only a later step clear them after loading a book. A function ending in _data supplies the rows
// for the test of the same name, and expected texts are compared whole in most places, so a
// changed message must be changed here too.
std::string Utf16Bom() { return "\xFF\xFE"; }

// The states the window system reports a window in, as its answers come:
// they arrive later than the window's own change of state.
class WindowStateAnswers : public QObject {
public:
    // The filter sits on the native window, which exists only once the widget has been created or
    // shown. windowHandle() is null before that, so build this after the window is up.
    explicit WindowStateAnswers(QWidget* window) {
        window->windowHandle()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // spontaneous() is true only for events that came from the window system. The change Qt
        // sends itself when the program asks for a state is left out, so a recorded state is a
        // real answer.
        if (event->type() == QEvent::WindowStateChange && event->spontaneous())
            states << static_cast<QWindow*>(watched)->windowStates();
        // False lets the event travel on to the window. Swallowing it here would keep the window
        // from reacting to being maximized, which is the very thing under test.
        return false;
    }
    // False while nothing has been recorded, so it can be polled with QTRY_VERIFY until the first
    // answer arrives.
    bool Any(Qt::WindowState state) const {
        return std::any_of(states.begin(), states.end(), [&](auto s) { return s & state; });
    }
    // Kept in order of arrival, so last() is the newest report. last() needs a non-empty list;
    // resizingRefused reads it only after Any has found an entry.
    QList<Qt::WindowStates> states;
};

}  // namespace

// QObject has to stay the first base, as moc requires. Qt Test runs the private slots as tests,
// except init, cleanup and the _data functions, which it calls around them.
class MainWindowTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before every data row, and cleanup
    // after each, so no row depends on what an earlier one did to the windows.
    void init() { Start(); }
    void cleanup() { Stop(); }

    void startUp() {
        // QVERIFY returns from the test when it fails, so the pointers are known to be set before
        // the next lines use them.
        QVERIFY(Form1 && Form2 && Form3 && Form4);
        QVERIFY(!Form2->isVisible() && !Form3->isVisible() && !Form4->isVisible());
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Tarnwell Quillet XML Converter"));
        // The application title goes to the error box, never onto captions.
        QVERIFY(QGuiApplication::applicationDisplayName() != QLatin1String(ui::kApplicationTitle));
        // Measured on the central widget, because the size of the whole window also includes the
        // menu bar and status bar, whose heights depend on the style and font.
        QCOMPARE(Form1->centralWidget()->size(), QSize(361, 342));
        QCOMPARE(Form1->ListBox1->count(), 0);
        QCOMPARE(test::StatusText(), QStringLiteral("None"));
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->ProgressBar1->maximum(), 100);
        QCOMPARE(Form1->SpeedButton1->text(), QStringLiteral("XML >> (convert) >> Quillet"));
        QCOMPARE(Form1->SpeedButton1->focusPolicy(), Qt::NoFocus);
        // isHidden() asks whether the widget itself was hidden, whereas isVisible() would also be
        // false merely because a parent is not shown. Edit1 holds the path of the current file, so
        // it starts empty.
        QVERIFY(Form1->Edit1->isHidden() && Form1->Edit1->text().isEmpty());
        QVERIFY(Form1->Button1->isHidden());
        const TBook& book = Form1->Book();
        QCOMPARE(book.TagCount, 0);
        QVERIFY(!book.ErrorFlag);
        QVERIFY(book.ProjectName.empty() && book.ProjectDir.empty() && book.SplashDir.empty() &&
                book.BgMusic.empty());
        QVERIFY(!book.XMLDocument1.HasDocument());
    }

    // Tries both ways a window can grow: a direct resize, and maximizing, where the window system
    // answers later and the refusal has to undo a state already granted.
    void resizingRefused() {
        const QSize designed = Form1->size();
        Form1->resize(800, 600);
        QCOMPARE(Form1->size(), designed);
        // Installed before showMaximized(), or an early answer could be missed and the wait below
        // would time out.
        WindowStateAnswers answers(Form1);
        Form1->showMaximized();
        // The window system's answer that the window is maximized has come
        // and the window has had its chance to refuse.
        QTRY_VERIFY(answers.Any(Qt::WindowMaximized));
        // Compared only after the wait. Straight after showMaximized() the old size could still be
        // in place simply because nothing had happened yet.
        QCOMPARE(Form1->size(), designed);
        QCOMPARE(Form1->centralWidget()->size(), QSize(361, 342));
        QVERIFY(!(Form1->windowState() & Qt::WindowMaximized));
        // And the window system has been told.
        QTRY_VERIFY(!(answers.states.last() & Qt::WindowMaximized));
    }

    // An empty shortcut is a real expectation: the item must have none. The texts are in Qt's
    // portable form, which toString() gives by default, so they do not change with the language of
    // the system.
    void menu_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("New") << "File"
                             << "New"
                             << "Alt+F1";
        QTest::newRow("Open") << "File"
                              << "Open"
                              << "F3";
        QTest::newRow("Save") << "File"
                              << "Save"
                              << "F2";
        QTest::newRow("Save as") << "File"
                                 << "Save as..."
                                 << "";
        QTest::newRow("Import") << "File"
                                << "Import..."
                                << "";
        QTest::newRow("Export to Twee") << "File"
                                        << "Export to Twee..."
                                        << "";
        QTest::newRow("Exit") << "File"
                              << "Exit"
                              << "";
        QTest::newRow("Properties") << "Project"
                                    << "Properties"
                                    << "";
        QTest::newRow("Check book") << "Project"
                                    << "Check book"
                                    << "F9";
        QTest::newRow("Statistics") << "Project"
                                    << "Statistics"
                                    << "";
        QTest::newRow("About") << "Help"
                               << "About"
                               << "";
    }
    void menu() {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, shortcut);
        QAction* found = test::MenuItem(menu, item);
        // Stops the test before the null pointer is used below, and names the menu and item that
        // were not found.
        QVERIFY2(found, qPrintable(menu + ", " + item));
        QCOMPARE(found->shortcut().toString(), shortcut);
    }

    // The effect text also selects the checks in shortcuts(), so both places must spell it alike.
    // A text that matches none of the comparisons there is treated as a save dialog.
    void shortcuts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        QTest::newRow("F3 opens") << int(Qt::Key_F3) << int(Qt::NoModifier) << "open dialog";
        QTest::newRow("F2 saves") << int(Qt::Key_F2) << int(Qt::NoModifier) << "save dialog";
        QTest::newRow("Alt+F1 new")
            << int(Qt::Key_F1) << int(Qt::AltModifier) << "new project dialog";
        QTest::newRow("F9 checks") << int(Qt::Key_F9) << int(Qt::NoModifier) << "problems window";
    }
    void shortcuts() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        QApplication::setActiveWindow(Form1);
        // A shortcut fires only in the active window, and activation may take a moment, so the key
        // is not sent until it has happened.
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // These two effects open windows of the program itself, which are judged by visibility; no
        // file dialog may appear beside them.
        if (effect == "new project dialog" || effect == "problems window") {
            QVERIFY(effect == "new project dialog" ? Form3->isVisible()
                                                   : Form1->ProblemsForm->isVisible());
            QVERIFY(prompts->dialogs.isEmpty());
            return;
        }
        // With no book loaded there is no current path, so F2 also ends in a dialog, of the Save
        // kind, instead of writing at once.
        QCOMPARE(prompts->dialogs.size(), 1);
        auto kind =
            effect == "open dialog" ? ui::TFileDialog::Kind::Open : ui::TFileDialog::Kind::Save;
        QVERIFY(prompts->dialogs[0].kind == kind);
    }

    void open_data() {
        QTest::addColumn<QString>("choice");  // "" cancels the dialog
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("lines");
        // The fixture's book has a question without choices and lacks its
        // picture and music: the box says so, never "All is ok!".
        const QStringList found{
            "Information: The book is loaded. The check found 2 errors and 1 warning.\n"
            "Project, Check book (F9) lists them."};
        QTest::newRow("a book") << "book.xml" << found << 3;
        // Cancelling still shows a box, and the list stays at 0 lines because it was emptied
        // before the dialog opened.
        QTest::newRow("cancelled") << "" << QStringList{"Information: All is ok!"} << 0;
        QTest::newRow("no such file")
            << "missing.xml" << QStringList{"Warning: Can't find file!"} << 0;
        // The file exists but does not parse. It leaves no lines, yet its path becomes the current
        // one, unlike the missing file's.
        QTest::newRow("not XML") << "bad.xml" << QStringList{"Error: Wrong tags!"} << 0;
        // The name goes to the core as the system spells it, not through
        // Windows-1251, which has no "é".
        QTest::newRow("a folder named café") << "café/book.xml" << found << 3;
    }
    // A good book is loaded first, so that there is a list to empty and a path to keep or replace.
    // The row's choice is then made through the Open action.
    void open() {
        QFETCH(QString, choice);
        QFETCH(QStringList, boxes);
        QFETCH(int, lines);
        const std::string book = WriteBook();
        test::WriteBytes(dir->File("bad.xml"), "not xml <");
        std::filesystem::create_directory(dir->File("café"));
        WriteBook("café/book.xml");
        Open(book);
        QCOMPARE(Form1->ListBox1->count(), 3);
        // Drops the box from the first load, so the comparison below sees only what the second one
        // shows.
        prompts->boxes.clear();

        // Starts at -1, so a dialog that never opens fails the comparison with 0 instead of
        // passing by accident.
        int linesWhileAsking = -1;
        prompts->whileDialogShown = [&] { linesWhileAsking = Form1->ListBox1->count(); };
        if (choice.isEmpty())
            prompts->Cancel();
        else
            prompts->Choose(dir->File(choice.toStdString()));
        Form1->Open1->trigger();

        QCOMPARE(linesWhileAsking, 0);  // emptied before the dialog opens
        QCOMPARE(prompts->boxes, boxes);
        QCOMPARE(Form1->ListBox1->count(), lines);
        QCOMPARE(Form1->Book().TagCount, lines);
        // The first load went through a dialog as well, so the one under test is the last
        // recorded.
        const test::FakePrompts::Shown& asked = prompts->dialogs.last();
        QCOMPARE(asked.filter, QStringLiteral("XML files|*.xml|Text files|*.txt|All files|*.*"));
        // The index counts from 1: 1 is XML files, 2 text files, 3 all files. The saveAs rows use
        // the same numbers.
        QCOMPARE(asked.filterIndex, 1);
        // A cancelled or missing file keeps the previous path; any other
        // load makes the chosen file current.
        const bool keepsPath = choice.isEmpty() || choice == "missing.xml";
        QCOMPARE(Form1->Edit1->text().toStdString(),
                 keepsPath ? book : dir->File(choice.toStdString()));
    }

    void listShowsOneLinePerChapter() {
        Open(WriteBook());
        QCOMPARE(test::ListLines(), (QStringList{"/start # N # /pics/forest.png",
                                                 "/road/fork # Q # /", "/end # N # /"}));
        // Exactly one box, with the Information icon, although its text for this book counts
        // errors and warnings: problems the check finds do not turn a successful load into a
        // failure.
        QCOMPARE(prompts->icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    }

    void saveAfterOpenWritesTheOpenedFile() {
        const std::string book = WriteBook();
        Open(book);
        Form1->Save1->trigger();
        // The open dialog is the only one recorded, so Save went straight to the known path.
        QCOMPARE(prompts->dialogs.size(), 1);  // only the open dialog
        // A saved book starts with the bytes FF FE, the UTF-16 little-endian byte order mark.
        QCOMPARE(test::ReadBytes(book).substr(0, 2), Utf16Bom());
    }

    // Only filter 1 adds an extension, and only when the name lacks it: "copy" becomes "copy.xml",
    // while "copy.xml" does not become "copy.xml.xml".
    void saveAs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("XML choice adds .xml") << "copy" << 1 << "copy.xml";
        QTest::newRow("a name ending in .xml stays") << "copy.xml" << 1 << "copy.xml";
        QTest::newRow("text choice keeps the name") << "copy" << 2 << "copy";
        QTest::newRow("all files keeps the name") << "copy" << 3 << "copy";
        QTest::newRow("a name with é is written as typed") << "Café" << 1 << "Café.xml";
    }
    void saveAs() {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(QString, written);
        Open(WriteBook());
        // The name as typed and the path as written are held apart, since they differ when the
        // extension is added.
        const std::string chosen = dir->File(name.toStdString());
        const std::string path = dir->File(written.toStdString());
        prompts->Choose(chosen, filter);
        Form1->Saveas1->trigger();
        QCOMPARE(test::ReadBytes(path).substr(0, 2), Utf16Bom());
        QCOMPARE(Form1->Edit1->text().toStdString(), path);

        // The next Save as starts from this choice, not from the opened file.
        Form1->Saveas1->trigger();
        const test::FakePrompts::Shown& second = prompts->dialogs.last();
        // The dialog is offered the name as typed, not the path written. In the first row it gets
        // "copy" again, while Edit1 already holds "copy.xml".
        QCOMPARE(second.fileName.toStdString(), chosen);
        QCOMPARE(second.filterIndex, filter);

        // Save then writes to the path Save as made current.
        test::WriteBytes(path, "stale");
        // The stale bytes went in just before, so the mark found next can only come from this save
        // and not from the earlier Save as.
        Form1->Save1->trigger();
        QCOMPARE(test::ReadBytes(path).substr(0, 2), Utf16Bom());
    }

    void saveWithoutDocumentSaysSo() {
        // Filter 3 leaves the name unchanged, so the check for an absent file below looks at the
        // exact path a save would have used.
        prompts->Choose(dir->File("new"), 3);
        Form1->Save1->trigger();  // no path yet: Save as
        QCOMPARE(prompts->boxes, QStringList{"Error: There is no loaded project to save!"});
        QVERIFY(!FileExists(dir->File("new")));
    }

    void failedSaveKeepsTheOldFile() {
        const std::string book = WriteBook();
        Open(book);
        const std::string before = test::ReadBytes(book);
        prompts->boxes.clear();
        prompts->details.clear();
        {
            // Room for the backup of the old bytes, not for the new form.
            test::FileSizeLimit limit(before.size());
            // The write fails because the new form needs more bytes than the old file had. The
            // limit is confined to this block, so the second save below runs without it.
            Form1->Save1->trigger();
        }
        QCOMPARE(
            prompts->boxes,
            QStringList{QStringLiteral("TNW XML2Quillet: Can't write file '%1': File too large.")
                            .arg(QString::fromStdString(book))});
        QCOMPARE(prompts->icons.last(), QMessageBox::Critical);
        // The details carry the bare path and reason, while the box wraps the same two in a
        // sentence with a full stop.
        QCOMPARE(prompts->details, QStringList{QString::fromStdString(book + ": File too large")});
        QVERIFY(test::ReadBytes(book) == before);
        // The run goes on: the document is still held and saves.
        Form1->Save1->trigger();
        // The saved form differs from the bytes first loaded, so a difference here shows that the
        // second save reached the file.
        QVERIFY(test::ReadBytes(book) != before);
    }

    // Whatever folder a save fails in, the box says which file and why.
    void failedSaveAsGivesTheReason_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a missing folder") << "missing"
                                          << "No such file or directory";
        QTest::newRow("a folder that cannot be written") << "locked"
                                                         << "Permission denied";
    }
    void failedSaveAsGivesTheReason() {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        namespace fs = std::filesystem;
        const std::string locked = dir->File("locked");
        if (folder == "locked") {
            if (::geteuid() == 0) {  // root writes into any folder: this row runs as nobody
                const std::string function = QTest::currentTestFunction();
                const std::string tag = QTest::currentDataTag();
                // The argument has Qt Test's form function:tag, so the unprivileged run executes
                // just this row. The offscreen platform spares it the need for a display.
                const test::UnprivilegedRun run =
                    test::RunAsNobody({function + ":" + tag}, {"QT_QPA_PLATFORM=offscreen"});
                if (!run.ran) QSKIP(("root writes into any folder, and " + run.output).c_str());
                // Passed as nobody, not skipped there.
                const std::string pass = "PASS   : MainWindowTest::" + function + "(" + tag + ")";
                // An exit status of 0 is not enough, because a skipped test also ends with 0. The
                // PASS line for this very row must appear, and its spacing must match Qt Test's
                // plain text output.
                QVERIFY2(run.status == 0 && run.output.find(pass) != std::string::npos,
                         run.output.c_str());
                // The rest of the test would fail as root, since the locked folder would take the
                // file after all.
                return;
            }
            fs::create_directory(locked);
            // Read and execute without write: the folder can be listed and entered, but no file
            // can be created in it.
            fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        }
        Open(WriteBook());
        prompts->boxes.clear();
        prompts->details.clear();

        // The box names the file that was to be written, so the expected path has the .xml that
        // the typed name below lacks.
        const std::string path = dir->File(folder.toStdString() + "/copy.xml");
        prompts->Choose(dir->File(folder.toStdString() + "/copy"));
        Form1->Saveas1->trigger();
        // Restored before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the folder would stay locked.
        if (folder == "locked") fs::permissions(locked, fs::perms::owner_all);

        QCOMPARE(prompts->boxes,
                 QStringList{QStringLiteral("TNW XML2Quillet: Can't create file '%1': %2.")
                                 .arg(QString::fromStdString(path), reason)});
        QCOMPARE(prompts->details, QStringList{QString::fromStdString(path) + ": " + reason});
    }

    // The core's boxes reach the user with the reason the core gave, and a
    // run's warnings list every file left out in the box itself.
    void boxesCarryTheCoreReasons() {
        // The third argument is expected among the details and not in the text of the box.
        Form1->ShowMessage(MessageKind::Error, "Access error!",
                           "/home/ann/книга/out/Tale.jar: Permission denied");
        Form1->ShowWarnings({});  // nothing left out: no box
        Form1->ShowWarnings({"/home/ann/café/pics/forêt.png: No such file or directory",
                             "/home/ann/café/bg.mid: Permission denied"});
        QCOMPARE(prompts->boxes,
                 (QStringList{"Error: Access error!",
                              "Warning: Some files were left out of the package:\n"
                              "/home/ann/café/pics/forêt.png: No such file or directory\n"
                              "/home/ann/café/bg.mid: Permission denied"}));
        QCOMPARE(prompts->icons,
                 (QList<QMessageBox::Icon>{QMessageBox::Critical, QMessageBox::Warning}));
        // The second entry is empty because the warnings box already lists its files in its own
        // text.
        QCOMPARE(prompts->details,
                 (QStringList{"/home/ann/книга/out/Tale.jar: Permission denied", ""}));

        // Thousands left out: a box that fits the screen, with the count of
        // the rest.
        std::vector<std::string> many;
        for (int i = 1; i <= 5001; ++i) many.push_back("/pics/" + std::to_string(i) + ".png: gone");
        Form1->ShowWarnings(many);
        const QStringList lines = prompts->boxes.last().split('\n');
        // One heading, ten files and one closing line make 12. Index 10 is therefore the tenth
        // file, and 5001 - 10 leaves the 4991 named in the last line.
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines[10], QStringLiteral("/pics/10.png: gone"));
        QCOMPARE(lines[11], QStringLiteral("...and 4991 more: Project, Check book lists them."));
    }

    void exitEndsTheRunWithoutAQuestion() {
        Open(WriteBook());
        prompts->boxes.clear();
        Form1->New1->trigger();  // a secondary window open does not keep the run alive
        // Queued with a zero delay so that it fires inside exec() below. Triggered directly, it
        // would come before there is an event loop to end.
        QTimer::singleShot(0, Form1->Exit1, &QAction::trigger);
        QTimer giveUp;  // only so that a failure cannot hang the test
        giveUp.callOnTimeout([] { QCoreApplication::exit(1); });
        giveUp.start(10000);
        // An ordinary exit returns 0. If Exit did not end the loop, the timer would leave it with
        // 1 after ten seconds and the comparison would fail.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!Form1->isVisible());
        QVERIFY(prompts->boxes.isEmpty());
    }

    void newWhileShownOnlyBringsItToView() {
        Form1->New1->trigger();
        // The text serves as a marker: a second New that rebuilt or cleared the form would lose
        // it.
        Form3->Edit1->setText(QStringLiteral("typed"));
        Form1->New1->trigger();
        QVERIFY(Form3->isVisible());
        QCOMPARE(Form3->Edit1->text(), QStringLiteral("typed"));
        QVERIFY(Form1->isEnabled() && !Form3->isModal());
    }

    // Nothing to convert before a book is loaded, nor after a file that
    // failed to load.
    void convertButtonNeedsABook() {
        QVERIFY(!Form1->SpeedButton1->isEnabled());
        // click() does nothing on a disabled button, so neither a box nor a new status may follow.
        Form1->SpeedButton1->click();
        QVERIFY(prompts->boxes.isEmpty());
        QCOMPARE(test::StatusText(), QStringLiteral("None"));
        Open(WriteBook());
        QVERIFY(Form1->SpeedButton1->isEnabled());
        // Cut off inside a tag, so loading fails. The button must go dark again even though a good
        // book was loaded just before.
        test::WriteBytes(dir->File("bad.xml"), "<book><chapter");
        Open(dir->File("bad.xml"));
        QVERIFY(!Form1->SpeedButton1->isEnabled());
    }

    // The status bar names where the package went, and after a failed run
    // it tells the failure instead of an earlier success.
    void statusAfterEachRun() {
        Open(WriteBook());
        prompts->boxes.clear();
        prompts->Reply(QMessageBox::Yes);  // converted despite the book's problems
        QStringList statusUnderBoxes;
        // Notes the status text at the moment each box is up; looking only after the run would
        // miss a stale text behind a box.
        prompts->whileBoxShown = [&] { statusUnderBoxes << test::StatusText(); };
        Form1->SpeedButton1->click();
        prompts->whileBoxShown = nullptr;
        QCOMPARE(prompts->boxes.last(), QStringLiteral("Information: Project completed!"));
        // No box says the run is done while the status says it is still going.
        QVERIFY(!statusUnderBoxes.contains(QStringLiteral("Running pkzip...")));
        QCOMPARE(test::StatusText(),
                 QString::fromStdString("All completed: " + dir->File("out/Tale")));

        // Changed on the loaded book itself, so the second run differs from the successful one
        // only in its name, which would lead out of the package folder.
        Form1->Book().ProjectName = "../x";
        prompts->Reply(QMessageBox::Yes);
        Form1->SpeedButton1->click();
        QCOMPARE(prompts->boxes.last(),
                 QStringLiteral("Error: Project name is not valid (name='../x')"));
        QCOMPARE(test::StatusText(), QStringLiteral("Project name is not valid (name='../x')"));
    }

    // A package folder outside the book's folder is written only when the
    // author agrees; the agreement is kept for that book and that folder.
    void convertAsksBeforeWritingOutsideTheBook() {
        std::string text = kBook;
        const std::string outside = dir->File("elsewhere");
        // 9 is the length of dir="out" with its quotes. The text must occur in the book: replace()
        // throws when find() has returned npos.
        text.replace(text.find("dir=\"out\""), 9, "dir=\"" + outside + "\"");
        std::filesystem::create_directory(dir->File("story"));
        // The book lies in a subfolder of its own, which makes "elsewhere", next to that
        // subfolder, a place outside it.
        const std::string book = dir->File("story/book.xml");
        test::WriteBytes(book, test::Cp1251Xml(text));
        Open(book);
        const QString question =
            QStringLiteral(
                "Confirm: The package folder %1 is outside the book's folder. Write the package "
                "there?")
                .arg(QString::fromStdString(outside + "/Tale"));

        // The check's question first (the book has warnings), then where.
        prompts->Reply(QMessageBox::Yes);
        prompts->Reply(QMessageBox::No);
        Form1->SpeedButton1->click();
        QCOMPARE(prompts->questions.last(), question);
        // After No not even the folder may exist, so the question has to come before anything is
        // created.
        QVERIFY(!std::filesystem::exists(outside));

        prompts->Reply(QMessageBox::Yes);
        prompts->Reply(QMessageBox::Yes);
        Form1->SpeedButton1->click();
        QCOMPARE(prompts->boxes.last(), QStringLiteral("Information: Project completed!"));
        QVERIFY(std::filesystem::exists(outside + "/Tale/Tale.jad"));

        // Remembered: only the check asks, for this book and this folder.
        const qsizetype asked = prompts->questions.size();
        // Removed so that the package found below can only have been written by this run.
        std::filesystem::remove_all(outside);
        prompts->Reply(QMessageBox::Yes);
        Form1->SpeedButton1->click();
        // One more question than before is the check's own; a second one would mean the agreement
        // was forgotten.
        QCOMPARE(prompts->questions.size(), asked + 1);
        QVERIFY(std::filesystem::exists(outside + "/Tale/Tale.jad"));

        // Another folder is asked about again.
        Form1->Book().ProjectDir = dir->File("other");
        // Only the check's question gets a scripted answer. The folder question must still come
        // up, and without a Yes nothing is written.
        prompts->Reply(QMessageBox::Yes);
        Form1->SpeedButton1->click();
        QCOMPARE(prompts->questions.last(),
                 QString(question).replace(QStringLiteral("elsewhere"), QStringLiteral("other")));
        QVERIFY(!std::filesystem::exists(dir->File("other")));
    }

    // Before a run the window lists what the check finds and asks whether
    // to go on; No writes nothing.  A book it finds nothing in converts
    // without a question.
    void convertAsksAboutProblems_data() {
        QTest::addColumn<QString>("pictures");  // the first chapter's, then the second's
        QTest::addColumn<int>("reply");         // 0: none given
        QTest::addColumn<QString>("question");  // empty: none asked
        const QString warnings =
            QStringLiteral("Confirm: The book has 2 warnings. Convert it anyway?");
        QTest::newRow("a JPEG and a picture larger than the screen, No")
            << "photo.jpg big.png" << int(QMessageBox::No) << warnings;
        QTest::newRow("a JPEG and a picture larger than the screen, Yes")
            << "photo.jpg big.png" << int(QMessageBox::Yes) << warnings;
        QTest::newRow("a missing picture too, Yes")
            << "missing.png big.png" << int(QMessageBox::Yes)
            << "Confirm: The book has 1 error and 1 warning. Convert it anyway?";
        QTest::newRow("nothing found") << "small.png small.png" << 0 << QString();
    }
    void convertAsksAboutProblems() {
        QFETCH(QString, pictures);
        QFETCH(int, reply);
        QFETCH(QString, question);
        namespace fs = std::filesystem;
        fs::create_directories(dir->File("pics"));
        // The length is given because the bytes contain a zero, at which a string built from the
        // bare literal would end. They are the 10 bytes that open a JPEG file.
        test::WriteBytes(dir->File("pics/photo.jpg"),
                         std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10));
        test::WriteBytes(dir->File("pics/big.png"), test::PngBytes(480, 640));
        test::WriteBytes(dir->File("pics/small.png"), test::PngBytes(120, 80));
        // The music file is there so that the pictures alone decide what the check finds.
        test::WriteBytes(dir->File("bg.mid"), "MThd");
        const QStringList splash = pictures.split(QLatin1Char(' '));
        const QString xml = QStringLiteral(
            "<book>\n<project name=\"Tale\" dir=\"out\" splashdir=\"pics\" bgmusic=\"bg.mid\"/>\n"
            "<chapter id=\"start\" type=\"None\" splash=\"%1\" next=\"end\">Вы в лесу.</chapter>\n"
            "<chapter id=\"end\" type=\"None\" splash=\"%2\" next=\"$$$END$$$\">Конец.</chapter>\n"
            "</book>\n");
        const std::string book = dir->File("book.xml");
        // Both names are filled in by one call, the first into the start chapter and the second
        // into the end chapter.
        test::WriteBytes(book, test::Cp1251Xml(xml.arg(splash[0], splash[1]).toStdString()));
        Open(book);
        prompts->boxes.clear();
        // A reply of 0 leaves the prompts without an answer, for the row in which no question may
        // come up.
        if (reply) prompts->Reply(QMessageBox::StandardButton(reply));
        // Stays at -1 if no question is asked or if the problems window is not visible at that
        // moment.
        int listedWhenAsked = -1;
        // Counts the rows while the question is still open, which shows that the list was on view
        // before the user had to decide.
        prompts->whileQuestionShown = [&] {
            if (Form1->ProblemsForm->isVisible())
                listedWhenAsked = Form1->ProblemsForm->Model->rowCount();
        };
        Form1->SpeedButton1->click();

        QCOMPARE(prompts->questions, question.isEmpty() ? QStringList() : QStringList{question});
        if (!question.isEmpty())
            QCOMPARE(listedWhenAsked, int(CheckBook(Form1->Book(), DefaultCheckOptions()).size()));
        QCOMPARE(Form1->ProblemsForm->isVisible(), !question.isEmpty());
        if (reply == QMessageBox::No) {
            QVERIFY(!fs::exists(dir->File("out")));
            QVERIFY(prompts->boxes.isEmpty());
            return;
        }
        QCOMPARE(prompts->boxes.last(), QStringLiteral("Information: Project completed!"));
        QVERIFY(fs::exists(dir->File("out/Tale/Tale.jar")));
        QCOMPARE(Form1->ProgressBar1->maximum(), 2);
        // A finished run leaves the bar full, with its value equal to the maximum set for the run
        // instead of the 100 it had at start-up.
        QCOMPARE(Form1->ProgressBar1->value(), 2);
    }

    void aboutShowsTheCredits() {
        Form1->About1->trigger();
        QCOMPARE(prompts->boxes.size(), 1);
        QCOMPARE(prompts->icons[0], QMessageBox::Information);
        const QString& box = prompts->boxes[0];
        QVERIFY(box.startsWith("Information: "));
        // Looks for single words, so the rest of the wording may change; the word that is missing
        // becomes the failure message.
        for (const char* credit : {"Author", "20", "Licence", "Contact"})
            QVERIFY2(box.contains(credit), credit);
    }

    // A failure that escapes a handler reaches the application object,
    // which shows the default error box; the run goes on.
    void failureEscapingAHandlerEndsInTheDefaultBox() {
        struct Thrower : QObject {
            bool event(QEvent* e) override {
                // Only the test's own event throws. Others go to QObject as usual, so the object
                // stays an ordinary one.
                if (e->type() == QEvent::User) throw std::runtime_error("Something failed");
                return QObject::event(e);
            }
        } thrower;
        QEvent event(QEvent::User);
        // sendEvent() delivers at once, so the exception is thrown and dealt with before this call
        // returns. The checks can follow directly, without running the event loop.
        QCoreApplication::sendEvent(&thrower, &event);
        // The box puts the application title in front and a full stop after the exception's text:
        // "Something failed" is shown as "Something failed."
        QCOMPARE(prompts->boxes, QStringList{"TNW XML2Quillet: Something failed."});
        QCOMPARE(prompts->icons[0], QMessageBox::Critical);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below, after the
// full class definition.
XQ_GUI_TEST_MAIN(MainWindowTest)
#include "unit1_test.moc"
