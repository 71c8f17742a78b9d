#pragma once

// The scanner behind ScanPassage, shared by the files of each story
// format (StoryCode*.cpp).  Not for use outside them.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "interop/StoryCode.h"

namespace xq::storycode {

constexpr std::size_t npos = std::string_view::npos;

// The first place of a pattern at or after a position.  A scan asks from
// growing positions, so the answer found once serves every later question
// before it, and the whole scan reads the text once per pattern.
class NextOf {
public:
    NextOf(std::string_view s, std::string_view pattern) : s_(s), pattern_(pattern) {}
    std::size_t From(std::size_t from);

private:
    std::string_view s_, pattern_;
    std::size_t askedFrom_ = 0, found_ = npos;
    bool known_ = false;
};

// Changes told once per kind: how many places and the first one.
class ChangeLog {
public:
    void Tell(std::string_view kind, std::string_view example = {});
    std::vector<std::string> Lines() const;

private:
    struct Kind {
        std::string Name, First;
        int Count = 0;
    };
    std::vector<Kind> kinds_;
};

// An example for a change line: blanks folded, at most about 60 characters.
std::string ShortExample(std::string_view s);

// The kinds of change, as the author reads them.
namespace kind {
constexpr const char* Code = "code dropped";
constexpr const char* Script = "script or style dropped";
constexpr const char* Comment = "comment dropped";
constexpr const char* Html = "HTML tags dropped, their text kept";
constexpr const char* Hook = "hook brackets dropped, their text kept";
constexpr const char* Collapse = "whitespace-collapsing braces dropped, their text kept";
constexpr const char* Branch = "text of another branch dropped, its links kept";
constexpr const char* LinkBody = "text of a link's code dropped";
constexpr const char* Hidden = "text that is never shown dropped";
constexpr const char* Conditional = "conditional link kept as a choice";
constexpr const char* Redirect = "redirect kept as a choice";
constexpr const char* Navigation = "navigation code became a choice";
constexpr const char* Computed = "navigation to a computed passage dropped";
constexpr const char* External = "external link dropped, its caption kept";
constexpr const char* Setter = "setter dropped from the link";
constexpr const char* Image = "image dropped";
constexpr const char* Vars = "vars section dropped";
}  // namespace kind

// A stretch of the text under some code: a hook, a container macro's
// body, a branch of JavaScript, a Chapbook section.
struct Frame {
    enum class What { Root, Hook, Macro, Snowman, Chapbook };
    What Is = What::Root;
    std::string Name;              // a SugarCube macro's, lower case
    std::size_t End = npos;        // where it ends (never after its parent's end)
    std::size_t CloserLength = 0;  // of the closer at End; 0 when it has none there
    bool OwnConditional = false, OwnDrop = false;
    const char* DropKind = kind::Branch;
    bool Click = false;   // a click's body: "go to" in it is a choice
    std::string Caption;  // the click's words, empty when unknown
    bool CaseSeen = false;
    // Derived from the parents when pushed.
    bool Conditional = false, Drop = false;
    std::size_t DropOwner = 0;  // the frame whose OwnDrop drops this text
    std::string Dropped;        // the start of the text it dropped
    bool DroppedWords = false;
};

// A string literal or a code argument of a macro.
struct Arg {
    enum class Kind { Literal, Link, HookRef, Code };
    Kind Is = Kind::Code;
    std::string Value;  // the literal's value, a link's inside, the code as written
};

// A link's inside "caption->target][setter" read by Twine's rules.
FoundLink ReadLinkInside(std::string_view inside, std::string& setter);

// The "]]" closing a link whose inside starts at s[from], given the first
// "]]" after it: that one, unless a setter "][...]" holds brackets of its
// own ("[$list to [1, 2]]"), which SugarCube counts.
std::size_t LinkClose(std::string_view s, std::size_t from, std::size_t firstClose);

// A target that leaves the story (a URL).
bool IsExternal(std::string_view target);

std::string Lower(std::string_view s);
std::string_view Trimmed(std::string_view s);
bool IsBlank(std::string_view s);
bool IsNameChar(char c);

class Scanner {
public:
    Scanner(std::string_view text, StoryFormat format);
    ScannedPassage Run();

private:
    // StoryCode.cpp: the pass, frames, text, links.
    bool Step();
    void Char();
    void Words();
    void EndLine();
    void MarkCode() { lineHadCode_ = true; }
    void Tell(std::string_view k, std::string_view example = {}) { log_.Tell(k, example); }
    Frame& Top() { return frames_.back(); }
    void Push(Frame f);
    void Pop();
    void SwitchToDrop(Frame& f, const char* dropKind);
    void CloseEndedFrames();
    void ReportDropped(Frame& f);
    void AddText(std::string_view words);
    bool LinkStartsAt(std::size_t i);
    bool Link();
    // A link the story's code makes, told as its kind (none when empty).
    void CodeLink(std::string caption, std::string target, std::string_view code,
                  const char* how = kind::Navigation);
    void EmitLink(FoundLink link, std::string written);
    // "Go to target" written in code: a choice of the click around it, or a redirect.
    void GoTo(const std::string& target, std::string_view code);

