// Edit, Replace...: the window Ctrl+H opens, Replace all as one undo step
// that the list, the editor and the saved file follow, the chapter editor
// settled first, and the Ids scope handing over to Rename.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "GuiTestSupport.h"
#include "dialogs/ChapterEditorForm.h"
#include "dialogs/ReplaceForm.h"
#include "project/Editing.h"
#include "project/Loader.h"
#include "ui/Text.h"

using namespace xq;

namespace {

// "лес" is a word of three chapters, a caption and a target; "леса" holds
// it as part of a longer word.
const char* const kForestBook =
    "<book>\n"
    "<project name=\"Tale\" dir=\"out\" splashdir=\"pics\" bgmusic=\"bg.mid\"/>\n"
    "<chapter id=\"start\" type=\"None\" splash=\"\" next=\"road\\fork\">"
    "Лес шумит. Лес тёмный.</chapter>\n"
    "<chapter id=\"road\\fork\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">"
    "Куда идти из леса?\n[[В лес->лес]] [[Назад->start]]</chapter>\n"
    "<chapter id=\"лес\" type=\"None\" splash=\"\" next=\"$$$END$$$\">Лес кончился.</chapter>\n"
    "</book>\n";

// Both lists hold the texts in chapter order from index 0, so chapter 3 is at index 2.
const QStringList kTexts = {"Лес шумит. Лес тёмный.",
                            "Куда идти из леса?\n[[В лес->лес]] [[Назад->start]]", "Лес кончился."};
// Four places change: two in the first chapter, the caption in the second and one in the third.
// The target after the arrow and the longer word "леса" stay. "Лес" also becomes a lower-case
// "бор", as the replacement is put in just as typed.
const QStringList kReplacedTexts = {"бор шумит. бор тёмный.",
                                    "Куда идти из леса?\n[[В бор->лес]] [[Назад->start]]",
                                    "бор кончился."};

// Chapters are numbered from 1 to TagCount. Carriage returns are dropped so that the texts compare
// equal to strings written with plain line feeds.
QStringList Texts(const TBook& book) {
    QStringList texts;
    for (int i = 1; i <= book.TagCount; ++i) texts << ui::ToQString(StripCR(book.Tags[i].Text));
    return texts;
}

// What File, Save writes, read back by the loader.
QStringList SavedTexts() {
    // The file is loaded into a separate book, so the one open in the window, its undo steps and
    // its state are not touched by the check.
    Form1->Save1->trigger();
    auto saved = std::make_unique<TBook>();
    test::RecordingView view;
    LoadProject(*saved, view, Form1->Book().ProjectFilePath);
    return Texts(*saved);
}

QStringList ListedLines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// The Edit menu brings its items up to date when it is about to show, and triggering a disabled
// action does nothing. Without the signal, an item still disabled from before would make the undo
// silently not happen.
void Undo() {
    emit Form1->EditMenu1->aboutToShow();
    Form1->Undo1->trigger();
}

// The menu is refreshed first for the same reason as in Undo.
void Redo() {
    emit Form1->EditMenu1->aboutToShow();
    Form1->Redo1->trigger();
}

}  // namespace

// The tests share one small book and reach the window in steps: OpenForestBook loads it,
// OpenReplace presses Ctrl+H, and FindForest also fills in the fields and searches.
class ReplaceTest : public QObject, private test::WindowsFixture {
    Q_OBJECT

    void OpenForestBook() {
        const std::string path = dir->File("forest.xml");
        test::WriteBytes(path, test::Cp1251Xml(kForestBook));
        Open(path);
        // A failed check in this helper ends only the helper; the calling test runs on, though it
        // is already marked as failed.
        QCOMPARE(Form1->Book().TagCount, 3);
        prompts->boxes.clear();  // the load's own
    }

    // Ctrl+H on the main window; the Replace window it opens.
    ui::TReplaceForm* OpenReplace() {
        // A shortcut reaches its action only in the active window. If the window can't be made
        // active, the result is null, since the QVERIFY macros can't be used in a function that
        // returns a value. Callers therefore check the pointer first.
        QApplication::setActiveWindow(Form1);
        if (!QTest::qWaitForWindowActive(Form1)) return nullptr;
        QTest::keyClick(Form1, Qt::Key_H, Qt::ControlModifier);
        return Form1->ReplaceForm;
    }

