// Time of Replace all across a big book, and of its undo.
//
// bench_replace BOOK.xml WHAT WITH [RUNS]
// Loads BOOK, replaces every whole word WHAT (UTF-8, any letter case) in
// the chapter texts by WITH and undoes it, RUNS times (5 by default), and
// prints the medians: "replace all 41.0 ms in 5000 chapters, undo 9.0 ms".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "edit/BookReplace.h"
#include "edit/EditHistory.h"
#include "model/View.h"
#include "platform/Encoding.h"
#include "project/Loader.h"

namespace {

class TerminalView : public xq::IMainView {
public:
    void ShowMessage(xq::MessageKind kind, const std::string& text, const std::string&) override {
        if (kind != xq::MessageKind::Information)
            std::fprintf(stderr, "bench_replace: %s\n", text.c_str());
    }
    void ClearList() override {}
    void AppendListLine(const std::string&) override {}
};

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_replace BOOK.xml WHAT WITH [RUNS]\n");
        return 2;
    }
    auto book = std::make_unique<xq::TBook>();
    TerminalView view;
    xq::LoadProject(*book, view, argv[1]);
    if (book->ErrorFlag) return 1;
    const std::string what = xq::Utf8ToCp1251(argv[2]);
    const std::string with = xq::Utf8ToCp1251(argv[3]);
    const int runs = std::max(1, argc > 4 ? std::atoi(argv[4]) : 5);
    xq::ReplaceOptions options;
    options.WholeWord = true;

    std::vector<double> finds, replaces, undos;
    size_t chapters = 0;
    int replaced = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        chapters = xq::FindInBook(*book, what, options).Chapters.size();
        finds.push_back(MsSince(start));

        xq::EditSession session;
        start = Clock::now();
        xq::ChapterOpResult result = xq::ReplaceInBook(*book, what, with, options, &replaced);
        session.Record(std::move(result.Edit));
        replaces.push_back(MsSince(start));
        if (!result.Done() || !session.CanUndo()) {
            std::fprintf(stderr, "bench_replace: nothing replaced %s\n", result.Refusal.c_str());
            return 1;
        }
        start = Clock::now();
        session.Undo(*book);
        undos.push_back(MsSince(start));
    }
    std::printf("replace all %.1f ms in %zu chapters, undo %.1f ms\n", Median(replaces), chapters,
                Median(undos));
    std::printf("(%d matches of %d chapters; find alone %.1f ms; medians of %d)\n", replaced,
                book->TagCount, Median(finds), runs);
    return 0;
}
