#include "check/Playtest.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <thread>

#include "check/ChoiceLinks.h"
#include "check/Statistics.h"
#include "model/ChapterIds.h"

namespace xq {
namespace {

// ---- The graph as runs walk it ----------------------------------------

// A move from a chapter: > 0 the chapter it leads to, kEndMove the end
// marker, < 0 the broken link -(move + 1).
constexpr int kEndMove = 0;

struct Place {
    std::uint32_t FirstMove = 0;
    std::uint32_t Moves = 0;
    std::uint32_t Words = 0;
    // The closed loop this chapter lies in (a run there never ends), or -1.
    std::int32_t Trap = -1;
};

// Chapters a run always reads through once it reads the first: each but
// the last has one way on, to the next, and nothing else leads into the
// next.  Runs walk stretch by stretch; a text-heavy book has few.  What
// each step reads fits half a cache line: a few moves kept in place spare
// a second read that would wait on memory.
constexpr std::uint32_t kMovesInPlace = 4;
struct Stretch {
    std::uint32_t Chapters = 0;
    std::uint32_t Words = 0;
    std::int32_t Trap = -1;
    std::uint32_t Moves = 0;  // of its last chapter
    // The moves themselves, or when there are more, In[0] is where they
    // start in StretchMoves.
    int In[kMovesInPlace] = {};
};

struct PlayGraph {
    std::vector<Place> Places;  // by chapter; index 0 unused
    std::vector<int> Moves;
    std::vector<PlaytestBrokenLink> BrokenLinks;
    std::vector<std::uint32_t> TrapSize;  // chapters of each closed loop
    std::vector<Stretch> Stretches;       // index 0 unused
    std::vector<int> StretchOf;           // by chapter; 0: in none (no run reaches it)
    std::vector<int> StretchMoves;        // as Moves, but > 0 names a stretch
    std::vector<std::uint32_t> StretchStart;  // where each stretch's chapters start in Order
    std::vector<int> Order;               // chapters, stretch by stretch
};

int BrokenMove(PlayGraph& play, int chapter, const std::string& target) {
    for (size_t k = 0; k < play.BrokenLinks.size(); ++k)
        if (play.BrokenLinks[k].Chapter == chapter && play.BrokenLinks[k].Target == target)
            return -static_cast<int>(k) - 1;
    play.BrokenLinks.push_back({chapter, target, 0});
    return -static_cast<int>(play.BrokenLinks.size());
}

// The chapters each leads to, each once: distinct ways never differ by
// which of two links to the same chapter was taken.
std::vector<std::vector<int>> DistinctNext(const StoryGraph& graph) {
    std::vector<std::vector<int>> next(graph.Next.size());
    for (size_t i = 1; i < graph.Next.size(); ++i) {
        next[i] = graph.Next[i];
        std::sort(next[i].begin(), next[i].end());
        next[i].erase(std::unique(next[i].begin(), next[i].end()), next[i].end());
    }
    return next;
}

// Strongly connected parts of the links (chapters that lead to each other
// both ways), by Tarjan's method without recursion.  Parts come out with
// every part after the parts it leads to.
struct LoopParts {
    std::vector<int> PartOf;               // by chapter
    std::vector<std::vector<int>> Parts;   // chapters of each part
};

LoopParts FindLoopParts(const std::vector<std::vector<int>>& next) {
    const int n = static_cast<int>(next.size());
    LoopParts loops;
    loops.PartOf.assign(n, -1);
    std::vector<int> order(n, -1), low(n, 0), stack;
    std::vector<bool> onStack(n, false);
    std::vector<std::pair<int, size_t>> walk;  // chapter, next link to follow
    int counter = 0;
    for (int root = 1; root < n; ++root) {
        if (order[root] >= 0) continue;
        walk.push_back({root, 0});
        order[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = true;
        while (!walk.empty()) {
            auto& [at, k] = walk.back();
            if (k < next[at].size()) {
                const int to = next[at][k++];
                if (order[to] < 0) {
                    order[to] = low[to] = counter++;
                    stack.push_back(to);
                    onStack[to] = true;
                    walk.push_back({to, 0});
                } else if (onStack[to]) {
                    low[at] = std::min(low[at], order[to]);
                }
                continue;
            }
            const int done = at;
            walk.pop_back();
            if (!walk.empty()) low[walk.back().first] = std::min(low[walk.back().first], low[done]);
            if (low[done] != order[done]) continue;
            std::vector<int> part;
            int member;
            do {
                member = stack.back();
                stack.pop_back();
                onStack[member] = false;
                loops.PartOf[member] = static_cast<int>(loops.Parts.size());
                part.push_back(member);
            } while (member != done);
            loops.Parts.push_back(std::move(part));
        }
    }
    return loops;
}

void CutIntoStretches(PlayGraph& play) {
    const size_t n = play.Places.size();
    std::vector<int> incoming(n, 0);
    for (int move : play.Moves)
        if (move > 0) ++incoming[move];
    // The chapter c always leads on to inside its stretch; 0 for none.  The
    // first chapter starts a stretch, as runs start there.
    auto leadsOn = [&](size_t c) {
        const Place& place = play.Places[c];
        if (place.Moves != 1) return 0;
        const int to = play.Moves[place.FirstMove];
        return to > 1 && incoming[to] == 1 ? to : 0;
    };
    std::vector<bool> inside(n, false);
    for (size_t c = 1; c < n; ++c)
        if (int to = leadsOn(c)) inside[to] = true;
    play.Stretches.assign(1, Stretch{});
    play.StretchStart.assign(1, 0);
    play.StretchOf.assign(n, 0);
    std::vector<int> lastOf(1, 0);
    for (size_t c = 1; c < n; ++c) {
        if (inside[c]) continue;
        Stretch stretch;
        play.StretchStart.push_back(static_cast<std::uint32_t>(play.Order.size()));
        stretch.Trap = play.Places[c].Trap;
        const int id = static_cast<int>(play.Stretches.size());
        int at = static_cast<int>(c), last = at;
        while (at) {
            play.Order.push_back(at);
            play.StretchOf[at] = id;
            ++stretch.Chapters;
            stretch.Words = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                std::uint64_t{stretch.Words} + play.Places[at].Words,
                std::numeric_limits<std::uint32_t>::max()));
            last = at;
            at = leadsOn(static_cast<size_t>(at));
        }
        play.Stretches.push_back(stretch);
        lastOf.push_back(last);
    }
    // A stretch ends where a run may go elsewhere: its moves lead to the
    // starts of stretches.
    for (size_t id = 1; id < play.Stretches.size(); ++id) {
        Stretch& stretch = play.Stretches[id];
        const Place& last = play.Places[size_t(lastOf[id])];
        stretch.Moves = last.Moves;
        const bool inPlace = last.Moves <= kMovesInPlace;
        if (!inPlace) stretch.In[0] = static_cast<int>(play.StretchMoves.size());
        for (std::uint32_t k = 0; k < last.Moves; ++k) {
            int move = play.Moves[last.FirstMove + k];
            move = move > 0 ? play.StretchOf[move] : move;
            if (inPlace)
                stretch.In[k] = move;
            else
                play.StretchMoves.push_back(move);
        }
    }
}

PlayGraph BuildPlayGraph(const TBook& book, const StoryGraph& graph, const LoopParts& loops) {
    PlayGraph play;
    const int n = book.TagCount;
    play.Places.resize(n + 1);
    for (int i = 1; i <= n; ++i) {
        const TMyTag& tag = book.Tags[i];
        Place& place = play.Places[i];
        place.FirstMove = static_cast<std::uint32_t>(play.Moves.size());
        if (graph.PlaysChoices[i]) {
            for (const ChoiceLink& link : graph.Links[i].Links) {
                const std::string target = StoredId(link.Target);
                if (int to = graph.Find(target))
                    play.Moves.push_back(to);
                else if (graph.EndsBook(target))
                    play.Moves.push_back(kEndMove);
                else
                    play.Moves.push_back(BrokenMove(play, i, link.Target));
            }
        } else if (IsEndMarker(tag.Next)) {
            play.Moves.push_back(kEndMove);
        } else if (int to = graph.Find(tag.Next)) {
            play.Moves.push_back(to);
        } else {
            play.Moves.push_back(BrokenMove(play, i, tag.Next));
        }
        place.Moves = static_cast<std::uint32_t>(play.Moves.size()) - place.FirstMove;
        const std::uint64_t words =
            CountWords(tag.IsQuestion ? ShownQuestionText(tag.Text) : tag.Text);
        place.Words = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(words, std::numeric_limits<std::uint32_t>::max()));
    }
    // A part nothing leaves and no end or broken link ends: a run there
    // goes round until it is stuck.
    for (const std::vector<int>& part : loops.Parts) {
        const int id = loops.PartOf[part.front()];
        bool closed = true;
        for (int c : part) {
            const Place& place = play.Places[c];
            for (std::uint32_t k = 0; k < place.Moves && closed; ++k) {
                const int move = play.Moves[place.FirstMove + k];
                closed = move > 0 && loops.PartOf[move] == id;
            }
        }
        if (!closed) continue;
        for (int c : part) play.Places[c].Trap = static_cast<std::int32_t>(play.TrapSize.size());
        play.TrapSize.push_back(static_cast<std::uint32_t>(part.size()));
    }
    CutIntoStretches(play);
    return play;
}