    // The Replace window set to find whole words "лес" in texts.
    ui::TReplaceForm* FindForest() {
        ui::TReplaceForm* form = OpenReplace();
        if (!form) return nullptr;
        // Match case is not touched here, so the lower-case word also finds "Лес" at the start of
        // a sentence.
        form->FindEdit->setText(QStringLiteral("лес"));
        form->ReplaceEdit->setText(QStringLiteral("бор"));
        // Whole words leave out "леса" in the second chapter, which would otherwise be a fifth
        // match.
        form->WholeWord->setChecked(true);
        form->FindButton->click();
        return form;
    }

private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    void ctrlHOpensTheWindowFromTheEditMenu() {
        QAction* replace = test::MenuItem("Edit", "Replace...");
        QVERIFY(replace);
        QCOMPARE(replace->shortcut().toString(), QStringLiteral("Ctrl+H"));
        const QList<QAction*> items = Form1->EditMenu1->actions();
        // Replace comes two places after Redo because a separator stands between them.
        QCOMPARE(items.indexOf(replace), items.indexOf(Form1->Redo1) + 2);
        QVERIFY(items[items.indexOf(Form1->Redo1) + 1]->isSeparator());

        // Nothing to search without a book.
        emit Form1->EditMenu1->aboutToShow();
        QVERIFY(!replace->isEnabled());

        OpenForestBook();
        ui::TReplaceForm* form = OpenReplace();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->ScopeBox->count(), 3);
        QCOMPARE(form->ScopeBox->itemText(2), QStringLiteral("Ids (through Rename)"));
        QVERIFY(form->NoteLabel->text().contains("Rename"));
        // Opened again: the same window.
        QTest::keyClick(Form1, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(Form1->ReplaceForm, form);
        // Esc closes it.
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form->FindEdit, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    void findListsChaptersAndDoubleClickOpensOne() {
        OpenForestBook();
        ui::TReplaceForm* form = FindForest();
        QVERIFY(form);
        // The matches are two in the first chapter and one in each of the others. The link's
        // target in the second chapter is not counted, as it is an id and not text.
        QCOMPARE(form->CountLabel->text(), QStringLiteral("4 matches in 3 chapters"));
        QCOMPARE(ListedLines(form->ChapterList),
                 (QStringList{"/start  (2)", "/road/fork  (1)", "/лес  (1)"}));
        // With case matched only the caption "В лес" is left, since the other three matches begin
        // with a capital.
        form->MatchCase->setChecked(true);
        form->FindButton->click();
        QCOMPARE(form->CountLabel->text(), QStringLiteral("1 match in 1 chapter"));
        // Changing the scope searches again by itself, with no click on Find.
        form->ScopeBox->setCurrentIndex(ui::TReplaceForm::CaptionsItem);
        QCOMPARE(form->CountLabel->text(), QStringLiteral("1 match in 1 chapter"));
        QCOMPARE(ListedLines(form->ChapterList), (QStringList{"/road/fork  (1)"}));

        QListWidget* list = form->ChapterList;
        const QRect line = list->visualItemRect(list->item(0));
        // Mouse positions are relative to the viewport, which is also where visualItemRect
        // measures. The single click comes first, as in a real double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line.center());
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->TagIndex, 2);
        QCOMPARE(Form1->ListBox1->currentRow(), 1);
    }

    void replaceAllIsOneUndoStep() {
        OpenForestBook();
        ui::TReplaceForm* form = FindForest();
        QVERIFY(form);
        form->ReplaceAllButton->click();
        QCOMPARE(Texts(Form1->Book()), kReplacedTexts);
        QCOMPARE(form->ReplacedLabel->text(), QStringLiteral("Replaced 4 matches in 3 chapters."));
        // isHidden reads the label's own state, so the check does not depend on whether the window
        // is on the screen.
        QVERIFY(!form->ReplacedLabel->isHidden());
        // The window searches again after replacing. Nothing is found, as "бор" does not contain
        // the word sought.
        QCOMPARE(form->CountLabel->text(), QStringLiteral("0 matches in 0 chapters"));
        QCOMPARE(Form1->ListBox1->currentRow(), 0);
        QVERIFY(Form1->Session().Modified());

        // One undo takes all of it back, and the window finds again.
        Undo();
        QCOMPARE(Texts(Form1->Book()), kTexts);
        // A single undo has used up the whole history, so the three chapters were changed in one
        // step and not in three.
        QVERIFY(!Form1->Undo1->isEnabled());
        // Undoing back to the loaded state also clears the mark that the book has changed.
        QVERIFY(!Form1->Session().Modified());
        QCOMPARE(form->CountLabel->text(), QStringLiteral("4 matches in 3 chapters"));
        QVERIFY(form->ReplacedLabel->isHidden());
        Redo();
        QCOMPARE(Texts(Form1->Book()), kReplacedTexts);
        // The save comes after the redo, so the file must hold the replaced texts. The undo
        // further down works across this save.
        QCOMPARE(SavedTexts(), kReplacedTexts);

        // Closed, the window keeps no list of chapters that may have moved;
        // opened again, it finds again.
        QVERIFY(form->close());
        Undo();
        QCOMPARE(form->ChapterList->count(), 0);
        // The same window comes back with its fields as they were, so it can find the four matches
        // without a click on Find.
        QCOMPARE(OpenReplace(), form);
        QCOMPARE(form->CountLabel->text(), QStringLiteral("4 matches in 3 chapters"));
        QCOMPARE(form->ChapterList->count(), 3);
        // The whole round must pass without a message box; if one came up, its text is printed.
        QVERIFY2(prompts->boxes.isEmpty(), qPrintable(prompts->boxes.join('|')));
    }

