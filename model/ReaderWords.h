#pragma once

#include <string>
#include <string_view>

namespace xq {

// The phone reader's own words in one language, UTF-8.  The table lives in
// model/reader_words.tsv, which the reader's tests read as well.  NoChapter
// and UnreadableChapter end with a blank: the id follows them.
struct ReaderWords {
    std::string Next, Choose, Continue, Restart, Music, Exit;
    std::string End, Resume, NoChapter, UnreadableChapter, NoBook, CannotOpen, CommandFailed;
    // Only publications show these: the web book's way back, a choice
    // list's name, what a picture is called for a reader who cannot see it,
    // and what a browser without scripts shows.
    std::string Back, Choices, Picture, NoScript;
};

// The words for "en"; Russian for "ru" and anything else.
const ReaderWords& ReaderWordsFor(std::string_view language);

// The words of one language as the package carries them for the reader:
// "key<TAB>word" lines (UTF-8, LF), the book's title first when it has one.
std::string ReaderWordsFileBytes(std::string_view language, std::string_view title);

}  // namespace xq
