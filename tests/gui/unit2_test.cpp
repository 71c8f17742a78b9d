// The chapter editor: opening by double click, FillMemo, Apply, Cancel,
// the type test and the picture picker.
#include "dialogs/ChapterEditorForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "GuiTestSupport.h"
#include "project/Loader.h"
#include "ui/Text.h"

using namespace xq;

namespace {

// Reads the XML node behind table entry k, not the entry's own fields, so a test can check that
// Apply wrote both. An absent attribute comes back as "<missing>", which none of the expected
// values equals, so the comparison fails with a readable text.
QString Attribute(int k, const char* name) {
    return ui::ToQString(
        TXMLDocument::GetAttribute(Form1->Book().Tags[k].Node, name).value_or("<missing>"));
}

// The table holds Windows-1251 bytes while the literals here are QStrings. Comparing the Cyrillic
// text without this conversion would compare two encodings.
QString Q(const std::string& cp1251) { return ui::ToQString(cp1251); }

}  // namespace

// Qt Test runs the private slots as tests, apart from init, cleanup and the _data slots, which
// feed the test of the same name. QObject has to stay the first base, because moc requires it when
// a class has several.
class ChapterEditorTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, and once per data row, so
    // each row of a table-driven test gets its own Start and Stop.
    void init() { Start(); }
    void cleanup() { Stop(); }

    void doubleClickFillsTheEditor_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("memo");
        // The file has id "start" and splash "pics\forest.png"; the editor shows "/start" and
        // "/pics/forest.png", with a slash in front and backslashes turned round. The line feed
        // that ends the chapter's text is not shown as an empty last line.
        QTest::newRow("Cyrillic text, LF line ends") << 0 << "/start"
                                                     << "/pics/forest.png"
                                                     << "/road/fork"
                                                     << "Текст"
                                                     << "Вы просыпаетесь в лесу.\nПора в путь.";
        // The spelling of the end marker matters: "$$$END$$$" in the file is shown with a slash in
        // front, like an ordinary id, while "$$$end$$$" in the next row is shown in capitals
        // without one. An empty splash is shown as "/".
        QTest::newRow("question, end marker kept as loaded") << 1 << "/road/fork"
                                                             << "/"
                                                             << "/$$$END$$$"
                                                             << "Вопрос"
                                                             << "Куда пойти?";
        QTest::newRow("CR LF line ends, an empty line") << 2 << "/crlf"
                                                        << "/"
                                                        << "$$$END$$$"
                                                        << "Текст"
                                                        << "первая\n\nтретья";
    }
    // The three chapters are written once per row, and each row opens one of them, so a chapter's
    // values are also checked with others standing before or after it in the table.
    void doubleClickFillsTheEditor() {
        QFETCH(int, row);
        QFETCH(QString, id);
        QFETCH(QString, picture);
        QFETCH(QString, next);
        QFETCH(QString, type);
        QFETCH(QString, memo);
        // The carriage returns are written as &#13; because an XML parser turns a literal CR LF
        // into a single LF, and the third chapter would then no longer test CR LF line ends.
        test::WriteBytes(
            dir->File("b.xml"),
            test::Cp1251Xml("<book>"
                            "<chapter id=\"start\" type=\"None\" splash=\"pics\\forest.png\" "
                            "next=\"road\\fork\">\n"
                            "Вы просыпаетесь в лесу.\nПора в путь.\n</chapter>"
                            "<chapter id=\"road\\fork\" type=\"QUESTION\" splash=\"\" "
                            "next=\"$$$END$$$\">Куда пойти?</chapter>"
                            "<chapter id=\"crlf\" type=\"None\" splash=\"\" next=\"$$$end$$$\">"
                            "первая&#13;\n&#13;\nтретья&#13;\n</chapter>"
                            "</book>"));
        Open(dir->File("b.xml"));
        DoubleClickLine(row);
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->TagIndex, row + 1);
        QCOMPARE(Form2->Edit3->text(), id);
        QCOMPARE(Form2->Edit1->text(), picture);
        QCOMPARE(Form2->Edit2->text(), next);
        QCOMPARE(Form2->ComboBox1->currentText(), type);
        QCOMPARE(Form2->Memo1->toPlainText(), memo);
        QVERIFY(Form1->isEnabled());  // shown beside the main window, not modal
    }

    void doubleClickWithNothingToOpen() {
        // An empty table: nothing opens.
        QTest::mouseDClick(Form1->ListBox1->viewport(), Qt::LeftButton);
        QVERIFY(!Form2->isVisible());
        // Chapters start at entry 1, so 0 means that no chapter has been opened yet.
        QCOMPARE(Form2->TagIndex, 0);

        // A table, but no line selected.
        Open(WriteBook());
        DoubleClickLine(2);
        Form2->hide();
        Form1->ListBox1->clearSelection();
        // The point has to miss the list's lines: a press on a line would select it again, and the
        // test would no longer cover a double click without a selection.
        QTest::mouseDClick(Form1->ListBox1->viewport(), Qt::LeftButton, {}, QPoint(5, 200));
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Form2->TagIndex, 3);
    }

    void doubleClickOnAnotherLineRefillsTheEditor() {
        Open(WriteBook());
        DoubleClickLine(0);
        Form2->Edit3->setText(QStringLiteral("not applied"));
        // The second double click refills the open editor from entry 3. The id typed for entry 1
        // is gone from the field and, as the last check shows, did not reach the table either.
        DoubleClickLine(2);
        QCOMPARE(Form2->TagIndex, 3);
        QCOMPARE(Form2->Edit3->text(), QStringLiteral("/end"));
        QCOMPARE(Form2->Memo1->toPlainText(), QStringLiteral("Конец."));
        QCOMPARE(Form1->Book().Tags[1].Id, std::string("/start"));
    }

    // Follows one edit through its stages: fields to table and XML node on Apply, node to file on
    // Save, and file back to fields on reopening. Each stage is checked by itself, so a failure
    // shows where the value was lost.
    void applyThenSaveAndReopenGiveTheSameValues() {
        const std::string book = WriteBook();
        Open(book);
        DoubleClickLine(0);
        Form2->Edit1->setText(QStringLiteral("/pics/river.png"));
        Form2->Edit2->setText(QStringLiteral("/end"));
        // Typed in lower case on purpose. Apply takes it as a question all the same, and after the
        // reload the box shows the listed spelling "Вопрос", because the file keeps the type and
        // not the typed word.
        Form2->ComboBox1->setEditText(QStringLiteral("вопрос"));
        Form2->Memo1->setPlainText(QStringLiteral("Новый текст\n\nс пустой строкой"));
        Form2->Button2->click();

        QVERIFY(!Form2->isVisible());
        // The reference points into the table of the book now loaded, so it must not be used after
        // the Open further down, which loads the book again.
        const TMyTag& tag = Form1->Book().Tags[1];
        QCOMPARE(Q(tag.Splash), QStringLiteral("/pics/river.png"));
        QCOMPARE(Q(tag.Next), QStringLiteral("/end"));
        QVERIFY(tag.IsQuestion);
        // Apply ends the stored text with a line feed that the memo does not show. The empty line
        // in the middle must survive as two line feeds in a row.
        QCOMPARE(Q(tag.Text), QStringLiteral("Новый текст\n\nс пустой строкой\n"));
        QCOMPARE(Attribute(1, "id"), QStringLiteral("start"));
        // The slash in front belongs to the table's form. The node gets the value without it, so
        // "/pics/river.png" is written as "pics/river.png" and the next load can put the slash
        // back.
        QCOMPARE(Attribute(1, "splash"), QStringLiteral("pics/river.png"));
        QCOMPARE(Attribute(1, "next"), QStringLiteral("end"));
        QCOMPARE(Attribute(1, "type"), QStringLiteral("Question"));
        // The list line follows the table.
        QCOMPARE(Form1->ListBox1->item(0)->text(), QStringLiteral("/start # Q # /pics/river.png"));

        Form1->Save1->trigger();
        // Drops the boxes shown so far, so that the comparison below sees just what reopening the
        // saved book reports.
        prompts->boxes.clear();
        Open(book);
        QCOMPARE(prompts->boxes,
                 QStringList{"Information: The book is loaded. The check found 2 errors and "
                             "1 warning.\nProject, Check book (F9) lists them."});
        DoubleClickLine(0);
        QCOMPARE(Form2->Edit3->text(), QStringLiteral("/start"));
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("/pics/river.png"));
        QCOMPARE(Form2->Edit2->text(), QStringLiteral("/end"));
        QCOMPARE(Form2->ComboBox1->currentText(), QStringLiteral("Вопрос"));
        QCOMPARE(Form2->Memo1->toPlainText(), QStringLiteral("Новый текст\n\nс пустой строкой"));
    }

    // Characters that a plain-text read of the memo would change (a
    // no-break space) come back as they were.
    void untouchedApplyKeepsTheText() {
        // The text has no line feed after its last word, and the attributes are already in order,
        // so whatever differs after Apply was put there by the editor.
        test::WriteBytes(dir->File("b.xml"),
                         test::Cp1251Xml("<book><chapter id=\"a\" type=\"None\" splash=\"\" "
                                         "next=\"$$$END$$$\">один\u00A0два\nтри</chapter></book>"));
        Open(dir->File("b.xml"));
        DoubleClickLine(0);
        Form2->Button2->click();
        // The no-break space is still there, which QPlainTextEdit's toPlainText would have turned
        // into an ordinary space. The closing line feed is added even though the memo was not
        // touched.
        QCOMPARE(Q(Form1->Book().Tags[1].Text), QStringLiteral("один\u00A0два\nтри\n"));
    }

    void cancelWritesNothing() {
        Open(WriteBook());
        DoubleClickLine(0);
        Form2->Edit3->setText(QStringLiteral("/changed"));
        Form2->Memo1->setPlainText(QStringLiteral("changed"));
        // The answer must be queued before the click, because Cancel asks its question while the
        // click is still being handled.
        prompts->Reply(QMessageBox::Yes);  // the changes are dropped
        Form2->Button1->click();
        QVERIFY(!Form2->isVisible());
        // Both the table entry and the XML node are checked, since Apply writes to both and a
        // Cancel that spared only one would leave them in disagreement.
        QCOMPARE(Form1->Book().Tags[1].Id, std::string("/start"));
        QCOMPARE(Attribute(1, "id"), QStringLiteral("start"));
        QCOMPARE(Q(Form1->Book().Tags[1].Text),
                 QStringLiteral("Вы просыпаетесь в лесу.\nПора в путь.\n"));
    }

    void typeTest_data() {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("type");
        QTest::newRow("as listed") << "Вопрос"
                                   << "Question";
        QTest::newRow("upper case") << "ВОПРОС"
                                    << "Question";
        QTest::newRow("lower case") << "вопрос"
                                    << "Question";
        QTest::newRow("text") << "Текст"
                              << "None";
        QTest::newRow("empty") << ""
                               << "None";
        // The whole text of the box is compared, ignoring case but not blanks, so "Вопрос " with a
        // blank at the end counts as plain text. So does any other unknown word, including the
        // English one that the file itself uses.
        QTest::newRow("trailing blank") << "Вопрос "
                                        << "None";
        QTest::newRow("English") << "Question"
                                 << "None";
    }
    void typeTest() {
        QFETCH(QString, combo);
        QFETCH(QString, type);
        Open(WriteBook());
        DoubleClickLine(1);
        Form2->ComboBox1->setEditText(combo);
        Form2->Button2->click();
        QCOMPARE(Attribute(2, "type"), type);
        // The flag in the table and the type attribute must agree: the flag is what the running
        // program reads, the attribute is what the next load gets.
        QCOMPARE(Form1->Book().Tags[2].IsQuestion, type == "Question");
    }

    void picturePicker_data() {
        QTest::addColumn<QString>("pictureFolder");  // the setting; relative to the book
        QTest::addColumn<QString>("chosen");         // below the test's folder
        QTest::addColumn<QString>("field");          // "" when refused
        // The picture folder is base/pics, so base/pics/forest/a.png loses that part and leaves
        // "/forest/a.png" for the field.
        QTest::newRow("relative folder, as the example book has it") << "pics"
                                                                     << "pics/forest/a.png"
                                                                     << "/forest/a.png";
        // The test's folder is known only at run time, so the row carries "<base>" and
        // picturePicker puts the real path in its place.
        QTest::newRow("absolute folder") << "<base>/pics"
                                         << "pics/a.png"
                                         << "/a.png";
        QTest::newRow("outside it") << "pics"
                                    << "other/a.png"
                                    << "";
        // A folder whose name only starts like the picture folder's is
        // another folder.
        QTest::newRow("a folder whose name starts alike") << "pics"
                                                          << "pics2/a.png"
                                                          << "";
    }
    void picturePicker() {
        QFETCH(QString, pictureFolder);
        QFETCH(QString, chosen);
        QFETCH(QString, field);
        const QString base = QString::fromStdString(dir->Path());
        pictureFolder.replace("<base>", base);
        // All four pictures exist in each row, so a refusal can come only from where the chosen
        // file lies and not from its being missing. For base/pics2/a.png a plain comparison of the
        // path's beginning with base/pics would match.
        for (const char* file : {"pics/forest/a.png", "pics/a.png", "other/a.png", "pics2/a.png"}) {
            std::filesystem::create_directories(
                std::filesystem::path(dir->File(file)).parent_path());
            test::WriteBytes(dir->File(file), "png");
        }
        Open(WriteBook());
        // The setting is put straight into the loaded book, in Windows-1251 as the table keeps it,
        // so the properties dialog plays no part here.
        Form1->Book().SplashDir = ui::ToCp1251(pictureFolder);
        DoubleClickLine(0);
        prompts->boxes.clear();
        prompts->Choose(base + "/" + chosen);
        Form2->Button3->click();

        // The picker opens where the packager reads the pictures from.
        QCOMPARE(prompts->dialogs.last().initialDir, base + "/pics");
        if (field.isEmpty()) {
            QCOMPARE(prompts->boxes,
                     QStringList{"Error: Файл должен лежать в директории: " + base +
                                 "/pics,если вас это не устраивает попробуйте изменить "
                                 "директорию в настройках проекта"});
            // A refused choice leaves the field as the double click filled it.
            QCOMPARE(Form2->Edit1->text(), QStringLiteral("/pics/forest.png"));
        } else {
            QVERIFY2(prompts->boxes.isEmpty(), qPrintable(prompts->boxes.join('\n')));
            QCOMPARE(Form2->Edit1->text(), field);
        }
        QCOMPARE(Form1->Book().Tags[1].Splash, std::string("/pics/forest.png"));  // until Apply
    }

    // F2 in the editor applies the fields and saves the book.
    void f2SavesTheChapterAndTheBook() {
        const std::string book = WriteBook();
        Open(book);
        DoubleClickLine(2);
        Form2->Memo1->setPlainText(QStringLiteral("Совсем конец."));
        // Qt delivers a key to a window's shortcuts only while that window is active, so the test
        // activates the editor and waits before it sends F2.
        QApplication::setActiveWindow(Form2);
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        QTest::keyClick(Form2->Memo1, Qt::Key_F2);
        QVERIFY(!Form2->isVisible());
        // Reading the file again shows that F2 saved the book. The table alone would look the same
        // after a mere Apply.
        Open(book);
        QCOMPARE(Q(Form1->Book().Tags[3].Text), QStringLiteral("Совсем конец.\n"));
    }

    // A load replaces the table under an open editor: the editor closes
    // and cannot write into the new table.
    void loadClosesTheEditor() {
        Open(WriteBook());
        DoubleClickLine(2);
        // The editor stands on entry 3 and the new book has a single chapter, so the old index
        // would point past the end of the new table.
        test::WriteBytes(dir->File("short.xml"),
                         test::Cp1251Xml("<book><chapter id=\"only\" type=\"None\" splash=\"\" "
                                         "next=\"$$$END$$$\"/></book>"));
        Open(dir->File("short.xml"));
        QVERIFY(!Form2->isVisible());
        prompts->boxes.clear();
        // Called directly, as the window is closed by now. The call must end in one error box and
        // leave entry 1 as loaded.
        Form2->Button2Click();
        QCOMPARE(Form1->Book().Tags[1].Id, std::string("/only"));
        QCOMPARE(prompts->boxes.size(), 1);
        QVERIFY(prompts->boxes[0].startsWith("TNW XML2Quillet: "));
    }

    void layout() {
        QCOMPARE(Form2->windowTitle(), QStringLiteral("Редактировать главу"));
        // Tab order: memo, Cancel, Apply, picture, picker, next, type, id.
        QList<QWidget*> expected{Form2->Memo1,   Form2->Button1, Form2->Button2,   Form2->Edit1,
                                 Form2->Button3, Form2->Edit2,   Form2->ComboBox1, Form2->Edit3};
        for (int i = 0; i + 1 < expected.size(); ++i) {
            // The focus chain also holds labels and the inner parts of compound controls, such as
            // the combo box's line edit. These are skipped by their focus policy or parent until
            // the next control of the form itself turns up.
            QWidget* next = expected[i]->nextInFocusChain();
            while (next->focusPolicy() == Qt::NoFocus || next->parentWidget() != Form2)
                next = next->nextInFocusChain();
            QCOMPARE(next, expected[i + 1]);
        }
        // The text takes all the room between the fields and the status
        // line; the window never gets so small that a control is cut off.
        Form2->show();
        Form2->resize(900, 700);
        QCOMPARE(Form2->Memo1->geometry(), QRect(0, 56, 900, 700 - 56 - 20));
        QCOMPARE(Form2->Status->geometry(), QRect(0, 700 - 20, 900, 20));
        // Smaller than the form allows, so Qt stops at the minimum size, and the controls are then
        // checked at the tightest layout the user can reach.
        Form2->resize(200, 100);
        QCOMPARE(Form2->size(), Form2->minimumSize());
        for (QWidget* control : Form2->findChildren<QWidget*>()) {
            // Inner parts of controls are passed over because their geometry is relative to their
            // own parent, so comparing it with the form's rectangle would mean nothing.
            if (!control->isVisibleTo(Form2) || control->parentWidget() != Form2) continue;
            QVERIFY2(Form2->rect().contains(control->geometry()),
                     qPrintable(control->objectName() + control->metaObject()->className()));
        }
        QVERIFY(Form2->Memo1->height() >= 100);
    }
};

// The Q_OBJECT class is defined in this .cpp, so moc's output has to be included here, after the
// class, or the program would not link.
XQ_GUI_TEST_MAIN(ChapterEditorTest)
#include "unit2_test.moc"
