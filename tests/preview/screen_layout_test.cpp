/*
 * Checks the arithmetic that lays out a phone screen: wrapping text, placing a picture, counting
 * screens and choosing a zoom. Each test runs a table of inputs and expected results through one
 * function. Nothing is drawn and no font is needed, because WrapText takes its measuring function
 * as an argument and gets a simple character counter here.
 */
#include <gtest/gtest.h>

#include "preview/ScreenLayout.h"

namespace xq {
namespace {

// One pixel a character, UTF-8 aware: what a fixed font would measure.
int Characters(std::string_view s) {
    int n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: П is D0 9F, and
    // only D0 adds one.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

struct WrapCase {
    const char* Text;
    int Width;
    std::vector<std::string> Lines;
};

TEST(WrapText, BreaksAsAPhoneForm) {
    // A word longer than the line is cut: at width 3, "three" gives "thr" and "ee". Blanks at a
    // break are dropped, while an empty line between two line feeds is kept.
    const WrapCase cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 3, {"one", "two", "thr", "ee"}},
        {"exactly10c", 10, {"exactly10c"}},
        {"a\nb", 10, {"a", "b"}},
        {"a\n\nb", 10, {"a", "", "b"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"ab abcdefgh", 4, {"ab", "abcd", "efgh"}},
        {"word   next", 6, {"word", "next"}},
        {"Привет мир", 6, {"Привет", "мир"}},
        {"Приветствую", 5, {"Приве", "тству", "ю"}},
        {"x", 0, {"x"}},  // a line holds one character at least
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(c.Lines, WrapText(c.Text, c.Width, Characters)) << c.Text << " in " << c.Width;
}

struct PlaceCase {
    int ScreenWidth, Visible, Top, PictureWidth, PictureHeight;
    Rect Target, Source;
};

TEST(PlacePicture, CentresSmallAndClipsLargeFromTheTopLeft) {
    // X is half the room left over, rounded down: (240-96)/2 is 72, and (176-97)/2 is 39. Source
    // and Target have equal sizes, so a large picture is cut, never scaled: 100x500 with 140
    // visible shows its top 140 rows.
    const PlaceCase cases[] = {
        {240, 300, 20, 96, 64, {72, 20, 96, 64}, {0, 0, 96, 64}},
        {240, 300, 20, 240, 64, {0, 20, 240, 64}, {0, 0, 240, 64}},
        {128, 140, 0, 300, 64, {0, 0, 128, 64}, {0, 0, 128, 64}},
        {128, 140, 0, 100, 500, {14, 0, 100, 140}, {0, 0, 100, 140}},
        {176, 100, 5, 400, 400, {0, 5, 176, 100}, {0, 0, 176, 100}},
        {176, 100, 5, 97, 10, {39, 5, 97, 10}, {0, 0, 97, 10}},
    };
    for (const PlaceCase& c : cases) {
        const PicturePlacement p =
            PlacePicture(c.ScreenWidth, c.Visible, c.Top, c.PictureWidth, c.PictureHeight);
        const std::string what = std::to_string(c.PictureWidth) + "x" +
                                 std::to_string(c.PictureHeight) + " on " +
                                 std::to_string(c.ScreenWidth);
        EXPECT_EQ(c.Target.X, p.Target.X) << what;
        EXPECT_EQ(c.Target.Y, p.Target.Y) << what;
        EXPECT_EQ(c.Target.Width, p.Target.Width) << what;
        EXPECT_EQ(c.Target.Height, p.Target.Height) << what;
        EXPECT_EQ(c.Source.X, p.Source.X) << what;
        EXPECT_EQ(c.Source.Y, p.Source.Y) << what;
        EXPECT_EQ(c.Source.Width, p.Source.Width) << what;
        EXPECT_EQ(c.Source.Height, p.Source.Height) << what;
    }
}

TEST(ScreensLong, CountsScreensStartedAtLeastOne) {
    // A part of a screen counts as a whole one: 560 is two screens of 280, 561 is three. Empty
    // content and a form of height 0 both give 1.
    const struct {
        int Content, Form, Screens;
    } cases[] = {{0, 280, 1},   {280, 280, 1}, {281, 280, 2},
                 {560, 280, 2}, {561, 280, 3}, {1000, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.Screens, ScreensLong(c.Content, c.Form)) << c.Content << " in " << c.Form;
}

// A 240×320 phone with 100×150 around it: 1× needs 340×470, 2× 580×790,
// 3× 820×1110.
TEST(FittingZoom, TheLargestThatFitsTheRoom) {
    const struct {
        int Wanted;
        Extent Room;
        int Zoom;
    } cases[] = {
        {3, {1920, 1200}, 3},  // room for all
        {3, {1280, 800}, 2},   // the 3× window is taller than the screen
        {3, {1280, 789}, 1},   // one pixel short of 2×
        {3, {579, 1200}, 1},   // too narrow for 2×
        {2, {1920, 1200}, 2},  // never more than asked
        {3, {200, 200}, 1},    // nothing fits: the smallest
        {0, {1920, 1200}, 1},  // no zoom asked: 1×
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Zoom, FittingZoom(c.Wanted, {240, 320}, {100, 150}, c.Room))
            << c.Wanted << " in " << c.Room.Width << "x" << c.Room.Height;
}

}  // namespace
}  // namespace xq
