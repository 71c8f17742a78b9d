// Time of the playtest on a book: the random runs and the count of ways
// through, each the median of five.
//
// bench_playtest BOOK.xml [RUNS]
// Loads BOOK (bench/make_map_book.py BOOK 10000), plays RUNS runs (100,000
// by default) and counts the ways through, five times each, and prints
// "playtest <ms> ms for <n> runs, ways <ms> ms".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "check/Playtest.h"
#include "model/View.h"
#include "project/Loader.h"

namespace {

class TerminalView : public xq::IMainView {
public:
    void ShowMessage(xq::MessageKind kind, const std::string& text, const std::string&) override {
        if (kind != xq::MessageKind::Information)
            std::fprintf(stderr, "bench_playtest: %s\n", text.c_str());
    }
    void ClearList() override {}
    void AppendListLine(const std::string&) override {}
};

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Wall-clock and processor time of five tries, medians, in ms: on a
// shared machine the processor time tells what the work costs.
struct Timing {
    double WallMs = 0, CpuMs = 0;
};

template <class Work>
Timing MedianMs(Work&& work) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        work();
        cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return {Median(wall), Median(cpu)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_playtest BOOK.xml [RUNS]\n");
        return 2;
    }
    auto book = std::make_unique<xq::TBook>();
    TerminalView view;
    xq::LoadProject(*book, view, argv[1]);
    if (book->ErrorFlag || book->TagCount < 1) return 1;
    xq::PlaytestOptions options;
    options.Runs = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000;
    options.CountWays = false;
    const xq::StoryGraph graph = xq::BuildStoryGraph(*book);

    xq::PlaytestReport report;
    const Timing runs = MedianMs([&] { report = xq::Playtest(*book, graph, options); });
    xq::WaysThrough ways;
    const Timing waysTime = MedianMs([&] { ways = xq::CountWaysThrough(graph); });
    std::printf("%d chapters; ended %llu, broken %llu, stuck %llu; mean %.1f chapters a run; "
                "ways %s%llu\n",
                book->TagCount, static_cast<unsigned long long>(report.Length.Counted),
                static_cast<unsigned long long>(report.Broken),
                static_cast<unsigned long long>(report.Stuck), report.Length.MeanChapters,
                ways.Exact ? "" : "more than ", static_cast<unsigned long long>(ways.Count));
    std::printf("processor time: playtest %.0f ms, ways %.0f ms\n", runs.CpuMs, waysTime.CpuMs);
    std::printf("playtest %.0f ms for %llu runs, ways %.0f ms\n", runs.WallMs,
                static_cast<unsigned long long>(report.Runs), waysTime.WallMs);
    return 0;
}
