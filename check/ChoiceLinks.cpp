#include "check/ChoiceLinks.h"

#include <tuple>
#include <utility>

namespace xq {
namespace {

constexpr std::string_view kOpen = "[[";
constexpr std::string_view kClose = "]]";
constexpr std::string_view kArrow = "->";

// As the reader trims: every byte up to the space counts as white space.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The part [start, end) of text without blanks at either end.
std::pair<size_t, size_t> TrimmedRange(std::string_view text, size_t start, size_t end) {
    while (start < end && Blank(text[start])) ++start;
    while (end > start && Blank(text[end - 1])) --end;
    return {start, end};
}

// The spans of the line [lineStart, lineEnd) of text: links never span
// lines, the first "]]" after "[[" closes, the rightmost "->" splits.
void ScanLine(std::string_view text, size_t lineStart, size_t lineEnd,
              std::vector<LinkSpan>& spans) {
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    for (size_t from = 0;;) {
        const size_t open = line.find(kOpen, from);
        if (open == std::string_view::npos) return;
        LinkSpan span;
        span.Start = lineStart + open;
        const size_t close = line.find(kClose, open + kOpen.size());
        if (close == std::string_view::npos) {
            span.End = lineEnd;
            span.CaptionStart = span.CaptionEnd = span.ArrowStart = span.ArrowEnd =
                span.TargetStart = span.TargetEnd = lineEnd;
            span.Plain = true;
            spans.push_back(span);
            return;
        }
        const size_t innerStart = open + kOpen.size();
        span.End = lineStart + close + kClose.size();
        const size_t arrow = line.substr(innerStart, close - innerStart).rfind(kArrow);
        size_t targetFrom = innerStart;
        if (arrow == std::string_view::npos) {
            span.ArrowStart = span.ArrowEnd = lineStart + innerStart;
        } else {
            span.ArrowStart = lineStart + innerStart + arrow;
            span.ArrowEnd = span.ArrowStart + kArrow.size();
            targetFrom = innerStart + arrow + kArrow.size();
        }
        std::tie(span.TargetStart, span.TargetEnd) =
            TrimmedRange(text, lineStart + targetFrom, lineStart + close);
        if (arrow == std::string_view::npos)
            span.CaptionStart = span.CaptionEnd = span.TargetStart;
        else
            std::tie(span.CaptionStart, span.CaptionEnd) =
                TrimmedRange(text, lineStart + innerStart, span.ArrowStart);
        span.Plain = span.TargetStart == span.TargetEnd;
        spans.push_back(span);
        from = close + kClose.size();
    }
}

// Each line of text as (start, end), the line break left out.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        visit(start, end);
        start = end + 1;
    }
}

std::string_view Piece(std::string_view text, size_t start, size_t end) {
    return text.substr(start, end - start);
}

// What the reader shows for a span: a link's caption (its target when
// the caption is empty), plain markup as written.
std::string_view ShownPart(std::string_view text, const LinkSpan& span) {
    if (span.Plain) return Piece(text, span.Start, span.End);
    if (span.CaptionStart == span.CaptionEnd) return Piece(text, span.TargetStart, span.TargetEnd);
    return Piece(text, span.CaptionStart, span.CaptionEnd);
}

}  // namespace

std::vector<LinkSpan> ScanLinkSpans(std::string_view text) {
    std::vector<LinkSpan> spans;
    // Most texts hold no link at all: one search settles them.
    if (text.find(kOpen) == std::string_view::npos) return spans;
    ForEachLine(text, [&](size_t start, size_t end) { ScanLine(text, start, end, spans); });
    return spans;
}

LinkScan ScanChoiceLinks(std::string_view text) {
    LinkScan scan;
    for (const LinkSpan& span : ScanLinkSpans(text)) {
        if (span.Plain)
            scan.Suspicious.emplace_back(Piece(text, span.Start, span.End));
        else
            scan.Links.push_back({std::string(ShownPart(text, span)),
                                  std::string(Piece(text, span.TargetStart, span.TargetEnd))});
    }
    return scan;
}

std::string RewriteChoiceTargets(
    std::string_view text,
    const std::function<std::optional<std::string>(std::string_view target)>& rename, int* count) {
    if (count) *count = 0;
    std::string out;
    out.reserve(text.size());
    // Everything but a renamed target, blanks around it included, is copied.
    size_t copied = 0;
    for (const LinkSpan& span : ScanLinkSpans(text)) {
        if (span.Plain) continue;
        std::optional<std::string> renamed = rename(Piece(text, span.TargetStart, span.TargetEnd));
        if (!renamed) continue;
        out.append(Piece(text, copied, span.TargetStart));
        out.append(*renamed);
        copied = span.TargetEnd;
        if (count) ++*count;
    }
    out.append(text.substr(copied));
    return out;
}

std::string ShownQuestionText(std::string_view text) {
    const std::vector<LinkSpan> spans = ScanLinkSpans(text);
    if (spans.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t next = 0;  // the first span not yet shown
    ForEachLine(text, [&](size_t start, size_t end) {
        // shown: the line with each link replaced by its caption; plain:
        // the text outside the links.
        std::string shown, plain;
        bool links = false;
        size_t from = start;
        for (; next < spans.size() && spans[next].Start < end; ++next) {
            const LinkSpan& span = spans[next];
            const std::string_view before = Piece(text, from, span.Start);
            shown.append(before);
            plain.append(before);
            shown.append(ShownPart(text, span));
            if (span.Plain) plain.append(Piece(text, span.Start, span.End));
            links = links || !span.Plain;
            from = span.End;
        }
        const std::string_view rest = Piece(text, from, end);
        shown.append(rest);
        plain.append(rest);
        const bool onlyLinks = links && plain.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!onlyLinks) {
            out += shown;
            if (end < text.size()) out += '\n';
        }
    });
    return out;
}

}  // namespace xq
