// bench_chapter_commands BOOK [RUNS]: the chapter commands in the main
// window, offscreen, on a big book (bench/make_book.py BOOK 10000).  1,000
// chapters are made to lead to the middle one (half by next, half by a
// choice link); then Chapter, Rename... on it and Edit, Undo are timed from
// the command to the list painted, and the Find field from each of five
// keystrokes to the list painted.  Prints medians over RUNS (7) runs, e.g.
// "rename 9.1 ms, undo 8.7 ms, find 3.2 ms per keystroke", and the time of
// the whole-book check that brings the problem counts up to date after a
// burst of edits, once the window is idle.

#include <QApplication>
#include <QListWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuietPrompts.h"
#include "app/ChapterFindBar.h"
#include "app/Startup.h"
#include "app/DrivenForms.h"
#include "app/MainForm.h"
#include "edit/ChapterOps.h"
#include "model/ChapterIds.h"
#include "project/Editing.h"
#include "ui/Text.h"
#include "views/ProblemsForm.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Enters the next id in the rename form.
class RenamePrompts : public xq::bench::QuietPrompts {
public:
    bool InputForm(QWidget*, xq::ui::TInputForm& form) override {
        form.Fields[0].Text = NextId;
        return true;
    }
    QString NextId;
};

// Makes `linking` chapters spread over the book lead to Tags[target],
// outside the history: the book as the author would have written it.
void LinkTo(xq::TBook& book, int target, int linking) {
    const std::string written = xq::WrittenId(book.Tags[target].Id);
    const int stride = std::max(1, (book.TagCount - 1) / linking);
    int made = 0;
    for (int i = 1; i <= book.TagCount && made < linking; i += stride) {
        if (i == target) continue;
        const xq::TMyTag& tag = book.Tags[i];
        xq::ChapterFields fields{tag.Id, tag.Splash, tag.Next,
                                 tag.IsQuestion ? xq::QuestionCaption() : xq::TextCaption(),
                                 tag.Text};
        if (made % 2 == 0 && !tag.IsQuestion) {
            fields.Next = book.Tags[target].Id;
        } else {
            fields.TypeText = xq::QuestionCaption();
            fields.MemoText += "\n[[Go->" + written + "]]";
        }
        xq::ApplyChapter(book, i, fields);
        ++made;
    }
}

// Runs a command and returns the time until the window has painted it.
template <typename Command>
double Timed(Command command) {
    const auto start = Clock::now();
    command();
    QCoreApplication::processEvents();
    return MsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: bench_chapter_commands BOOK [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    RenamePrompts prompts;
    xq::ui::SetPrompts(&prompts);
    CreateForms();
    Form1->show();
    QCoreApplication::processEvents();
    Form1->LoadProject(argv[1]);
    xq::TBook& book = Form1->Book();
    if (book.ErrorFlag || book.TagCount < 2) {
        std::fprintf(stderr, "bench_chapter_commands: can't load '%s'\n", argv[1]);
        return 1;
    }
    const int target = book.TagCount / 2;
    LinkTo(book, target, std::min(1000, book.TagCount - 1));
    Form1->EditRecorded(0);  // the list shows the chapters made questions
    const size_t linking = xq::ReferencesTo(book, target).size();
    QCoreApplication::processEvents();

    std::vector<double> renames, undos, keystrokes, erasures, checks;
    const std::string oldId = book.Tags[target].Id;
    for (int run = 0; run < runs; ++run) {
        Form1->ListBox1->setCurrentRow(target - 1);
        QCoreApplication::processEvents();
        prompts.NextId = QStringLiteral("renamed\\%1").arg(run);
        renames.push_back(Timed([] { Form1->RenameChapter1->trigger(); }));
        if (book.Tags[target].Id == oldId || xq::ReferencesTo(book, target).size() != linking) {
            std::fprintf(stderr, "bench_chapter_commands: the rename did not happen\n");
            return 1;
        }
        undos.push_back(Timed([] { Form1->Undo1->trigger(); }));
        // What follows a burst of edits once the window is idle, when the
        // status bar shows the problem counts.
        checks.push_back(Timed([&book] { xq::ui::CheckLoadedBook(book); }));
        if (book.Tags[target].Id != oldId) {
            std::fprintf(stderr, "bench_chapter_commands: the undo did not happen\n");
            return 1;
        }

        // "А5000" as typed: every chapter, then 1,111, 111, 11 and 1 (the
        // ids of make_book.py end in "глава<number>").
        Form1->FindChapter1->trigger();
        for (QChar c : QStringLiteral("А5000"))
            keystrokes.push_back(Timed([c] { Form1->FindBar1->insert(QString(c)); }));
        while (!Form1->FindBar1->text().isEmpty())
            erasures.push_back(Timed([] { Form1->FindBar1->backspace(); }));
        Form1->FindBar1->Close();
        QCoreApplication::processEvents();
    }

    std::printf("%d chapters, %zu linking to the renamed one, %d runs\n", book.TagCount, linking,
                runs);
    std::printf(
        "rename %.1f ms, undo %.1f ms, find %.1f ms per keystroke (slowest %.1f ms), "
        "erasing %.1f ms (slowest %.1f ms)\n",
        Median(renames), Median(undos), Median(keystrokes),
        *std::max_element(keystrokes.begin(), keystrokes.end()), Median(erasures),
        *std::max_element(erasures.begin(), erasures.end()));
    std::printf("then, once idle, the problem counts: whole-book check %.1f ms\n", Median(checks));
    // Per keystroke, to see where the time goes.
    if (qEnvironmentVariableIsSet("XQ_BENCH_KEYS"))
        for (size_t i = 0; i < keystrokes.size(); ++i)
            std::fprintf(stderr, "key %zu: %.1f ms\n", i % 5 + 1, keystrokes[i]);
    DestroyForms();
    xq::ui::SetPrompts(nullptr);
    return 0;
}
