// One window to write in: the list, the map, the editor, the preview and
// Problems side by side on the screen the test runs on (1280×800 and
// 1920×1080), none over another; separate windows as they always were.
#include "app/Desk.h"

#include <QDockWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "GuiTestSupport.h"
#include "dialogs/ChapterEditorForm.h"
#include "project/Loader.h"
#include "ui/Text.h"
#include "views/PhonePreviewForm.h"
#include "views/StatisticsForm.h"
#include "views/ProblemsForm.h"
#include "views/StoryMapForm.h"

using namespace xq;

namespace {

QString Named(const QWidget* w, const QRect& r) {
    return QStringLiteral("%1 at %2,%3 %4×%5")
        .arg(w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle())
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height());
}

QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

}  // namespace

class DeskTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    // A first start shows the windows as ever, and a hint to the desk.
    void firstStartIsSeparateWindows() {
        QVERIFY(!Form1->Desk1->IsOneWindow());
        QCOMPARE(Form1->centralWidget()->size(), QSize(361, 342));
        QCOMPARE(Form1->pos(), QPoint(192, 107));
        QVERIFY(Form1->StatusBar1->currentMessage().contains("View, One window"));
        QVERIFY(!Form1->StatusBar1->findChild<QLabel*>()->isVisible());  // not drawn over it
        QCOMPARE(test::MenuItem("View", "One window")->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    }

    // In one window every pane is inside the screen and none covers
    // another; no window floats over them.
    void onePanesSideBySide() {
        Open(XQ_EXAMPLE_BOOK);
        Form1->Desk1->OneWindow1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        Form1->ListBox1->setCurrentRow(1);
        Form1->ListBox1DblClick();
        Form1->CheckBook1->trigger();
        QTRY_VERIFY(Form2->isVisible() && Form1->PhonePreviewForm->isVisible() &&
                    Form1->ProblemsForm->isVisible());
        QCOMPARE(Form2->window(), static_cast<QWidget*>(Form1));  // one editor, in the window
        QApplication::processEvents();

        const QRect screen = Form1->screen()->availableGeometry();
        QList<QWidget*> panes{Form1->centralWidget()};
        for (QDockWidget* dock : Form1->findChildren<QDockWidget*>())
            if (dock->isVisible() && !dock->visibleRegion().isEmpty()) panes << dock;
        QVERIFY2(panes.size() >= 5, qPrintable(QString::number(panes.size())));
        for (QWidget* pane : panes) {
            const QRect at = OnScreen(pane);
            QVERIFY2(screen.contains(at), qPrintable(Named(pane, at)));
        }
        for (qsizetype i = 0; i < panes.size(); ++i)
            for (qsizetype j = i + 1; j < panes.size(); ++j) {
                const QRect a = OnScreen(panes[i]), b = OnScreen(panes[j]);
                QVERIFY2(!a.intersects(b),
                         qPrintable(Named(panes[i], a) + " covers " + Named(panes[j], b)));
            }
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY2(top == Form1 || !top->isVisible() || top->windowType() == Qt::Popup ||
                         top->windowType() == Qt::ToolTip,
                     qPrintable(Named(top, top->frameGeometry())));
    }

    // A pane closed and opened again from View shows its contents, as its
    // command does.
    void paneReopenedFromView() {
        Open(WriteBook());
        Form1->Desk1->OneWindow1->trigger();
        for (QWidget* form : {static_cast<QWidget*>(Form1->StatisticsForm),
                              static_cast<QWidget*>(Form1->PhonePreviewForm)}) {
            QAction* item = Form1->Desk1->PaneOf(form)->toggleViewAction();
            if (form->isVisible()) item->trigger();  // closed first
            QVERIFY(!form->isVisible());
            item->trigger();
            QVERIFY2(form->isVisible() && Form1->Desk1->PaneOf(form)->isVisible(),
                     qPrintable(item->text()));
        }
    }

    // Ctrl+2 the editor, Esc back to the map, Ctrl+S saves from the
    // editor with its chapter applied.
    void keysMoveBetweenPanes() {
        const std::string path = WriteBook();
        Open(path);
        Form1->Desk1->OneWindow1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->ListBox1->setCurrentRow(0);
        QTest::keyClick(Form1, Qt::Key_2, Qt::ControlModifier);
        QTRY_COMPARE(Form1->focusWidget(), static_cast<QWidget*>(Form2->Memo1));
        QTest::keyClick(Form2->Memo1, Qt::Key_Escape);
        QCOMPARE(Form1->focusWidget(), static_cast<QWidget*>(Form1->StoryMapForm->View));
        QTest::keyClick(Form1, Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(Form1->focusWidget(), static_cast<QWidget*>(Form1->ProblemsForm->ProblemList));

        QTest::keyClick(Form1, Qt::Key_2, Qt::ControlModifier);
        Form2->Memo1->setPlainText(QStringLiteral("Сохранено из окна."));
        QTest::keyClick(Form2->Memo1, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!Form1->Session().Modified());
        TBook saved;
        test::RecordingView view;
        LoadProject(saved, view, path);
        QCOMPARE(ui::ToQString(saved.Tags[1].Text), QStringLiteral("Сохранено из окна.\n"));
    }

    // Separate windows give back each window's own place and size; the
    // choice is kept for the next start.
    void separateWindowsAndMemory() {
        Open(WriteBook());
        Form1->Desk1->OneWindow1->trigger();
        Form1->Statistics1Click();
        Form1->Desk1->Remember();
        Form1->Desk1->SeparateWindows1->trigger();
        QCOMPARE(Form1->centralWidget(), Form1->ListBox1->parentWidget());
        QCOMPARE(Form1->centralWidget()->size(), QSize(361, 342));
        QCOMPARE(Form1->ListBox1->geometry(), QRect(0, 0, 361, 273));
        QCOMPARE(Form1->SpeedButton1->geometry(), QRect(0, 280, 361, 22));
        // The panes that were open come back as windows beside the main one.
        QVERIFY(Form1->PhonePreviewForm->isWindow() && Form1->PhonePreviewForm->isVisible());
        QVERIFY2(!Form1->PhonePreviewForm->frameGeometry().intersects(Form1->frameGeometry()),
                 qPrintable(Named(Form1->PhonePreviewForm,
                                  Form1->PhonePreviewForm->frameGeometry())));
        Form1->ListBox1->setCurrentRow(0);
        Form1->ListBox1DblClick();
        QVERIFY(Form2->isWindow());
        QCOMPARE(Form2->pos(), QPoint(195, 157));
        QCOMPARE(Form2->size(), QSize(773, 574));

        Form1->StatisticsForm->hide();  // as a fresh start has it
        Form1->Desk1->Restore();         // as the next start reads it
        QVERIFY(Form1->Desk1->IsOneWindow());
        QVERIFY(!Form2->isWindow());
        // The panes kept open show their contents, not an empty frame.
        for (QDockWidget* dock : Form1->findChildren<QDockWidget*>())
            if (dock->isVisible() && dock->objectName() != "Chapter")
                QVERIFY2(dock->widget()->isVisible(), qPrintable(dock->objectName()));
    }
};

XQ_GUI_TEST_MAIN(DeskTest)
#include "desk_test.moc"
