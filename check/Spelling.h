#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/BookCheck.h"
#include "model/Book.h"

namespace xq {

// A word of a text that spelling looks at: byte offset and length in the UTF-8 text.
struct WordSpan {
    size_t Offset = 0;
    size_t Length = 0;
};

// The words of a UTF-8 chapter text that spelling checks: words of the prose and of choice
// captions; never link targets, the [[ -> ]] markup, numbers, or words with digits.
// A word is a run of letters (Cyrillic or Latin, with combining marks); a hyphen or an
// apostrophe between two letters joins them into one word ("кто-то", "don't").
std::vector<WordSpan> CheckableWords(std::string_view utf8Text);

// Russian + English spelling with a book's own word list. Thread-compatible, not thread-safe.
// Each word goes to the dictionary of its script: Cyrillic words to ru_RU, Latin ones to en_US.
// A word that mixes the two scripts is unknown, unless a hyphen parts them ("IT-отдел": each
// part by its script); a word of any other script has no dictionary and is taken as it is.
class SpellChecker {
public:
    // Loads the system dictionaries (dictionaryFolder defaults to /usr/share/hunspell); throws
    // std::runtime_error naming the missing file when a dictionary is not there (UTF-8, the
    // file as the system names it).
    explicit SpellChecker(const std::string& dictionaryFolder = "/usr/share/hunspell");
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // Reads the book's word list (missing file: empty list). bookWordsPath "" = none.
    // Throws FileError when the file is there but cannot be read.  The answers kept for
    // words stay while the list is the same, so reading it again before each check is cheap.
    void UseBookWords(const std::string& bookWordsPath);
    bool IsCorrect(std::string_view utf8Word);                    // cached
    std::vector<std::string> Suggest(std::string_view utf8Word);  // up to ~8, UTF-8
    // Adds the word to the book's list and writes the file atomically, keeping the words
    // it holds, sorted and each once.  Throws FileError with the reason, or
    // std::runtime_error when no word list is in use (a book not saved yet).
    void AddToBookWords(std::string_view utf8Word);
    void Ignore(std::string_view utf8Word);  // this session only
    const std::string& BookWordsPath() const;

    // The words of the book's list, sorted (UTF-8).
    std::vector<std::string> BookWords() const;
    // How many distinct words were checked since the accepted words last changed.
    size_t DistinctWordsChecked() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A word list larger than this is refused, not read.
inline constexpr std::uint64_t kMaxWordListBytes = 64u << 20;

// The path of the book's own word list for a project file: "dir/book.xml" -> "dir/book.words.txt".
std::string BookWordsPathFor(const std::string& projectFilePath);

// Misspelt words of each chapter, each distinct word once per chapter, in text order:
// Problems of Severity::Warning with Message "Unknown word: <word>" (Windows-1251, as Problem
// messages are), Target the word and Kind ProblemKind::Spelling. One checker, each distinct
// word checked once.
// wordCount, when given, gets the number of words looked at.
std::vector<Problem> SpellingProblems(const TBook& book, SpellChecker& checker,
                                      size_t* wordCount = nullptr);

}  // namespace xq
