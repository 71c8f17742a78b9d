// HTML in any format (comments, scripts, styles, tags, links by
// data-passage) and Snowman's JavaScript "<% %>".

#include <cctype>

#include "interop/StoryCodeScanner.h"

namespace xq::storycode {
namespace {

bool HasWord(std::string_view s, std::string_view word) {
    for (std::size_t at = s.find(word); at != npos; at = s.find(word, at + 1)) {
        const bool before = at == 0 || !IsNameChar(s[at - 1]);
        const bool after = at + word.size() >= s.size() || !IsNameChar(s[at + word.size()]);
        if (before && after) return true;
    }
    return false;
}

std::string WithoutTags(std::string_view s) {
    std::string out;
    bool inTag = false;
    for (char c : s) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            out += c;
    }
    return out;
}

}  // namespace

bool Scanner::HtmlComment() {
    if (s_.compare(i_, 4, "<!--") != 0) return false;
    const std::size_t end = commentEnd_.From(i_ + 4);
    if (end == npos) return false;
    Tell(kind::Comment, s_.substr(i_, end + 3 - i_));
    i_ = end + 3;
    MarkCode();
    return true;
}

// <script>...</script> and <style>...</style>: gone with their bodies.
bool Scanner::HtmlCode() {
    const bool script = lower_.compare(i_, 7, "<script") == 0;
    if (!script && lower_.compare(i_, 6, "<style") != 0) return false;
    const std::size_t after = i_ + (script ? 7 : 6);
    if (after < s_.size() && s_[after] != '>' && s_[after] != ' ' && s_[after] != '\n' &&
        s_[after] != '\t')
        return false;
    const std::size_t closer = (script ? closeScript_ : closeStyle_).From(after);
    if (closer == npos) return false;
    const std::size_t gt = s_.find('>', closer);
    const std::size_t end = gt == npos ? s_.size() : gt + 1;
    Tell(kind::Script, s_.substr(i_, end - i_));
    i_ = end;
    MarkCode();
    return true;
}

// <a data-passage="Cave">Enter</a>, as Snowman and SugarCube write a
// link, and SugarCube's <button data-passage="Cave">Enter</button>.
bool Scanner::HtmlPassageLink() {
    const bool button =
        lower_.compare(i_, 8, "<button ") == 0 || lower_.compare(i_, 8, "<button\n") == 0;
    if (!button && lower_.compare(i_, 3, "<a ") != 0 && lower_.compare(i_, 3, "<a\n") != 0)
        return false;
    const std::size_t nameLength = button ? 7 : 2;
    const std::size_t gt = tagEnd_.From(i_);
    const std::size_t lt = tagStart_.From(i_ + 1);
    if (gt == npos || (lt != npos && lt < gt)) return false;
    const std::string_view attrs =
        std::string_view(lower_).substr(i_ + nameLength, gt - i_ - nameLength);
    std::size_t at = attrs.find("data-passage");
    if (at == npos) return false;
    at += 12;
    while (at < attrs.size() && (attrs[at] == ' ' || attrs[at] == '=')) ++at;
    if (at >= attrs.size()) return false;
    const char quote = attrs[at] == '"' || attrs[at] == '\'' ? attrs[at] : 0;
    if (quote) ++at;
    std::size_t valueEnd = at;
    while (valueEnd < attrs.size() &&
           (quote ? attrs[valueEnd] != quote : attrs[valueEnd] != ' ' && attrs[valueEnd] != '>'))
        ++valueEnd;
    const std::string target(s_.substr(i_ + nameLength + at, valueEnd - at));
    const std::size_t begin = i_;
    std::string caption;
    const std::size_t close = (button ? closeButton_ : closeA_).From(gt + 1);
    if (close == npos) {
        i_ = gt + 1;
    } else {
        caption = WithoutTags(s_.substr(gt + 1, close - gt - 1));
        const std::size_t closeEnd = s_.find('>', close);
        i_ = closeEnd == npos ? s_.size() : closeEnd + 1;
    }
    MarkCode();
    CodeLink(caption, target, s_.substr(begin, i_ - begin));
    return true;
}

// Any other tag goes, the words around it stay; <br> is a line break.
bool Scanner::HtmlTag() {
    std::size_t j = i_ + 1;
    if (j < s_.size() && s_[j] == '/') ++j;
    if (j >= s_.size() || !std::isalpha(static_cast<unsigned char>(s_[j]))) return false;
    const std::size_t nameBegin = j;
    while (j < s_.size() && IsNameChar(s_[j])) ++j;
    if (j < s_.size() && s_[j] != '>' && s_[j] != '/' && s_[j] != ' ' && s_[j] != '\n' &&
        s_[j] != '\t')
        return false;
    const std::size_t gt = tagEnd_.From(i_);
    const std::size_t lt = tagStart_.From(i_ + 1);
    if (gt == npos || (lt != npos && lt < gt)) return false;
    const std::string name = Lower(s_.substr(nameBegin, j - nameBegin));
    Tell(kind::Html, s_.substr(i_, gt + 1 - i_));
    i_ = gt + 1;
    if (name == "br" && !Top().Drop) {
        out_ += '\n';
        lineStartOut_ = out_.size();
        lineHadCode_ = lineHasText_ = false;
    } else {
        MarkCode();
    }
    return true;
}

// story.show('Cave') in code goes to a passage, as Snowman's links do.
void Scanner::SnowmanShow(std::string_view code, std::string_view written) {
    constexpr std::string_view kShow = "story.show(";
    for (std::size_t at = code.find(kShow); at != npos; at = code.find(kShow, at + 1)) {
        std::size_t k = at + kShow.size();
        while (k < code.size() && code[k] == ' ') ++k;
        const char quote = k < code.size() ? code[k] : 0;
        const std::size_t end =
            quote == '"' || quote == '\'' || quote == '`' ? code.find(quote, k + 1) : npos;
        if (end == npos) {
            Tell(kind::Computed, written);
            continue;
        }
        GoTo(std::string(code.substr(k + 1, end - k - 1)), written);
    }
}

// <% code %> goes; a block "{ ... }" it opens makes the text up to the
// code closing it conditional, and after "else" another branch.
bool Scanner::SnowmanCode() {
    if (s_.compare(i_, 2, "<%") != 0) return false;
    const std::size_t end = snowmanClose_.From(i_ + 2);
    if (end == npos) return false;
    const std::string_view code = s_.substr(i_ + 2, end - i_ - 2);
    const std::string_view written = s_.substr(i_, end + 2 - i_);
    Tell(kind::Code, written);
    i_ = end + 2;
    MarkCode();
    if (!code.empty() && (code[0] == '=' || code[0] == '-')) return true;
    SnowmanShow(code, written);
    std::size_t segment = 0;
    for (std::size_t k = 0; k < code.size(); ++k) {
        const char c = code[k];
        if (c == '"' || c == '\'' || c == '`') {
            const std::size_t close = code.find(c, k + 1);
            if (close == npos) break;
            k = close;
        } else if (c == '}') {
            if (Top().Is == Frame::What::Snowman) Pop();
            segment = k + 1;
        } else if (c == '{') {
            Frame block;
            block.Is = Frame::What::Snowman;
            block.OwnConditional = true;
            block.OwnDrop = HasWord(code.substr(segment, k - segment), "else");
            block.DropKind = kind::Branch;
            Push(std::move(block));
            segment = k + 1;
        }
    }
    return true;
}

}  // namespace xq::storycode
