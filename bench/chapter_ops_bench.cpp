// Time of a rename that rewrites many references, and of its undo.
//
// bench_chapter_ops BOOK.xml [LINKING]
// Loads BOOK (bench/make_book.py BOOK 10000), makes LINKING chapters
// (1000 by default) lead to one chapter, half by next and half by a choice
// link, then renames that chapter and undoes the rename, five times each,
// and prints the slowest of each, e.g. "rename 3.1 ms, undo 1.2 ms, ...".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/ChapterIds.h"
#include "model/View.h"
#include "edit/ChapterOps.h"
#include "project/Editing.h"
#include "project/Loader.h"

namespace {

class TerminalView : public xq::IMainView {
public:
    void ShowMessage(xq::MessageKind kind, const std::string& text, const std::string&) override {
        if (kind != xq::MessageKind::Information)
            std::fprintf(stderr, "bench_chapter_ops: %s\n", text.c_str());
    }
    void ClearList() override {}
    void AppendListLine(const std::string&) override {}
};

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_chapter_ops BOOK.xml [LINKING]\n");
        return 2;
    }
    auto book = std::make_unique<xq::TBook>();
    TerminalView view;
    xq::LoadProject(*book, view, argv[1]);
    if (book->ErrorFlag || book->TagCount < 2) return 1;
    const int linking = std::min(argc > 2 ? std::atoi(argv[2]) : 1000, book->TagCount - 1);

    // The chapter in the middle; the linking chapters are spread over the book.
    const int target = book->TagCount / 2;
    const std::string targetWritten = xq::WrittenId(book->Tags[target].Id);
    const int stride = std::max(1, (book->TagCount - 1) / linking);
    int made = 0;
    for (int i = 1; i <= book->TagCount && made < linking; i += stride) {
        if (i == target) continue;
        xq::TMyTag& tag = book->Tags[i];
        xq::ChapterFields fields{tag.Id, tag.Splash, tag.Next,
                                 tag.IsQuestion ? xq::QuestionCaption() : xq::TextCaption(),
                                 tag.Text};
        if (made % 2 == 0 && !tag.IsQuestion) {
            fields.Next = book->Tags[target].Id;
        } else {
            fields.TypeText = xq::QuestionCaption();
            fields.MemoText += "\n[[Go->" + targetWritten + "]]";
        }
        xq::ApplyChapter(*book, i, fields);
        ++made;
    }
    const size_t references = xq::ReferencesTo(*book, target).size();

    double renameWorst = 0, undoWorst = 0, redoWorst = 0;
    for (int run = 0; run < 5; ++run) {
        xq::UndoHistory history;
        auto start = Clock::now();
        xq::ChapterOpResult result =
            xq::RenameChapter(*book, target, "renamed\\" + std::to_string(run));
        renameWorst = std::max(renameWorst, MsSince(start));
        if (!result.Done()) {
            std::fprintf(stderr, "bench_chapter_ops: %s\n", result.Refusal.c_str());
            return 1;
        }
        history.Do(std::move(result.Edit));
        start = Clock::now();
        history.Undo(*book);
        undoWorst = std::max(undoWorst, MsSince(start));
        start = Clock::now();
        history.Redo(*book);
        redoWorst = std::max(redoWorst, MsSince(start));
        history.Undo(*book);
    }
    std::printf(
        "rename %.1f ms, undo %.1f ms, redo %.1f ms (slowest of 5), %d chapters, %zu linking "
        "to the renamed one\n",
        renameWorst, undoWorst, redoWorst, book->TagCount, references);
    return 0;
}
