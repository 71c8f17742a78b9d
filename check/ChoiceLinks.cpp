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

std::string TargetId(std::string_view target) {
    std::string id = "/";
    id += target;
    for (char& c : id)
        if (c == '\\') c = '/';
    return id;
}

}  // namespace xq
