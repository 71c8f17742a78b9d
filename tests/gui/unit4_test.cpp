// The project properties dialog: settings shown, applied in memory only,
// refused names, cancel.
#include "dialogs/PropertiesForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "GuiTestSupport.h"
#include "dialogs/ChapterEditorForm.h"
#include "ui/Text.h"

using namespace xq;

namespace {

// As in the new project dialog, a refused name shows only in the colour of this label.
QColor HintColour() { return Form4->Label2->palette().color(QPalette::WindowText); }

// Fills the name, the package folder, the picture folder and the music. The author, title and
// language are left as the dialog shows them, so a test that needs those sets them itself.
void Enter(const QString& name, const QString& dir, const QString& splashDir,
           const QString& music) {
    Form4->Edit1->setText(name);
    Form4->Edit2->setText(dir);
    Form4->Edit3->setText(splashDir);
    Form4->Edit4->setText(music);
}

}  // namespace

class ProjectPropertiesTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    // The dialog is opened after the book, because it takes its fields from the loaded one.
    void init() {
        Start();
        Open(WriteBook());
        Form1->Properties1->trigger();
    }
    void cleanup() { Stop(); }

    void showsTheSettings() {
        QCOMPARE(Form4->windowTitle(), QStringLiteral("Настройки проекта"));
        QVERIFY(Form4->isVisible());
        QCOMPARE(Form4->Edit1->text(), QStringLiteral("Tale"));
        QCOMPARE(Form4->Edit2->text(), QStringLiteral("out"));
        QCOMPARE(Form4->Edit3->text(), QStringLiteral("pics"));
        QCOMPARE(Form4->Edit4->text(), QStringLiteral("bg.mid"));
    }

    void applyWritesTheSettingsIntoTheBook() {
        Enter("", "D:\\Книги", "/tmp/картинки", "music.wav");  // an empty name is accepted
        QCOMPARE(Form4->Edit5->text(), QString());  // the book names no author
        Form4->Edit5->setText(QStringLiteral("Анна Ю."));
        Form4->Button2->click();
        QVERIFY(!Form4->isVisible());
        const TBook& book = Form1->Book();
        QCOMPARE(book.ProjectName, std::string());
        QCOMPARE(book.ProjectDir, ui::ToCp1251("D:\\Книги"));
        QCOMPARE(book.SplashDir, ui::ToCp1251("/tmp/картинки"));
        QCOMPARE(book.BgMusic, std::string("music.wav"));

        // The picture picker starts in the new picture folder.
        DoubleClickLine(0);
        // The picker is cancelled, since the test only needs the folder it started in. An absolute
        // picture folder is used as it is, not joined to the book's folder.
        prompts->Cancel();
        Form2->Button3->click();
        QCOMPARE(prompts->dialogs.last().initialDir, QStringLiteral("/tmp/картинки"));

        // Save and reopen: the settings applied are the file's.
        Form1->Save1->trigger();
        // Loading the file again replaces the book in memory, so the checks below see what Save
        // wrote. The empty name must come back empty and not turn into some default.
        Open(Form1->Book().ProjectFilePath);
        QCOMPARE(Form1->Book().ProjectName, std::string());
        QCOMPARE(Form1->Book().ProjectDir, ui::ToCp1251("D:\\Книги"));
        QCOMPARE(Form1->Book().SplashDir, ui::ToCp1251("/tmp/картинки"));
        QCOMPARE(Form1->Book().BgMusic, std::string("music.wav"));
        QCOMPARE(Form1->Book().Author, ui::ToCp1251("Анна Ю."));
        Form1->Properties1->trigger();
        QCOMPARE(Form4->Edit5->text(), QStringLiteral("Анна Ю."));

        // The title and the language, kept through a save.
        QCOMPARE(Form4->LanguageBox->currentText(), QStringLiteral("Русский"));
        Form4->TitleEdit->setText(QStringLiteral("Башня 塔"));
        // Entry 1 is English, stored as "en". The book had no language set, which the box showed
        // as Russian.
        Form4->LanguageBox->setCurrentIndex(1);
        Form4->Button2->click();
        Form1->Save1->trigger();
        Open(Form1->Book().ProjectFilePath);
        QCOMPARE(Form1->Book().Title, std::string("Башня 塔"));
        QCOMPARE(Form1->Book().Language, std::string("en"));
        Form1->Properties1->trigger();
        QCOMPARE(Form4->TitleEdit->text(), QStringLiteral("Башня 塔"));
        QCOMPARE(Form4->LanguageBox->currentText(), QStringLiteral("English"));
    }

    // An undo under the open dialog: untouched fields follow the book, so
    // Apply cannot write the undone settings back; typed ones stay.
    void fieldsFollowAnUndoUntilTyped() {
        // This Apply makes the step that the undo below takes back: the name goes from "Tale" to
        // "First".
        Enter("First", "out", "pics", "bg.mid");
        Form4->Button2->click();
        Form1->Properties1->trigger();
        QCOMPARE(Form4->Edit1->text(), QStringLiteral("First"));
        // The dialog is open and unedited, so it refills from the book and shows "Tale" again.
        // With "First" left in the field, the next Apply would bring the undone name back.
        Form1->Undo1->trigger();
        QCOMPARE(Form1->Book().ProjectName, std::string("Tale"));
        QCOMPARE(Form4->Edit1->text(), QStringLiteral("Tale"));

        Form4->Edit4->setText(QStringLiteral("typed.mid"));
        Form1->Redo1->trigger();
        QCOMPARE(Form1->Book().ProjectName, std::string("First"));
        // The edit in the music field holds back the name field too: the book is at "First" again,
        // yet the dialog goes on showing "Tale" beside the typed music.
        QCOMPARE(Form4->Edit1->text(), QStringLiteral("Tale"));
        QCOMPARE(Form4->Edit4->text(), QStringLiteral("typed.mid"));
    }

    void refusedNameChangesNothing() {
        // The dot makes the name invalid. The other three values are changed as well, to show that
        // a refused name stops the whole Apply and not just the name.
        Enter("Tale.v2", "x", "y", "z");
        Form4->Button2->click();
        QCOMPARE(HintColour(), QColor(255, 0, 0));
        QVERIFY(Form4->isVisible());
        QCOMPARE(Form1->Book().ProjectName, std::string("Tale"));
        QCOMPARE(Form1->Book().ProjectDir, std::string("out"));

        // The red hint outlasts closing and reopening, until the next Apply.
        Form4->close();
        Form1->Properties1->trigger();
        QCOMPARE(HintColour(), QColor(255, 0, 0));
        // Reopening fills the fields from the book, so the refused name is gone although the hint
        // is still red. The new project dialog differs here and keeps what was typed.
        QCOMPARE(Form4->Edit1->text(), QStringLiteral("Tale"));
        Form4->Button2->click();
        QCOMPARE(HintColour(), QColor(Qt::black));
    }

    void cancelChangesNothing() {
        Enter("Other", "x", "y", "z");
        Form4->Button3->click();
        QVERIFY(!Form4->isVisible());
        QCOMPARE(Form1->Book().ProjectName, std::string("Tale"));
        QCOMPARE(Form1->Book().BgMusic, std::string("bg.mid"));
        // Opening the dialog again shows that Cancel left nothing behind in the fields either.
        Form1->Properties1->trigger();
        QCOMPARE(Form4->Edit1->text(), QStringLiteral("Tale"));
    }

    void musicPickerTakesAnExistingFile() {
        const std::string music = dir->File("bg.wav");
        test::WriteBytes(music, "RIFF");
        prompts->Choose(music, 2);
        Form4->Button1->click();
        // The field gets the full path of the chosen file; the book keeps its old music until
        // Apply copies the field.
        QCOMPARE(Form4->Edit4->text().toStdString(), music);
        QCOMPARE(Form1->Book().BgMusic, std::string("bg.mid"));  // until Apply
    }
};

XQ_GUI_TEST_MAIN(ProjectPropertiesTest)
#include "unit4_test.moc"
