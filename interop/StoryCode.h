#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xq {

// A link of a passage's text, in any of Twine's written forms.
struct FoundLink {
    std::string Caption;             // UTF-8
    std::string Target;              // UTF-8, as the story names it
    std::size_t Begin = 0, End = 0;  // its place in the text
    bool Plain = false;              // [[target]]
    bool Setter = false;             // [[...][code]]
};

// The text without macros ("<<...>>", "(name: ...)") and without the
// brackets of hooks, whose words stay; each place told in changes.
std::string DropCode(std::string_view s, std::vector<std::string>& changes);

// Links of the story's text in each of their forms; a setter is dropped
// (and told).
std::vector<FoundLink> FindLinks(std::string& text, std::vector<std::string>& changes);

}  // namespace xq
