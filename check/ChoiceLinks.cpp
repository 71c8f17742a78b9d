#include "check/ChoiceLinks.h"

namespace xq {
namespace {

constexpr std::string_view kOpen = "[[";
constexpr std::string_view kClose = "]]";
constexpr std::string_view kArrow = "->";

// As the reader trims: every byte up to the space counts as white space.
std::string_view Trimmed(std::string_view s) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// shown, when given, gets the line with each link replaced by its caption;
// plain the text outside the links.
void ScanLine(std::string_view line, LinkScan& scan, std::string* shown = nullptr,
              std::string* plain = nullptr) {
    for (size_t from = 0;;) {
        const size_t open = line.find(kOpen, from);
        const size_t close =
            open == std::string_view::npos ? open : line.find(kClose, open + kOpen.size());
        const std::string_view before = line.substr(
            from, close == std::string_view::npos ? std::string_view::npos : open - from);
        if (shown) {
            shown->append(before);
            plain->append(before);
        }
        if (open == std::string_view::npos) return;
        if (close == std::string_view::npos) {
            scan.Suspicious.emplace_back(line.substr(open));
            return;
        }
        const std::string_view inner =
            line.substr(open + kOpen.size(), close - open - kOpen.size());
        const size_t arrow = inner.rfind(kArrow);
        const std::string_view target =
            Trimmed(arrow == std::string_view::npos ? inner : inner.substr(arrow + kArrow.size()));
        const std::string_view caption =
            arrow == std::string_view::npos ? target : Trimmed(inner.substr(0, arrow));
        const std::string_view markup = line.substr(open, close + kClose.size() - open);
        if (target.empty()) {
            scan.Suspicious.emplace_back(markup);
            if (shown) {
                shown->append(markup);
                plain->append(markup);
            }
        } else {
            scan.Links.push_back(
                {std::string(caption.empty() ? target : caption), std::string(target)});
            if (shown) shown->append(scan.Links.back().Caption);
        }
        from = close + kClose.size();
    }
}

}  // namespace

LinkScan ScanChoiceLinks(std::string_view text) {
    LinkScan scan;
    // Most texts hold no link at all: one search settles them.
    if (text.find(kOpen) == std::string_view::npos) return scan;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ScanLine(text.substr(start, end - start), scan);
        start = end + 1;
    }
    return scan;
}

std::string RewriteChoiceTargets(
    std::string_view text,
    const std::function<std::optional<std::string>(std::string_view target)>& rename, int* count) {
    if (count) *count = 0;
    if (text.find(kOpen) == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    // The same walk as ScanLine: links never span lines, the first "]]"
    // after "[[" closes, the rightmost "->" splits.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        for (size_t from = 0;;) {
            const size_t open = line.find(kOpen, from);
            const size_t close =
                open == std::string_view::npos ? open : line.find(kClose, open + kOpen.size());
            if (close == std::string_view::npos) {
                out.append(line.substr(from));
                break;
            }
            const size_t innerStart = open + kOpen.size();
            const std::string_view inner = line.substr(innerStart, close - innerStart);
            const size_t arrow = inner.rfind(kArrow);
            const size_t partStart = arrow == std::string_view::npos ? 0 : arrow + kArrow.size();
            const std::string_view part = inner.substr(partStart);
            const std::string_view target = Trimmed(part);
            out.append(line.substr(from, innerStart + partStart - from));
            std::optional<std::string> renamed;
            if (!target.empty()) renamed = rename(target);
            if (renamed) {
                const size_t lead = static_cast<size_t>(target.data() - part.data());
                out.append(part.substr(0, lead));
                out.append(*renamed);
                out.append(part.substr(lead + target.size()));
                if (count) ++*count;
            } else {
                out.append(part);
            }
            out.append(kClose);
            from = close + kClose.size();
        }
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

std::string ShownQuestionText(std::string_view text) {
    if (text.find(kOpen) == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    LinkScan scan;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const size_t linksBefore = scan.Links.size();
        std::string shown, plain;
        ScanLine(text.substr(start, end - start), scan, &shown, &plain);
        const bool onlyLinks = scan.Links.size() > linksBefore &&
                               plain.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!onlyLinks) {
            out += shown;
            if (end < text.size()) out += '\n';
        }
        start = end + 1;
    }
    return out;
}

}  // namespace xq
