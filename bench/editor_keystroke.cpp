// bench_editor_keystroke [BOOK]: loads BOOK (the example book by default)
// into the desktop tool offscreen, gives the chapter editor a
// 5,000-character chapter with links and a few misspelt words, and types
// 200 keys into the middle of it: a word at a time, so that every key
// makes a word the spell checker has not seen.  Each keystroke is timed
// from the key to the text lit again (links, broken targets, spelling),
// the status counted and the window painted.  Prints the median and the
// worst.

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "QuietPrompts.h"
#include "app/DrivenForms.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "dialogs/ChapterEditorForm.h"
#include "dialogs/ChapterHighlighter.h"
#include "dialogs/ChapterTextEdit.h"

namespace {

using Clock = std::chrono::steady_clock;

// About 5,000 characters of Cyrillic prose with links on every few lines,
// some to no chapter, and a misspelt word now and then.
QString LongText() {
    QString text;
    int line = 0;
    while (text.size() < 4950) {
        ++line;
        text += QStringLiteral(
                    "Строка %1: путник идёт дальше по лесной дороге и смотрит по "
                    "сторонам, где шумит малако. ")
                    .arg(line);
        if (line % 3 == 0) text += QStringLiteral("[[Налево->start]] или [[Направо->нет\\такой]]");
        text += QLatin1Char('\n');
    }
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
    const char* book = argc > 1 ? argv[1] : XQ_EXAMPLE_BOOK;
    Form1->LoadProject(book);
    if (Form1->Book().ErrorFlag || Form1->Book().TagCount == 0) {
        std::fprintf(stderr, "bench_editor_keystroke: can't load '%s'\n", book);
        return 1;
    }
    Form2->ShowChapter(1);
    Form2->Memo1->setPlainText(LongText());
    QCoreApplication::processEvents();
    const bool spelling = Form2->Text->Highlighter()->SpellChecker() != nullptr;

    // Into the middle of the text, at the start of a line.
    QTextCursor cursor(
        Form2->Memo1->document()->findBlockByNumber(Form2->Memo1->document()->blockCount() / 2));
    Form2->Memo1->setTextCursor(cursor);
    const QString keys = QStringLiteral("и вот путник снова пишет новые слова ");
    std::vector<double> times, keyTimes;
    for (int i = 0; i < 200; ++i) {
        const QChar key = keys[i % keys.size()];
        const auto start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, key == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A,
                        Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(Form2->Memo1, &press);
        const auto handled = Clock::now();
        QCoreApplication::processEvents();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        keyTimes.push_back(std::chrono::duration<double, std::milli>(handled - start).count());
    }
    std::sort(times.begin(), times.end());
    std::sort(keyTimes.begin(), keyTimes.end());
    std::printf("%lld characters, spelling %s\n",
                static_cast<long long>(Form2->Memo1->toPlainText().size()),
                spelling ? "on" : "off (no dictionaries)");
    std::printf("of which the key itself (text, lighting, spelling, status): median %.2f ms\n",
                keyTimes[keyTimes.size() / 2]);
    std::printf("keystroke median %.2f ms, worst %.2f ms\n", times[times.size() / 2], times.back());
    DestroyForms();
    return 0;
}