    void aRefusalChangesNothing() {
        OpenForestBook();
        ui::TReplaceForm* form = FindForest();
        QVERIFY(form);
        // Inside a caption, "]]" would end the link too early. The whole replacement is refused,
        // including the chapters where the same characters would sit in plain text.
        form->ReplaceEdit->setText(QStringLiteral("x]]"));
        form->ReplaceAllButton->click();
        QVERIFY2(prompts->boxes.size() == 1, qPrintable(prompts->boxes.join('|')));
        QVERIFY2(prompts->boxes[0].contains("Rename"), qPrintable(prompts->boxes[0]));
        QCOMPARE(Texts(Form1->Book()), kTexts);
        // A refused replacement must not leave an empty step to undo.
        QVERIFY(!Form1->Session().CanUndo());
    }

    // Unapplied changes in the chapter editor are settled first.
    void theEditorIsAskedAboutFirst() {
        OpenForestBook();
        DoubleClickLine(2);
        Form2->Memo1->setPlainText(QStringLiteral("Лес и лес."));
        ui::TReplaceForm* form = FindForest();
        QVERIFY(form);

        // Cancel stops the replacement before it begins, and the typed text stays in the editor
        // for the second try.
        prompts->Reply(QMessageBox::Cancel);
        form->ReplaceAllButton->click();
        QCOMPARE(prompts->questions.size(), 1);
        QCOMPARE(Texts(Form1->Book()), kTexts);

        // Applied first, then replaced: two steps.
        prompts->Reply(QMessageBox::Yes);
        form->ReplaceAllButton->click();
        QCOMPARE(prompts->questions.size(), 2);
        QCOMPARE(Texts(Form1->Book())[2], QStringLiteral("бор и бор.\n"));
        QVERIFY(!Form2->isVisible());
        // The first undo takes back only the replacement and leaves the applied edit. The second
        // takes back the edit as well.
        Undo();
        QCOMPARE(Texts(Form1->Book())[2], QStringLiteral("Лес и лес.\n"));
        Undo();
        QCOMPARE(Texts(Form1->Book()), kTexts);
    }

    void idsScopeHandsOverToRename() {
        OpenForestBook();
        ui::TReplaceForm* form = FindForest();
        QVERIFY(form);
        form->ScopeBox->setCurrentIndex(ui::TReplaceForm::IdsItem);
        // Ids can't be changed by Replace all, since the links that name them must change with
        // them. The window only finds them and passes one at a time to Rename.
        QVERIFY(!form->ReplaceAllButton->isEnabled());
        QVERIFY(!form->ReplaceEdit->isEnabled());
        QCOMPARE(ListedLines(form->ChapterList), (QStringList{"/лес  (1)"}));
        // Rename needs one listed chapter to act on, so it stays disabled until a line is
        // selected.
        QVERIFY(!form->RenameButton->isEnabled());
        form->ChapterList->setCurrentRow(0);
        QVERIFY(form->RenameButton->isEnabled());

        // The new id is set beforehand because the click opens the form and waits for its answer.
        prompts->Enter({QStringLiteral("бор")});
        form->RenameButton->click();
        QCOMPARE(prompts->forms.size(), 1);
        QCOMPARE(prompts->forms[0].Fields[0].Text, QStringLiteral("/лес"));
        // The id typed without a slash is stored with one, "бор" as "/бор", in the book's own
        // encoding.
        QCOMPARE(Form1->Book().Tags[3].Id, ui::ToCp1251(QStringLiteral("/бор")));
        // The link followed; the list is found again.
        QCOMPARE(Texts(Form1->Book())[1],
                 QStringLiteral("Куда идти из леса?\n[[В лес->бор]] [[Назад->start]]"));
        // After the rename no id holds the word any more, so the repeated search lists nothing.
        QCOMPARE(form->ChapterList->count(), 0);
    }
};

XQ_GUI_TEST_MAIN(ReplaceTest)
#include "replace_test.moc"