// ---- Chance ------------------------------------------------------------

std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// SplitMix64, the high half of each output a draw; each run has its own
// stream, so a run can be played again from its number alone, and runs
// may be shared out between threads without changing any figure.
class Chance {
public:
    Chance(std::uint64_t seed, std::uint64_t run) : state_(Mix(Mix(seed) + run)) {}

    // Uniform in [0, n) by Lemire's multiply-and-reject: exact, and the
    // same on every machine.
    std::uint32_t Below(std::uint32_t n) {
        std::uint64_t product = std::uint64_t{Next32()} * n;
        auto low = static_cast<std::uint32_t>(product);
        if (low < n) {
            const std::uint32_t threshold = (0u - n) % n;
            while (low < threshold) {
                product = std::uint64_t{Next32()} * n;
                low = static_cast<std::uint32_t>(product);
            }
        }
        return static_cast<std::uint32_t>(product >> 32);
    }

    // Below(n) for n >= 1 without a branch on n: with n == 1 the draw is
    // made but not taken (the state stays), as where only n > 1 draws, and
    // the pick is 0.  A run's steps then wait on no guess of whether a
    // stretch ends at a choice.
    std::uint32_t BelowOrNone(std::uint32_t n) {
        const std::uint64_t ahead = state_ + kGamma;
        const std::uint64_t product = std::uint64_t{static_cast<std::uint32_t>(Mix(ahead) >> 32)} * n;
        state_ += kGamma & (0ull - std::uint64_t{n > 1});
        if (static_cast<std::uint32_t>(product) < n) [[unlikely]] {
            // Rare: the draw may be one to throw away; the exact rule.
            if (n > 1) {
                state_ -= kGamma;
                return Below(n);
            }
        }
        return static_cast<std::uint32_t>(product >> 32);
    }

private:
    static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ull;
    std::uint32_t Next32() {
        state_ += kGamma;
        return static_cast<std::uint32_t>(Mix(state_) >> 32);
    }
    std::uint64_t state_;
};

