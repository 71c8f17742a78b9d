// The real message boxes and file dialogs behind the seam the other window
// tests answer: what a user is shown, and how the choice comes back.
#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "GuiTestSupport.h"
#include "platform/Files.h"
#include "ui/Handlers.h"

using namespace xq;

namespace {

// Once the modal dialog is up, hands it to `inspectAndAnswer`; a dialog
// still open afterwards (a check failed on the way) is rejected, so a
// failure never leaves the test waiting.
template <typename Dialog>
void WhenShown(const std::function<void(Dialog*)>& inspectAndAnswer) {
    // The dialog blocks its caller in an event loop of its own, so this must be set up before the
    // dialog opens. The timer then fires inside that loop. The function object is copied because
    // WhenShown has returned by that time.
    QTimer::singleShot(0, [inspectAndAnswer] {
        // The modal widget is kept apart from the cast to the expected kind, so a dialog of
        // another kind can still be closed below.
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (auto* dialog = qobject_cast<Dialog*>(modal))
            inspectAndAnswer(dialog);
        else
            QTest::qFail("no modal dialog of the expected kind", __FILE__, __LINE__);
        // An answered dialog is no longer visible and must be left alone: calling done on it again
        // would replace its result with Rejected.
        if (modal && modal->isVisible()) modal->done(QDialog::Rejected);
    });
}

}  // namespace

// No main window is needed here, so the dialogs get a null parent. A test first arms WhenShown,
// then makes the blocking call, and afterwards checks `seen`.
class PromptsTest : public QObject {
    Q_OBJECT
private slots:
    // Kind and icon travel through the table as int and are cast back to their enums, or compared
    // as int, where they are used.
    void messageBox_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("details");
        QTest::newRow("information") << int(MessageKind::Information) << "Information"
                                     << int(QMessageBox::Information) << "";
        QTest::newRow("warning") << int(MessageKind::Warning) << "Warning"
                                 << int(QMessageBox::Warning) << "";
        QTest::newRow("error with its reason")
            << int(MessageKind::Error) << "Error" << int(QMessageBox::Critical)
            << "/home/ann/café/book.xml: Permission denied";
    }
    void messageBox() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QString, details);
        bool seen = false;
        // Capturing by reference works because ShowMessageBox returns only once the box is closed,
        // so the locals outlive the checks. A failed check returns from the lambda alone, not from
        // the test.
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            seen = true;
            QCOMPARE(box->windowTitle(), title);
            QCOMPARE(box->text(), QStringLiteral("Всё хорошо"));
            QCOMPARE(int(box->icon()), icon);
            // The reason is there on demand; a box without one offers nothing.
            QCOMPARE(box->detailedText(), details);
            // With details, QMessageBox adds its own button for showing them next to OK, which
            // makes two.
            QCOMPARE(box->buttons().size(), details.isEmpty() ? 1 : 2);
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            QVERIFY(ok);
            ok->click();
        });
        ui::ShowMessageBox(nullptr, MessageKind(kind), QStringLiteral("Всё хорошо"), details);
        // Without this, a call that showed no box would pass, as none of the checks above would
        // have run.
        QVERIFY(seen);
    }

    // Both rows lead to the same message on the box. They differ only in the details, which exist
    // when the exception carries the file and the reason apart.
    void defaultErrorBox_data() {
        QTest::addColumn<bool>("fileService");
        QTest::addColumn<QString>("details");
        QTest::newRow("a failed file service gives file and reason")
            << true << "a.xml: No space left on device";
        QTest::newRow("any other failure has no details") << false << "";
    }
    void defaultErrorBox() {
        QFETCH(bool, fileService);
        QFETCH(QString, details);
        bool seen = false;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            seen = true;
            QCOMPARE(box->windowTitle(), QStringLiteral("TNW XML2Quillet"));
            // The full stop is not part of the thrown message; it is added on the way to the box.
            QCOMPARE(box->text(),
                     QStringLiteral("Can't write file 'a.xml': No space left on device."));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->detailedText(), details);
            box->button(QMessageBox::Ok)->click();
        });
        // The exception is handled inside Guarded and shown as a box. Were it to escape, the line
        // after the call would not be reached.
        ui::Guarded([fileService] {
            if (fileService)
                throw FileError("Can't write file", "a.xml", "No space left on device");
            throw std::runtime_error("Can't write file 'a.xml': No space left on device");
        });
        QVERIFY(seen);
    }

    // A filter string alternates names and patterns, so the six fields of the first row make three
    // Qt filters.
    void nameFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qt");
        // The pattern *.* becomes a plain *, which also matches names without a dot, such as the
        // "book" typed in the save dialog test.
        QTest::newRow("project files")
            << "XML files|*.xml|Text files|*.txt|All files|*.*"
            << QStringList{"XML files (*.xml)", "Text files (*.txt)", "All files (*)"};
        // Only the pattern field is rewritten, with its semicolon turned into a space. The
        // brackets and comma in the name are kept, so the result has two bracketed parts.
        QTest::newRow("several patterns")
            << "Pics (*.png,*.gif)|*.png;*.gif" << QStringList{"Pics (*.png,*.gif) (*.png *.gif)"};
        QTest::newRow("music") << "Midi|*.mid|Wav|*.wav"
                               << QStringList{"Midi (*.mid)", "Wav (*.wav)"};
    }
    void nameFilters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, qt);
        QCOMPARE(ui::QtNameFilters(filter), qt);
    }

    // A save dialog: starts from the last choice, takes a typed name of a
    // file that does not exist, and reports the filter choice from 1.
    void saveDialog() {
        test::TempDir dir;
        ui::TFileDialog dialog(ui::TFileDialog::Kind::Save,
                               QStringLiteral("XML files|*.xml|Text files|*.txt|All files|*.*"));
        // Counted from 1, this is "Text files", which the open dialog must show as selected.
        dialog.FilterIndex = 2;
        dialog.InitialDir = QString::fromStdString(dir.Path());
        bool seen = false;
        WhenShown<QFileDialog>([&](QFileDialog* files) {
            seen = true;
            QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(files->selectedNameFilter(), QStringLiteral("Text files"));  // patterns hidden
            // The dialog itself must not ask about replacing an existing file.
            QVERIFY(files->testOption(QFileDialog::DontConfirmOverwrite));
            // With no default suffix the typed name comes back as it is, "book" and not
            // "book.txt".
            QCOMPARE(files->defaultSuffix(), QString());
            files->selectNameFilter(QStringLiteral("All files (*)"));
            files->selectFile(QStringLiteral("book"));
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(files, "accept");
        });
        QVERIFY(dialog.Execute(nullptr));
        QVERIFY(seen);
        QCOMPARE(dialog.FileName.toStdString(), dir.File("book"));
        QCOMPARE(dialog.FilterIndex, 3);

        // The same object runs a second time and still holds the choice of the first run, so a
        // change made by a cancelled dialog would show.
        WhenShown<QFileDialog>([](QFileDialog* files) { files->reject(); });
        QVERIFY(!dialog.Execute(nullptr));
        QCOMPARE(dialog.FilterIndex, 3);  // a cancel changes nothing
    }
};

XQ_GUI_TEST_MAIN(PromptsTest)
#include "prompts_test.moc"
