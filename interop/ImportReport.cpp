#include "interop/ImportReport.h"

#include <algorithm>
#include <cstdio>

#include "platform/Encoding.h"

namespace xq {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    out += text;
}

// Characters of printable UTF-8 text (every byte of it starts or continues one).
std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The byte where character `chars` of printable UTF-8 text starts.
std::size_t ByteOfChar(std::string_view s, std::size_t chars) {
    std::size_t i = 0;
    for (std::size_t n = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) break;
    return i;
}

// A stretch of a loss: the system's own words, or what it quotes of the
// story or of the package between double quotes or in parentheses.
struct Stretch {
    std::string Text;
    bool Quoted = false;
    std::size_t Chars = 0;
};

std::vector<Stretch> Stretches(std::string_view line) {
    constexpr std::size_t npos = std::string_view::npos;
    // The ")" of each "(", found in one pass.
    std::vector<std::size_t> closeOf(line.size(), npos), open;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '(') {
            open.push_back(i);
        } else if (line[i] == ')' && !open.empty()) {
            closeOf[open.back()] = i;
            open.pop_back();
        }
    std::vector<Stretch> out;
    std::size_t plainFrom = 0;
    const auto add = [&](std::size_t from, std::size_t to, bool quoted) {
        if (to > from) out.push_back({std::string(line.substr(from, to - from)), quoted, 0});
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const std::size_t close = line[i] == '"' ? line.find('"', i + 1) : closeOf[i];
        if (close == npos) continue;
        add(plainFrom, i + 1, false);
        add(i + 1, close, true);
        plainFrom = i = close;
    }
    add(plainFrom, line.size(), false);
    for (Stretch& s : out) s.Chars = CharCount(s.Text);
    return out;
}

// A quoted stretch cut to `chars` characters, its start and its end kept.
std::string CutMiddle(const std::string& text, std::size_t chars) {
    const std::size_t keep = chars - 1;  // the ellipsis takes one place
    const std::size_t tail = keep / 3, head = keep - tail;
    const std::size_t total = CharCount(text);
    return text.substr(0, ByteOfChar(text, head)) + "…" +
           text.substr(ByteOfChar(text, total - tail));
}

// A loss line of at most about maxChars characters: its quoted stretches
// are cut to one length, the longest first, each to no fewer than a few
// characters, so that what the system says, to its end, stays whole.  A
// loss with too little quoted to cut is cut at its end.
std::string ShortenedLoss(const std::string& line, std::size_t maxChars) {
    constexpr std::size_t kFewest = 12;
    std::vector<Stretch> stretches = Stretches(line);
    std::size_t plain = 0, longest = 0, total = 0;
    for (const Stretch& s : stretches) {
        total += s.Chars;
        if (s.Quoted)
            longest = std::max(longest, s.Chars);
        else
            plain += s.Chars;
    }
    if (total <= maxChars) return line;
    const auto lengthAt = [&](std::size_t cap) {
        std::size_t n = plain;
        for (const Stretch& s : stretches)
            if (s.Quoted) n += std::min(s.Chars, cap);
        return n;
    };
    // The longest cut that fits, by halves: the length grows with the cut.
    std::size_t low = kFewest, high = std::max(longest, kFewest);
    while (low < high) {
        const std::size_t mid = low + (high - low + 1) / 2;
        if (lengthAt(mid) <= maxChars)
            low = mid;
        else
            high = mid - 1;
    }
    const std::size_t cap = low;
    std::string out;
    for (const Stretch& s : stretches)
        out += s.Quoted && s.Chars > cap ? CutMiddle(s.Text, cap) : s.Text;
    if (CharCount(out) <= maxChars) return out;
    return out.substr(0, ByteOfChar(out, maxChars)) + "…";
}

}  // namespace

std::string PrintableText(std::string_view utf8, std::size_t maxChars) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++chars) {
        if (maxChars > 0 && chars == maxChars) {
            out += "…";
            break;
        }
        const std::size_t n = Utf8SequenceLength(utf8, i);
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // U+0080..U+009F, the C1 controls, are C2 80..C2 9F in UTF-8.
        const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
        if (n == 1 && c == '\n') {
            out += "\\n";
        } else if (n == 1 && c == '\t') {
            out += "\\t";
        } else if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F))) {
            AppendHex(out, c);
        } else if (c1) {
            AppendHex(out, static_cast<unsigned char>(utf8[i + 1]));
        } else {
            out.append(utf8, i, n);
        }
        i += n == 0 ? 1 : n;
    }
    return out;
}

std::vector<std::string> ImportReportLines(const ImportedStory& story) {
    std::vector<std::string> lines;
    lines.reserve(story.Losses.size());
    for (const ImportedStory::Loss& loss : story.Losses)
        lines.push_back((loss.Passage.empty() ? std::string("(unnamed passage)")
                                              : PrintableText(loss.Passage, kReportNameChars)) +
                        ": " + ShortenedLoss(PrintableText(loss.What), kReportWhatChars));
    return lines;
}

}  // namespace xq
