// The package plan is a pure function of the book: these cases touch no
// disk.

#include <gtest/gtest.h>

#include <functional>

#include "PackagerTestSupport.h"
#include "packager/BookFiles.h"
#include "packager/Descriptors.h"
#include "packager/PackagePlan.h"

namespace xq {
namespace {

using Lines = std::vector<std::string>;

TEST(PackagePlan, EveryFileOnceInArchiveOrder) {
    auto book = test::BookIn("out");
    book->ProjectFilePath = "/books/story/book.xml";
    book->SplashDir = "pics";
    book->BgMusic = "theme.MID";  // no ".mid" in this letter case: WAV
    test::AddChapter(*book, "/start", "/forest/a.png", "/глава", "Начало");
    test::AddChapter(*book, "/глава", "/", "$$$END$$$", "", true);
    test::AddChapter(*book, "/road//end", "/forest/a.png", "$$$END$$$", "");
    const PackagePlan plan = BuildPackagePlan(*book);

    Lines names, sources;
    for (const PlanEntry& e : plan.Entries) {
        names.push_back(e.Name);
        sources.push_back(e.SourceFile);
    }
    EXPECT_EQ(names, (Lines{"book.txt", "META-INF/manifest.mf", "bg.wav", "start", "forest/a.png",
                            "глава", "road/end"}));
    EXPECT_EQ(sources, (Lines{"", "", "/books/story/theme.MID", "",
                              "/books/story/pics/forest/a.png", "", ""}));
    EXPECT_EQ(plan.Entries[0].Bytes, IndexFileBytes(*book));
    EXPECT_EQ(plan.Entries[1].Bytes, ManifestText("Book"));
    EXPECT_EQ(plan.Entries[5].Bytes, ChapterFileBytes(book->Tags[2]));
    EXPECT_EQ(plan.Entries[5].Origin, Utf8ToCp1251("id='/глава'"));
}

// Only a book that names its title or its language carries the reader's
// words; then a chapter may not take their file's name.
TEST(PackagePlan, TheReadersWordsOnlyForABookWithItsOwn) {
    auto book = test::BookIn("out");
    test::AddChapter(*book, "/words.txt", "/", "$$$END$$$", "");
    auto names = [&] {
        Lines out;
        for (const PlanEntry& e : BuildPackagePlan(*book).Entries) out.push_back(e.Name);
        return out;
    };
    EXPECT_EQ(names(), (Lines{"book.txt", "META-INF/manifest.mf", "words.txt"}));
    EXPECT_FALSE(ChapterIdRefusal(*book, "/words.txt", 1));

    book->Language = "en";
    EXPECT_EQ(names(), (Lines{"book.txt", "words.txt", "META-INF/manifest.mf", "words.txt"}));
    EXPECT_EQ(BuildPackagePlan(*book).Entries[1].Bytes, ReaderWordsFileBytes(*book));
    EXPECT_NE(ReaderWordsFileBytes(*book).find("next\tNext\n"), std::string::npos);
    const auto refusal = ChapterIdRefusal(*book, "/words.txt", 1);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Text,
              "Two files of the package have the same name (the reader's words, id='/words.txt')");
}

TEST(PackagePlan, Refusals) {
    const Lines reader = {"META-INF/MANIFEST.MF", "hello/MainMidlet.class", "icon.png"};
    const struct {
        const char* name;
        std::function<void(TBook&)> arrange;
        Lines texts;
    } cases[] = {
        {"a clean book", [](TBook&) {}, {}},
        {"every refusal is listed, in order",
         [](TBook& b) {
             b.ProjectName = "my book";
             b.SplashDir = "caf?";
             test::AddChapter(b, "/../x", "/", "$$$END$$$", "");
             test::AddChapter(b, "/icon.png", "/../../p.png", "$$$END$$$", "");
         },
         {"Project name is not valid (name='my book')",
          "Project setting can't be a file name (splashdir='caf?')",
          "Chapter path leads outside the project folder (id='/../x')",
          "Chapter picture leads outside the picture folder (id='/icon.png',splash='/../../p.png')",
          "Two files of the package have the same name (the reader's icon.png, id='/icon.png')"}},
        {"an id naming no file",
         [](TBook& b) { test::AddChapter(b, "/", "/", "$$$END$$$", ""); },
         {"Chapter id names no file (id='/')"}},
        {"a picture named like a chapter of another case",
         [](TBook& b) { test::AddChapter(b, "/Intro", "/intro", "$$$END$$$", ""); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto book = test::BookIn("out");
        test::AddChapter(*book, "/start", "/a.png", "$$$END$$$", "");
        c.arrange(*book);
        Lines texts;
        for (const Refusal& r : FindRefusals(*book, BuildPackagePlan(*book), reader))
            texts.push_back(r.Text);
        EXPECT_EQ(texts, c.texts);
    }
}

}  // namespace
}  // namespace xq
