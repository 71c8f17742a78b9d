#pragma once

#include <map>
#include <string>
#include <string_view>

namespace xq {

// The string members of a JSON object, by key (UTF-8); members of other
// kinds (numbers, nested objects) are skipped.  False when the text is not
// one JSON object.  Enough for Twee's StoryData and passage metadata.
bool ReadJsonStrings(std::string_view json, std::map<std::string, std::string>& out);

// s as a JSON string literal, quotes included; each byte that belongs to
// no well-formed UTF-8 sequence becomes \ufffd, so the result is always
// valid UTF-8.
std::string JsonQuoted(std::string_view s);

}  // namespace xq
