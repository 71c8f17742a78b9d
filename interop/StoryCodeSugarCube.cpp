// SugarCube: macros "<<name ...>>", containers closed by "<</name>>",
// comments "/* */" and "/% %/".

#include <algorithm>
#include <cctype>

#include "interop/StoryCodeScanner.h"

namespace xq::storycode {
namespace {

// Reads SugarCube markup in two stages. MatchSugarCube first walks the whole text and stores in
// sugarClosers_ where each container's closer lies, keyed by the opener's offset. The other
// scanner methods then try the text at i_ for a comment, an image or a macro: on a match they move
// i_ past it, call MarkCode and tell what they found, otherwise they return false with i_ unmoved.
// SugarCubeMacro knows a container only by its entry in sugarClosers_, so the matching pass has to
// come first.
struct Token {
    std::size_t Begin = 0, End = 0;  // "<<" ... ">>" included
    std::string Name;                // lower case; empty for "<<= ...>>"
    bool Closer = false;
    std::size_t ArgsBegin = 0;
};

// The macro at s[i] ("<<" there), its end found by closer.  False when
// none starts there.
bool ReadToken(std::string_view s, std::size_t i, NextOf& closer, Token& t) {
    std::size_t p = i + 2;
    t.Closer = p < s.size() && s[p] == '/';
    if (t.Closer) ++p;
    const std::size_t nameBegin = p;
    if (p < s.size() && std::isalpha(static_cast<unsigned char>(s[p])))
        while (p < s.size() && IsNameChar(s[p])) ++p;
    else if (t.Closer || p >= s.size() || (s[p] != '=' && s[p] != '-'))
        return false;
    // The search starts after the name, so a macro with no ">>" behind it is refused and its "<<"
    // is not taken as a macro.
    const std::size_t end = closer.From(p);
    if (end == npos) return false;
    t.Begin = i;
    t.End = end + 2;
    // Lower case lets "<<If>>" pair with "<</if>>". For "<<=" and "<<-" p has not moved, so the
    // name is empty and ArgsBegin stands on the sign itself.
    t.Name = Lower(s.substr(nameBegin, p - nameBegin));
    t.ArgsBegin = p;
    return true;
}

// These take a caption and then a passage, or one [[link]]. Other names that start with "link",
// such as linkreplace, are handled apart, as they name no passage.
bool IsLinkMacro(const std::string& name) {
    return name == "link" || name == "button" || name == "click";
}

// Bodies SugarCube runs without showing their text.
bool IsSilent(const std::string& name) {
    return name == "silently" || name == "widget" || name == "createaudiogroup" ||
           name == "createplaylist" || name == "cycle" || name == "listbox";
}

}  // namespace

// The closer of every container, by the opener's place: one pass, a
// stack per macro name.
void Scanner::MatchSugarCube() {
    // Offsets found in lower_ are used as offsets into s_, so the two must match byte for byte.
    NextOf opener(s_, "<<"), closer(s_, ">>"), scriptEnd(lower_, "<</script>>");
    std::unordered_map<std::string, std::vector<std::size_t>> open;
    for (std::size_t from = 0;;) {
        const std::size_t at = opener.From(from);
        if (at == npos) break;
        Token t;
        if (!ReadToken(s_, at, closer, t)) {
            // One character on, not two: in "<<<if>>" the read at 0 fails on the third "<", and
            // the macro is found at 1.
            from = at + 1;
            continue;
        }
        from = t.End;
        if (t.Closer) {
            auto found = open.find(t.Name);
            // A closer without an opener is ignored. An opener never closed stays on its stack,
            // gets no entry and so counts as a macro without a body.
            if (found == open.end() || found->second.empty()) continue;
            // The latest open macro of the name takes the closer: in "<<if a>><<if
            // b>><</if>><</if>>" the first closer belongs to "<<if b>>". Since each name has its
            // own stack, an unclosed "<<set>>" in between does not disturb the pairing.
            sugarClosers_[found->second.back()] = {t.Begin, t.End - t.Begin};
            found->second.pop_back();
        } else if (t.Name == "script") {
            // Its body is JavaScript, no macros.
            const std::size_t end = scriptEnd.From(t.End);
            if (end == npos) continue;
            // 11 is the length of "<</script>>".
            sugarClosers_[t.Begin] = {end, 11};
            from = end + 11;
        } else if (!t.Name.empty()) {
            open[t.Name].push_back(t.Begin);
        }
    }
}

std::vector<Arg> Scanner::SugarCubeArgs(std::string_view args) {
    std::vector<Arg> out;
    NextOf linkEnd(args, "]]");
    for (std::size_t k = 0; k < args.size();) {
        const char c = args[k];
        if (c == ' ' || c == '\t' || c == '\n') {
            ++k;
            continue;
        }
        Arg arg;
        std::size_t end;
        if (c == '"' || c == '\'' || c == '`') {
            std::string value;
            end = k + 1;
            while (end < args.size() && args[end] != c) {
                // The backslash is dropped and the character after it taken as it is, so an
                // escaped quote does not end the string.
                if (args[end] == '\\' && end + 1 < args.size()) ++end;
                value += args[end++];
            }
            arg.Is = c == '`' ? Arg::Kind::Code : Arg::Kind::Literal;
            arg.Value = c == '`' ? std::string(args.substr(k, end + 1 - k)) : value;
            // With no closing quote the argument runs to the end of args; end then lies one past
            // the size, which also ends the outer loop.
            ++end;
        } else if (args.compare(k, 2, "[[") == 0 && linkEnd.From(k) != npos) {
            end = LinkClose(args, k + 2, linkEnd.From(k));
            arg.Is = Arg::Kind::Link;
            arg.Value = std::string(args.substr(k + 2, end - k - 2));
            end += 2;
        } else {
            end = k;
            while (end < args.size() && args[end] != ' ' && args[end] != '\t' && args[end] != '\n')
                ++end;
            arg.Value = std::string(args.substr(k, end - k));
            // A bare word names a passage; a variable or an expression does not.
            const bool word = c != '$' && c != '_' &&
                              arg.Value.find_first_of("()+*/=<>!&|.") == std::string::npos;
            // So forest and north-gate are literals, while $gate, _gate and gate.name are code.
            arg.Is = word ? Arg::Kind::Literal : Arg::Kind::Code;
        }
        out.push_back(std::move(arg));
        k = end;
    }
    return out;
}

bool Scanner::SugarCubeComment() {
    const bool block = s_.compare(i_, 2, "/*") == 0;
    if (!block && s_.compare(i_, 2, "/%") != 0) return false;
    const std::size_t end = (block ? blockCommentEnd_ : percentCommentEnd_).From(i_ + 2);
    if (end == npos) return false;
    Tell(kind::Comment, s_.substr(i_, end + 2 - i_));
    i_ = end + 2;
    MarkCode();
    return true;
}

// "[img[Title|Image][Passage][Setter]]", "<" or ">" before "img" placing it:
// a picture to click, a choice when it names a passage, its title the caption.
bool Scanner::SugarCubeImage() {
    // Only what follows s_[i_] is tested, so the caller must already have seen the "[" there.
    std::size_t k = i_ + 1;
    if (k < s_.size() && (s_[k] == '<' || s_[k] == '>')) ++k;
    if (Lower(s_.substr(k, 4)) != "img[") return false;
    // Three, not four: k stays on the second "[", so the loop reads the image like the other
    // parts.
    k += 3;
    const std::size_t lineEnd = std::min(newline_.From(i_), s_.size());
    std::vector<std::string_view> parts;  // the image, the passage, the setter
    while (k < lineEnd && s_[k] == '[' && parts.size() < 3) {
        const std::size_t close = bracketClose_.From(k + 1);
        // All the brackets have to close on the line where the image starts.
        if (close == npos || close > lineEnd) return false;
        parts.push_back(s_.substr(k + 1, close - k - 1));
        k = close + 1;
    }
    if (parts.empty() || k >= lineEnd || s_[k] != ']') return false;
    const std::string_view code = s_.substr(i_, k + 1 - i_);
    i_ = k + 1;
    MarkCode();
    if (parts.size() < 2) {
        Tell(kind::Image, code);
        return true;
    }
    if (parts.size() == 3) Tell(kind::Setter, "[" + std::string(parts[2]) + "]");
    // "[img[Map|map.png][Forest][$x to 1]]" gives the parts "Map|map.png", "Forest" and "$x to 1":
    // caption Map, target Forest, setter "[$x to 1]". Without a "|" the caption is empty.
    const std::size_t bar = parts[0].find('|');
    CodeLink(bar == npos ? std::string() : std::string(parts[0].substr(0, bar)),
             std::string(parts[1]), code);
    return true;
}

bool Scanner::SugarCubeMacro() {
    Token t;
    if (s_.compare(i_, 2, "<<") != 0 || !ReadToken(s_, i_, sugarClose_, t)) return false;
    const std::string_view code = s_.substr(t.Begin, t.End - t.Begin);
    const std::string& name = t.Name;
    i_ = t.End;
    MarkCode();
    const auto closer = sugarClosers_.find(t.Begin);
    const bool container = !t.Closer && closer != sugarClosers_.end();
    // Only the macros that navigate need their arguments.
    const bool navigates = IsLinkMacro(name) || name == "goto" || name == "choice" ||
                           name == "actions" || name.rfind("link", 0) == 0;
    const std::vector<Arg> args =
        t.Closer || !navigates ? std::vector<Arg>()
                               : SugarCubeArgs(s_.substr(t.ArgsBegin, t.End - 2 - t.ArgsBegin));
    // False also when there is no argument k, so callers need not check the count.
    const auto is = [&](std::size_t k, Arg::Kind what) {
        return k < args.size() && args[k].Is == what;
    };
    Frame body;
    body.Is = Frame::What::Macro;
    body.Name = name;
    if (container) {
        body.End = closer->second.first;
        body.CloserLength = closer->second.second;
    }

    if (name == "script") {
        // Opener, body and closer are told as one piece and skipped together, so nothing inside
        // the JavaScript is read as markup.
        const std::size_t end = container ? body.End + body.CloserLength : t.End;
        Tell(kind::Script, s_.substr(t.Begin, end - t.Begin));
        i_ = end;
        return true;
    }
    if (!t.Closer && IsLinkMacro(name)) {
        std::string caption;
        if (is(0, Arg::Kind::Link)) {
            std::string setter;
            const FoundLink link = ReadLinkInside(args[0].Value, setter);
            if (link.Setter) Tell(kind::Setter, "[" + setter + "]");
            caption = link.Plain ? std::string() : link.Caption;
            CodeLink(caption, link.Target, code);
        } else {
            if (is(0, Arg::Kind::Literal)) caption = args[0].Value;
            // A literal second argument is the passage; any other second argument is known only
            // when the story runs, so it is told as computed.
            if (is(1, Arg::Kind::Literal))
                CodeLink(caption, args[1].Value, code);
            else if (args.size() > 1)
                Tell(kind::Computed, code);
            else if (!container)
                Tell(kind::Code, code);
        }
        if (container) {
            // A container such as <<link "Open">>...<</link>> names no passage itself. The branch
            // above leaves this case out, so the code is told once.
            if (args.size() < 2 && !is(0, Arg::Kind::Link)) Tell(kind::Code, code);
            body.Click = true;
            body.Caption = caption;
            body.OwnDrop = true;
            body.DropKind = kind::LinkBody;
            Push(std::move(body));
        }
        return true;
    }
    if (name == "goto") {
        if (is(0, Arg::Kind::Literal)) {
            GoTo(args[0].Value, code);
        } else if (is(0, Arg::Kind::Link)) {
            std::string setter;
            GoTo(ReadLinkInside(args[0].Value, setter).Target, code);
        } else {
            Tell(kind::Computed, code);
        }
        return true;
    }
    if (name == "choice" || name == "actions") {
        // <<choice "passage" "text">>, <<actions "a" [[b]] ...>>
        for (std::size_t k = 0; k < args.size(); ++k) {
            std::string setter;
            if (args[k].Is == Arg::Kind::Link) {
                const FoundLink link = ReadLinkInside(args[k].Value, setter);
                CodeLink(link.Plain ? std::string() : link.Caption, link.Target, code);
            } else if (args[k].Is == Arg::Kind::Literal) {
                // <<choice "cave" "Go in">> links to cave with the caption "Go in"; for actions
                // every literal is a passage of its own.
                const bool captioned = name == "choice" && is(k + 1, Arg::Kind::Literal);
                CodeLink(captioned ? args[k + 1].Value : std::string(), args[k].Value, code);
                if (captioned) ++k;
            }
            // A choice has one target, while actions goes on through all its arguments.
            if (name == "choice") break;
        }
        return true;
    }
    Tell(kind::Code, code);
    if (t.Closer) return true;
    if ((name == "else" || name == "elseif") && Top().Is == Frame::What::Macro &&
        Top().Name == "if") {
        // The first branch of an if is kept and the later ones are dropped, provided the if is the
        // innermost open frame.
        SwitchToDrop(Top(), kind::Branch);
        return true;
    }
    if ((name == "case" || name == "default") && Top().Is == Frame::What::Macro &&
        Top().Name == "switch") {
        // Of "<<case 1>>A<<case 2>>B<<default>>C" only A is kept: the first case merely sets
        // CaseSeen, and each later one switches to dropping.
        if (Top().CaseSeen) SwitchToDrop(Top(), kind::Branch);
        Top().CaseSeen = true;
        return true;
    }
    // A macro without a closer has no body, so it must not leave a frame behind.
    if (!container) return true;
    if (name == "if" || name == "switch") {
        body.OwnConditional = true;
    } else if (IsSilent(name)) {
        body.OwnDrop = true;
        body.DropKind = kind::Hidden;
    } else if (name == "linkreplace" || name == "linkappend" || name == "linkprepend") {
        body.Click = true;
        if (is(0, Arg::Kind::Literal)) body.Caption = args[0].Value;
    }
    Push(std::move(body));
    return true;
}

}  // namespace xq::storycode
