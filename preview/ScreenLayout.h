#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xq {

// The phones the preview offers, by their screen size in pixels.
struct PhoneModel {
    int Width;
    int Height;
};
inline constexpr PhoneModel kPhoneModels[] = {{240, 320}, {176, 220}, {176, 208}, {128, 160}};

// The width in pixels of a piece of UTF-8 text in the phone's font.
using TextWidth = std::function<int(std::string_view)>;

// Wraps UTF-8 text into lines no wider than `width`, as a phone's form
// does: at the line feeds, between words where it can, inside a word
// longer than a line where it must.  Spaces at a break are dropped.
std::vector<std::string> WrapText(std::string_view text, int width, const TextWidth& measure);

struct Rect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// A picture on a screen `screenWidth` wide, its top at `top`: centred when
// it is narrower, and cut to the screen from its top-left corner when it is
// wider or taller than the visible height (Target; Source is the part of
// the picture drawn).
struct PicturePlacement {
    Rect Target;
    Rect Source;
};
PicturePlacement PlacePicture(int screenWidth, int visibleHeight, int top, int pictureWidth,
                              int pictureHeight);

struct Extent {
    int Width = 0, Height = 0;
};

// The largest zoom, `wanted` at most, at which the phone's screen and
// `around` it (the bezel, the window's controls and frame) fit in `room`;
// 1 when even that does not fit.
int FittingZoom(int wanted, PhoneModel phone, Extent around, Extent room);

// How many screens a form of `contentHeight` pixels takes on a screen whose
// form area is `formHeight` high; one at least.
int ScreensLong(int contentHeight, int formHeight);

}  // namespace xq