// ---- One run -----------------------------------------------------------

enum class RunEnd { Ending, Broken, Stuck };

struct RunOutcome {
    RunEnd End = RunEnd::Stuck;
    int At = 0;  // the ending chapter, the broken link's number, or the closed loop's
    bool Trapped = false;  // stuck in a closed loop
    std::uint64_t Chapters = 0;
    std::uint64_t Words = 0;
};

// Run `run` played again chapter by chapter: the chapters it shows.  The
// rules of the Walker below, one chapter at a time.
std::vector<int> ReplayRun(const PlayGraph& play, std::uint64_t seed, std::uint64_t run,
                           std::uint64_t bound) {
    Chance chance(seed, run);
    std::vector<bool> seen(play.Places.size(), false);
    std::vector<int> chapters;
    std::uint32_t trapSeen = 0;
    int at = 1;
    for (;;) {
        const Place& place = play.Places[size_t(at)];
        chapters.push_back(at);
        const bool first = !seen[size_t(at)];
        seen[size_t(at)] = true;
        // In a closed loop, once every chapter of it is shown the run can
        // show nothing new: it goes round until the bound.
        if (place.Trap >= 0 && first && ++trapSeen == play.TrapSize[size_t(place.Trap)]) break;
        if (chapters.size() > bound) break;
        const int move =
            play.Moves[place.FirstMove + (place.Moves == 1 ? 0 : chance.Below(place.Moves))];
        if (move <= 0) break;  // the end marker, or a broken link
        at = move;
    }
    return chapters;
}

// What a step reads and counts, as plain pointers held in the playing
// thread's own variables: nothing a step stores can move them, so they
// stay in registers across the steps.
struct StepTables {
    const Stretch* Stretches = nullptr;
    const int* StretchMoves = nullptr;
    std::uint64_t Bound = 0;
    std::uint16_t* Seen = nullptr;  // this walker's
    std::uint32_t* Visits = nullptr;
    std::uint32_t* Partial = nullptr;
};

// One run played stretch by stretch, as ReplayRun plays it chapter by
// chapter: the same chances, the same figures.  A thread keeps several
// runs going at once and steps each in turn: a run's next step waits on
// memory, and the others' steps fill the wait.
class Walker {
public:
    // tag: this run's mark in the walker's seen table, unlike the marks
    // left there by its runs since the table was last cleared.
    void Start(const PlayGraph& play, std::uint64_t seed, std::uint64_t run, std::uint16_t tag) {
        chance_ = Chance(seed, run);
        tag_ = tag;
        Outcome = RunOutcome{};
        Run = run;
        at_ = play.StretchOf[1];
    }

