#pragma once

#include <string>
#include <string_view>

namespace xq {

// The text of the default error box for a failure no command caught: the
// failure's message, with a full stop added when its last character sorts
// after "." (a letter or a digit ends it; "!" or ")" does not).
std::string DefaultErrorText(std::string_view message);

}  // namespace xq
