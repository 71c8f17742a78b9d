#pragma once

#include <vector>

// Where windows open on the desktop.  No Qt: the windows pass their
// rectangles in, so that the rule is tested on plain numbers.
namespace xq::ui {

// A window's frame on the desktop, or a screen's available area, in pixels.
struct Frame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }  // just past the frame
    int Bottom() const { return Top + Height; }
};

// Where a window first opens, frame and all, on `screen` (its available
// area): within it, shrunk to it when larger, and clear of the main window
// and of the windows `shown`, as near as it can be to the main window's
// right.  Where no clear place takes the whole window, one that can shrink
// (its smallest size is less than its size) does so, to half its size at
// most, into the largest clear place; failing that, a window keeps its size
// and covers as little as it can.
Frame PlaceWindow(const Frame& screen, const Frame& main, const std::vector<Frame>& shown,
                  int width, int height, int smallestWidth, int smallestHeight);

// The frame moved, and shrunk if it must be, to lie within the screen.
Frame KeptWithin(const Frame& screen, const Frame& window);

}  // namespace xq::ui