    // One stretch further; true when the run is over.  seen holds, by
    // stretch, the mark of the last run of this walker that showed it;
    // visits count the runs that showed each stretch, partial by chapter
    // the runs that showed only the first chapters of one (the bound fell
    // inside it).
    bool Step(const PlayGraph& play, const StepTables& tables) {
        const std::uint64_t bound = tables.Bound;
        std::uint16_t* const seen = tables.Seen;
        std::uint32_t* const visits = tables.Visits;
        std::uint32_t* const partial = tables.Partial;
        const Stretch& stretch = tables.Stretches[at_];
        const std::uint16_t tag = tag_;
        const bool first = seen[at_] != tag;
        if (Outcome.Chapters + stretch.Chapters > bound) {
            // The run shows chapters up to one past the bound, then is stuck.
            if (first)
                for (std::uint64_t k = 0; k <= bound - Outcome.Chapters; ++k)
                    ++partial[size_t(play.Order[play.StretchStart[size_t(at_)] + k])];
            Outcome.End = RunEnd::Stuck;
            return true;
        }
        if (stretch.Trap >= 0) {
            // A loop with no way out: the run goes round it until it is
            // stuck, showing every chapter of it given rounds enough.  The
            // loop is counted whole, not walked round.
            Outcome.End = RunEnd::Stuck;
            Outcome.At = stretch.Trap;
            Outcome.Trapped = true;
            return true;
        }
        Outcome.Chapters += stretch.Chapters;
        Outcome.Words += stretch.Words;
        seen[at_] = tag;
        visits[at_] += first;
        const std::uint32_t pick = chance_.BelowOrNone(stretch.Moves);
        const int move = stretch.Moves <= kMovesInPlace
                             ? stretch.In[pick]
                             : tables.StretchMoves[size_t(stretch.In[0]) + pick];
        if (move > 0) [[likely]] {
            at_ = move;
            return false;
        }
        if (move == kEndMove) {
            Outcome.End = RunEnd::Ending;
            Outcome.At = play.Order[play.StretchStart[size_t(at_)] + stretch.Chapters - 1];
        } else {
            Outcome.End = RunEnd::Broken;
            Outcome.At = -move - 1;
        }
        return true;
    }

    RunOutcome Outcome;
    std::uint64_t Run = 0;

private:
    Chance chance_{0, 0};
    std::uint16_t tag_ = 0;
    int at_ = 0;
};

// Runs a thread keeps going at once: twelve fill each one's wait on
// memory a little better than eight; more gain nothing.
constexpr size_t kWalkers = 12;

// The figures of some of the runs; sums of whole numbers, so that shares
// played on several threads add up to the same figures in any order.
struct Tally {
    Tally(size_t chapters, size_t stretches, size_t traps)
        : Seen(stretches * kWalkers, 0), Visits(stretches, 0), Partial(chapters, 0),
          EndedAt(chapters, 0), Samples(chapters), TrappedIn(traps, 0) {}

    // By walker, then stretch: marks of the runs that showed it.  16 bits
    // keep the tables in the nearer cache; a walker's table is cleared
    // when its marks come round again.
    std::vector<std::uint16_t> Seen;
    std::uint16_t LastTag[kWalkers] = {};
    std::vector<std::uint32_t> Visits;   // by stretch
    std::vector<std::uint32_t> Partial;  // by chapter
    std::vector<std::uint64_t> EndedAt;
    std::vector<std::vector<std::uint64_t>> Samples;  // run numbers, lowest first
    std::vector<std::uint64_t> BrokenAt;              // by broken link
    std::vector<std::uint64_t> TrappedIn;             // runs stuck in each closed loop
    std::uint64_t Runs = 0, Broken = 0, Stuck = 0;
    std::uint64_t Ended = 0, Chapters = 0, Words = 0;
    std::uint64_t ShortestChapters = std::numeric_limits<std::uint64_t>::max(), LongestChapters = 0;
    std::uint64_t ShortestWords = std::numeric_limits<std::uint64_t>::max(), LongestWords = 0;

    // A mark for walker w's next run, found nowhere in its seen table.
    std::uint16_t NextTag(size_t w) {
        if (++LastTag[w] == 0) {
            const size_t stretches = Seen.size() / kWalkers;
            std::fill_n(Seen.begin() + static_cast<std::ptrdiff_t>(w * stretches), stretches,
                        std::uint16_t{0});
            LastTag[w] = 1;
        }
        return LastTag[w];
    }

    void Count(const RunOutcome& outcome, std::uint64_t run, size_t samplesKept) {
        ++Runs;
        switch (outcome.End) {
        case RunEnd::Ending: {
            ++EndedAt[outcome.At];
            // The lowest run numbers, whatever order the runs end in.
            auto& kept = Samples[outcome.At];
            if (kept.size() < samplesKept || (!kept.empty() && run < kept.back())) {
                kept.insert(std::upper_bound(kept.begin(), kept.end(), run), run);
                if (kept.size() > samplesKept) kept.pop_back();
            }
            ++Ended;
            Chapters += outcome.Chapters;
            Words += outcome.Words;
            ShortestChapters = std::min(ShortestChapters, outcome.Chapters);
            LongestChapters = std::max(LongestChapters, outcome.Chapters);
            ShortestWords = std::min(ShortestWords, outcome.Words);
            LongestWords = std::max(LongestWords, outcome.Words);
            break;
        }
        case RunEnd::Broken:
            ++Broken;
            if (BrokenAt.size() <= static_cast<size_t>(outcome.At)) BrokenAt.resize(outcome.At + 1, 0);
            ++BrokenAt[outcome.At];
            break;
        case RunEnd::Stuck:
            ++Stuck;
            if (outcome.Trapped) ++TrappedIn[size_t(outcome.At)];
            break;
        }
    }

