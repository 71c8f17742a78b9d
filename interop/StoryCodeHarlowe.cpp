// Harlowe: macros "(name: ...)", hooks "[...]" attached to them, named
// hooks "|name>[...]" and "[...]<name|".

#include <cctype>

#include "interop/StoryCodeScanner.h"

namespace xq::storycode {
namespace {

// What a macro means for the book, by its name (case, "-" and "_" ignored
// as Harlowe ignores them).
enum class Role { Other, GoTo, LinkGoTo, ClickGoTo, Click, If, Else, RevealGoTo };

Role RoleOf(std::string_view name) {
    std::string n;
    for (char c : name)
        if (c != '-' && c != '_')
            n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "goto" || n == "redirect") return Role::GoTo;
    if (n == "linkgoto") return Role::LinkGoTo;
    if (n == "linkrevealgoto") return Role::RevealGoTo;
    if (n == "clickgoto" || n == "mouseovergoto" || n == "mouseoutgoto") return Role::ClickGoTo;
    if (n == "if" || n == "unless") return Role::If;
    if (n == "elseif" || n == "else") return Role::Else;
    if (n.rfind("link", 0) == 0 || n.rfind("click", 0) == 0 || n.rfind("mouseover", 0) == 0 ||
        n.rfind("mouseout", 0) == 0)
        return Role::Click;
    return Role::Other;
}

// The end of a string literal opened at s[i], or npos; like Harlowe's
// strings, it may span lines.
std::size_t StringEnd(std::string_view s, std::size_t i, NextOf& quote) {
    for (std::size_t from = i + 1;;) {
        const std::size_t q = quote.From(from);
        if (q == npos) return npos;
        std::size_t backslashes = 0;
        while (q - backslashes > i + 1 && s[q - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return q;
        from = q + 1;
    }
}

std::string Unescaped(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

}  // namespace

// "(name:" at s[i]: the end of its name, or npos.
std::size_t Scanner::HarloweNameEnd(std::size_t i) const {
    std::size_t j = i + 1;
    if (j >= s_.size() || !std::isalpha(static_cast<unsigned char>(s_[j]))) return npos;
    while (j < s_.size() && IsNameChar(s_[j])) ++j;
    return j < s_.size() && s_[j] == ':' ? j : npos;
}

// Every closer found in one pass with a stack: the ")" of each macro and
// the "]" of each "[".  Strings inside a macro hide their brackets.
void Scanner::MatchHarlowe() {
    // Without a macro or a hook's name there is no hook.
    if (s_.find_first_of(harloweSure_ ? "(|{" : "(|") == npos && s_.find("]<") == npos) return;
    harloweClose_.assign(s_.size(), npos);
    std::vector<std::pair<std::size_t, bool>> parens;  // "(" and whether it opens a macro
    std::vector<std::size_t> brackets, braces;
    NextOf doubleQuote(s_, "\""), singleQuote(s_, "'");
    for (std::size_t i = 0; i < s_.size(); ++i) {
        const char c = s_[i];
        if (c == '(') {
            parens.emplace_back(i, HarloweNameEnd(i) != npos);
        } else if (c == ')') {
            if (parens.empty()) continue;
            harloweClose_[parens.back().first] = i;
            parens.pop_back();
        } else if (c == '[') {
            brackets.push_back(i);
        } else if (c == ']') {
            if (brackets.empty()) continue;
            harloweClose_[brackets.back()] = i;
            brackets.pop_back();
        } else if (c == '{' && harloweSure_) {
            braces.push_back(i);
        } else if (c == '}' && harloweSure_) {
            if (braces.empty()) continue;
            harloweClose_[braces.back()] = i;
            braces.pop_back();
        } else if ((c == '"' || c == '\'') && !parens.empty() && parens.back().second) {
            const std::size_t end = StringEnd(s_, i, c == '"' ? doubleQuote : singleQuote);
            if (end != npos) i = end;
        }
    }
}

std::vector<Arg> Scanner::HarloweArgs(std::string_view args) {
    std::vector<Arg> out;
    int depth = 0;
    char quote = 0;
    std::size_t start = 0;
    const auto finish = [&](std::size_t end) {
        const std::string_view a = Trimmed(args.substr(start, end - start));
        Arg arg;
        arg.Value = std::string(a);
        if (a.size() >= 2 && (a[0] == '"' || a[0] == '\'')) {
            // One literal only: no closing quote before the last character.
            const char q = a[0];
            bool whole = a.back() == q;
            for (std::size_t k = 1; whole && k + 1 < a.size(); ++k) {
                if (a[k] == '\\')
                    ++k;
                else if (a[k] == q)
                    whole = false;
            }
            if (whole) {
                arg.Is = Arg::Kind::Literal;
                arg.Value = Unescaped(a.substr(1, a.size() - 2));
            }
        } else if (a.size() > 1 && a[0] == '?') {
            arg.Is = Arg::Kind::HookRef;
        }
        if (!a.empty()) out.push_back(std::move(arg));
        start = end + 1;
    };
    for (std::size_t k = 0; k < args.size(); ++k) {
        const char c = args[k];
        if (quote) {
            if (c == '\\')
                ++k;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            finish(k);
        }
    }
    finish(args.size());
    return out;
}

// A hook "[...]" opens at s[i] with its "]" known; "[[link]]" is no hook.
bool Scanner::HarloweHookAt(std::size_t i) const {
    if (i >= harloweClose_.size() || s_[i] != '[' || harloweClose_[i] == npos) return false;
    return !(s_.compare(i, 2, "[[") == 0 && (i + 2 >= s_.size() || s_[i + 2] != '['));
}

bool Scanner::HarloweMacro() {
    const std::size_t nameEnd = HarloweNameEnd(i_);
    if (nameEnd == npos || harloweClose_[i_] == npos) return false;
    const std::size_t close = harloweClose_[i_];
    const std::string_view code = s_.substr(i_, close + 1 - i_);
    const Role role = RoleOf(s_.substr(i_ + 1, nameEnd - i_ - 1));
    const std::vector<Arg> args = HarloweArgs(s_.substr(nameEnd + 1, close - nameEnd - 1));
    i_ = close + 1;
    MarkCode();
    const auto literal = [&](std::size_t k) {
        return k < args.size() && args[k].Is == Arg::Kind::Literal;
    };

    Role hookRole = role;
    switch (role) {
        case Role::GoTo:
            if (literal(0))
                GoTo(args[0].Value, code);
            else
                Tell(kind::Computed, code);
            break;
        case Role::LinkGoTo:
        case Role::RevealGoTo:
            if (args.size() >= 2 && literal(0) && literal(1))
                CodeLink(args[0].Value, args[1].Value, code);
            else if (args.size() == 1 && literal(0))
                CodeLink({}, args[0].Value, code);
            else
                Tell(kind::Computed, code);
            break;
        case Role::ClickGoTo: {
            // The words clicked: a string, or those of the hook "?name" names.
            const std::string words = literal(0) ? args[0].Value
                                      : !args.empty() && args[0].Is == Arg::Kind::HookRef
                                          ? HarloweHookWords(args[0].Value)
                                          : std::string();
            if (literal(1))
                CodeLink(words, args[1].Value, code);
            else
                Tell(kind::Computed, code);
            break;
        }
        default:
            Tell(kind::Code, code);
    }

    // Changers joined by "+" share the hook: (if: $x)+(text-style: "bold")[...]
    for (;;) {
        std::size_t j = i_;
        while (j < s_.size() && s_[j] == ' ') ++j;
        if (j >= s_.size() || s_[j] != '+') break;
        ++j;
        while (j < s_.size() && s_[j] == ' ') ++j;
        if (j >= s_.size() || s_[j] != '(' || HarloweNameEnd(j) == npos || harloweClose_[j] == npos)
            break;
        const std::size_t end = harloweClose_[j];
        Tell(kind::Code, s_.substr(j, end + 1 - j));
        const Role joined = RoleOf(s_.substr(j + 1, HarloweNameEnd(j) - j - 1));
        if (hookRole == Role::Other) hookRole = joined;
        i_ = end + 1;
    }

    if (!HarloweHookAt(i_)) return true;
    Frame hook;
    hook.Is = Frame::What::Hook;
    hook.End = harloweClose_[i_];
    hook.CloserLength = 1;
    switch (hookRole) {
        case Role::If:
            hook.OwnConditional = true;
            break;
        case Role::Else:
            hook.OwnConditional = hook.OwnDrop = true;
            hook.DropKind = kind::Branch;
            break;
        case Role::Click:
            hook.Click = true;
            if (literal(0)) hook.Caption = args[0].Value;
            break;
        case Role::RevealGoTo:
            hook.OwnDrop = true;
            hook.DropKind = kind::LinkBody;
            break;
        default:
            Tell(kind::Hook);
    }
    ++i_;
    Push(std::move(hook));
    return true;
}

std::string Scanner::HarloweHookWords(std::string_view ref) {
    if (!namedHooksKnown_) {
        namedHooksKnown_ = true;
        // "|name>[...]" or "|name)[...]", and "[...]<name|", over every hook once.
        for (std::size_t open = 0; open < harloweClose_.size(); ++open) {
            if (s_[open] != '[' || harloweClose_[open] == npos) continue;
            const std::size_t close = harloweClose_[open];
            const std::string_view text = s_.substr(open + 1, close - open - 1);
            if (open >= 2 && (s_[open - 1] == '>' || s_[open - 1] == ')')) {
                std::size_t a = open - 1;
                while (a > 0 && IsNameChar(s_[a - 1])) --a;
                if (a > 0 && a < open - 1 && s_[a - 1] == '|')
                    namedHooks_.emplace(Lower(s_.substr(a, open - 1 - a)), text);
            }
            std::size_t e = close + 2;
            while (e < s_.size() && IsNameChar(s_[e])) ++e;
            if (close + 1 < s_.size() && s_[close + 1] == '<' && e > close + 2 && e < s_.size() &&
                s_[e] == '|')
                namedHooks_.emplace(Lower(s_.substr(close + 2, e - close - 2)), text);
        }
    }
    // Words only: a hook that holds code or markup of its own shows no caption.
    const auto found = namedHooks_.find(Lower(Trimmed(ref.substr(1))));
    if (found == namedHooks_.end() || found->second.find_first_of("([<|{") != npos) return {};
    return std::string(Trimmed(found->second));
}

// "|name>[" and "|name)[" before a hook, "]<name|" after one.
bool Scanner::HarloweNamedHook() {
    if (s_[i_] == '|') {
        std::size_t j = i_ + 1;
        while (j < s_.size() && IsNameChar(s_[j])) ++j;
        if (j == i_ + 1 || j + 1 >= s_.size() || (s_[j] != '>' && s_[j] != ')') ||
            !HarloweHookAt(j + 1))
            return false;
        Tell(kind::Code, s_.substr(i_, j + 1 - i_));
        Frame hook;
        hook.Is = Frame::What::Hook;
        hook.End = harloweClose_[j + 1];
        hook.CloserLength = 1;
        i_ = j + 2;
        Tell(kind::Hook);
        Push(std::move(hook));
        return true;
    }
    if (!HarloweHookAt(i_)) return false;
    const std::size_t close = harloweClose_[i_];
    if (close + 1 >= s_.size() || s_[close + 1] != '<') return false;
    std::size_t j = close + 2;
    while (j < s_.size() && IsNameChar(s_[j])) ++j;
    if (j == close + 2 || j >= s_.size() || s_[j] != '|') return false;
    Frame hook;
    hook.Is = Frame::What::Hook;
    hook.End = close;
    hook.CloserLength = j + 1 - close;
    ++i_;
    Tell(kind::Hook);
    Push(std::move(hook));
    return true;
}

// "{ ... }" collapses the whitespace of its text: the braces go.
bool Scanner::HarloweCollapse() {
    if (i_ >= harloweClose_.size() || harloweClose_[i_] == npos) return false;
    Frame braces;
    braces.Is = Frame::What::Hook;
    braces.End = harloweClose_[i_];
    braces.CloserLength = 1;
    ++i_;
    Tell(kind::Collapse);
    Push(std::move(braces));
    return true;
}

}  // namespace xq::storycode
