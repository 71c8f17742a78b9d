/*
 * Compares the exact bytes of the chapter index and of single chapter files with expected strings.
 * Books and tags are built in memory and their non-ASCII text is turned into Windows-1251 first.
 * Whole strings are compared, so one extra terminator or a changed separator fails.
 */
#include <gtest/gtest.h>

#include "PackagerTestSupport.h"
#include "packager/BookFiles.h"

namespace xq {
namespace {

TEST(BookFiles, IndexListsEveryIdWithLineFeeds) {
    auto book = std::make_unique<TBook>();
    test::AddChapter(*book, "/start", "/", "/ch/2", "");
    test::AddChapter(*book, "/ch/2", "/", "$$$END$$$", "");
    EXPECT_EQ(IndexFileBytes(*book), "/start\n/ch/2\n");  // 13 bytes, nothing more
}

TEST(BookFiles, ChapterFileBytes) {
    const struct {
        const char* name;
        const char* next;
        const char* splash;
        bool question;
        const char* text;
        const char* bytes;
    } cases[] = {
        {"question", "/q2", "/img/q.png", true, "Yes?", "/q2\n/img/q.png\n`Yes?"},
        {"text chapter ending the book", "$$$END$$$", "/a.png", false, "The end.",
         "$$$END$$$\n/a.png\n The end."},
        {"no picture, empty text: ends right after the type byte", "/b", "/", false, "",
         "/b\n/\n "},
        {"a text ending with LF keeps it, CR LF too", "/b", "/", false, "one\r\ntwo\n",
         "/b\n/\n one\r\ntwo\n"},
        {"Cyrillic passes as Windows-1251", "/дальше", "/", true, "Привет", "/дальше\n/\n`Привет"},
    };
    // A chapter file is next, LF, splash, LF, one type byte (a backquote for a question, a space
    // otherwise), then the text unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMyTag tag;
        tag.Next = Utf8ToCp1251(c.next);
        tag.Splash = c.splash;
        tag.IsQuestion = c.question;
        tag.Text = Utf8ToCp1251(c.text);
        // The expected bytes take the same conversion, so "Привет" counts six bytes, not twelve.
        EXPECT_EQ(ChapterFileBytes(tag), Utf8ToCp1251(c.bytes));
    }
}

}  // namespace
}  // namespace xq
