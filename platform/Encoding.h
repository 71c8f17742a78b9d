#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xq {

// Windows-1251 <-> UTF-8.  The system keeps every string in Windows-1251
// and converts only at its edges (XML, file names, widgets, terminal).
// A character that has no form on the other side becomes '?'.
std::string Cp1251ToUtf8(std::string_view text);
std::string Utf8ToCp1251(std::string_view text);
// The same, adding to `lost` the characters that had no form.
std::string Utf8ToCp1251(std::string_view text, std::size_t& lost);

// Upper-cases the ASCII letters a-z only; every other byte (Cyrillic
// letters included) stays as it is.
std::string AsciiUpper(std::string_view text);

}  // namespace xq
