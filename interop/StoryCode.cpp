#include "interop/StoryCode.h"

#include <cctype>

namespace xq {
namespace {

// Harlowe's "(name: ...)" from s[i]: its length, or 0 when none starts there.
std::size_t HarloweMacroLength(std::string_view s, std::size_t i) {
    std::size_t j = i + 1;
    if (j >= s.size() || !std::isalpha(static_cast<unsigned char>(s[j]))) return 0;
    while (j < s.size() &&
           (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-' || s[j] == '_'))
        ++j;
    if (j >= s.size() || s[j] != ':') return 0;
    int depth = 0;
    char quote = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        const char c = s[k];
        if (quote) {
            if (c == '\\')
                ++k;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return k + 1 - i;
        }
    }
    return 0;
}

// The "]" closing a hook opened at s[i].
std::size_t HookEnd(std::string_view s, std::size_t i) {
    int depth = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] == '[')
            ++depth;
        else if (s[k] == ']' && --depth == 0)
            return k;
    }
    return std::string_view::npos;
}

}  // namespace

std::string DropCode(std::string_view s, std::vector<std::string>& changes) {
    std::string out;
    out.reserve(s.size());
    std::vector<std::size_t> hookEnds;  // positions in s of "]" to drop
    for (std::size_t i = 0; i < s.size();) {
        if (!hookEnds.empty() && i == hookEnds.back()) {
            hookEnds.pop_back();
            ++i;
            continue;
        }
        std::size_t code = 0;
        if (s.compare(i, 2, "<<") == 0) {
            const std::size_t end = s.find(">>", i + 2);
            if (end != std::string_view::npos) code = end + 2 - i;
        } else if (s[i] == '(') {
            code = HarloweMacroLength(s, i);
        } else if (s[i] == '|') {
            std::size_t j = i + 1;
            while (j < s.size() &&
                   (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '-'))
                ++j;
            if (j > i + 1 && s.compare(j, 2, ">[") == 0)
                code = j + 1 - i;  // a named hook's "|name>"
        }
        if (code == 0) {
            out += s[i++];
            continue;
        }
        changes.push_back("code dropped: " + std::string(s.substr(i, code)));
        i += code;
        // A hook attached to the code: its brackets go, its words stay.
        if (i < s.size() && s[i] == '[' && s.compare(i, 2, "[[") != 0) {
            const std::size_t end = HookEnd(s, i);
            if (end != std::string_view::npos) {
                changes.push_back("hook brackets dropped, their text kept");
                hookEnds.push_back(end);
                ++i;
            }
        }
    }
    return out;
}


std::vector<FoundLink> FindLinks(std::string& text, std::vector<std::string>& changes) {
    std::vector<FoundLink> links;
    for (std::size_t from = 0;;) {
        const std::size_t open = text.find("[[", from);
        if (open == std::string::npos) break;
        const std::size_t close = text.find("]]", open + 2);
        if (close == std::string::npos) break;
        std::string inner = text.substr(open + 2, close - open - 2);
        FoundLink link;
        if (inner.find('\n') != std::string::npos) {
            from = open + 2;
            continue;
        }
        if (const std::size_t setter = inner.find("]["); setter != std::string::npos) {
            changes.push_back("setter dropped from the link: [" + inner.substr(setter + 2) + "]");
            inner.resize(setter);
            link.Setter = true;
        }
        link.Begin = open;
        link.End = close + 2;
        if (const std::size_t arrow = inner.rfind("->"); arrow != std::string::npos) {
            link.Caption = inner.substr(0, arrow);
            link.Target = inner.substr(arrow + 2);
        } else if (const std::size_t back = inner.find("<-"); back != std::string::npos) {
            link.Target = inner.substr(0, back);
            link.Caption = inner.substr(back + 2);
        } else if (const std::size_t bar = inner.rfind('|'); bar != std::string::npos) {
            link.Caption = inner.substr(0, bar);
            link.Target = inner.substr(bar + 1);
        } else {
            link.Target = inner;
            link.Plain = true;
        }
        links.push_back(std::move(link));
        from = close + 2;
    }
    return links;
}

}  // namespace xq
