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

// One character each way: the code point of a byte (0 for 0x98, which has
// none), and the byte of a code point of U+0080 or above (0 when the code
// page has none).
char32_t Cp1251CodePoint(unsigned char byte);
char Cp1251Byte(char32_t codePoint);

// The length of the well-formed UTF-8 sequence at text[at] (1 to 4), or 0
// when the bytes there are none: a stray or missing continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Upper-cases the ASCII letters a-z only; every other byte (Cyrillic
// letters included) stays as it is.
std::string AsciiUpper(std::string_view text);

}  // namespace xq
