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

// A value as vars are given one: a number, a string, true, false, null, a
// list or an expression; prose after a colon ("Chapter: One") is none.
bool LooksLikeValue(std::string_view line) {
    const std::string_view v = Trimmed(line.substr(line.find(':') + 1));
    if (v.empty()) return false;
    const char c = v[0];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '\'' || c == '"' ||
        c == '[' || c == '{' || c == '(')
        return true;
    return v == "true" || v == "false" || v == "null" || v.find_first_of("+*/<>=!&|") != npos;
}

const char* const kKnownModifiers[] = {
    "if",     "unless", "else", "continue", "cont", "cont'd",     "after", "align",
    "append", "note",   "n.b.", "fixme",    "todo", "javascript", "css",   "transition"};

bool IsKnownModifier(const std::string& word) {
    for (const char* m : kKnownModifiers)
        if (word == m) return true;
    return false;
}

// An insert "{name: value, key: value, ...}" as far as the book needs it:
// its name, its first value and its label.
struct Insert {
    std::string Name;  // lower case
    Arg First;
    std::string Label;
};

Insert ReadInsert(std::string_view inside) {
    Insert insert;
    NextOf colons(inside, ":"), commas(inside, ",");
    for (std::size_t k = 0; k < inside.size();) {
        const std::size_t colon = colons.From(k);
        const std::size_t comma = commas.From(k);
        const bool first = k == 0;
        if (colon == npos || (comma != npos && comma < colon)) {
            if (first) insert.Name = Lower(Trimmed(inside.substr(0, comma)));
            if (comma == npos) break;
            k = comma + 1;
            continue;
        }
        const std::string key = Lower(Trimmed(inside.substr(k, colon - k)));
        if (first) insert.Name = key;
        std::size_t v = colon + 1;
        while (v < inside.size() && inside[v] == ' ') ++v;
        Arg value;
        std::size_t end;
        if (v < inside.size() && (inside[v] == '\'' || inside[v] == '"')) {
            for (end = v + 1; end < inside.size() && inside[end] != inside[v]; ++end) {
                if (inside[end] == '\\' && end + 1 < inside.size()) ++end;
                value.Value += inside[end];
            }
            value.Is = Arg::Kind::Literal;
            end = commas.From(end);
        } else {
            end = commas.From(v);
            value.Value = std::string(Trimmed(inside.substr(v, end == npos ? npos : end - v)));
        }
        if (first)
            insert.First = std::move(value);
        else if (key == "label")
            insert.Label = std::move(value.Value);
        if (end == npos) break;
        k = end + 1;
    }
    return insert;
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
        if (!chapbookSure_ && !IsBlank(line) && !(LooksLikeVar(line) && LooksLikeValue(line)))
            return;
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
    if (inside.empty() || !(std::isalpha(static_cast<unsigned char>(inside[0])) ||
                            inside[0] == '_' || inside[0] == '$'))
        return false;
    const Insert insert = ReadInsert(inside);
    const std::string& name = insert.Name;
    // Without the format's word, only inserts written with a property or
    // the link inserts without one count.
    if (!chapbookSure_ &&
        !(inside.find(':') != npos || name == "back link" || name == "restart link"))
        return false;
    const std::string_view code = s_.substr(i_, close + 1 - i_);
    i_ = close + 1;
    MarkCode();
    if (name != "link to") {
        Tell(kind::Code, code);
        return true;
    }
    if (insert.First.Is != Arg::Kind::Literal) {
        Tell(kind::Computed, code);
        return true;
    }
    CodeLink(insert.Label, insert.First.Value, code);
    return true;
}

}  // namespace xq::storycode
