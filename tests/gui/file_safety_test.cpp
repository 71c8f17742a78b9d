// Nothing the author typed is lost: the caption's mark of unsaved changes,
// the save question on every way out, the recovery copy after a crash, the
// recent files and Save as never replacing a file unasked.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>

#include "GuiTestSupport.h"
#include "Unprivileged.h"
#include "dialogs/ChapterEditorForm.h"
#include "dialogs/NewProjectForm.h"
#include "dialogs/PropertiesForm.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "project/Loader.h"
#include "project/Recovery.h"
#include "project/Saving.h"
#include "ui/Text.h"

using namespace xq;

namespace {

const QString kCaption = QStringLiteral("Tarnwell Quillet XML Converter");

// Project, Properties: a new project name, applied.
void RenameProject(const QString& name) {
    Form1->Properties1->trigger();
    Form4->Edit1->setText(name);
    Form4->Button2->click();
}

// The book a file holds, loaded apart from the window.
std::unique_ptr<TBook> BookInFile(const std::string& path) {
    auto book = std::make_unique<TBook>();
    test::RecordingView view;
    LoadProject(*book, view, path);
    return book;
}

std::string ProjectNameInFile(const std::string& path) { return BookInFile(path)->ProjectName; }

QStringList RecentItems() {
    QStringList items;
    for (QAction* item : Form1->RecentFiles1->actions()) items << item->text();
    return items;
}

QAction* RecentItem(const std::string& path) {
    for (QAction* item : Form1->RecentFiles1->actions())
        if (item->text() == QString::fromStdString(path)) return item;
    return nullptr;
}

// Waits for the recovery timer's next tick, which has done its work by
// then: the window connected to it before this spy did.
bool RecoveryTimerFires() { return QSignalSpy(Form1->RecoveryTimer, &QTimer::timeout).wait(); }

}  // namespace

class FileSafetyTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() {
        // Closing the main window must not end the test run.
        QApplication::setQuitOnLastWindowClosed(false);
        Start();
        Form1->StoryImporter = [](std::string_view, const std::string&) {
            return test::TaleStory();
        };
    }
    void cleanup() { Stop(); }

    void captionMarksUnsavedChanges() {
        QCOMPARE(Form1->windowTitle(), kCaption);
        const std::string book = WriteBook();
        Open(book);
        QCOMPARE(Form1->windowTitle(), "book.xml[*] \u2014 " + kCaption);
        QVERIFY(!Form1->isWindowModified());

        RenameProject("Edited");  // Properties, Apply
        QVERIFY(Form1->isWindowModified());
        Form1->Save1->trigger();
        QVERIFY(!Form1->isWindowModified());

        // The editor's Apply.
        DoubleClickLine(0);
        Form2->Memo1->setPlainText(QStringLiteral("Новый текст."));
        QVERIFY(!Form1->isWindowModified());  // not before Apply
        Form2->Button2->click();
        QVERIFY(Form1->isWindowModified());

        // Save as names the new file.
        prompts->Choose(dir->File("copy"));
        Form1->Saveas1->trigger();
        QCOMPARE(Form1->windowTitle(), "copy.xml[*] \u2014 " + kCaption);
        QVERIFY(!Form1->isWindowModified());

        // A book no file holds yet.
        prompts->Choose(dir->File("story.twee"));
        test::WriteBytes(dir->File("story.twee"), ":: Start\n");
        Form1->Import1->trigger();
        QCOMPARE(Form1->windowTitle(), "Untitled[*] \u2014 " + kCaption);
        QVERIFY(Form1->isWindowModified());

        // A file that fails to load leaves no book.
        prompts->Reply(QMessageBox::Discard);
        Open(dir->File("missing.xml"));
        QCOMPARE(Form1->windowTitle(), kCaption);
        QVERIFY(!Form1->isWindowModified());
    }

    // Every way out asks; Save writes and goes on, Discard goes on without
    // writing, Cancel keeps the window and the book as they are.
    void saveQuestionOnEveryWayOut_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        for (const char* way : {"Exit", "close", "Open", "New", "Import", "recent file"})
            for (auto [name, answer] :
                 {std::pair{"Save", QMessageBox::Save}, std::pair{"Discard", QMessageBox::Discard},
                  std::pair{"Cancel", QMessageBox::Cancel}})
                QTest::addRow("%s, %s", way, name) << way << int(answer);
    }
    void saveQuestionOnEveryWayOut() {
        QFETCH(QString, way);
        QFETCH(int, answer);
        const std::string other = WriteBook("other.xml");
        const std::string book = WriteBook();
        Open(other);
        Open(book);
        QCOMPARE(prompts->questions.size(), 0);  // nothing to save yet
        RenameProject("Edited");
        prompts->boxes.clear();
        const int dialogsBefore = int(prompts->dialogs.size());

        prompts->Reply(QMessageBox::StandardButton(answer));
        if (way == "Exit") {
            Form1->Exit1->trigger();
        } else if (way == "close") {
            Form1->close();
        } else if (way == "Open") {
            Open(other);
        } else if (way == "New") {
            Form1->New1->trigger();
        } else if (way == "Import") {
            prompts->Cancel();
            Form1->Import1->trigger();
        } else {
            QVERIFY(RecentItem(other));
            RecentItem(other)->trigger();
        }

        QCOMPARE(prompts->questions, QStringList{"Confirm: Save changes to book.xml?"});
        QCOMPARE(ProjectNameInFile(book), answer == QMessageBox::Save ? "Edited" : "Tale");
        bool wentOn = false;
        if (way == "Exit" || way == "close")
            wentOn = !Form1->isVisible();
        else if (way == "Open" || way == "recent file")
            wentOn = Form1->Book().ProjectFilePath == other;
        else if (way == "New")
            wentOn = Form3->isVisible();
        else
            wentOn = prompts->dialogs.size() > dialogsBefore;  // the story was asked for
        QCOMPARE(wentOn, answer != QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(Form1->Book().ProjectFilePath, book);
            QCOMPARE(Form1->Book().ProjectName, std::string("Edited"));
            QVERIFY(Form1->Session().Modified());
            QVERIFY(Form1->isVisible());
        }
    }

    // Fields typed in the open editor count as changes: Save applies them
    // first, Discard drops them, Cancel keeps them in the editor.
    void unappliedEditorFieldsCount_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("Save") << int(QMessageBox::Save);
        QTest::newRow("Discard") << int(QMessageBox::Discard);
        QTest::newRow("Cancel") << int(QMessageBox::Cancel);
    }
    void unappliedEditorFieldsCount() {
        QFETCH(int, answer);
        const std::string book = WriteBook();
        Open(book);
        DoubleClickLine(0);
        Form2->Memo1->setPlainText(QStringLiteral("Напечатано, не применено."));
        QVERIFY(!Form1->Session().Modified());

        prompts->Reply(QMessageBox::StandardButton(answer));
        Form1->Exit1->trigger();

        QCOMPARE(prompts->questions, QStringList{"Confirm: Save changes to book.xml?"});
        QCOMPARE(Form1->isVisible(), answer == QMessageBox::Cancel);
        const std::string saved = BookInFile(book)->Tags[1].Text;
        QCOMPARE(QString::fromStdString(Cp1251ToUtf8(saved)).contains("Напечатано"),
                 answer == QMessageBox::Save);
        if (answer == QMessageBox::Cancel) {
            QVERIFY(Form2->isVisible());
            QCOMPARE(Form2->Memo1->toPlainText(), QStringLiteral("Напечатано, не применено."));
        }
    }

    // Save in the question goes on only when the file was written.
    void saveThatWritesNothingStops_data() {
        QTest::addColumn<bool>("imported");
        QTest::newRow("Save as cancelled") << true;
        QTest::newRow("the file cannot be written") << false;
    }
    void saveThatWritesNothingStops() {
        QFETCH(bool, imported);
        const std::string book = WriteBook();
        if (imported) {
            prompts->Choose(dir->File("story.twee"));
            test::WriteBytes(dir->File("story.twee"), ":: Start\n");
            Form1->Import1->trigger();
        } else {
            Open(book);
            RenameProject("Edited");
            std::filesystem::create_directory(BackupPath(book));  // the backup fails
        }
        prompts->boxes.clear();
        prompts->Reply(QMessageBox::Save);
        prompts->Cancel();  // the Save as dialog of the imported book
        Form1->Exit1->trigger();
        QVERIFY(Form1->isVisible());
        QVERIFY(Form1->Session().Modified());
        QCOMPARE(prompts->questions.size(), 1);
        if (!imported) QCOMPARE(prompts->boxes.size(), 1);  // the failure and its reason
    }

    // A read-only book is not replaced: the box says why, then Save as is
    // offered; Yes saves under the new name, No keeps the book unsaved.
    void readOnlyBookOffersSaveAs_data() {
        QTest::addColumn<int>("reply");
        QTest::newRow("Yes") << int(QMessageBox::Yes);
        QTest::newRow("No") << int(QMessageBox::No);
    }
    void readOnlyBookOffersSaveAs() {
        QFETCH(int, reply);
        namespace fs = std::filesystem;
        if (::geteuid() == 0) {  // root writes past the rights: this case runs as nobody
            const std::string function = QTest::currentTestFunction();
            const std::string tag = QTest::currentDataTag();
            const test::UnprivilegedRun run =
                test::RunAsNobody({function + ":" + tag}, {"QT_QPA_PLATFORM=offscreen"});
            if (!run.ran) QSKIP(("root writes past the rights, and " + run.output).c_str());
            // Passed as nobody, not skipped there.
            const std::string pass = "PASS   : FileSafetyTest::" + function + "(" + tag + ")";
            QVERIFY2(run.status == 0 && run.output.find(pass) != std::string::npos,
                     run.output.c_str());
            return;
        }
        const std::string book = WriteBook();
        Open(book);
        RenameProject("Edited");
        fs::permissions(book, fs::perms(0444));
        const std::string before = test::ReadBytes(book);
        prompts->boxes.clear();
        prompts->details.clear();

        prompts->Reply(QMessageBox::StandardButton(reply));
        if (reply == QMessageBox::Yes) prompts->Choose(dir->File("copy"));
        Form1->Save1->trigger();

        QCOMPARE(prompts->boxes,
                 QStringList{QStringLiteral("TNW XML2Quillet: Can't write file '%1': "
                                            "Permission denied.")
                                 .arg(QString::fromStdString(book))});
        QCOMPARE(prompts->details,
                 QStringList{QString::fromStdString(book) + ": Permission denied"});
        QCOMPARE(prompts->questions,
                 QStringList{"Confirm: book.xml cannot be written. Save it under another name?"});
        QCOMPARE(test::ReadBytes(book), before);
        QVERIFY(!fs::exists(BackupPath(book)));
        if (reply == QMessageBox::Yes) {
            const std::string copy = dir->File("copy.xml");
            QCOMPARE(Form1->Book().ProjectFilePath, copy);
            QCOMPARE(ProjectNameInFile(copy), std::string("Edited"));
            QVERIFY(!Form1->Session().Modified());
        } else {
            QCOMPARE(Form1->Book().ProjectFilePath, book);
            QVERIFY(!fs::exists(dir->File("copy.xml")));
            QVERIFY(Form1->Session().Modified());
        }
    }

    // New asks when its dialog opens, and again at its load only when the
    // book changed meanwhile.
    void newAsksOnceForTheBookAsItIs() {
        Open(WriteBook());
        RenameProject("Edited");
        prompts->Reply(QMessageBox::Discard);
        Form1->New1->trigger();
        QVERIFY(Form3->isVisible());
        prompts->Choose(dir->File("new"));
        Form3->Button2->click();
        QCOMPARE(prompts->questions.size(), 1);
        QCOMPARE(Form1->Book().ProjectFilePath, dir->File("new.xml"));

        RenameProject("EditedAgain");
        prompts->Reply(QMessageBox::Discard);
        Form1->New1->trigger();
        RenameProject("ChangedMeanwhile");
        prompts->Choose(dir->File("newer"));  // Cancel at the second question
        Form3->Button2->click();
        QCOMPARE(prompts->questions.size(), 3);
        QCOMPARE(Form1->Book().ProjectFilePath, dir->File("new.xml"));
        QCOMPARE(Form1->Book().ProjectName, std::string("ChangedMeanwhile"));
    }

    // While the book has unsaved changes the timer keeps a copy of it,
    // rewritten only after a change; a save takes it away.
    void recoveryCopyFollowsTheChanges() {
        const std::string book = WriteBook();
        const std::string copy = RecoveryCopyBeside(book);
        Open(book);
        Form1->RecoveryTimer->setInterval(10);
        QVERIFY(RecoveryTimerFires());
        QVERIFY(!FileExists(copy));  // nothing to keep

        RenameProject("Edited");
        QTRY_VERIFY(FileExists(copy));
        QCOMPARE(ProjectNameInFile(copy), std::string("Edited"));
        QCOMPARE(ProjectNameInFile(book), std::string("Tale"));

        RemoveFile(copy);
        QVERIFY(RecoveryTimerFires());
        QVERIFY(!FileExists(copy));  // no change since: not written again
        RenameProject("EditedAgain");
        QTRY_VERIFY(FileExists(copy));
        QCOMPARE(ProjectNameInFile(copy), std::string("EditedAgain"));

        Form1->Save1->trigger();
        QVERIFY(!FileExists(copy));
        QVERIFY(RecoveryTimerFires());
        QVERIFY(!FileExists(copy));

        // Discard takes it away as well.
        RenameProject("Discarded");
        QTRY_VERIFY(FileExists(copy));
        prompts->Reply(QMessageBox::Discard);
        Form1->close();
        QVERIFY(!FileExists(copy));
    }

    // The copy follows a pause after the last change, not the minute's
    // round: typing in the editor and an applied edit are both kept.
    void recoveryCopyComesSecondsAfterTheLastChange() {
        const std::string book = WriteBook();
        const std::string copy = RecoveryCopyBeside(book);
        Open(book);
        Form1->RecoveryTimer->stop();
        Form1->RecoveryPause->setInterval(10);
        DoubleClickLine(2);
        Form2->Memo1->setPlainText(QStringLiteral("Набрано"));
        QTRY_VERIFY(FileExists(copy));
        Form2->Button2->click();
        RemoveFile(copy);
        RenameProject("Edited");
        QTRY_VERIFY(FileExists(copy));
        QCOMPARE(ProjectNameInFile(copy), std::string("Edited"));
    }

    // Text typed in the chapter editor and not yet applied is in the copy
    // too, as Apply would write it; the book itself stays as it was.
    void recoveryCopyKeepsTheChapterBeingTyped() {
        const std::string book = WriteBook();
        const std::string copy = RecoveryCopyBeside(book);
        Open(book);
        Form1->RecoveryTimer->setInterval(10);
        DoubleClickLine(2);
        Form2->Memo1->setPlainText(QStringLiteral("Набранный, но не применённый текст"));
        QTRY_VERIFY(FileExists(copy));
        QVERIFY(ReadWholeFile(copy) != ReadWholeFile(book));
        QVERIFY(!Form1->Session().Modified() && !Form1->Session().CanUndo());
        QCOMPARE(ui::ToQString(Form1->Book().Tags[3].Text), QStringLiteral("Конец.\n"));

        TBook restored;
        test::RecordingView view;
        LoadProjectFromBytes(restored, view, ReadWholeFile(copy), book);
        QCOMPARE(ui::ToQString(restored.Tags[3].Text),
                 QStringLiteral("Набранный, но не применённый текст\n"));

        // Typing on rewrites it; Cancel in the editor leaves nothing to keep.
        RemoveFile(copy);
        Form2->Memo1->setPlainText(QStringLiteral("Ещё"));
        QTRY_VERIFY(FileExists(copy));
        prompts->Reply(QMessageBox::Yes);  // the changes discarded
        Form2->Button1->click();
        QTRY_VERIFY(!FileExists(copy));
    }

    // A copy that cannot be written is told in the status bar, not in a
    // box every minute.
    void unwrittenCopyGoesToTheStatusBar() {
        const std::string book = WriteBook();
        Open(book);
        std::filesystem::create_directory(RecoveryCopyBeside(book));
        prompts->boxes.clear();
        Form1->RecoveryTimer->setInterval(10);
        RenameProject("Edited");
        QTRY_VERIFY(test::StatusText().startsWith("Recovery copy not written: "));
        QVERIFY(test::StatusText().contains(QString::fromStdString(RecoveryCopyBeside(book))));
        QVERIFY(prompts->boxes.isEmpty());
    }

    // After a crash the copy is offered when the book is opened, whichever
    // way: Yes brings the changes back unsaved, No removes the copy.
    void copyOfferedAfterACrash_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("restore");
        for (const char* way : {"Open", "recent file", "LoadProject"}) {
            QTest::addRow("%s, Yes", way) << way << true;
            QTest::addRow("%s, No", way) << way << false;
        }
    }
    void copyOfferedAfterACrash() {
        QFETCH(QString, way);
        QFETCH(bool, restore);
        const std::string book = WriteBook();
        const std::string before = test::ReadBytes(book);
        Open(book);
        RenameProject("Edited");
        Form1->RecoveryTimer->setInterval(10);
        QTRY_VERIFY(FindRecoveryCopy(book).has_value());
        DestroyForms();  // as a crash leaves it: no question, no save
        CreateForms();
        Form1->show();
        QCOMPARE(test::ReadBytes(book), before);
        const QString copyTime = QString::fromStdString(RecoveryCopyTime(*FindRecoveryCopy(book)));
        QVERIFY(!copyTime.isEmpty());
        prompts->questions.clear();

        prompts->Reply(restore ? QMessageBox::Yes : QMessageBox::No);
        if (way == "Open")
            Open(book);
        else if (way == "recent file")
            RecentItem(book)->trigger();
        else
            Form1->LoadProject(book);

        QCOMPARE(prompts->questions.size(), 1);
        QCOMPARE(prompts->questions[0], "Confirm: A recovery copy of book.xml from " + copyTime +
                                            " was found. Restore it?\n\nNo removes the copy.");
        QCOMPARE(Form1->Book().ProjectFilePath, book);
        QCOMPARE(Form1->Book().ProjectName, std::string(restore ? "Edited" : "Tale"));
        QCOMPARE(Form1->Session().Modified(), restore);
        QCOMPARE(Form1->isWindowModified(), restore);
        QCOMPARE(Form1->ListBox1->count(), 3);
        QCOMPARE(test::ReadBytes(book), before);  // the file is as it was until a save
        QCOMPARE(FindRecoveryCopy(book).has_value(), restore);

        if (restore) {
            Form1->Save1->trigger();
            QCOMPARE(ProjectNameInFile(book), std::string("Edited"));
            QVERIFY(!FindRecoveryCopy(book));
        }
        // Opened again: nothing more to offer.
        prompts->questions.clear();
        Open(book);
        QVERIFY(prompts->questions.isEmpty());
    }

    // Save as adds ".xml" only where it is missing, and asks before it
    // replaces a file; No writes nothing.
    void saveAsAsksBeforeReplacing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("existing");  // "" none
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("written");  // "" nothing
        QTest::newRow("a new name") << "copy"
                                    << "" << 0 << "copy.xml";
        QTest::newRow("replaced, Yes") << "copy"
                                       << "copy.xml" << int(QMessageBox::Yes) << "copy.xml";
        QTest::newRow("replaced, No") << "copy"
                                      << "copy.xml" << int(QMessageBox::No) << "";
        QTest::newRow("named with .XML, Yes") << "copy.XML"
                                              << "copy.XML" << int(QMessageBox::Yes) << "copy.XML";
        QTest::newRow("a name without .xml does not count") << "copy"
                                                            << "copy" << 0 << "copy.xml";
    }
    void saveAsAsksBeforeReplacing() {
        QFETCH(QString, name);
        QFETCH(QString, existing);
        QFETCH(int, reply);
        QFETCH(QString, written);
        const std::string book = WriteBook();
        Open(book);
        RenameProject("Edited");
        if (!existing.isEmpty()) test::WriteBytes(dir->File(existing.toStdString()), "old");

        if (reply) prompts->Reply(QMessageBox::StandardButton(reply));
        prompts->Choose(dir->File(name.toStdString()));
        Form1->Saveas1->trigger();

        const bool asked = !existing.isEmpty() && existing.endsWith(".xml", Qt::CaseInsensitive);
        QCOMPARE(prompts->questions,
                 asked ? QStringList{"Confirm: " + existing +
                                     " already exists. Do you want to replace it?"}
                       : QStringList{});
        if (written.isEmpty()) {
            QCOMPARE(test::ReadBytes(dir->File(existing.toStdString())), std::string("old"));
            QCOMPARE(Form1->Book().ProjectFilePath, book);
            QVERIFY(Form1->Session().Modified());
            return;
        }
        const std::string path = dir->File(written.toStdString());
        QCOMPARE(Form1->Book().ProjectFilePath, path);
        QCOMPARE(ProjectNameInFile(path), std::string("Edited"));
        // The replaced file is kept as the backup.
        if (asked) QCOMPARE(test::ReadBytes(BackupPath(path)), std::string("old"));
    }

    // The last five books opened or saved, most recent first, kept for the
    // next start; a file gone is taken off the list with a warning.
    void recentFiles() {
        QVERIFY(!Form1->RecentFiles1->menuAction()->isEnabled());
        QStringList paths;
        for (int i = 1; i <= 6; ++i) {
            const std::string path = WriteBook("book" + std::to_string(i) + ".xml");
            Open(path);
            paths.prepend(QString::fromStdString(path));
        }
        QVERIFY(Form1->RecentFiles1->menuAction()->isEnabled());
        QCOMPARE(RecentItems(), paths.mid(0, 5));

        // Opened again, or saved: to the front, once.
        Open(paths[3].toStdString());
        prompts->Choose(dir->File("saved"));
        Form1->Saveas1->trigger();
        QCOMPARE(RecentItems(), (QStringList{QString::fromStdString(dir->File("saved.xml")),
                                             paths[3], paths[0], paths[1], paths[2]}));

        // Kept for the next start.
        DestroyForms();
        CreateForms();
        Form1->show();
        QCOMPARE(RecentItems().size(), 5);

        // Chosen: opened.
        RecentItem(paths[0].toStdString())->trigger();
        QCOMPARE(Form1->Book().ProjectFilePath, paths[0].toStdString());

        // Gone: a warning naming it, off the list, the book left as it was.
        std::filesystem::remove(paths[1].toStdString());
        prompts->boxes.clear();
        prompts->details.clear();
        RecentItem(paths[1].toStdString())->trigger();
        QCOMPARE(prompts->boxes,
                 QStringList{"Warning: The file " + paths[1] +
                             " no longer exists; it was removed from the recent files."});
        QCOMPARE(prompts->details, QStringList{paths[1] + ": No such file or directory"});
        QVERIFY(!RecentItem(paths[1].toStdString()));
        QCOMPARE(Form1->Book().ProjectFilePath, paths[0].toStdString());
    }
};

XQ_GUI_TEST_MAIN(FileSafetyTest)
#include "file_safety_test.moc"
