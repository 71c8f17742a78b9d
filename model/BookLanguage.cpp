/*
 * Picks a book's language, "ru" or "en", and its title. A valid language set in the book wins;
 * failing that, BookLanguage compares letter counts over the chapter texts, while ReaderLanguage
 * takes a fixed default. Counting works on Windows-1251 bytes, so UTF-8 text is converted first.
 */
#include "model/BookLanguage.h"

#include <cctype>

#include "platform/Encoding.h"

namespace xq {
namespace {

struct LetterCount {
    std::size_t Cyrillic = 0;
    std::size_t Latin = 0;

    void Add(std::string_view cp1251) {
        for (char c : cp1251) {
            const auto byte = static_cast<unsigned char>(c);
            // Windows-1251 keeps the Russian letters at 0xC0 to 0xFF, except Ё (0xA8) and ё
            // (0xB8).
            if (byte >= 0xC0 || byte == 0xA8 || byte == 0xB8)
                ++Cyrillic;
            else if (std::isalpha(byte))
                ++Latin;
        }
    }
    // A tie gives "en", so text without letters (0 against 0) does too.
    std::string Language() const { return Cyrillic > Latin ? "ru" : "en"; }
};

}  // namespace

bool IsBookLanguage(std::string_view language) { return language == "ru" || language == "en"; }

std::string GuessedLanguageOfCp1251(std::string_view text) {
    LetterCount count;
    count.Add(text);
    return count.Language();
}

std::string GuessedLanguageOfUtf8(std::string_view text) {
    return GuessedLanguageOfCp1251(Utf8ToCp1251(text));
}

std::string GuessedLanguage(const TBook& book) {
    LetterCount count;
    for (int k = 1; k <= book.TagCount; ++k) count.Add(book.Tags[k].Text);
    return count.Language();
}

std::string BookLanguage(const TBook& book) {
    return IsBookLanguage(book.Language) ? book.Language : GuessedLanguage(book);
}

std::string ReaderLanguage(const TBook& book) {
    return IsBookLanguage(book.Language) ? book.Language : kDefaultLanguage;
}

std::string BookTitle(const TBook& book) {
    return book.Title.empty() ? Cp1251ToUtf8(book.ProjectName) : book.Title;
}

}  // namespace xq