    void Add(const Tally& other, size_t samplesKept) {
        for (size_t k = 0; k < Visits.size(); ++k) Visits[k] += other.Visits[k];
        for (size_t c = 0; c < EndedAt.size(); ++c) {
            Partial[c] += other.Partial[c];
            EndedAt[c] += other.EndedAt[c];
            if (other.Samples[c].empty()) continue;
            auto& kept = Samples[c];
            kept.insert(kept.end(), other.Samples[c].begin(), other.Samples[c].end());
            std::sort(kept.begin(), kept.end());
            if (kept.size() > samplesKept) kept.resize(samplesKept);
        }
        if (BrokenAt.size() < other.BrokenAt.size()) BrokenAt.resize(other.BrokenAt.size(), 0);
        for (size_t k = 0; k < other.BrokenAt.size(); ++k) BrokenAt[k] += other.BrokenAt[k];
        for (size_t k = 0; k < TrappedIn.size(); ++k) TrappedIn[k] += other.TrappedIn[k];
        Runs += other.Runs;
        Broken += other.Broken;
        Stuck += other.Stuck;
        Ended += other.Ended;
        Chapters += other.Chapters;
        Words += other.Words;
        ShortestChapters = std::min(ShortestChapters, other.ShortestChapters);
        LongestChapters = std::max(LongestChapters, other.LongestChapters);
        ShortestWords = std::min(ShortestWords, other.ShortestWords);
        LongestWords = std::max(LongestWords, other.LongestWords);
    }
};

// ---- The lean walk -----------------------------------------------------

// Most books have no closed loop, no stretch with more moves than kept in
// place, and runs whose chapters and words each fit 32 bits.  Their runs
// take a leaner step: chapters and words counted by one add, no check for
// a loop or for moves kept elsewhere, the tables held in the loop's own
// variables.  The same rules, chances and figures as the Walker.
struct LeanStretch {
    // Chapters in the low half, words in the high.
    std::uint64_t Advance = 0;
    std::uint32_t Moves = 0;
    int In[kMovesInPlace] = {};
};

// The lean stretches, or none where the book needs the full walk.
std::vector<LeanStretch> LeanStretches(const PlayGraph& play, std::uint64_t bound) {
    constexpr std::uint64_t kHalf = 0xFFFFFFFFull;
    if (!play.TrapSize.empty()) return {};
    std::vector<LeanStretch> lean(play.Stretches.size());
    for (size_t id = 1; id < play.Stretches.size(); ++id) {
        const Stretch& stretch = play.Stretches[id];
        // A run takes at most `bound` steps before it is stuck.
        if (stretch.Moves > kMovesInPlace || bound + stretch.Chapters > kHalf ||
            (stretch.Words > 0 && bound > kHalf / stretch.Words))
            return {};
        lean[id].Advance = std::uint64_t{stretch.Words} << 32 | stretch.Chapters;
        lean[id].Moves = stretch.Moves;
        std::copy(std::begin(stretch.In), std::end(stretch.In), lean[id].In);
    }
    return lean;
}

struct LeanWalker {
    Chance Draws{0, 0};
    std::uint64_t Total = 0;   // as LeanStretch::Advance
    std::uint16_t* Seen = nullptr;
    std::uint64_t Run = 0;
    int At = 0;
    std::uint16_t Tag = 0;
    bool Busy = false;
};

// Runs first..last on the lean stretches, counted into tally.
void PlayLean(const PlayGraph& play, const std::vector<LeanStretch>& lean, std::uint64_t seed,
              std::uint64_t first, std::uint64_t last, std::uint64_t bound, Tally& tally,
              size_t samplesKept) {
    const size_t stretches = play.Stretches.size();
    const LeanStretch* const table = lean.data();
    std::uint32_t* const visits = tally.Visits.data();
    const auto leanBound = static_cast<std::uint32_t>(bound);
    const int start = play.StretchOf[1];
    LeanWalker walkers[kWalkers];
    std::uint64_t next = first;
    size_t going = 0;
    auto begin = [&](size_t w) {
        LeanWalker& walker = walkers[w];
        walker.Draws = Chance(seed, next);
        walker.Total = 0;
        walker.Tag = tally.NextTag(w);
        walker.Run = next++;
        walker.At = start;
    };
    for (size_t w = 0; w < kWalkers; ++w) walkers[w].Seen = tally.Seen.data() + w * stretches;
    for (size_t w = 0; w < kWalkers && next < last; ++w, ++going) {
        begin(w);
        walkers[w].Busy = true;
    }
    while (going > 0) {
        for (size_t w = 0; w < kWalkers; ++w) {
            LeanWalker& walker = walkers[w];
            if (!walker.Busy) continue;
            const int at = walker.At;
            const LeanStretch& stretch = table[at];
            const std::uint64_t total = walker.Total + stretch.Advance;
            std::uint16_t& mark = walker.Seen[at];
            const bool firstTime = mark != walker.Tag;
            RunOutcome outcome;
            if (static_cast<std::uint32_t>(total) > leanBound) [[unlikely]] {
                // The run shows chapters up to one past the bound, then is stuck.
                const auto chapters = static_cast<std::uint32_t>(walker.Total);
                if (firstTime)
                    for (std::uint64_t k = 0; k <= leanBound - chapters; ++k)
                        ++tally.Partial[size_t(play.Order[play.StretchStart[size_t(at)] + k])];
                outcome.End = RunEnd::Stuck;
                outcome.Chapters = chapters;
                outcome.Words = walker.Total >> 32;
            } else {
                walker.Total = total;
                visits[at] += firstTime;
                mark = walker.Tag;
                const int move = stretch.In[walker.Draws.BelowOrNone(stretch.Moves)];
                if (move > 0) [[likely]] {
                    walker.At = move;
                    continue;
                }
                if (move == kEndMove) {
                    outcome.End = RunEnd::Ending;
                    outcome.At = play.Order[play.StretchStart[size_t(at)] +
                                            static_cast<std::uint32_t>(stretch.Advance) - 1];
                } else {
                    outcome.End = RunEnd::Broken;
                    outcome.At = -move - 1;
                }
                outcome.Chapters = static_cast<std::uint32_t>(total);
                outcome.Words = total >> 32;
            }
            tally.Count(outcome, walker.Run, samplesKept);
            if (next < last) {
                begin(w);
            } else {
                walker.Busy = false;
                --going;
            }
        }
    }
}

