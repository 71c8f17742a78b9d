// bench_window_convert BOOK: starts the desktop tool offscreen, loads BOOK,
// presses the convert button as a user would (a question about the book's
// problems answered Yes, the boxes answered at once) and prints how long
// Convert took, from the click to the painted window, and its last box.
// bench/window_convert.sh times it against xml2quillet-cli pack.

#include <QToolButton>
#include <chrono>
#include <cstdio>

#include "QuietPrompts.h"
#include "app/DrivenForms.h"
#include "app/MainForm.h"
#include "app/Startup.h"

namespace {

// Goes on past the question and remembers the boxes' texts.
class BenchPrompts : public xq::bench::QuietPrompts {
public:
    void MessageBox(QWidget*, QMessageBox::Icon, const QString& title, const QString& text,
                    const QString&) override {
        messages << title + ": " + text;
    }
    QMessageBox::StandardButton Question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons, const QString&) override {
        return QMessageBox::Yes;
    }
    QStringList messages;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: bench_window_convert BOOK\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    BenchPrompts prompts;
    xq::ui::SetPrompts(&prompts);
    CreateForms();
    Form1->show();
    Form1->LoadProject(argv[1]);
    QCoreApplication::processEvents();  // the loaded book is shown before the click
    if (Form1->Book().ErrorFlag || Form1->Book().TagCount == 0) {
        std::fprintf(stderr, "bench_window_convert: can't load '%s'\n", argv[1]);
        return 1;
    }
    prompts.messages.clear();

    const auto start = std::chrono::steady_clock::now();
    Form1->SpeedButton1->click();
    QCoreApplication::processEvents();  // what the run left is painted
    const auto end = std::chrono::steady_clock::now();

    const QString last = prompts.messages.isEmpty() ? QString() : prompts.messages.last();
    std::printf("convert in window: %.1f ms, %s\n",
                std::chrono::duration<double, std::milli>(end - start).count(), qPrintable(last));
    const bool completed = last == QStringLiteral("Information: Project completed!");
    DestroyForms();
    xq::ui::SetPrompts(nullptr);
    return completed ? 0 : 1;
}
