#include "ui/WindowPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace xq::ui {
namespace {

constexpr int kGap = 8;  // between windows side by side

long long Area(int width, int height) { return static_cast<long long>(width) * height; }

long long Covered(const Frame& a, const Frame& b) {
    const int width = std::min(a.Right(), b.Right()) - std::max(a.Left, b.Left);
    const int height = std::min(a.Bottom(), b.Bottom()) - std::max(a.Top, b.Top);
    return width > 0 && height > 0 ? Area(width, height) : 0;
}

long long Covered(const Frame& window, const std::vector<Frame>& others) {
    long long covered = 0;
    for (const Frame& other : others) covered += Covered(window, other);
    return covered;
}

bool Within(const Frame& screen, const Frame& window) {
    return window.Left >= screen.Left && window.Top >= screen.Top &&
           window.Right() <= screen.Right() && window.Bottom() <= screen.Bottom();
}

// How far a place is from where the window would best open.
int Distance(const Frame& window, int left, int top) {
    return std::abs(window.Left - left) + std::abs(window.Top - top);
}

// Places of a whole window against the screen's edges and beside, above
// or below the other windows; the nearest of those covering least.
Frame LeastCovering(const Frame& screen, const std::vector<Frame>& others, int width, int height,
                    int bestLeft, int bestTop) {
    std::vector<int> lefts{screen.Left, screen.Right() - width};
    std::vector<int> tops{screen.Top, screen.Bottom() - height};
    for (const Frame& o : others) {
        lefts.insert(lefts.end(), {o.Left, o.Right() + kGap, o.Left - kGap - width});
        tops.insert(tops.end(), {o.Top, o.Bottom() + kGap, o.Top - kGap - height});
    }
    Frame best{screen.Left, screen.Top, width, height};
    long long bestCovered = -1;
    for (int left : lefts)
        for (int top : tops) {
            const Frame place{left, top, width, height};
            if (!Within(screen, place)) continue;
            const long long covered = Covered(place, others);
            if (bestCovered < 0 || covered < bestCovered ||
                (covered == bestCovered &&
                 Distance(place, bestLeft, bestTop) < Distance(best, bestLeft, bestTop))) {
                best = place;
                bestCovered = covered;
            }
        }
    return best;
}

// The window from this corner, cut back to the screen and short of every
// other window, keeping what it can of its area; none when it would become
// smaller than the smallest.
std::optional<Frame> ClearFrom(const Frame& screen, const std::vector<Frame>& others, int left,
                               int top, int width, int height, int smallestWidth,
                               int smallestHeight) {
    if (left < screen.Left || top < screen.Top) return std::nullopt;
    Frame place{left, top, std::min(width, screen.Right() - left),
                std::min(height, screen.Bottom() - top)};
    for (const Frame& o : others) {
        if (Covered(place, o) == 0) continue;
        const int narrower = o.Left - kGap - left;
        const int shorter = o.Top - kGap - top;
        const bool canNarrow = narrower >= smallestWidth;
        const bool canShorten = shorter >= smallestHeight;
        if (canNarrow &&
            (!canShorten || Area(narrower, place.Height) >= Area(place.Width, shorter)))
            place.Width = narrower;
        else if (canShorten)
            place.Height = shorter;
        else
            return std::nullopt;  // the other window covers the corner
    }
    if (place.Width < smallestWidth || place.Height < smallestHeight) return std::nullopt;
    return place;
}

// The largest clear place for a window that may shrink, from the corners
// the screen and the other windows leave.
std::optional<Frame> LargestClear(const Frame& screen, const std::vector<Frame>& others, int width,
                                  int height, int smallestWidth, int smallestHeight, int bestLeft,
                                  int bestTop) {
    std::vector<int> lefts{screen.Left};
    std::vector<int> tops{screen.Top};
    for (const Frame& o : others) {
        lefts.push_back(o.Right() + kGap);
        tops.insert(tops.end(), {o.Top, o.Bottom() + kGap});
    }
    std::optional<Frame> best;
    for (int left : lefts)
        for (int top : tops) {
            const std::optional<Frame> place =
                ClearFrom(screen, others, left, top, width, height, smallestWidth, smallestHeight);
            if (!place) continue;
            const long long area = Area(place->Width, place->Height);
            const long long bestArea = best ? Area(best->Width, best->Height) : -1;
            if (area > bestArea || (area == bestArea && Distance(*place, bestLeft, bestTop) <
                                                            Distance(*best, bestLeft, bestTop)))
                best = place;
        }
    return best;
}

}  // namespace

Frame PlaceWindow(const Frame& screen, const Frame& main, const std::vector<Frame>& shown,
                  int width, int height, int smallestWidth, int smallestHeight) {
    width = std::min(width, screen.Width);
    height = std::min(height, screen.Height);
    std::vector<Frame> others{main};
    others.insert(others.end(), shown.begin(), shown.end());
    const int bestLeft = main.Right() + kGap;
    const int bestTop = main.Top;
    const Frame whole = LeastCovering(screen, others, width, height, bestLeft, bestTop);
    if (Covered(whole, others) == 0) return whole;
    // Half its size at least: smaller, a list or a table is of little use.
    smallestWidth = std::max(smallestWidth, (width + 1) / 2);
    smallestHeight = std::max(smallestHeight, (height + 1) / 2);
    if (smallestWidth >= width && smallestHeight >= height) return whole;
    return LargestClear(screen, others, width, height, smallestWidth, smallestHeight, bestLeft,
                        bestTop)
        .value_or(whole);
}

Frame KeptWithin(const Frame& screen, const Frame& window) {
    const int width = std::min(window.Width, screen.Width);
    const int height = std::min(window.Height, screen.Height);
    return {std::clamp(window.Left, screen.Left, screen.Right() - width),
            std::clamp(window.Top, screen.Top, screen.Bottom() - height), width, height};
}

}  // namespace xq::ui
