/*
 * Rewrites a passage of a Twine story as plain text with [[links]], and records the links and what
 * was changed. Scanner makes one pass over the text: Step offers each position to the handlers of
 * the enabled story formats, and what none of them takes is copied by Char and Words. A stack of
 * frames tells whether the text at the cursor is conditional, dropped or part of something
 * clicked, and the line flags decide whether a line that held only code disappears. Handlers pass
 * their links through EmitLink and their remarks to a log, which Run returns with the text.
 */
#include "interop/StoryCode.h"

#include <algorithm>
#include <cctype>

#include "interop/StoryCodeScanner.h"

namespace xq {
namespace storycode {

// Reuses the last answer while it still holds: if a search from 5 found 20, a question from 12 is
// answered 20 at once, and one from 21 searches again. A remembered npos holds for every later
// start. Questions that move forward thus read the text about once in all, however many are asked;
// one that moves back before askedFrom_ searches anew.
std::size_t NextOf::From(std::size_t from) {
    if (known_ && from >= askedFrom_ && (found_ == npos || found_ >= from)) return found_;
    askedFrom_ = from;
    found_ = from > s_.size() ? npos : s_.find(pattern_, from);
    known_ = true;
    return found_;
}

// Kinds stay in the order first told, and only the first example of each is kept; later ones just
// raise the count.
void ChangeLog::Tell(std::string_view kind, std::string_view example) {
    for (Kind& k : kinds_)
        if (k.Name == kind) {
            ++k.Count;
            return;
        }
    kinds_.push_back({std::string(kind), ShortExample(example), 1});
}

std::vector<std::string> ChangeLog::Lines() const {
    std::vector<std::string> lines;
    for (const Kind& k : kinds_) {
        std::string line = k.Name;
        if (k.Count > 1) line += " (" + std::to_string(k.Count) + " places)";
        // One place reads "kind: example", three read "kind (3 places), first: example".
        if (!k.First.empty()) line += (k.Count > 1 ? ", first: " : ": ") + k.First;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string ShortExample(std::string_view s) {
    constexpr std::size_t kMost = 60;  // characters, the ellipsis included
    std::string folded;
    bool blank = false, more = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // A UTF-8 character takes at most 4 bytes, so more than 240 bytes hold more than 60
        // characters and the cut below is sure to be found.
        if (folded.size() > 4 * kMost) {
            more = true;  // enough read for the example
            break;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A run of blanks is only noted here and written as one space before the next
            // character, so blanks at either end vanish.
            blank = !folded.empty();
            continue;
        }
        if (blank) folded += ' ';
        blank = false;
        folded += c;
    }
    std::size_t characters = 0, cut = 0;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if ((static_cast<unsigned char>(folded[i]) & 0xC0) == 0x80) continue;
        // Where the 60th character starts: cutting there keeps 59 and the ellipsis makes 60. A
        // text of exactly 60 is returned whole.
        if (++characters == kMost) cut = i;  // the ellipsis takes the last place
    }
    if (characters <= kMost && !more) return folded;
    return folded.substr(0, cut) + "…";
}

// Changes ASCII letters only, byte for byte, so the length and every offset stay the same; the
// scanner relies on this.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trimmed(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t\n\r");
    if (b == npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\n\r") + 1 - b);
}

bool IsBlank(std::string_view s) { return Trimmed(s).empty(); }

bool IsNameChar(char c) {
    // The cast matters: isalnum is undefined for a negative char, which a UTF-8 byte may be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// A colon alone does not make a target external: "Note: end" has the shape of a scheme, but "note"
// is not in the list and no "://" follows, so it stays a passage name.
bool IsExternal(std::string_view target) {
    const std::string t = Lower(Trimmed(target));
    if (t.compare(0, 2, "//") == 0) return true;
    std::size_t i = 0;
    while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '+' ||
                            t[i] == '.' || t[i] == '-'))
        ++i;
    if (i == 0 || i >= t.size() || t[i] != ':' || !std::isalpha(static_cast<unsigned char>(t[0])))
        return false;
    const std::string scheme = t.substr(0, i);
    return t.compare(i, 3, "://") == 0 || scheme == "mailto" || scheme == "tel" ||
           scheme == "javascript" || scheme == "data" || scheme == "sms";
}

FoundLink ReadLinkInside(std::string_view inside, std::string& setter) {
    FoundLink link;
    std::string inner(inside);
    // The setter goes first, so that an arrow or bar inside it is not taken for the link's own.
    // Without one, setter is left as it was.
    if (const std::size_t at = inner.find("]["); at != npos) {
        setter = inner.substr(at + 2);
        inner.resize(at);
        link.Setter = true;
    }
    // The last "->" splits but the first "<-" does: "a->b->c" has the target "c", and "a<-b<-c"
    // the target "a". A bar counts only when there is no arrow.
    if (const std::size_t arrow = inner.rfind("->"); arrow != npos) {
        link.Caption = inner.substr(0, arrow);
        link.Target = inner.substr(arrow + 2);
    } else if (const std::size_t back = inner.find("<-"); back != npos) {
        link.Target = inner.substr(0, back);
        link.Caption = inner.substr(back + 2);
    } else if (const std::size_t bar = inner.rfind('|'); bar != npos) {
        link.Caption = inner.substr(0, bar);
        link.Target = inner.substr(bar + 1);
    } else {
        link.Target = inner;
        link.Plain = true;
    }
    return link;
}

// The first "]]" may belong to brackets inside the setter. In "[[Go][$a[0]]]" it is at 10, where
// the index closes; counting from 6 the depth returns to 0 there, and the "]]" at 11 is the real
// end. Whenever the count finds no better end, firstClose is the answer, so it must be a found
// position.
std::size_t LinkClose(std::string_view s, std::size_t from, std::size_t firstClose) {
    const std::size_t setter = s.substr(0, firstClose).find("][", from);
    if (setter == npos) return firstClose;
    // A setter is a short expression: looking far past the first "]]" for
    // brackets that never close would make a line of such links quadratic.
    constexpr std::size_t kFarthest = 200;
    const std::size_t end = std::min(s.size(), firstClose + kFarthest);
    int depth = 0;
    for (std::size_t k = setter + 2; k < end && s[k] != '\n'; ++k) {
        if (s[k] == '[') {
            ++depth;
        } else if (s[k] == ']') {
            if (depth == 0) return s.compare(k, 2, "]]") == 0 ? k : firstClose;
            --depth;
        }
    }
    return firstClose;
}

Scanner::Scanner(std::string_view text, StoryFormat format)
    : s_(text),
      lower_(text.find('<') == npos ? std::string() : Lower(text)),  // for HTML only
      newline_(s_, "\n"),
      linkClose_(s_, "]]"),
      bracketClose_(s_, "]"),
      sugarClose_(s_, ">>"),
      snowmanClose_(s_, "%>"),
      brace_(s_, "}"),
      openBrace_(s_, "{"),
      tagEnd_(s_, ">"),
      tagStart_(s_, "<"),
      commentEnd_(s_, "-->"),
      closeA_(lower_, "</a"),
      closeButton_(lower_, "</button"),
      closeScript_(lower_, "</script"),
      closeStyle_(lower_, "</style"),
      blockCommentEnd_(s_, "*/"),
      percentCommentEnd_(s_, "%/") {
    // An unknown format turns on the handlers of all four formats, but the "sure" flags need the
    // format to be named, as for the collapsing braces in Step.
    const bool unknown = format == StoryFormat::Unknown;
    harlowe_ = unknown || format == StoryFormat::Harlowe;
    harloweSure_ = format == StoryFormat::Harlowe;
    sugarCube_ = unknown || format == StoryFormat::SugarCube;
    snowman_ = unknown || format == StoryFormat::Snowman;
    chapbook_ = unknown || format == StoryFormat::Chapbook;
    chapbookSure_ = format == StoryFormat::Chapbook;
    // The base frame, never popped, so Top() is valid throughout.
    frames_.emplace_back();
}

ScannedPassage Scanner::Run() {
    out_.reserve(s_.size());
    if (harlowe_) MatchHarlowe();
    if (sugarCube_) MatchSugarCube();
    if (chapbook_) ChapbookVars();
    while (i_ < s_.size()) {
        // Ended frames go first, before the text at the cursor is judged by their flags. Skipping
        // a closer can reach the end of the text, hence the second test.
        CloseEndedFrames();
        if (i_ >= s_.size()) break;
        const bool lineStart = i_ == 0 || s_[i_ - 1] == '\n';
        if (lineStart && chapbook_ && ChapbookModifier()) continue;
        if (Step()) continue;
        // Char moves by at least one, so a lone '<' or '[' that starts nothing becomes text and
        // the loop cannot stall.
        Char();
        Words();
    }
    while (frames_.size() > 1) Pop();
    // The last line may have no line break, so it is finished here.
    EndLine();
    ScannedPassage scanned;
    scanned.Text = std::move(out_);
    scanned.Links = std::move(links_);
    scanned.Changes = log_.Lines();
    return scanned;
}

// The first handler to accept wins, and the order matters: HtmlTag comes last among those for '<',
// after the more specific ones. A handler that returns false must leave i_ where it was, as the
// next one reads from there.
bool Scanner::Step() {
    switch (s_[i_]) {
        case '<':
            return HtmlComment() || (sugarCube_ && SugarCubeMacro()) ||
                   (snowman_ && SnowmanCode()) || HtmlCode() || HtmlPassageLink() || HtmlTag();
        case '/':
            return sugarCube_ && SugarCubeComment();
        case '[':
            return Link() || (sugarCube_ && SugarCubeImage()) || (harlowe_ && HarloweNamedHook());
        case '(':
            return harlowe_ && HarloweMacro();
        case '|':
            return harlowe_ && HarloweNamedHook();
        case '{':
            return (chapbook_ && ChapbookInsert()) || (harloweSure_ && HarloweCollapse());
        default:
            return false;
    }
}

void Scanner::Char() {
    const char c = s_[i_++];
    Frame& top = Top();
    // Dropped text; the line break stays after a link kept on its line.
    if (top.Drop && !(c == '\n' && lineHasText_)) {
        Frame& owner = frames_[top.DropOwner];
        // Up to 200 bytes are enough for an example in the log.
        if (owner.Dropped.size() < 200) owner.Dropped += c;
        if (c != ' ' && c != '\t' && c != '\n') owner.DroppedWords = true;
        if (c == '\n') lineHadCode_ = true;
        return;
    }
    if (c == '\n') {
        EndLine();
        // A line with code and no text leaves no break either, while a line that was empty from
        // the start keeps its own.
        if (!lineHadCode_ || lineHasText_) out_ += '\n';
        lineStartOut_ = out_.size();
        lineHadCode_ = lineHasText_ = false;
        return;
    }
    out_ += c;
    if (c != ' ' && c != '\t') lineHasText_ = true;
}

// Characters that start or end no code, copied as a run.
void Scanner::Words() {
    // Dropped text goes through Char one at a time, which collects it.
    if (Top().Drop) return;
    std::size_t end = i_;
    bool text = false;
    while (end < s_.size()) {
        const char c = s_[end];
        // Brackets that close also stop the run though Step has no case for them: Run looks for
        // ended frames only between runs, and a run must not pass a frame's end. A line break must
        // reach Char for the line flags.
        if (c == '<' || c == '[' || c == ']' || c == '(' || c == '|' || c == '{' || c == '}' ||
            c == '/' || c == '\n')
            break;
        text = text || (c != ' ' && c != '\t');
        ++end;
    }
    out_.append(s_.substr(i_, end - i_));
    lineHasText_ = lineHasText_ || text;
    i_ = end;
}

// A line that held only code goes whole, its blanks and line break too.
void Scanner::EndLine() {
    if (lineHadCode_ && !lineHasText_) out_.resize(lineStartOut_);
}

void Scanner::AddText(std::string_view words) {
    for (char c : words) {
        if (Top().Drop) {
            Frame& owner = frames_[Top().DropOwner];
            if (owner.Dropped.size() < 200) owner.Dropped += c;
            owner.DroppedWords = true;
            continue;
        }
        // A line break becomes a space, so added words stay on the current line.
        out_ += c == '\n' ? ' ' : c;
        lineHasText_ = true;
    }
}

// A frame inherits at the moment it is pushed: it cannot end after its parent, and it is
// conditional or dropped if the parent is. Dropped text is collected by the nearest frame that
// itself drops: a plain frame 3 inside a dropping frame 2 gets owner 2. The parent reference is
// not to be used after push_back, which may move the frames.
void Scanner::Push(Frame f) {
    const Frame& parent = Top();
    f.End = std::min(f.End, parent.End);
    f.Conditional = parent.Conditional || f.OwnConditional;
    f.Drop = parent.Drop || f.OwnDrop;
    f.DropOwner = f.OwnDrop ? frames_.size() : parent.DropOwner;
    if (!f.Click) {
        f.Click = parent.Click;
        f.Caption = parent.Caption;
    }
    if (f.Is == Frame::What::Chapbook) chapbookFrame_ = frames_.size();
    frames_.push_back(std::move(f));
    MarkCode();
}

void Scanner::Pop() {
    ReportDropped(Top());
    // 0 stands for no such frame, since index 0 is the base frame.
    if (frames_.size() - 1 == chapbookFrame_) chapbookFrame_ = 0;
    frames_.pop_back();
}

// Dropped blanks alone are not told. Clearing lets the same frame collect and report again after
// SwitchToDrop.
void Scanner::ReportDropped(Frame& f) {
    if (f.OwnDrop && f.DroppedWords) Tell(f.DropKind, f.Dropped);
    f.Dropped.clear();
    f.DroppedWords = false;
}

// What the frame dropped so far is reported first, under its old kind. The frame must be an
// element of frames_, since its index is taken from its address.
void Scanner::SwitchToDrop(Frame& f, const char* dropKind) {
    ReportDropped(f);
    f.OwnDrop = true;
    f.DropKind = dropKind;
    f.Drop = true;
    f.DropOwner = static_cast<std::size_t>(&f - frames_.data());
    f.Conditional = true;
}

void Scanner::CloseEndedFrames() {
    while (frames_.size() > 1 && Top().End <= i_) {
        // The closer is skipped only when the cursor stands exactly on it. With End 40 and length
        // 5 the cursor moves to 45, and the loop then also closes an outer frame ending at 42,
        // without skipping, or at 45, with its own closer.
        if (Top().End == i_ && Top().CloserLength > 0) {
            i_ += Top().CloserLength;
            MarkCode();
        }
        Pop();
    }
}

// "[[" starts a link when a "]]" closes it on the same line; "[[[" is a
// hook holding a link.
bool Scanner::LinkStartsAt(std::size_t i) {
    if (s_.compare(i, 2, "[[") != 0 || (i + 2 < s_.size() && s_[i + 2] == '[')) return false;
    const std::size_t close = linkClose_.From(i + 2);
    // With no line break left From gives npos, the largest value, so a link on the last line
    // passes.
    return close != npos && close < newline_.From(i + 2);
}

bool Scanner::Link() {
    if (!LinkStartsAt(i_)) return false;
    const std::size_t close = LinkClose(s_, i_ + 2, linkClose_.From(i_ + 2));
    const std::string_view written = s_.substr(i_, close + 2 - i_);
    std::string setter;
    FoundLink link = ReadLinkInside(s_.substr(i_ + 2, close - i_ - 2), setter);
    i_ = close + 2;
    if (link.Setter) Tell(kind::Setter, "[" + setter + "]");
    EmitLink(std::move(link), std::string(written));
    return true;
}

void Scanner::EmitLink(FoundLink link, std::string written) {
    if (IsExternal(link.Target)) {
        Tell(kind::External, written);
        // An external link leaves only its words: "[[Mail->mailto:x]]" becomes "Mail".
        AddText(Trimmed(link.Plain ? link.Target : link.Caption));
        return;
    }
    link.Conditional = Top().Conditional;
    if (link.Conditional) Tell(kind::Conditional, written);
    // Written even inside a dropped frame, so the link survives. The range is in bytes of out_,
    // and it stays valid because lineHasText_ keeps EndLine from cutting this line.
    link.Begin = out_.size();
    out_ += written;
    link.End = out_.size();
    lineHasText_ = true;
    links_.push_back(std::move(link));
}

void Scanner::CodeLink(std::string caption, std::string target, std::string_view code,
                       const char* how) {
    for (std::string* s : {&caption, &target}) {
        // Captions and targets taken from code may span lines, but a written link must stay on
        // one.
        std::replace(s->begin(), s->end(), '\n', ' ');
        *s = std::string(Trimmed(*s));
    }
    if (how) Tell(how, code);
    FoundLink link;
    link.Plain = caption.empty() || caption == target;
    std::string written = link.Plain ? "[[" + target + "]]" : "[[" + caption + "->" + target + "]]";
    link.Caption = std::move(caption);
    link.Target = std::move(target);
    EmitLink(std::move(link), std::move(written));
}

// Inside something clicked the jump becomes a link with that caption; elsewhere the player had no
// choice, so it is a link without a caption, told as a redirect.
void Scanner::GoTo(const std::string& target, std::string_view code) {
    if (Top().Click)
        CodeLink(Top().Caption, target, code);
    else
        CodeLink({}, target, code, kind::Redirect);
}

}  // namespace storycode

StoryFormat StoryFormatOf(const std::map<std::string, std::string>& storyData) {
    const auto found = storyData.find("format");
    if (found == storyData.end()) return StoryFormat::Unknown;
    const std::string name = storycode::Lower(storycode::Trimmed(found->second));
    // rfind from 0 tests the start only, so a name followed by a version, such as "Harlowe 3",
    // matches too.
    if (name.rfind("harlowe", 0) == 0) return StoryFormat::Harlowe;
    if (name.rfind("sugarcube", 0) == 0) return StoryFormat::SugarCube;
    if (name.rfind("chapbook", 0) == 0) return StoryFormat::Chapbook;
    if (name.rfind("snowman", 0) == 0) return StoryFormat::Snowman;
    return StoryFormat::Unknown;
}

ScannedPassage ScanPassage(std::string_view text, StoryFormat format) {
    // A new scanner for each passage, so no frame, flag or log entry carries over to the next.
    return storycode::Scanner(text, format).Run();
}

}  // namespace xq
