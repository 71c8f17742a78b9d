// bench_replace_window BOOK WHAT WITH [RUNS]: Edit, Replace... in the main
// window, offscreen, on a big book (bench/replace.sh makes one where half
// the chapters hold WHAT).  Find (the chapters listed), Replace all and
// Edit, Undo are timed from the button to the windows painted; prints the
// medians over RUNS (5) runs, e.g. "in the window: find 40.1 ms, replace
// all 210.3 ms, undo 90.2 ms (5000 chapters listed)".

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "QuietPrompts.h"
#include "app/DrivenForms.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "dialogs/ReplaceForm.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs a command and returns the time until the windows have painted it.
template <typename Command>
double Timed(Command command) {
    const auto start = Clock::now();
    command();
    QCoreApplication::processEvents();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "Usage: bench_replace_window BOOK WHAT WITH [RUNS]\n");
        return 2;
    }
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    xq::bench::QuietPrompts prompts;
    xq::ui::SetPrompts(&prompts);
    CreateForms();
    Form1->show();
    QCoreApplication::processEvents();
    Form1->LoadProject(argv[1]);
    if (Form1->Book().ErrorFlag) {
        std::fprintf(stderr, "bench_replace_window: can't load '%s'\n", argv[1]);
        return 1;
    }
    Form1->Replace1->trigger();
    xq::ui::TReplaceForm* form = Form1->ReplaceForm;
    form->FindEdit->setText(QString::fromUtf8(argv[2]));
    form->ReplaceEdit->setText(QString::fromUtf8(argv[3]));
    form->WholeWord->setChecked(true);
    QCoreApplication::processEvents();

    std::vector<double> finds, replaces, undos;
    int listed = 0;
    for (int run = 0; run < runs; ++run) {
        finds.push_back(Timed([form] { form->FindButton->click(); }));
        listed = form->ChapterList->count();
        replaces.push_back(Timed([form] { form->ReplaceAllButton->click(); }));
        if (!Form1->Session().CanUndo() || form->ChapterList->count() != 0) {
            std::fprintf(stderr, "bench_replace_window: nothing was replaced\n");
            return 1;
        }
        undos.push_back(Timed([] { Form1->Undo1->trigger(); }));
    }
    std::printf(
        "in the window: find %.1f ms, replace all %.1f ms, undo %.1f ms (%d chapters "
        "listed)\n",
        Median(finds), Median(replaces), Median(undos), listed);
    DestroyForms();
    xq::ui::SetPrompts(nullptr);
    return 0;
}
