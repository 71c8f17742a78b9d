#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace xq {

// A link of a passage's text, in any of Twine's written forms.
struct FoundLink {
    std::string Caption;             // UTF-8
    std::string Target;              // UTF-8, as the story names it
    std::size_t Begin = 0, End = 0;  // its place in the scanned text
    bool Plain = false;              // [[target]]
    bool Setter = false;             // [[...][code]]
    bool Conditional = false;        // shown only under a condition of the story's code
};

// The story format whose code a passage holds; Unknown reads every
// format's unmistakable forms.
enum class StoryFormat { Unknown, Harlowe, SugarCube, Chapbook, Snowman };

// The format named by StoryData's "format" member (Unknown when absent).
StoryFormat StoryFormatOf(const std::map<std::string, std::string>& storyData);

// A passage's text as the book can hold it: the code gone, every way the
// story navigates on a click written as a link "[[caption->target]]" (or
// "[[target]]"), and what was changed, one line per kind of change.
struct ScannedPassage {
    std::string Text;                  // UTF-8
    std::vector<FoundLink> Links;      // in text order, each in place in Text
    std::vector<std::string> Changes;  // "code dropped (12 places), first: <<set $gold to 5>>"
};

// One pass over the text (time and memory linear in its size).
ScannedPassage ScanPassage(std::string_view text, StoryFormat format = StoryFormat::Unknown);

}  // namespace xq
