/*
 * Works out how text, pictures and zoom fit a phone's screen, in pixels and without drawing
 * anything. WrapText cuts the text at line feeds and hands each piece to WrapParagraph, which
 * appends its finished lines to one shared vector; widths come from the caller's measure function.
 * The other functions are plain arithmetic, and no state is kept between calls.
 */
#include "preview/ScreenLayout.h"

#include <algorithm>

namespace xq {
namespace {

// Length of the UTF-8 character starting at s[i].
size_t CharLength(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // A stray continuation byte counts as one character, and the cap below keeps a sequence cut
    // short from reaching past the end.
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, s.size() - i);
}

void WrapParagraph(std::string_view line, int width, const TextWidth& measure,
                   std::vector<std::string>& out) {
    std::string current;
    size_t i = 0;
    auto flush = [&] {
        while (!current.empty() && current.back() == ' ') current.pop_back();
        out.push_back(std::move(current));
        current.clear();
    };
    while (i < line.size()) {
        if (line[i] == ' ') {
            if (!current.empty()) current += ' ';
            ++i;
            continue;
        }
        size_t end = line.find(' ', i);
        if (end == std::string_view::npos) end = line.size();
        std::string_view word = line.substr(i, end - i);
        std::string candidate = current + std::string(word);
        if (measure(candidate) <= width) {
            current = std::move(candidate);
            i = end;
            continue;
        }
        if (!current.empty()) {
            flush();
            continue;  // the word starts the next line
        }
        // A word wider than a line: as many characters as fit, one at least.
        size_t at = i;
        while (at < end) {
            const size_t n = CharLength(line, at);
            std::string longer = current + std::string(line.substr(at, n));
            if (measure(longer) > width && !current.empty()) break;
            current = std::move(longer);
            at += n;
        }
        i = at;
        // The rest of the word goes round the outer loop as a word of its own, so its last piece
        // can share a line with what follows.
        if (i < end) flush();
    }
    flush();
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width, const TextWidth& measure) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    // The <= lets a final line feed give an empty last line: "a\n" yields "a" and "".
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        WrapParagraph(text.substr(start, end - start), width, measure, lines);
        start = end + 1;
    }
    return lines;
}

PicturePlacement PlacePicture(int screenWidth, int visibleHeight, int top, int pictureWidth,
                              int pictureHeight) {
    PicturePlacement p;
    const int w = std::min(pictureWidth, screenWidth);
    const int h = std::min(pictureHeight, std::max(visibleHeight, 0));
    p.Source = {0, 0, w, h};
    p.Target = {(screenWidth - w) / 2, top, w, h};
    return p;
}

// Steps down from wanted: for a 240x320 phone with 20x100 around it and 800x1000 of room, 4 is too
// wide (980), 3 is too high (1060) and 2 fits at 500x740.
int FittingZoom(int wanted, PhoneModel phone, Extent around, Extent room) {
    int zoom = std::max(wanted, 1);
    while (zoom > 1 && (around.Width + zoom * phone.Width > room.Width ||
                        around.Height + zoom * phone.Height > room.Height))
        --zoom;
    return zoom;
}

int ScreensLong(int contentHeight, int formHeight) {
    if (formHeight <= 0 || contentHeight <= formHeight) return 1;
    // Rounds up: 700 over 320 gives 1019 / 320 = 3, while an exact 640 gives 2.
    return (contentHeight + formHeight - 1) / formHeight;
}

}  // namespace xq
