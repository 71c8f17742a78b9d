/*
 * Checks the geometry of PlaceWindow and KeptWithin on plain Frame values, so no real window is
 * opened. Each table row gives a screen and window sizes together with the exact frame expected
 * back. The comparison and printing operators for Frame let gtest compare whole frames and show a
 * mismatch in readable form.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ui/WindowPlacement.h"

namespace xq::ui {

// Stays outside the unnamed namespace: gtest's templates find it by argument-dependent lookup,
// which does not look in there.
bool operator==(const Frame& a, const Frame& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
}

std::ostream& operator<<(std::ostream& out, const Frame& f) {
    return out << f.Width << "x" << f.Height << " at " << f.Left << "," << f.Top;
}

namespace {

// The main window where it first opens, on a 1280×800 screen.
const Frame kScreen{0, 0, 1280, 800};
const Frame kMain{192, 107, 365, 372};  // right edge 557, bottom 479

struct PlacementCase {
    std::string Why;
    Frame Screen;
    Frame Main;
    // Windows already open besides Main; the placed window should keep clear of these too.
    std::vector<Frame> Shown;
    int Width, Height;
    int SmallestWidth, SmallestHeight;  // the size itself when it is fixed
    Frame Placed;
};

// The expected frames keep a gap of 8 between windows: 557 + 8 = 565 beside kMain, and 107 + 360 +
// 8 = 475 below a window there. On kScreen that leaves 800 - 475 = 325 of the 380 wanted, accepted
// with a smallest height of 1 but not of 340. Half the wanted size is a floor as well: 292 will do
// for 400 but not for 600.
TEST(PlaceWindow, ClearOfTheOtherWindowsAndWithinTheScreen) {
    // clang-format off
    const PlacementCase cases[] = {
        {"beside the main window",
         kScreen, kMain, {}, 640, 360, 1, 1, {565, 107, 640, 360}},
        {"below the window already beside it",
         {0, 0, 1920, 1080}, kMain, {{565, 107, 640, 360}}, 360, 380, 1, 1, {565, 475, 360, 380}},
        {"shrunk into the largest clear place rather than on the window beside it",
         kScreen, kMain, {{565, 107, 640, 360}}, 360, 380, 1, 1, {565, 475, 360, 325}},
        {"not below its smallest size: it covers least instead",
         kScreen, kMain, {{565, 107, 640, 360}}, 360, 380, 200, 340, {0, 420, 360, 380}},
        {"left of a main window at the screen's right edge",
         kScreen, {900, 100, 365, 372}, {}, 640, 360, 1, 1, {252, 100, 640, 360}},
        {"on the main window's screen",
         {1280, 0, 1920, 1080}, {1400, 100, 365, 372}, {}, 640, 360, 1, 1, {1773, 100, 640, 360}},
        {"a larger window shrunk beside the main window",
         {0, 0, 1024, 600}, {0, 0, 365, 372}, {}, 900, 640, 1, 1, {373, 0, 651, 600}},
        {"a window of fixed size covers least where nothing is clear",
         {0, 0, 800, 600}, {0, 0, 400, 300}, {{408, 0, 392, 600}}, 300, 400, 300, 400,
         {100, 200, 300, 400}},
        {"a resizable one shrinks instead",
         {0, 0, 800, 600}, {0, 0, 400, 300}, {{408, 0, 392, 600}}, 300, 400, 1, 1,
         {0, 308, 300, 292}},
        {"never below half its size: it covers least instead",
         {0, 0, 800, 600}, {0, 0, 400, 300}, {{408, 0, 392, 600}}, 300, 600, 1, 1,
         {100, 0, 300, 600}},
        {"a window of fixed size taller than the screen is cut to it",
         {0, 0, 1024, 600}, {0, 0, 365, 372}, {}, 752, 1100, 752, 1100, {272, 0, 752, 600}},
    };
    // clang-format on
    for (const PlacementCase& c : cases)
        EXPECT_EQ(c.Placed, PlaceWindow(c.Screen, c.Main, c.Shown, c.Width, c.Height,
                                        c.SmallestWidth, c.SmallestHeight))
            << c.Why;
}

// Position gives way before size: 1100 + 300 passes 1280, so Left becomes 980. A window larger
// than the screen is cut to it.
TEST(KeptWithin, MovedBackOntoTheScreen) {
    const struct {
        Frame Window;
        Frame Kept;
    } cases[] = {
        {{100, 100, 300, 400}, {100, 100, 300, 400}},
        {{1100, 600, 300, 400}, {980, 400, 300, 400}},
        {{-50, -20, 300, 400}, {0, 0, 300, 400}},
        {{100, 100, 1400, 900}, {0, 0, 1280, 800}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Kept, KeptWithin(kScreen, c.Window)) << c.Window;
}

}  // namespace
}  // namespace xq::ui
