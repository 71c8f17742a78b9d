#include <gtest/gtest.h>

#include <filesystem>

#include "PackagerTestSupport.h"
#include "packager/BookFiles.h"
#include "packager/PackageFolders.h"
#include "platform/Files.h"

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMyTag tag;
        tag.Next = Utf8ToCp1251(c.next);
        tag.Splash = c.splash;
        tag.IsQuestion = c.question;
        tag.Text = Utf8ToCp1251(c.text);
        EXPECT_EQ(ChapterFileBytes(tag), Utf8ToCp1251(c.bytes));
    }
}

TEST(BookFiles, WrittenIntoTheirFoldersAndReplaced) {
    test::TempDir dir;
    test::RecordingView view;
    auto book = test::BookIn(dir.Path());
    test::AddChapter(*book, "/part1/ch1", "/", "/глава", "first");
    test::AddChapter(*book, "/глава", "/", "$$$END$$$", "second");
    test::AddChapter(*book, "/part1/ch1", "/", "$$$END$$$", "same id, later chapter");
    CreatePackageFolders(*book, view);
    test::WriteBytes(dir.File("Book/book.txt"), "stale and much longer than the new index");
    WriteIndexFile(*book);
    WriteChapterFiles(*book);

    EXPECT_EQ(test::ReadBytes(dir.File("Book/book.txt")),
              Utf8ToCp1251("/part1/ch1\n/глава\n/part1/ch1\n"));
    EXPECT_EQ(test::ReadBytes(dir.File("Book/part1/ch1")), "$$$END$$$\n/\n same id, later chapter");
    EXPECT_EQ(test::ReadBytes(dir.File("Book/глава")), "$$$END$$$\n/\n second");
}

TEST(BookFiles, AChapterNamingTheProjectFolderFails) {
    test::TempDir dir;
    test::RecordingView view;
    auto book = test::BookIn(dir.Path());
    test::AddChapter(*book, "/", "/", "$$$END$$$", "");
    CreatePackageFolders(*book, view);
    EXPECT_THROW(WriteChapterFiles(*book), FileError);
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("Book")));  // no temporary file left
}

}  // namespace
}  // namespace xq
