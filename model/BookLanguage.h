#pragma once

#include <string>
#include <string_view>

#include "model/Book.h"

namespace xq {

// The two languages a book may be written in: "ru" (the default of a book
// that names none) and "en".
inline constexpr const char* kDefaultLanguage = "ru";
bool IsBookLanguage(std::string_view language);

// The one guess of a text's language: "ru" when it holds more Cyrillic
// letters than Latin ones, else "en".  Cp1251 for the book's texts, Utf8 for
// a title.
std::string GuessedLanguageOfCp1251(std::string_view text);
std::string GuessedLanguageOfUtf8(std::string_view text);
// Over the book's chapter texts.
std::string GuessedLanguage(const TBook& book);

// What a publication names as its language: the book's own when it names
// one, else the guess from its text.
std::string BookLanguage(const TBook& book);
// The language of the reader's words: the book's own, else the default.
std::string ReaderLanguage(const TBook& book);

// What the reader's screens and the publications call the book (UTF-8):
// its title, else its project name.
std::string BookTitle(const TBook& book);

}  // namespace xq