    // StoryCodeHarlowe.cpp
    void MatchHarlowe();
    std::size_t HarloweNameEnd(std::size_t i) const;
    bool HarloweMacro();
    bool HarloweNamedHook();
    bool HarloweCollapse();
    bool HarloweHookAt(std::size_t i) const;
    static std::vector<Arg> HarloweArgs(std::string_view args);
    // The words of the hook a "?name" names, empty when there are none to show.
    std::string HarloweHookWords(std::string_view ref);

    // StoryCodeSugarCube.cpp
    void MatchSugarCube();
    bool SugarCubeMacro();
    bool SugarCubeComment();
    bool SugarCubeImage();
    static std::vector<Arg> SugarCubeArgs(std::string_view args);

    // StoryCodeChapbook.cpp
    void ChapbookVars();
    bool ChapbookModifier();
    bool ChapbookInsert();
    bool IsModifierLine(std::string_view line, bool* conditional, bool* otherBranch,
                        const char** skipKind) const;

    // StoryCodeHtml.cpp: HTML, comments, Snowman.
    bool HtmlComment();
    bool HtmlCode();
    bool HtmlPassageLink();
    bool HtmlTag();
    bool SnowmanCode();
    void SnowmanShow(std::string_view code, std::string_view written);

    std::string_view s_;
    std::string lower_;  // s_ in lower case, for HTML's names
    bool harlowe_, harloweSure_, sugarCube_, snowman_, chapbook_, chapbookSure_;
    std::size_t i_ = 0;
    std::string out_;
    std::vector<FoundLink> links_;
    ChangeLog log_;
    std::vector<Frame> frames_;
    std::size_t lineStartOut_ = 0;
    bool lineHadCode_ = false, lineHasText_ = false;
    std::size_t chapbookFrame_ = 0;  // the open Chapbook section, 0 when none

    // The ")" of a macro's "(", the "]" of a "[", the "}" of a "{" (Harlowe's only).
    std::vector<std::size_t> harloweClose_;
    // The text of each named hook, the first of a name; made when first asked.
    std::unordered_map<std::string, std::string_view> namedHooks_;
    bool namedHooksKnown_ = false;
    std::unordered_map<std::size_t, std::pair<std::size_t, std::size_t>> sugarClosers_;

    NextOf newline_, linkClose_, bracketClose_, sugarClose_, snowmanClose_, brace_, openBrace_,
        tagEnd_, tagStart_, commentEnd_, closeA_, closeButton_, closeScript_, closeStyle_,
        blockCommentEnd_, percentCommentEnd_;
};

}  // namespace xq::storycode
