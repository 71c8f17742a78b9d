// View, Phone preview over the example book: the menu item, playing by
// clicks, arrows and the left soft key, and Back, Play from here, following
// the editor's unapplied fields, the chapter's id, the length in screens
// and the broken-link alert.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <cstdlib>

#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "dialogs/ChapterEditorForm.h"
#include "views/PhonePreviewForm.h"
#include "views/StoryMapForm.h"

using namespace xq;

namespace {

ui::TPhonePreviewForm* Preview() { return Form1->PhonePreviewForm; }

QStringList Q(const std::vector<std::string>& list) {
    QStringList out;
    for (const std::string& s : list) out << QString::fromStdString(s);
    return out;
}

QString Text() { return QString::fromStdString(Preview()->Screen().Text); }

// A click on the phone's left soft key, where the reader's "Далее" or
// "Выбрать" sits, at the screen's zoom.
void ClickLeftSoftKey() {
    // The height is read at each click, so the point stays 44 pixels above the widget's bottom
    // edge whatever the phone or zoom makes of its size.
    QWidget* view = Preview()->PhoneWidget();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(30, view->height() - 24 - 20));
}

}  // namespace

// Each test drives the real windows by clicks, keys or direct field changes, then reads the result
// through Preview(). The private base supplies Start, Open, Stop and the prompts that answer
// questions.
class PhonePreviewTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function, and before each data row of one. The example
    // book is therefore open anew each time, and tests can rely on fixed chapter numbers and on an
    // empty Back history.
    void init() {
        Start();
        Open(XQ_EXAMPLE_BOOK);
    }
    void cleanup() { Stop(); }

    void menuItemOpensTheFirstChapter() {
        QCOMPARE(Form1->PhonePreview1->text(), QStringLiteral("Phone preview"));
        QCOMPARE(Form1->PhonePreview1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QVERIFY(Form1->View1->actions().contains(Form1->PhonePreview1));
        // The key is pressed on the main window instead of triggering the action, so this checks
        // that the shortcut works and not only that it is set.
        QTest::keyClick(Form1, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(Preview()->isVisible());
        const PhoneScreen& screen = Preview()->Screen();
        QCOMPARE(QString::fromStdString(screen.Title), QStringLiteral("DemoBook"));
        QVERIFY(Text().startsWith(QStringLiteral("Вы просыпаетесь на опушке леса.")));
        QVERIFY(!screen.Picture.empty());
        QCOMPARE(Q(screen.Commands), (QStringList{"Далее", "Музыка", "Выход"}));
        // No step has been taken yet, so there is nothing to go back to.
        QVERIFY(!Preview()->BackButton->isEnabled());
    }

    // The walk goes through /start, the fork, the river, the /end chapter and the end screen. That
    // is four steps, and the four Back clicks undo them one by one.
    void clicksPlayAndBackReturns() {
        Form1->PhonePreview1->trigger();
        ClickLeftSoftKey();
        // A choice keeps the line break of its caption. In the chapter's text below, the same
        // caption is part of a sentence with the break turned into a space, while the other two
        // choices don't appear in the text at all.
        QCOMPARE(Q(Preview()->Screen().Choices),
                 (QStringList{"вернуться на \nопушку", "Налево, к реке", "Направо, в горы"}));
        QCOMPARE(Text(),
                 QStringLiteral("Дорога раздваивается. Куда пойти? Можно и вернуться на опушку."));
        // Press takes the index of a choice counted from 0, so 1 is "Налево, к реке". With -1 it
        // follows the chapter's Next instead.
        Preview()->Press(1);
        QCOMPARE(Text(), QStringLiteral("У реки вы находите лодку и плывёте домой."));
        // The first press leads from the river to the /end chapter, which still has a text of its
        // own. Only the second press reaches the end screen, whose type is End.
        Preview()->Press(-1);
        Preview()->Press(-1);
        QCOMPARE(Preview()->Screen().Type, PhoneScreen::Kind::End);
        QCOMPARE(Q(Preview()->Screen().Commands), (QStringList{"Сначала", "Музыка", "Выход"}));
        Preview()->BackButton->click();
        QCOMPARE(Text(), QStringLiteral("Конец."));
        Preview()->BackButton->click();
        // After "Конец." the two clicks go back past the river to the fork, recognised by its
        // three choices.
        Preview()->BackButton->click();
        QCOMPARE(Preview()->Screen().Choices.size(), size_t(3));
        Preview()->BackButton->click();
        QVERIFY(Text().startsWith(QStringLiteral("Вы просыпаетесь")));
        QVERIFY(!Preview()->BackButton->isEnabled());
    }

    // The left soft key reads "Выбрать" on a question: it opens the choice
    // the arrows selected, never the question's Next (the end here).
    void leftSoftKeyOpensTheSelectedChoice_data() {
        QTest::addColumn<int>("arrows");    // Down presses; Up when negative
        QTest::addColumn<bool>("byEnter");  // Enter instead of a click on the key
        // The index counts from 0 and must hold twice: before the choice is opened and again after
        // Back.
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QString>("text");
        QTest::newRow("first, as the list starts") << 0 << false << 0 << "/start"
                                                   << "Вы просыпаетесь на опушке леса.";
        QTest::newRow("second") << 1 << false << 1 << "/road/river"
                                << "У реки вы находите";
        QTest::newRow("third, by Enter") << 2 << true << 2 << "/road/hills"
                                         << "В горах холодно";
        QTest::newRow("the arrows stop at the last") << 5 << false << 2 << "/road/hills"
                                                     << "В горах холодно";
        QTest::newRow("and at the first") << -3 << true << 0 << "/start"
                                          << "Вы просыпаетесь на опушке леса.";
    }
    // Each row starts on the fork, moves the selection, opens it by click or by Enter, and checks
    // the chapter reached. Back must then restore the question as it was left.
    void leftSoftKeyOpensTheSelectedChoice() {
        QFETCH(int, arrows);
        QFETCH(bool, byEnter);
        QFETCH(int, selected);
        QFETCH(QString, chapter);
        QFETCH(QString, text);
        Form1->PhonePreview1->trigger();
        // The first click only leaves /start by its "Далее". The arrows have choices to move
        // through only once the fork is shown.
        ClickLeftSoftKey();
        QCOMPARE(Preview()->ChapterLabel->text(), QStringLiteral("Chapter: /road/fork"));
        QCOMPARE(Q(Preview()->Screen().Commands), (QStringList{"Выбрать", "Музыка", "Выход"}));
        QWidget* phone = Preview()->PhoneWidget();
        // The size of the number gives the count of presses and its sign the key: 2 is two Downs,
        // -3 is three Ups.
        for (int i = 0; i < std::abs(arrows); ++i)
            QTest::keyClick(phone, arrows > 0 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(Preview()->Screen().Selected, selected);
        if (byEnter)
            QTest::keyClick(phone, Qt::Key_Return);
        else
            ClickLeftSoftKey();
        // The question's own Next would have led to the end screen, so the type Chapter shows that
        // the selected choice was taken.
        QCOMPARE(Preview()->Screen().Type, PhoneScreen::Kind::Chapter);
        QVERIFY2(Text().startsWith(text), qPrintable(Text()));
        QCOMPARE(Preview()->ChapterLabel->text(), QStringLiteral("Chapter: ") + chapter);
        // Back to the question, with the choice taken still selected.
        Preview()->BackButton->click();
        QCOMPARE(Preview()->Screen().Selected, selected);
        QCOMPARE(Preview()->ChapterLabel->text(), QStringLiteral("Chapter: /road/fork"));
    }

    void chapterLabelFollowsWhatIsShown() {
        QLabel* label = Preview()->ChapterLabel;
        Form1->PhonePreview1->trigger();
        QCOMPARE(label->text(), QStringLiteral("Chapter: /start"));
        Preview()->Press(-1);
        // This picks the fork's second choice, which leads to /road/river.
        Preview()->Press(1);
        QCOMPARE(label->text(), QStringLiteral("Chapter: /road/river"));
        Preview()->BackButton->click();
        QCOMPARE(label->text(), QStringLiteral("Chapter: /road/fork"));
        // List rows count from 0 and chapters from 1, so row 4 is chapter 5.
        Form1->ListBox1->setCurrentRow(4);
        Preview()->PlayButton->click();
        QCOMPARE(label->text(), QStringLiteral("Chapter: /Привал"));
        // The editor's id before Apply, then the end screen and back.
        Form2->ShowChapter(6);
        QCOMPARE(label->text(), QStringLiteral("Chapter: /end"));
        Form2->Edit3->setText(QStringLiteral("/finale"));
        QCOMPARE(label->text(), QStringLiteral("Chapter: /finale"));
        // The end screen belongs to no chapter, so the label shows a fixed text there. Back must
        // bring the unapplied id again, not the one loaded from the book.
        Preview()->Press(-1);
        QCOMPARE(label->text(), QStringLiteral("End of the book"));
        Preview()->BackButton->click();
        QCOMPARE(label->text(), QStringLiteral("Chapter: /finale"));
    }

    void playFromTheSelectedChapter() {
        Form1->PhonePreview1->trigger();
        Form1->ListBox1->setCurrentRow(4);
        Preview()->PlayButton->click();
        QCOMPARE(Preview()->Screen().Chapter, 5);
        QVERIFY(Text().startsWith(QStringLiteral("Вы разводите костёр")));
    }

    // One chapter is current in every window: chosen on the map, in the
    // list or in the editor, the others follow and Play from here starts
    // there.
    void playFromTheChapterChosenAnywhere() {
        Form1->StoryMap1->trigger();
        // The map takes a chapter number, so 4 here appears as row 3 in the list.
        Form1->StoryMapForm->SelectChapter(4);  // as a click on its box does
        QCOMPARE(Form1->ListBox1->currentRow(), 3);
        Form1->PhonePreview1->trigger();
        // The preview opens on the chapter that is already current, not on the first one.
        QCOMPARE(Preview()->Screen().Chapter, 4);
        // A step away gives the preview something to go back to, so the later check that Back is
        // disabled shows that Play from here starts a new history.
        Preview()->Press(-1);
        Form1->ListBox1->setCurrentRow(1);
        QCOMPARE(Form1->StoryMapForm->Map->Selected(), 2);
        Preview()->PlayButton->click();
        QCOMPARE(Preview()->Screen().Chapter, 2);
        QVERIFY(!Preview()->BackButton->isEnabled());
        Form2->ShowChapter(3);
        QCOMPARE(Form1->ListBox1->currentRow(), 2);
        QCOMPARE(Form1->StoryMapForm->Map->Selected(), 3);
        Preview()->PlayButton->click();
        QCOMPARE(Preview()->Screen().Chapter, 3);
    }

    // The preview stays open while the book changes under it, first by an applied edit and then by
    // another book being loaded.
    void appliedEditsAndLoadsAreReadAgain() {
        Form1->PhonePreview1->trigger();
        Form2->ShowChapter(1);
        Form2->Memo1->setPlainText(QStringLiteral("Применённый текст."));
        Form2->Button2->click();
        QCOMPARE(Text(), QStringLiteral("Применённый текст."));
        // The applied edit changed only the text, so the chapter's Next still leads to chapter 2.
        Preview()->Press(-1);
        QCOMPARE(Preview()->Screen().Chapter, 2);
        // The answer is set before Open because the question about the modified book comes up
        // inside that call.
        prompts->Reply(QMessageBox::Discard);  // the applied edit
        Open(WriteBook());
        QCOMPARE(QString::fromStdString(Preview()->Screen().Title), QStringLiteral("Tale"));
        QCOMPARE(Preview()->Screen().Chapter, 1);
        // The steps taken in the old book must not remain, as their chapter numbers would mean
        // other chapters in the new one.
        QVERIFY(!Preview()->BackButton->isEnabled());
    }

    void followsTheEditorBeforeApply() {
        Form1->PhonePreview1->trigger();
        Form2->ShowChapter(3);
        // Each link holds a caption before the arrow and a target after it. The first target
        // exists in the book, the second does not, and the steps below use both.
        Form2->Memo1->setPlainText(
            QStringLiteral("Новый текст.\n[[Домой->end]]\n[[Никуда->nowhere]]"));
        // Still a text chapter: the links are text.
        QVERIFY(Text().endsWith(QStringLiteral("[[Никуда->nowhere]]")));
        QVERIFY(Preview()->Screen().Choices.empty());
        // The type alone changes here. The same two links now leave the text and become choices,
        // which leaves only the first line as the question.
        Form2->ComboBox1->setEditText(QStringLiteral("Вопрос"));
        QCOMPARE(Q(Preview()->Screen().Choices), (QStringList{"Домой", "Никуда"}));
        QCOMPARE(Text(), QStringLiteral("Новый текст."));
        QCOMPARE(Q(Preview()->Screen().Commands), (QStringList{"Выбрать", "Музыка", "Выход"}));
        // A picture that can't be found leaves the screen without one, and the preview goes on
        // working.
        Form2->Edit1->setText(QStringLiteral("/no-such-picture.png"));
        QVERIFY(Preview()->Screen().Picture.empty());
        // Nothing applied: the table holds the chapter as loaded.
        QVERIFY(!Form1->Book().Tags[3].IsQuestion);

        // Choice 1 is "Никуда", whose target is no chapter. The alert names the target, and the
        // question stays on the screen under it.
        Preview()->Press(1);
        QCOMPARE(Preview()->AlertText(), QStringLiteral("Нет такой главы: nowhere"));
        QCOMPARE(Text(), QStringLiteral("Новый текст."));
        // The same press is made twice. The first only removes the alert and opens nothing, the
        // second opens choice 0 and reaches /end.
        Preview()->Press(0);  // the press takes the alert away
        QVERIFY(Preview()->AlertText().isEmpty());
        Preview()->Press(0);
        QCOMPARE(Text(), QStringLiteral("Конец."));
    }

    void lengthInScreensOnTheChosenPhone() {
        Form1->PhonePreview1->trigger();
        // The label has its own singular wording, so the one-screen case is checked apart from the
        // longer one.
        QCOMPARE(Preview()->LengthLabel->text(), QStringLiteral("1 screen long"));
        Form2->ShowChapter(6);
        QString longText;
        for (int i = 0; i < 60; ++i) longText += QStringLiteral("Строка текста номер %1.\n").arg(i);
        Form2->Memo1->setPlainText(longText);
        // The length is kept from before the phone changes. The same text on the smaller phone
        // must then take more screens than this.
        const int large = Preview()->ScreensLong();
        QVERIFY(large > 1);
        QCOMPARE(Preview()->LengthLabel->text(), QStringLiteral("%1 screens long").arg(large));
        Preview()->PhoneBox->setCurrentIndex(3);  // 128×160
        QVERIFY(Preview()->ScreensLong() > large);
        const QSize small = Preview()->PhoneWidget()->size();
        Preview()->ZoomBox->setCurrentIndex(1);
        // The zoom doubles the widget except for 32 pixels of its width that stay as they are: a
        // widget 160 wide would become 288, not 320.
        QCOMPARE(Preview()->PhoneWidget()->width() - 32, 2 * (small.width() - 32));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so moc's output has to be included after it,
// or the program would not link.
XQ_GUI_TEST_MAIN(PhonePreviewTest)
#include "phone_preview_test.moc"
