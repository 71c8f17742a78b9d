// Chapbook: the vars section above a line "--", inserts "{...}" and
// modifiers, lines "[if ...]", "[else]", "[note]", ...

#include <cctype>

#include "interop/StoryCodeScanner.h"

namespace xq::storycode {
namespace {

// "name: value" or "name (condition): value", as a vars line is written.
bool LooksLikeVar(std::string_view line) {
    const std::string_view t = Trimmed(line);
    std::size_t k = 0;
    while (k < t.size() && (IsNameChar(t[k]) || t[k] == '.' || t[k] == '$')) ++k;
    if (k == 0) return false;
    while (k < t.size() && t[k] == ' ') ++k;
    if (k < t.size() && t[k] == '(') {
        const std::size_t close = t.find(')', k);
        if (close == npos) return false;
        k = close + 1;
    }
    return k < t.size() && t[k] == ':';
}

const char* const kKnownModifiers[] = {"if",       "unless", "else",   "continue", "cont",
                                       "cont'd",   "after",  "align",  "append",   "note",
                                       "n.b.",     "fixme",  "todo",   "javascript", "css",
                                       "transition"};

bool IsKnownModifier(const std::string& word) {
    for (const char* m : kKnownModifiers)
        if (word == m) return true;
    return false;
}

// The value of a property written "key: 'value'" among an insert's.
struct Property {
    std::string Key;
    Arg Value;
};

std::vector<Property> InsertProperties(std::string_view inside) {
    std::vector<Property> out;
    for (std::size_t k = 0; k < inside.size();) {
        const std::size_t colon = inside.find(':', k);
        const std::size_t comma = inside.find(',', k);
        Property p;
        if (colon == npos || (comma != npos && comma < colon)) {
            p.Key = std::string(Trimmed(inside.substr(k, comma == npos ? npos : comma - k)));
            out.push_back(std::move(p));
            if (comma == npos) break;
            k = comma + 1;
            continue;
        }
        p.Key = Lower(Trimmed(inside.substr(k, colon - k)));
        std::size_t v = colon + 1;
        while (v < inside.size() && inside[v] == ' ') ++v;
        std::size_t end;
        if (v < inside.size() && (inside[v] == '\'' || inside[v] == '"')) {
            end = v + 1;
            std::string value;
            while (end < inside.size() && inside[end] != inside[v]) {
                if (inside[end] == '\\' && end + 1 < inside.size()) ++end;
                value += inside[end++];
            }
            p.Value.Is = Arg::Kind::Literal;
            p.Value.Value = std::move(value);
            end = inside.find(',', end);
        } else {
            end = inside.find(',', v);
            p.Value.Value = std::string(Trimmed(inside.substr(v, end == npos ? npos : end - v)));
        }
        out.push_back(std::move(p));
        if (end == npos) break;
        k = end + 1;
    }
    return out;
}

}  // namespace

void Scanner::ChapbookVars() {
    for (std::size_t from = 0; from < s_.size();) {
        std::size_t end = s_.find('\n', from);
        if (end == npos) end = s_.size();
        const std::string_view line = s_.substr(from, end - from);
        if (Trimmed(line) == "--") {
            if (from > 0) {
                Tell(kind::Vars, s_.substr(0, from));
                i_ = end + 1;
            }
            return;
        }
        // Without the format's word, only lines written as vars make a section.
        if (!chapbookSure_ && !IsBlank(line) && !LooksLikeVar(line)) return;
        from = end + 1;
    }
}

bool Scanner::IsModifierLine(std::string_view line, bool* conditional, bool* otherBranch,
                             const char** skipKind) const {
    const std::string_view t = Trimmed(line);
    if (t.size() < 3 || t.front() != '[' || t.back() != ']' || t[1] == '[') return false;
    const std::string_view inside = t.substr(1, t.size() - 2);
    if (inside.find_first_of("[]") != npos) return false;
    bool any = false;
    for (std::size_t k = 0; k <= inside.size();) {
        std::size_t semi = inside.find(';', k);
        if (semi == npos) semi = inside.size();
        const std::string_view part = Trimmed(inside.substr(k, semi - k));
        k = semi + 1;
        const std::string word = Lower(part.substr(0, part.find(' ')));
        if (word.empty() || !std::isalpha(static_cast<unsigned char>(word[0]))) return false;
        if (!chapbookSure_ && !IsKnownModifier(word)) return false;
        any = true;
        if (word == "if" || word == "unless") *conditional = true;
        if (word == "else") *conditional = *otherBranch = true;
        if (word == "note" || word == "n.b." || word == "fixme" || word == "todo")
            *skipKind = kind::Comment;
        if (word == "javascript" || word == "css") *skipKind = kind::Script;
    }
    return any;
}

bool Scanner::ChapbookModifier() {
    std::size_t end = newline_.From(i_);
    if (end == npos) end = s_.size();
    bool conditional = false, otherBranch = false;
    const char* skipKind = nullptr;
    if (!IsModifierLine(s_.substr(i_, end - i_), &conditional, &otherBranch, &skipKind))
        return false;
    const std::string_view modifier = Trimmed(s_.substr(i_, end - i_));
    // A modifier ends the section before it.
    if (const std::size_t section = chapbookFrame_; section != 0)
        while (frames_.size() > section) Pop();
    i_ = end == s_.size() ? end : end + 1;
    lineHadCode_ = lineHasText_ = false;
    if (skipKind) {
        // A note or code section goes whole, up to the next modifier.
        const std::size_t from = i_;
        while (i_ < s_.size()) {
            std::size_t lineEnd = newline_.From(i_);
            if (lineEnd == npos) lineEnd = s_.size();
            bool c = false, o = false;
            const char* k = nullptr;
            if (IsModifierLine(s_.substr(i_, lineEnd - i_), &c, &o, &k)) break;
            i_ = lineEnd == s_.size() ? lineEnd : lineEnd + 1;
        }
        Tell(skipKind, std::string(modifier) + " " + std::string(s_.substr(from, i_ - from)));
        return true;
    }
    Tell(kind::Code, modifier);
    Frame section;
    section.Is = Frame::What::Chapbook;
    section.OwnConditional = conditional;
    section.OwnDrop = otherBranch;
    section.DropKind = kind::Branch;
    Push(std::move(section));
    return true;
}

bool Scanner::ChapbookInsert() {
    const std::size_t close = brace_.From(i_ + 1);
    if (close == npos) return false;
    const std::size_t nested = openBrace_.From(i_ + 1);
    if (nested != npos && nested < close) return false;
    const std::string_view inside = Trimmed(s_.substr(i_ + 1, close - i_ - 1));
    if (inside.empty() ||
        !(std::isalpha(static_cast<unsigned char>(inside[0])) || inside[0] == '_' ||
          inside[0] == '$'))
        return false;
    const std::vector<Property> props = InsertProperties(inside);
    const std::string name = props.empty() ? std::string() : Lower(props[0].Key);
    // Without the format's word, only inserts written with a property or
    // the link inserts without one count.
    if (!chapbookSure_ && !(inside.find(':') != npos || name == "back link" ||
                            name == "restart link"))
        return false;
    const std::string_view code = s_.substr(i_, close + 1 - i_);
    i_ = close + 1;
    MarkCode();
    if (name != "link to") {
        Tell(kind::Code, code);
        return true;
    }
    if (props[0].Value.Is != Arg::Kind::Literal) {
        Tell(kind::Computed, code);
        return true;
    }
    std::string label;
    for (const Property& p : props)
        if (p.Key == "label") label = p.Value.Value;
    CodeLink(label, props[0].Value.Value, code);
    return true;
}

}  // namespace xq::storycode
