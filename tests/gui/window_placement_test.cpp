// Where the windows open, on a 1280×800 screen (screen-1280x800.json):
// clear of one another and of the main window, each within the screen, the
// phone preview at the largest zoom that fits, also when the author zooms
// in; a window the author moved stays where they put it.
#include <QComboBox>
#include <QScreen>
#include <QStandardItemModel>
#include <QtTest>

#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "views/PhonePreviewForm.h"
#include "views/ProblemsForm.h"
#include "views/StatisticsForm.h"

using namespace xq;

namespace {

QString Named(const QWidget* window, const QRect& frame) {
    return QStringLiteral("%1 %2x%3 at %4,%5")
        .arg(window->windowTitle())
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.x())
        .arg(frame.y());
}

}  // namespace

class WindowPlacementTest : public QObject, private test::WindowsFixture {
    Q_OBJECT
private slots:
    void init() {
        Start();
        Open(XQ_EXAMPLE_BOOK);
    }
    void cleanup() { Stop(); }

    void windowsOpenClearOfOneAnother() {
        const QRect screen = Form1->screen()->availableGeometry();
        QCOMPARE(screen, QRect(0, 0, 1280, 800));
        // At 3× the preview is taller than the screen.  It opens first: a
        // 640-pixel-wide Problems beside the main window would leave no
        // column tall enough for a phone.
        ui::TPhonePreviewForm* preview = Form1->PhonePreviewForm;
        preview->ZoomBox->setCurrentIndex(2);
        Form1->PhonePreview1->trigger();
        Form1->CheckBook1->trigger();
        Form1->Statistics1->trigger();
        const QList<QWidget*> windows{Form1, preview, Form1->ProblemsForm, Form1->StatisticsForm};
        for (QWidget* window : windows) QVERIFY(QTest::qWaitForWindowExposed(window));

        QVERIFY(preview->ZoomBox->currentIndex() < 2);
        QCOMPARE(preview->PhoneWidget()->width() - 32,
                 240 * (preview->ZoomBox->currentIndex() + 1));
        for (QWidget* window : windows)
            QVERIFY2(screen.contains(window->frameGeometry()),
                     qPrintable(Named(window, window->frameGeometry())));
        for (qsizetype i = 0; i < windows.size(); ++i)
            for (qsizetype j = i + 1; j < windows.size(); ++j) {
                const QRect a = windows[i]->frameGeometry();
                const QRect b = windows[j]->frameGeometry();
                QVERIFY2(!a.intersects(b),
                         qPrintable(Named(windows[i], a) + " covers " + Named(windows[j], b)));
            }
    }

    void aLargerZoomKeepsThePreviewOnTheScreen() {
        ui::TPhonePreviewForm* preview = Form1->PhonePreviewForm;
        Form1->PhonePreview1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        const QRect screen = preview->screen()->availableGeometry();
        QCOMPARE(preview->ZoomBox->currentIndex(), 0);
        QVERIFY(preview->frameGeometry().top() > 0);  // beside the main window, not at the top
        preview->ZoomBox->setCurrentIndex(2);
        QCOMPARE(preview->ZoomBox->currentIndex(), 1);  // 3× is taller than the screen
        // Offered no more, and saying why; what fits stays offered.
        auto* zooms = qobject_cast<QStandardItemModel*>(preview->ZoomBox->model());
        QVERIFY(!zooms->item(2)->isEnabled());
        QCOMPARE(zooms->item(2)->toolTip(),
                 QStringLiteral("The phone at 3× does not fit this screen"));
        QVERIFY(zooms->item(0)->isEnabled() && zooms->item(1)->isEnabled());
        QTRY_COMPARE(preview->PhoneWidget()->width() - 32, 2 * 240);
        QTRY_VERIFY2(screen.contains(preview->frameGeometry()),
                     qPrintable(Named(preview, preview->frameGeometry())));
    }

    void aMovedWindowStaysWhereTheAuthorPutIt() {
        QWidget* problems = Form1->ProblemsForm;
        Form1->CheckBook1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(problems));
        problems->move(40, 500);
        QTRY_COMPARE(problems->pos(), QPoint(40, 500));
        problems->close();
        Form1->Statistics1->trigger();
        Form1->CheckBook1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(problems));
        QCOMPARE(problems->pos(), QPoint(40, 500));
    }
};

XQ_GUI_TEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