// Runs are played in blocks of this many; threads take blocks in turn
// and the caller hears of progress after each block it plays.
constexpr std::uint64_t kRunsPerBlock = 1024;

// ---- Figures from the graph -------------------------------------------

// The share of readers ending at each chapter, where the reachable part
// has no loops (empty otherwise): chance flows from the first chapter in
// an order where every chapter comes after those leading to it.
std::vector<double> ExactEndShares(const PlayGraph& play) {
    const size_t n = play.Places.size();
    if (n <= 1) return {};
    std::vector<bool> reached(n, false);
    std::vector<int> incoming(n, 0), order{1};
    reached[1] = true;
    for (size_t k = 0; k < order.size(); ++k) {
        const Place& place = play.Places[order[k]];
        for (std::uint32_t m = 0; m < place.Moves; ++m) {
            const int to = play.Moves[place.FirstMove + m];
            if (to <= 0) continue;
            ++incoming[to];
            if (!reached[to]) {
                reached[to] = true;
                order.push_back(to);
            }
        }
    }
    std::vector<double> chance(n, 0.0), ends(n, 0.0);
    chance[1] = 1.0;
    std::vector<int> ready{1};
    size_t taken = 0;
    while (!ready.empty()) {
        const int at = ready.back();
        ready.pop_back();
        ++taken;
        const Place& place = play.Places[at];
        const double each = chance[at] / place.Moves;
        for (std::uint32_t m = 0; m < place.Moves; ++m) {
            const int to = play.Moves[place.FirstMove + m];
            if (to == kEndMove) ends[at] += each;
            if (to <= 0) continue;
            chance[to] += each;
            if (--incoming[to] == 0) ready.push_back(to);
        }
    }
    if (taken != order.size()) return {};  // a loop held some chapters back
    return ends;
}

// The fewest chapters from the first to each chapter, as a chain back.
std::vector<int> CameFromOnShortestWay(const StoryGraph& graph) {
    std::vector<int> cameFrom(graph.Next.size(), -1);
    if (graph.Next.size() <= 1) return cameFrom;
    std::deque<int> pending{1};
    cameFrom[1] = 0;
    while (!pending.empty()) {
        const int at = pending.front();
        pending.pop_front();
        for (int to : graph.Next[at]) {
            if (cameFrom[to] >= 0) continue;
            cameFrom[to] = at;
            pending.push_back(to);
        }
    }
    return cameFrom;
}

std::vector<int> WayTo(const std::vector<int>& cameFrom, int chapter) {
    std::vector<int> way;
    if (cameFrom[chapter] < 0) return way;
    for (int at = chapter; at > 0; at = cameFrom[at]) way.push_back(at);
    std::reverse(way.begin(), way.end());
    return way;
}

// ---- Counting ways -----------------------------------------------------

// A count that stops at cap + 1: anything there means "more than cap".
struct CappedSum {
    std::uint64_t cap;
    std::uint64_t Add(std::uint64_t a, std::uint64_t b) const { return std::min(a + b, cap + 1); }
};

// Steps the walk inside loops may take in all before the count becomes
// a floor: some hundredths of a second.
constexpr std::uint64_t kLoopWalkBudget = 5'000'000;

