// bench_preview [BOOK]: loads BOOK (the example book by default) into the
// desktop tool offscreen, opens the phone preview beside the chapter
// editor, gives the first chapter a 5,000-character text and times
// keystrokes in the editor: from the key to the phone screen drawn again
// (the text wrapped and the phone widget rendered).  Prints the median
// and the worst of 200 keystrokes on each phone size.
//
// bench_preview --shot FILE.png: the editor on the example book's fork
// with the preview beside it, as a picture (the README's).

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "QuietPrompts.h"
#include "app/Startup.h"
#include "app/DrivenForms.h"
#include "app/MainForm.h"
#include "dialogs/ChapterEditorForm.h"
#include "views/PhonePreviewForm.h"

namespace {

using Clock = std::chrono::steady_clock;

// About 5,000 characters of Cyrillic prose with a few links, as a long
// question chapter would hold.
QString LongText() {
    QString text;
    int line = 0;
    while (text.size() < 4900)
        text += QStringLiteral(
                    "Строка %1: путник идёт дальше по лесной дороге и смотрит по сторонам.\n")
                    .arg(++line);
    text += QStringLiteral("[[Налево->start]]\n[[Направо->end]]\n");
    return text.left(5000);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    xq::bench::QuietPrompts prompts;
    xq::ui::SetPrompts(&prompts);
    CreateForms();
    Form1->show();
    QCoreApplication::processEvents();
    const bool shot = argc > 2 && QString::fromUtf8(argv[1]) == QStringLiteral("--shot");
    const char* book = argc > 1 && !shot ? argv[1] : XQ_EXAMPLE_BOOK;
    Form1->LoadProject(book);
    if (Form1->Book().ErrorFlag || Form1->Book().TagCount == 0) {
        std::fprintf(stderr, "bench_preview: can't load '%s'\n", book);
        return 1;
    }
    xq::ui::TPhonePreviewForm* preview = Form1->PhonePreviewForm;
    Form1->PhonePreview1->trigger();
    if (shot) {
        Form2->ShowChapter(2);
        preview->ZoomBox->setCurrentIndex(1);
        QCoreApplication::processEvents();
        const QPixmap editor = Form2->grab();
        const QPixmap phone = preview->grab();
        QImage both(editor.width() + phone.width() + 12, std::max(editor.height(), phone.height()),
                    QImage::Format_RGB32);
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, editor);
        painter.drawPixmap(editor.width() + 12, 0, phone);
        painter.end();
        const bool saved = both.save(QString::fromLocal8Bit(argv[2]));
        DestroyForms();
        return saved ? 0 : 1;
    }
    Form2->ShowChapter(1);
    Form2->ComboBox1->setEditText(QStringLiteral("Вопрос"));
    Form2->Memo1->setPlainText(LongText());
    QCoreApplication::processEvents();

    QWidget* phone = preview->PhoneWidget();
    double worstOfAll = 0;
    for (int model = 0; model < preview->PhoneBox->count(); ++model) {
        preview->PhoneBox->setCurrentIndex(model);
        Form2->Memo1->setPlainText(LongText());
        QImage image(phone->size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            Form2->Memo1->moveCursor(QTextCursor::Start);
            const auto start = Clock::now();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("а"));
            QCoreApplication::sendEvent(Form2->Memo1, &press);
            QPainter painter(&image);
            phone->render(&painter);
            painter.end();
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        std::printf("%s, %lld characters, %d screens: median %.2f ms, worst %.2f ms a keystroke\n",
                    qPrintable(preview->PhoneBox->currentText()),
                    static_cast<long long>(Form2->Memo1->toPlainText().size()),
                    preview->ScreensLong(), times[times.size() / 2], times.back());
        worstOfAll = std::max(worstOfAll, times.back());
    }
    std::printf("phone preview refresh: worst %.2f ms a keystroke on a 5,000-character chapter\n",
                worstOfAll);
    DestroyForms();
    return 0;
}
