#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xq {

// A choice of a question chapter as the author writes it into the text:
// [[caption->target]] (the rightmost "->" splits) or [[target]].  Links
// never span lines; caption and target are trimmed, and an empty caption
// shows the target.  The target stays as written in the project file
// ("road\fork"); StoredId gives the id it names.  Windows-1251 text, like
// the chapter table.
struct ChoiceLink {
    std::string Caption;
    std::string Target;
};

// What a text holds: its links, and markup the phone would show as plain
// text although the author likely meant a link ("[[" without "]]" on its
// line, "[[caption->]]").
struct LinkScan {
    std::vector<ChoiceLink> Links;
    std::vector<std::string> Suspicious;  // the markup as written
};

LinkScan ScanChoiceLinks(std::string_view text);

// Where each piece of link markup stands in a text, as byte offsets; the
// one walk behind ScanChoiceLinks, rename and the reader's question text,
// so what the editor lights is what the phone takes as a link.  The markup
// is ASCII: Windows-1251 and UTF-8 text scan alike.
struct LinkSpan {
    size_t Start = 0, End = 0;                // the whole [[...]]
    size_t CaptionStart = 0, CaptionEnd = 0;  // trimmed; empty for [[target]] and [[->target]]
    size_t ArrowStart = 0, ArrowEnd = 0;      // the rightmost "->"; empty without one
    size_t TargetStart = 0, TargetEnd = 0;    // trimmed target as written
    // Markup the reader shows as plain text: "[[" without "]]" on its line
    // (the span runs to the line's end), or no target ("[[x->]]", "[[ ]]").
    bool Plain = false;
};

std::vector<LinkSpan> ScanLinkSpans(std::string_view text);

// The text as the reader shows it above a question's choices: a line that
// holds nothing but links (and blanks) is dropped, a link inside a
// sentence leaves its caption, markup that names no target stays as written.
std::string ShownQuestionText(std::string_view text);

// The text with the target of each link that rename gives a new written
// form for replaced by it; everything else, blanks around a target
// included, stays as written.  count, when given, gets the number replaced.
std::string RewriteChoiceTargets(
    std::string_view text,
    const std::function<std::optional<std::string>(std::string_view target)>& rename,
    int* count = nullptr);

}  // namespace xq
