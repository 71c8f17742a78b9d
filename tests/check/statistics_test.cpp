/*
 * Checks the figures of a book loaded from disk, those of a book filled in by hand, and the text
 * counters on their own. The first test writes a picture, a tune and the XML into a temporary
 * folder, loads them with LoadProject, and passes the book to ComputeStatistics and the result to
 * StatisticsLines. The media files have to be there because their sizes are among the figures.
 */
#include "check/Statistics.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "project/Loader.h"

namespace xq {
namespace {

TEST(Statistics, FiguresOfASmallBook) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.File("pics"));
    test::WriteBytes(dir.File("pics/a.png"), test::PngBytes(16, 16));  // 45 bytes
    test::WriteBytes(dir.File("theme.mid"), std::string(100, 'm'));
    test::WriteBytes(
        dir.File("book.xml"),
        test::Cp1251Xml(
            "<book><project name=\"Book\" dir=\"out\" splashdir=\"pics\" bgmusic=\"theme.mid\"/>"
            "<chapter id=\"start\" type=\"Text\" splash=\"a.png\" next=\"q\">Жили-были  дед\nи "
            "баба.</chapter>"
            "<chapter id=\"q\" type=\"Question\" splash=\"a.png\" next=\"$$$END$$$\">"
            "Куда?\n[[Налево->left]]\n[[Направо->right]]\n[[end]]</chapter>"
            "<chapter id=\"left\" type=\"Text\" splash=\"\" next=\"end\">L</chapter>"
            "<chapter id=\"right\" type=\"Question\" splash=\"\" "
            "next=\"$$$END$$$\">[[end]]</chapter>"
            "<chapter id=\"end\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">Конец.</chapter>"
            "</book>"));
    auto book = std::make_unique<TBook>();
    test::RecordingView view;
    LoadProject(*book, view, dir.File("book.xml"));
    // The figures below mean nothing if the load failed, so the test stops here.
    ASSERT_FALSE(book->ErrorFlag);

    const BookStatistics stats = ComputeStatistics(*book, 1000);
    EXPECT_EQ(stats.Chapters, 5);
    EXPECT_EQ(stats.Questions, 2);
    EXPECT_EQ(stats.TextChapters, 3);
    // Three chapters have $$$END$$$ as next, but q and right are questions, so only the text
    // chapter end counts.
    EXPECT_EQ(stats.Endings, 1);
    // Three links in q and one in right make 4, or 2.0 for each of the two questions.
    EXPECT_EQ(stats.Choices, 4);
    EXPECT_DOUBLE_EQ(stats.AverageChoices, 2.0);
    EXPECT_EQ(stats.MostChoices, 3);
    EXPECT_EQ(stats.Words, 4u + 4u + 1u + 1u + 1u);  // a link counts as one word: it is text too
    // start and q tie at four words, so the word count alone does not settle this; q has the
    // longer text.
    EXPECT_EQ(stats.LongestChapter, "/q");
    // Steps are moves between chapters, not chapters visited: three chapters, two steps.
    EXPECT_EQ(stats.ShortestPathToEnding, 2);  // start, q, end
    EXPECT_EQ(stats.Pictures, 1);              // shared by two chapters
    EXPECT_EQ(stats.PictureBytes, 45u);
    EXPECT_TRUE(stats.HasMusic);
    EXPECT_EQ(stats.MusicBytes, 100u);
    // Only a lower bound: the estimate must exceed the 1000 passed in plus both media files, 1145
    // bytes.
    EXPECT_GT(stats.EstimatedJarBytes, 1000u + 45u + 100u);

    const auto lines = StatisticsLines(stats);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], (std::pair<std::string, std::string>{"Chapters", "5"}));
    EXPECT_EQ(lines[5], (std::pair<std::string, std::string>{"Choices per question", "2.0"}));
    EXPECT_EQ(lines[10],
              (std::pair<std::string, std::string>{"Shortest way to an ending", "2 steps"}));
}

TEST(Statistics, ABookWithoutAnEnding) {
    auto book = std::make_unique<TBook>();
    // The count is raised before indexing, so the newest tag sits at Tags[TagCount].
    TMyTag& tag = book->Tags[++book->TagCount];
    tag.Id = "/a";
    // The chapter leads back to itself, so the path search has to finish on a loop and report -1,
    // which is printed as "none".
    tag.Next = "/a";
    tag.Splash = "/";
    const BookStatistics stats = ComputeStatistics(*book);
    EXPECT_EQ(stats.Endings, 0);
    EXPECT_EQ(stats.ShortestPathToEnding, -1);
    EXPECT_EQ(StatisticsLines(stats)[10].second, "none");
}

}  // namespace
}  // namespace xq

namespace xq {
namespace {

// The editor's status counts a chapter as the book's figures do.
TEST(Statistics, WordsAndCharactersOfAText) {
    // Words are split at white space alone, so a lone dash is a word and "[[a b]]" is two.
    // Characters are code points, not bytes, with \r and \n counted one each: 15 + 2 + 7 = 24 in
    // the fifth case.
    const struct {
        const char* utf8;
        std::uint64_t words, characters;
    } cases[] = {
        {"", 0, 0},
        {"   \n\t", 0, 5},
        {"one", 1, 3},
        {"  two  words ", 2, 13},
        {"Налево — в лес.\r\nНаправо", 5, 24},
        {"[[Go->forest]] [[a b]]", 3, 22},
        {"ёж", 1, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountWords(c.utf8), c.words) << c.utf8;
        EXPECT_EQ(CountCharacters(c.utf8), c.characters) << c.utf8;
    }
}

}  // namespace
}  // namespace xq
