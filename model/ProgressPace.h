#pragma once

#include <chrono>
#include <optional>

namespace xq {

// The share of a run done, 0 to 100, as a progress bar shows it; 0 while
// the run's length is unknown.
int ProgressPercent(int position, int max);

// Which steps of a run a progress bar draws.  A big book packs thousands
// of chapters a second, and drawing a step costs more than packing it: a
// step is drawn when the bar would show another percent and the last
// drawing is at least kInterval old.  The first and last steps (0 and
// the maximum) are always drawn, so that the bar starts and ends true.
class ProgressPace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{50};

    // A run of `max` steps starts; none of its steps is drawn yet.
    void Restart(int max);
    // True when the step is to be drawn now; it then counts as drawn.
    bool Due(int position, Clock::time_point now = Clock::now());

private:
    int max_ = 0;
    std::optional<int> drawn_;                  // the step last drawn in this run
    std::optional<Clock::time_point> drawnAt_;  // when the bar was last drawn
};

}  // namespace xq