// A floor of the ways through: ways that go from chapter to later chapter
// inside each part never show one twice.  Parts come out with the parts
// they lead to first, so a part's later chapters are counted before its
// earlier ones.
std::uint64_t WaysInBookOrder(const StoryGraph& graph, const std::vector<std::vector<int>>& next,
                              const LoopParts& loops, const CappedSum& sum) {
    std::vector<std::uint64_t> forward(next.size(), 0);
    for (const std::vector<int>& part : loops.Parts) {
        std::vector<int> members = part;
        std::sort(members.rbegin(), members.rend());
        const int id = loops.PartOf[part.front()];
        for (int c : members) {
            std::uint64_t total = graph.Ending[c] ? 1 : 0;
            for (int to : next[c])
                if (loops.PartOf[to] != id || to > c) total = sum.Add(total, forward[to]);
            forward[c] = total;
        }
    }
    return forward[1];
}

}  // namespace

WaysThrough CountWaysThrough(const StoryGraph& graph, std::uint64_t cap) {
    const int n = static_cast<int>(graph.Next.size());
    if (n <= 1) return {0, true};
    const CappedSum sum{cap};
    const std::vector<std::vector<int>> next = DistinctNext(graph);
    const LoopParts loops = FindLoopParts(next);
    // Past the cap already in book order: no need to walk the loops.
    const std::uint64_t forward = WaysInBookOrder(graph, next, loops, sum);
    if (forward > cap) return {cap, false};

    // Which chapters a way may enter a part at: the first chapter, and
    // those a link from another part leads to.
    std::vector<bool> entry(n, false);
    entry[1] = true;
    for (int i = 1; i < n; ++i)
        for (int to : next[i])
            if (loops.PartOf[to] != loops.PartOf[i]) entry[to] = true;

    // ways[c]: ways from c on, for chapters a way enters a part at.
    // leave[c]: ways that end at c or leave c's part from it.
    std::vector<std::uint64_t> ways(n, 0), leave(n, 0);
    bool exact = true;
    std::uint64_t budget = kLoopWalkBudget;
    std::vector<bool> onWay(n, false);
    std::vector<std::pair<int, size_t>> walk;
    for (const std::vector<int>& part : loops.Parts) {  // parts led to come first
        const int id = loops.PartOf[part.front()];
        for (int c : part) {
            leave[c] = graph.Ending[c] ? 1 : 0;
            for (int to : next[c])
                if (loops.PartOf[to] != id) leave[c] = sum.Add(leave[c], ways[to]);
        }
        if (part.size() == 1) {
            ways[part.front()] = leave[part.front()];
            continue;
        }
        // Inside a loop: every way from the entry that stays in the part
        // and shows no chapter twice, walked one by one.
        for (int start : part) {
            if (!entry[start]) continue;
            std::uint64_t total = leave[start];
            walk.assign(1, {start, 0});
            onWay[start] = true;
            while (!walk.empty() && total <= cap) {
                auto& [at, k] = walk.back();
                if (k == next[at].size()) {
                    onWay[at] = false;
                    walk.pop_back();
                    continue;
                }
                const int to = next[at][k++];
                if (onWay[to] || loops.PartOf[to] != id) continue;
                if (budget == 0) {
                    exact = false;
                    break;
                }
                --budget;
                total = sum.Add(total, leave[to]);
                onWay[to] = true;
                walk.push_back({to, 0});
            }
            for (const auto& step : walk) onWay[step.first] = false;
            walk.clear();
            ways[start] = total;
        }
    }
    if (exact) return {std::min(ways[1], cap), ways[1] <= cap};

    // Both are floors; "more than" one less than the larger is sure.
    const std::uint64_t floor = std::max(ways[1], forward);
    return {floor == 0 ? 0 : std::min(floor - 1, cap), false};
}

std::uint64_t ReadingMinutes(double words) {
    if (words <= 0) return 0;
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(words / 200.0)));
}

std::string PercentText(double share) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", share * 100.0);
    return buffer;
}

PlaytestReport Playtest(const TBook& book, const PlaytestOptions& options) {
    return Playtest(book, BuildStoryGraph(book), options);
}

