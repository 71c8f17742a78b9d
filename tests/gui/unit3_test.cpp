// The new project dialog: design-time texts, the name rule's hint, the
// music picker and Create.
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "GuiTestSupport.h"
#include "dialogs/NewProjectForm.h"
#include "platform/Files.h"
#include "project/ProjectFile.h"
#include "ui/Text.h"

using namespace xq;

namespace {

// The dialog marks a refused name by the colour of this label's text alone, without a message box,
// so the palette is where the tests look.
QColor HintColour() { return Form3->Label2->palette().color(QPalette::WindowText); }

// Typed key by key, in any script, as the author types it.
void Type(QLineEdit* edit, const QString& text) {
    // The character travels in the event's text, with no key code, so Cyrillic and Chinese work as
    // well as Latin. Real key events matter: QLineEdit emits textEdited for them but not for
    // setText. The loop sends one UTF-16 unit at a time, which is enough for the characters used
    // here.
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), {});
}

}  // namespace

class NewProjectTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    // The tests start with the dialog already open, reached through the menu action as the author
    // would reach it.
    void init() {
        Start();
        Form1->New1->trigger();
    }
    void cleanup() { Stop(); }

    void designTimeTexts() {
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Новый проект"));
        QCOMPARE(Form3->Edit1->text(), QStringLiteral("MyNewProject"));
        QCOMPARE(Form3->Edit2->text(), QStringLiteral("out"));  // inside the book's folder
        QCOMPARE(Form3->Edit3->text(), QDir::homePath());
        QCOMPARE(Form3->Edit4->text(), QDir::home().filePath("bg.mid"));
        QCOMPARE(HintColour(), QColor(Qt::black));
    }

    // One dialog goes through both outcomes, so the test also shows that an accepted name turns
    // the red hint black again.
    void refusedNameThenAcceptedName() {
        Form3->Edit1->setText(QStringLiteral("my book"));
        Form3->Button2->click();
        QCOMPARE(HintColour(), QColor(255, 0, 0));
        QVERIFY(prompts->dialogs.isEmpty());  // nothing asked, nothing written
        QVERIFY(Form3->isVisible());

        Form3->Edit1->setText(QStringLiteral("MyBook"));
        // Only the name is held to a rule. A Windows path, an empty field and a music file that
        // does not exist are all accepted and written as they stand.
        Form3->Edit2->setText(QStringLiteral("C:\\Книги"));
        Form3->Edit3->setText(QString());
        Form3->Edit4->setText(QStringLiteral("no such.mid"));
        // The name is chosen without an ending; the save filter in force adds ".xml", hence
        // new.xml below.
        prompts->Choose(dir->File("new"));
        Form3->Button2->click();

        QCOMPARE(HintColour(), QColor(Qt::black));
        const std::string path = dir->File("new.xml");
        // The file is compared byte for byte, with the four fields in the dialog's order and the
        // Cyrillic path in Windows-1251.
        QCOMPARE(test::ReadBytes(path),
                 FirstFormText({"MyBook", ui::ToCp1251("C:\\Книги"), "", "no such.mid"}));
        QCOMPARE(prompts->boxes, QStringList{"Information: All is ok!"});
        QCOMPARE(Form1->Edit1->text().toStdString(), path);
        QCOMPARE(Form1->Book().ProjectName, std::string("MyBook"));
        QCOMPARE(Form1->Book().TagCount, 0);
        QVERIFY(!Form3->isVisible());
        const test::FakePrompts::Shown& asked = prompts->dialogs.last();
        QCOMPARE(asked.filter, QStringLiteral("XML file|*.xml|All files|*.*"));
        QVERIFY(asked.kind == ui::TFileDialog::Kind::Save);
    }

    // The title in any script goes into the new book; the language follows
    // what the title is written in until the author picks one.
    void titleAndItsLanguage() {
        Type(Form3->TitleEdit, QStringLiteral("The Tower"));
        QCOMPARE(Form3->LanguageBox->currentText(), QStringLiteral("English"));
        Form3->TitleEdit->clear();
        // A title that mixes Cyrillic with a Chinese character still counts as Russian.
        Type(Form3->TitleEdit, QStringLiteral("Башня 塔"));
        QCOMPARE(Form3->LanguageBox->currentText(), QStringLiteral("Русский"));
        prompts->Choose(dir->File("tower"));
        Form3->Button2->click();
        // The title is compared without ToCp1251, unlike the folder settings: 塔 has no
        // Windows-1251 form, so the title must be kept in an encoding that can hold it.
        QCOMPARE(Form1->Book().Title, std::string("Башня 塔"));
        QCOMPARE(Form1->Book().Language, std::string());  // Russian, the default: not written

        Form1->New1->trigger();
        Form3->TitleEdit->clear();
        Type(Form3->TitleEdit, QStringLiteral("Башня"));
        Form3->LanguageBox->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user.
        // Without this line the dialog would take the change for its own, and the Cyrillic typed
        // next could switch the language back to Russian.
        emit Form3->LanguageBox->activated(1);  // the author's own choice
        Type(Form3->TitleEdit, QStringLiteral(" два"));
        QCOMPARE(Form3->LanguageBox->currentText(), QStringLiteral("English"));
        prompts->Choose(dir->File("english"));
        Form3->Button2->click();
        QCOMPARE(Form1->Book().Title, std::string("Башня два"));
        // The second entry of the box is stored as "en", while the first, Russian, is stored as an
        // empty string.
        QCOMPARE(Form1->Book().Language, std::string("en"));
    }

    // The package folder belongs to the book: one typed in full that lies
    // inside the book's folder is written relative to it.
    void packageFolderWrittenRelative_data() {
        QTest::addColumn<QString>("typed");  // "BOOK" stands for the book's folder
        QTest::addColumn<QString>("written");
        QTest::newRow("proposed") << "out"
                                  << "out";
        // With the book saved in books/tale, the typed books/tale/packages/phone loses the book's
        // folder and is written as "packages/phone". The folder itself becomes "." in the next
        // row.
        QTest::newRow("inside, in full") << "BOOK/packages/phone"
                                         << "packages/phone";
        QTest::newRow("the book's folder itself") << "BOOK"
                                                  << ".";
        QTest::newRow("outside stays as typed") << "/srv/phones"
                                                << "/srv/phones";
    }
    void packageFolderWrittenRelative() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        // The save dialog's answer lies in this folder, and creating a book does not create
        // missing folders.
        std::filesystem::create_directories(dir->File("books/tale"));
        const QString bookFolder = QString::fromStdString(dir->File("books/tale"));
        Form3->Edit1->setText(QStringLiteral("Tale"));
        Form3->Edit2->setText(typed.replace(QStringLiteral("BOOK"), bookFolder));
        // The book's folder is settled only by this answer, after the package folder has been
        // typed, so the path can be made relative no earlier than Create.
        prompts->Choose(dir->File("books/tale/tale"));
        Form3->Button2->click();
        QCOMPARE(Form1->Book().ProjectDir, ui::ToCp1251(written));
    }

    void filterChoice_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        // Filters count from 1: the first is the XML one, which adds ".xml" to a name without it,
        // and the second takes all files and leaves the name alone.
        QTest::newRow("XML file adds .xml") << "new" << 1 << "new.xml";
        QTest::newRow("a name ending in .xml stays") << "new.xml" << 1 << "new.xml";
        QTest::newRow("all files keeps the name") << "new" << 2 << "new";
        // Written and loaded under the name the system gives, "é" and all.
        QTest::newRow("a folder named café") << "café/new" << 1 << "café/new.xml";
    }
    void filterChoice() {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(QString, written);
        // An existing file is replaced only when the author agrees.
        const std::string file = dir->File(written.toStdString());
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        test::WriteBytes(file, "old");
        // The question gives the file name without its folder, and after the ending has been
        // added: for the choice "new" with filter 1 it must ask about new.xml, the file that would
        // really be replaced.
        const QString question =
            "Confirm: " + QString::fromStdString(std::filesystem::path(file).filename().string()) +
            " already exists. Do you want to replace it?";
        prompts->Choose(dir->File(name.toStdString()), filter);
        prompts->Reply(QMessageBox::No);
        Form3->Button2->click();
        QCOMPARE(prompts->questions, QStringList{question});
        QCOMPARE(test::ReadBytes(file), std::string("old"));
        // After a No the old bytes are untouched, the dialog is still open and no book is loaded,
        // so the author can press Create again.
        QVERIFY(Form3->isVisible() && Form1->Edit1->text().isEmpty());

        // The second click asks for a file and a confirmation afresh, so both answers are queued
        // again.
        prompts->Choose(dir->File(name.toStdString()), filter);
        prompts->Reply(QMessageBox::Yes);
        Form3->Button2->click();
        QCOMPARE(Form1->Edit1->text().toStdString(), file);
        QCOMPARE(prompts->boxes, QStringList{"Information: All is ok!"});
    }

    void cancelledSaveDialogKeepsTheDialogOpen() {
        prompts->Cancel();
        Form3->Button2->click();
        QVERIFY(Form3->isVisible());
        QVERIFY(prompts->boxes.isEmpty());
        QVERIFY(Form1->Edit1->text().isEmpty());
    }

    void unwritableFileEndsInTheErrorBox() {
        // The folder "missing" is not created, so writing must fail. Filter 2 keeps the name as
        // given, which lets the message be compared with this very path.
        const std::string path = dir->File("missing/new.xml");
        prompts->Choose(path, 2);
        Form3->Button2->click();
        QCOMPARE(prompts->boxes.size(), 1);
        // The reason after the colon comes from the system and can differ, so just the beginning
        // and the closing full stop are checked.
        QVERIFY2(
            prompts->boxes[0].startsWith(QStringLiteral("TNW XML2Quillet: Can't create file '%1': ")
                                             .arg(QString::fromStdString(path))),
            qPrintable(prompts->boxes[0]));
        QVERIFY(prompts->boxes[0].endsWith("."));
        QVERIFY(Form3->isVisible());
        QVERIFY(Form1->Edit1->text().isEmpty());  // nothing loaded
    }

    void musicPicker_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("an existing file is taken") << "музыка.mid" << true;
        // "é" has no Windows-1251 form: the file is looked for as named.
        QTest::newRow("a name with é is found") << "café.mid" << true;
        QTest::newRow("a missing file is ignored") << "музыка.mid" << false;
    }
    void musicPicker() {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        const std::string music = dir->File(name.toStdString());
        // The content is no playable music; the picker goes by whether the file exists.
        if (exists) test::WriteBytes(music, "MThd");
        prompts->Choose(music);
        Form3->Button1->click();
        QCOMPARE(prompts->dialogs.last().filter, QStringLiteral("Midi|*.mid|Wav|*.wav"));
        // A missing file leaves the proposed bg.mid in the home folder, and no box tells the
        // author about it.
        QCOMPARE(Form3->Edit4->text(),
                 exists ? QString::fromStdString(music) : QDir::home().filePath("bg.mid"));
        QVERIFY(prompts->boxes.isEmpty());
    }

    void reopeningKeepsTheTexts() {
        Form3->Edit1->setText(QStringLiteral("bad name"));
        Form3->Button2->click();
        Form3->close();
        Form1->New1->trigger();
        QCOMPARE(Form3->Edit1->text(), QStringLiteral("bad name"));
        // Closing the dialog resets neither the typed name nor the hint, so the refused name comes
        // back together with its red mark.
        QCOMPARE(HintColour(), QColor(255, 0, 0));
    }
};

XQ_GUI_TEST_MAIN(NewProjectTest)
#include "unit3_test.moc"
