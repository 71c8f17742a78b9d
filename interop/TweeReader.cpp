/*
 * Turns Twee text into a RawStory in one pass over its lines. ReadTwee collects a body until the
 * next line that starts with "::", then hands it with its parsed header to AddPassage, which files
 * it as the title, the story data, a passage or a loss. ReadHeader moves a single position through
 * name, tags and metadata, so these are recognised in that order. Problems met on the way travel
 * with the header until AddPassage enters them in the story's Losses.
 */
#include <string>

#include "interop/Json.h"
#include "interop/TwineStory.h"

namespace xq {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Up to an unescaped stop character (or the end); "\x" reads as "x".
std::string ReadEscaped(std::string_view h, std::size_t& pos, std::string_view stops) {
    std::string out;
    while (pos < h.size()) {
        const char c = h[pos];
        // A backslash that is the last character has nothing to escape and is kept as itself.
        if (c == '\\' && pos + 1 < h.size()) {
            out += h[pos + 1];
            pos += 2;
        } else if (stops.find(c) != std::string_view::npos) {
            // The stop character stays unread at pos, so the caller can tell a closed list from
            // one that ran to the end of the line.
            break;
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

std::string TrimBlanks(std::string s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The name up to "[" or "{", blanks around it dropped unless escaped:
// Twine writes a name's own outer spaces as "\ ".
std::string ReadName(std::string_view h, std::size_t& pos) {
    while (pos < h.size() && IsBlank(h[pos])) ++pos;
    std::string out;
    std::size_t kept = 0;  // the length up to the last escaped character
    while (pos < h.size() && h[pos] != '[' && h[pos] != '{') {
        if (h[pos] == '\\' && pos + 1 < h.size()) {
            out += h[pos + 1];
            pos += 2;
            kept = out.size();
        } else {
            out += h[pos++];
        }
    }
    // The trim stops at kept: "Cave", an escaped space and a plain space give six characters with
    // kept at 5, so the plain space goes and the escaped one stays.
    std::size_t end = out.size();
    while (end > kept && IsBlank(out[end - 1])) --end;
    out.resize(end);
    return out;
}

struct Header {
    std::string Name;
    std::vector<std::string> Tags;
    std::string Metadata;  // the JSON as written, empty when none
    std::vector<std::string> Problems;
};

Header ReadHeader(std::string_view h) {
    Header header;
    std::size_t pos = 0;
    header.Name = ReadName(h, pos);
    if (pos < h.size() && h[pos] == '[') {
        ++pos;
        const std::string tags = ReadEscaped(h, pos, "]");
        if (pos < h.size())
            ++pos;
        else
            header.Problems.push_back("the tag list has no closing \"]\"");
        std::string tag;
        // The blank added at the end flushes the last tag; the test for an empty tag lets doubled
        // blanks pass without making one.
        for (char c : tags + ' ') {
            if (IsBlank(c)) {
                if (!tag.empty()) header.Tags.push_back(tag);
                tag.clear();
            } else {
                tag += c;
            }
        }
        while (pos < h.size() && IsBlank(h[pos])) ++pos;
    }
    if (pos < h.size() && h[pos] == '{') {
        // Metadata takes the rest of the line unparsed; whether it is a JSON object shows in
        // AddPassage.
        header.Metadata = TrimBlanks(std::string(h.substr(pos)));
    } else if (pos < h.size()) {
        header.Problems.push_back("text after the name was dropped: " + std::string(h.substr(pos)));
    }
    return header;
}

bool HasTag(const std::vector<std::string>& tags, std::string_view tag) {
    for (const std::string& t : tags)
        if (t == tag) return true;
    return false;
}

void AddPassage(RawStory& story, Header header, std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const auto lose = [&](std::string what) {
        story.Losses.push_back({header.Name, std::move(what)});
    };
    // Told before the passage is sorted, so header problems of title, data and skipped passages
    // are reported too.
    for (std::string& p : header.Problems) lose(std::move(p));
    if (header.Name == "StoryTitle") {
        // Assigned, not appended: a second StoryTitle replaces the first.
        story.Title = TrimBlanks(text);
        return;
    }
    if (header.Name == "StoryData") {
        if (!ReadJsonStrings(text, story.Data))
            lose("StoryData is not a JSON object and was ignored");
        return;
    }
    if (HasTag(header.Tags, "script") || HasTag(header.Tags, "stylesheet")) {
        lose(std::string("skipped: a ") +
             (HasTag(header.Tags, "script") ? "script" : "stylesheet") +
             " passage (code the phone cannot run)");
        return;
    }
    RawPassage passage;
    passage.Name = header.Name;  // still named by the losses below
    passage.Tags = std::move(header.Tags);
    if (!header.Metadata.empty() && !ReadJsonStrings(header.Metadata, passage.Metadata))
        lose("metadata dropped (not a JSON object): " + header.Metadata);
    passage.Text = std::move(text);
    story.Passages.push_back(std::move(passage));
}

}  // namespace

RawStory ReadTwee(std::string_view text) {
    text = WithoutBom(text);
    RawStory story;
    bool inPassage = false;
    Header header;
    std::string body;
    std::string before;  // anything ahead of the first header
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // After a last line without a newline this is size + 1, which still ends the loop.
        start = end + 1;
        if (line.substr(0, 2) == "::") {
            // The next header closes the passage before it. Header and body are moved from here,
            // so both must be set afresh below before they are used again.
            if (inPassage) AddPassage(story, std::move(header), std::move(body));
            header = ReadHeader(line.substr(2));
            body.clear();
            inPassage = true;
            continue;
        }
        if (!inPassage) {
            if (line.find_first_not_of(" \t") != std::string_view::npos)
                before.append(line) += '\n';
            continue;
        }
        // "\::", "\\::", ...: the export's escape of a line that reads as a header.
        const std::size_t escapes = line.find_first_not_of('\\');
        // One backslash is removed, so "\\::" becomes "\::" and "\::" becomes "::". A line of
        // nothing but backslashes, or with other text behind them, stays as it is.
        if (escapes > 0 && escapes != std::string_view::npos && line.compare(escapes, 2, "::") == 0)
            line.remove_prefix(1);
        body.append(line) += '\n';
    }
    // No header follows the last passage to close it, so it is added here; with no header at all
    // there is nothing to add.
    if (inPassage) AddPassage(story, std::move(header), std::move(body));
    // Put in front because this text came first in the file, while the passages' losses are
    // already listed.
    if (!before.empty())
        story.Losses.insert(story.Losses.begin(), {"(before the first passage)",
                                                   "text outside any passage dropped: " + before});
    // Looked up after the whole text is read, since StoryData may stand anywhere in it. Without a
    // "start" member Start stays empty.
    const auto start = story.Data.find("start");
    if (start != story.Data.end()) story.Start = start->second;
    return story;
}

}  // namespace xq
