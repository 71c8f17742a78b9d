#pragma once
#include <string>
#include <string_view>

namespace xq {

// UTF-8 text as the content of an (X)HTML element or attribute value:
// & < > " escaped, and the control characters XML does not allow dropped.
void AppendMarkupText(std::string& out, std::string_view utf8);
std::string MarkupText(std::string_view utf8);

}  // namespace xq
