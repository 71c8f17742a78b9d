/*
 * Builds the bytes of the package's text files in memory from the book and its chapter table.
 */
#include "packager/BookFiles.h"

#include "model/BookLanguage.h"
#include "model/ReaderWords.h"

namespace xq {

bool HasOwnReaderWords(const TBook& book) { return !book.Title.empty() || !book.Language.empty(); }

std::string ReaderWordsFileBytes(const TBook& book) {
    // Passes the book's own title, not BookTitle, so an untitled book gets no title line instead
    // of its project name.
    return ReaderWordsFileBytes(ReaderLanguage(book), book.Title);
}

std::string IndexFileBytes(const TBook& book) {
    std::string bytes;
    for (int i = 1; i <= book.TagCount; ++i) {
        bytes += book.Tags[i].Id;
        bytes += '\n';
    }
    return bytes;
}

std::string ChapterFileBytes(const TMyTag& tag) {
    std::string bytes;
    // The 3 covers two line feeds and the type mark.
    bytes.reserve(tag.Next.size() + tag.Splash.size() + tag.Text.size() + 3);
    bytes += tag.Next;
    bytes += '\n';
    bytes += tag.Splash;
    bytes += '\n';
    bytes += tag.IsQuestion ? '`' : ' ';  // the reader's type mark
    bytes += tag.Text;
    return bytes;
}

}  // namespace xq
