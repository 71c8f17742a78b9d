// Time of the story map's layout on a loaded book.
//
// bench_layout BOOK.xml [RUNS]
// Loads the book once, lays it out RUNS times (9 by default) and prints
// the median, e.g. "layout 6.8 ms (median of 9), 10000 chapters, 16000
// links".  Make a large book with bench/make_book.py.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "map/StoryLayout.h"
#include "model/View.h"
#include "project/Loader.h"

namespace {

// Loading speaks through message boxes; its complaints go to the terminal.
class TerminalView : public xq::IMainView {
public:
    void ShowMessage(xq::MessageKind kind, const std::string& text, const std::string&) override {
        if (kind != xq::MessageKind::Information)
            std::fprintf(stderr, "bench_layout: %s\n", text.c_str());
    }
    void ClearList() override {}
    void AppendListLine(const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_layout BOOK.xml [RUNS]\n");
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 9;
    auto book = std::make_unique<xq::TBook>();
    TerminalView view;
    xq::LoadProject(*book, view, argv[1]);
    if (book->ErrorFlag) return 1;

    std::vector<double> ms;
    size_t links = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const xq::StoryLayout layout = xq::LayOutStory(*book);
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        links = layout.Links.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("layout %.1f ms (median of %d), %d chapters, %zu links\n", ms[ms.size() / 2], runs,
                book->TagCount, links);
    return 0;
}
