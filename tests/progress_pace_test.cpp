// Which steps of a long run the progress bar draws.

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "model/ProgressPace.h"

namespace xq {
namespace {

using std::chrono::milliseconds;

// The steps drawn of a run of `max` steps, each given as (position, ms
// after the start).
std::vector<int> Drawn(int max, const std::vector<std::pair<int, int>>& steps) {
    const ProgressPace::Clock::time_point start{};
    ProgressPace pace;
    pace.Restart(max);
    std::vector<int> drawn;
    for (const auto& [position, ms] : steps)
        if (pace.Due(position, start + milliseconds(ms))) drawn.push_back(position);
    return drawn;
}

// Steps from..to, one every `msEach` ms counted from the start.
std::vector<std::pair<int, int>> Steps(int from, int to, double msEach) {
    std::vector<std::pair<int, int>> steps;
    for (int i = from; i <= to; ++i) steps.emplace_back(i, static_cast<int>(i * msEach));
    return steps;
}

std::vector<int> Every(int from, int to, int by) {
    std::vector<int> positions;
    for (int i = from; i <= to; i += by) positions.push_back(i);
    return positions;
}

TEST(ProgressPace, DrawsFewStepsOfALongRun) {
    const struct {
        const char* name;
        int max;
        std::vector<std::pair<int, int>> steps;
        std::vector<int> drawn;
    } cases[] = {
        {"a run quicker than the interval: its ends", 10000, Steps(0, 10000, 0.001), {0, 10000}},
        {"a run of a second: a step every interval", 1000, Steps(0, 1000, 1), Every(0, 1000, 50)},
        {"slow steps: only those that change the percent",
         10000,
         Steps(0, 300, 100),
         {0, 100, 200, 300}},
        {"a step again: drawn once", 10, {{0, 0}, {0, 100}, {10, 200}, {10, 300}}, {0, 10}},
        {"the last step at once, however soon", 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {0, 3}},
        {"past the ends: drawn as the ends", 10, {{-1, 0}, {5, 1}, {12, 2}}, {-1, 12}},
        {"no steps known yet: every step an end", 0, {{0, 0}, {1, 1}, {2, 2}}, {0, 1, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(Drawn(c.max, c.steps), c.drawn) << c.name;
}

// A run starts with the bar at 0, then learns its length: the bar is
// drawn again an interval after that first drawing, not at once.
TEST(ProgressPace, RestartKeepsTheLastDrawingsTime) {
    const ProgressPace::Clock::time_point start{};
    ProgressPace pace;
    pace.Restart(100);
    ASSERT_TRUE(pace.Due(100, start));
    EXPECT_TRUE(pace.Due(0, start + milliseconds(1)));  // the next run's start
    pace.Restart(1000);
    EXPECT_FALSE(pace.Due(20, start + milliseconds(2)));
    EXPECT_TRUE(pace.Due(30, start + milliseconds(1 + ProgressPace::kInterval.count())));
    EXPECT_TRUE(pace.Due(1000, start + milliseconds(52)));
}

TEST(ProgressPace, Percent) {
    const struct {
        int position, max, percent;
    } cases[] = {
        {0, 0, 0},       {5, 0, 0},  {-3, 10, 0}, {5, 10, 50},
        {15, 10, 100},   {1, 3, 33}, {2, 3, 66},  {2000000000, 2000000000, 100},
        {999, 1000, 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressPercent(c.position, c.max), c.percent) << c.position << " of " << c.max;
}

}  // namespace
}  // namespace xq
