#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/StoryGraph.h"
#include "model/Book.h"

namespace xq {

// How the book plays: readers walk it at random from the first chapter.
// At a question that plays its choices each choice link as written is
// picked with equal chance; any other chapter leads to its next link; the
// end marker ends the run at that chapter.  A run that meets a link to no
// chapter stops as broken; one longer than StuckBound chapters stops as
// stuck in a loop, and so does one that enters
// a loop with no way out (no ending or broken link can be reached from
// it), at once, counted as showing every chapter of that loop.  The same
// seed gives the same figures on every machine.
struct PlaytestOptions {
    std::uint64_t Runs = 10000;
    std::uint64_t Seed = 1;
    // Runs kept chapter by chapter for each ending, to be played again.
    int SamplesPerEnding = 3;
    // Whether to count the ways through too (CountWaysThrough).
    bool CountWays = true;
    // Threads to share the runs out to; 0: one a processor, up to 8.  The
    // figures are the same whatever the number.
    int Threads = 0;
};

inline constexpr std::uint64_t kStuckChaptersPerChapter = 100;
// More chapters than any reader reads (millions of words): a run this long
// is stuck whatever the book's size, so that a book where the ending is
// reachable but in practice never reached plays in seconds.
inline constexpr std::uint64_t kMostChaptersPerRun = 100000;

// The chapters a run may show before it is stuck: kStuckChaptersPerChapter
// times the book's chapters, at most kMostChaptersPerRun.
constexpr std::uint64_t StuckBound(std::uint64_t chapters) {
    return chapters < kMostChaptersPerRun / kStuckChaptersPerChapter
               ? kStuckChaptersPerChapter * chapters
               : kMostChaptersPerRun;
}

// The most runs one playtest plays: visits are counted 32 bits wide.
inline constexpr std::uint64_t kMostRuns = 0xFFFFFFFEull;

// One chapter after which the book ends.
struct PlaytestEnding {
    int Chapter = 0;
    std::uint64_t Runs = 0;  // runs that ended here
    // The share of readers that end here, from the graph, where the part of
    // the book a reader can reach has no loops.
    std::optional<double> ExactShare;
    // The fewest chapters from the first to this one (both included); empty
    // when no run can get here.
    std::vector<int> ShortestWay;
    // The first runs (by run number) that ended here, chapter by chapter.
    std::vector<std::vector<int>> SampleRuns;
};

// A link a run stopped at: the chapter and the target as written.
struct PlaytestBrokenLink {
    int Chapter = 0;
    std::string Target;  // Windows-1251
    std::uint64_t Runs = 0;
};

// Lengths of the runs that reached an ending, counting each chapter shown
// (a chapter read twice counts twice) and the words of its shown text.
struct PlaytestLengths {
    std::uint64_t Counted = 0;  // runs measured
    double MeanChapters = 0;
    std::uint64_t ShortestChapters = 0, LongestChapters = 0;
    double MeanWords = 0;
    std::uint64_t ShortestWords = 0, LongestWords = 0;
};

// Distinct ways from the first chapter to an ending that show no chapter
// twice; Exact false: there are more than Count.
struct WaysThrough {
    std::uint64_t Count = 0;
    bool Exact = true;
};

inline constexpr std::uint64_t kWaysCap = 1000000000;

struct PlaytestReport {
    std::uint64_t Runs = 0;  // runs played (fewer than asked when cancelled)
    std::uint64_t Seed = 0;
    bool Cancelled = false;
    std::vector<PlaytestEnding> Endings;  // in book order
    std::uint64_t Broken = 0, Stuck = 0;
    std::vector<PlaytestBrokenLink> BrokenLinks;  // in book order, then as written
    std::vector<std::uint64_t> Visits;            // runs that showed each chapter; index 0 unused
    std::vector<int> NeverVisited;                // in book order
    PlaytestLengths Length;
    WaysThrough Ways;
};

// progress: told the runs played so far, on the caller's thread, after
// each thousand or so runs it plays; returning false stops the runs there
// (the report then covers the runs played, Cancelled set).
using PlaytestProgress = std::function<bool(std::uint64_t played)>;

PlaytestReport Playtest(const TBook& book, const StoryGraph& graph, const PlaytestOptions& options,
                        const PlaytestProgress& progress = {});
PlaytestReport Playtest(const TBook& book, const PlaytestOptions& options = {});

// The count of ways through, exact up to `cap`, counted over the graph
// rather than way by way where it can be:
//  - ways that go from chapter to later chapter inside each loop never
//    show a chapter twice; when these alone pass the cap, "more than cap";
//  - else, where the links form no loop, ways add up chapter by chapter
//    (from the endings back to the first chapter), and inside a loop (a
//    set of chapters that lead to each other) the ways from each chapter a
//    way enters it by are walked one by one, within a budget of steps;
//  - when the budget runs out the count is a floor: the larger of what was
//    walked and the ways in book order, less one, and reported as "more
//    than" it.
WaysThrough CountWaysThrough(const StoryGraph& graph, std::uint64_t cap = kWaysCap);

// Minutes to read this many words at 200 words a minute, rounded; at
// least 1 for any words at all.
std::uint64_t ReadingMinutes(double words);

// "37.5": a share (0..1) as a percent with one decimal.
std::string PercentText(double share);

}  // namespace xq