PlaytestReport Playtest(const TBook& book, const StoryGraph& graph, const PlaytestOptions& options,
                        const PlaytestProgress& progress) {
    PlaytestReport report;
    report.Seed = options.Seed;
    const int n = book.TagCount;
    report.Visits.assign(n + 1, 0);
    if (options.CountWays) report.Ways = CountWaysThrough(graph);
    if (n == 0) return report;

    const LoopParts loops = FindLoopParts(DistinctNext(graph));
    PlayGraph play = BuildPlayGraph(book, graph, loops);
    const std::uint64_t bound = StuckBound(static_cast<std::uint64_t>(n));
    const size_t samplesKept = static_cast<size_t>(std::max(0, options.SamplesPerEnding));
    const std::uint64_t runs = std::min(options.Runs, kMostRuns);

    // Threads take blocks of runs in turn; the caller's thread plays too
    // and alone tells the progress, so a window's progress bar is safe.
    const std::uint64_t blocks = (runs + kRunsPerBlock - 1) / kRunsPerBlock;
    unsigned threads = options.Threads > 0 ? static_cast<unsigned>(options.Threads)
                                           : std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::uint64_t>({threads, blocks, 8}));
    threads = std::max(threads, 1u);
    std::atomic<std::uint64_t> nextBlock{0}, played{0};
    std::atomic<bool> stop{false};
    std::vector<Tally> tallies(
        threads, Tally(static_cast<size_t>(n) + 1, play.Stretches.size(), play.TrapSize.size()));
    const std::vector<LeanStretch> lean = LeanStretches(play, bound);
    auto work = [&](unsigned thread, bool tells) {
        Tally& tally = tallies[thread];
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            const std::uint64_t block = nextBlock.fetch_add(1);
            if (block >= blocks) return;
            const std::uint64_t last = std::min(runs, (block + 1) * kRunsPerBlock);
            if (!lean.empty()) {
                PlayLean(play, lean, options.Seed, block * kRunsPerBlock, last, bound, tally,
                         samplesKept);
                const std::uint64_t done = played.fetch_add(last - block * kRunsPerBlock) +
                                           (last - block * kRunsPerBlock);
                if (tells && progress && !progress(done)) stop = true;
                continue;
            }
            Walker walkers[kWalkers];
            bool busy[kWalkers] = {};
            std::uint64_t next = block * kRunsPerBlock;
            size_t going = 0;
            for (size_t w = 0; w < kWalkers && next < last; ++w, ++going) {
                walkers[w].Start(play, options.Seed, next++, tally.NextTag(w));
                busy[w] = true;
            }
            const size_t stretches = play.Stretches.size();
            StepTables tables[kWalkers];
            for (size_t w = 0; w < kWalkers; ++w)
                tables[w] = {play.Stretches.data(), play.StretchMoves.data(), bound,
                             tally.Seen.data() + w * stretches, tally.Visits.data(),
                             tally.Partial.data()};
            while (going > 0) {
                for (size_t w = 0; w < kWalkers; ++w) {
                    if (!busy[w] || !walkers[w].Step(play, tables[w])) continue;
                    tally.Count(walkers[w].Outcome, walkers[w].Run, samplesKept);
                    if (next < last) {
                        walkers[w].Start(play, options.Seed, next++, tally.NextTag(w));
                    } else {
                        busy[w] = false;
                        --going;
                    }
                }
            }
            const std::uint64_t done = played.fetch_add(last - block * kRunsPerBlock) +
                                       (last - block * kRunsPerBlock);
            if (tells && progress && !progress(done)) stop = true;
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, t, false);
    work(0, true);
    for (std::thread& helper : helpers) helper.join();
    Tally& tally = tallies[0];
    for (unsigned t = 1; t < threads; ++t) tally.Add(tallies[t], samplesKept);

    report.Runs = tally.Runs;
    report.Cancelled = tally.Runs < runs;
    report.Broken = tally.Broken;
    report.Stuck = tally.Stuck;
    for (int c = 1; c <= n; ++c) {
        const std::int32_t trap = play.Places[size_t(c)].Trap;
        report.Visits[c] = std::uint64_t{tally.Visits[size_t(play.StretchOf[c])]} +
                           tally.Partial[c] + (trap >= 0 ? tally.TrappedIn[size_t(trap)] : 0);
    }
    PlaytestLengths& length = report.Length;
    length.Counted = tally.Ended;
    if (tally.Ended > 0) {
        length.MeanChapters = static_cast<double>(tally.Chapters) / static_cast<double>(tally.Ended);
        length.MeanWords = static_cast<double>(tally.Words) / static_cast<double>(tally.Ended);
        length.ShortestChapters = tally.ShortestChapters;
        length.LongestChapters = tally.LongestChapters;
        length.ShortestWords = tally.ShortestWords;
        length.LongestWords = tally.LongestWords;
    }

    const std::vector<double> exact = ExactEndShares(play);
    const std::vector<int> cameFrom = CameFromOnShortestWay(graph);
    for (int i = 1; i <= n; ++i) {
        if (report.Visits[i] == 0) report.NeverVisited.push_back(i);
        if (!graph.Ending[i]) continue;
        PlaytestEnding ending;
        ending.Chapter = i;
        ending.Runs = tally.EndedAt[i];
        if (!exact.empty()) ending.ExactShare = exact[i];
        ending.ShortestWay = WayTo(cameFrom, i);
        for (std::uint64_t sample : tally.Samples[i])
            ending.SampleRuns.push_back(ReplayRun(play, options.Seed, sample, bound));
        report.Endings.push_back(std::move(ending));
    }
    for (size_t k = 0; k < tally.BrokenAt.size(); ++k) {
        if (tally.BrokenAt[k] == 0) continue;
        PlaytestBrokenLink link = play.BrokenLinks[k];
        link.Runs = tally.BrokenAt[k];
        report.BrokenLinks.push_back(std::move(link));
    }
    std::stable_sort(report.BrokenLinks.begin(), report.BrokenLinks.end(),
                     [](const PlaytestBrokenLink& a, const PlaytestBrokenLink& b) {
                         return a.Chapter < b.Chapter;
                     });
    return report;
}

}  // namespace xq
