/*
 * Works out the percentage of a run and decides which of its steps are worth drawing.
 */
#include "model/ProgressPace.h"

#include <algorithm>

namespace xq {

int ProgressPercent(int position, int max) {
    if (max <= 0) return 0;
    // Multiplying as long long avoids overflow; 7 of 9 gives 700 / 9 = 77.
    return static_cast<int>(100LL * std::clamp(position, 0, max) / max);
}

void ProgressPace::Restart(int max) {
    max_ = max;
    // drawnAt_ stays, so kInterval also holds across runs.
    drawn_.reset();
}

bool ProgressPace::Due(int position, Clock::time_point now) {
    if (drawn_ == position) return false;
    const bool end = position <= 0 || position >= max_;
    if (!end) {
        if (drawn_ && ProgressPercent(*drawn_, max_) == ProgressPercent(position, max_))
            return false;
        if (drawnAt_ && now - *drawnAt_ < kInterval) return false;
    }
    drawn_ = position;
    drawnAt_ = now;
    return true;
}

}  // namespace xq
