// bench_open_window BOOK: starts the desktop tool offscreen, opens BOOK
// with File, Open exactly as a user would (the dialog answered with BOOK,
// the message boxes answered at once), and prints how long the Open
// command took and what it reported.  bench/run.sh times the whole run
// against xml2quillet-cli check.

#include <QListWidget>
#include <chrono>
#include <cstdio>

#include "QuietPrompts.h"
#include "app/Startup.h"
#include "app/DrivenForms.h"
#include "app/MainForm.h"

namespace {

// Chooses the book in the open dialog and remembers the boxes' texts.
class BenchPrompts : public xq::bench::QuietPrompts {
public:
    explicit BenchPrompts(QString book) : book_(std::move(book)) {}
    void MessageBox(QWidget*, QMessageBox::Icon, const QString& title, const QString& text,
                    const QString&) override {
        messages << title + ": " + text;
    }
    bool FileDialog(QWidget*, xq::ui::TFileDialog& dialog) override {
        dialog.FileName = book_;
        return true;
    }
    QStringList messages;

private:
    QString book_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: bench_open_window BOOK\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    BenchPrompts prompts(QString::fromLocal8Bit(argv[1]));
    xq::ui::SetPrompts(&prompts);
    CreateForms();
    Form1->show();
    QCoreApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    Form1->Open1->trigger();
    QCoreApplication::processEvents();  // the list is laid out and painted
    const auto end = std::chrono::steady_clock::now();

    std::printf("open in window: %.1f ms, %d lines, %s\n",
                std::chrono::duration<double, std::milli>(end - start).count(),
                Form1->ListBox1->count(), qPrintable(prompts.messages.join(QStringLiteral("; "))));
    const bool loaded = !Form1->Book().ErrorFlag;
    DestroyForms();
    xq::ui::SetPrompts(nullptr);
    return loaded ? 0 : 1;
}
