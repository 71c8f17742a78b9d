/*
 * Searches a small book for chapters by a piece of an id or text, goes to one by a typed id or
 * number, and checks the wording of the questions asked about them. Needles with Cyrillic letters
 * are turned from UTF-8 into Windows-1251 first, the code page in which the loaded chapters hold
 * their ids and texts. Chapters are named by their place in the book, counted from 1, and 0 stands
 * for no chapter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BookSupport.h"
#include "TestSupport.h"
#include "platform/Encoding.h"
#include "edit/ChapterFind.h"
#include "edit/ChapterQuestions.h"
#include "project/Loader.h"

namespace xq {
namespace {

// The fourth chapter's id is "2", so a typed 2 could mean an id or a place. The results below are
// places in this list; adding or moving a chapter here shifts them.
const char* const kBook =
    "<book>\n"
    "<project name=\"Book\" dir=\"out\" splashdir=\"pics\" bgmusic=\"\"/>\n"
    "<chapter id=\"start\" type=\"None\" splash=\"\" next=\"road\\fork\">Вы просыпаетесь в "
    "ЛЕСУ.</chapter>\n"
    "<chapter id=\"road\\fork\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">Куда пойти?\n"
    "[[Налево->end]] [[Назад->start]]</chapter>\n"
    "<chapter id=\"end\" type=\"None\" splash=\"\" next=\"$$$END$$$\">Конец. Ёжик</chapter>\n"
    "<chapter id=\"2\" type=\"None\" splash=\"\" next=\"end\">ababab abc</chapter>\n"
    "</book>\n";

TEST(ChapterFind, FindsIdsAndTextsInAnyLetterCase) {
    auto book = test::LoadedBook(test::Cp1251Xml(kBook));
    const struct {
        const char* needle;  // UTF-8
        std::vector<int> found;
    } cases[] = {
        {"", {1, 2, 3, 4}},
        {"лесу", {1}},
        {"ЛеСу.", {1}},
        {"ёжик", {3}},  // ё and Ё lie outside а-я
        {"ЁЖИК", {3}},
        {"налево->END", {2}},
        {"road\\fork", {2}},  // the id as the author writes it
        {"ROAD/FORK", {2}},
        {"/road", {2}},
        {"d", {2, 3}},  // ids only
        {"abc", {4}},
        {"BAB", {4}},
        {"ababc", {}},
        {"вЫ п", {1}},  // at the start of a text, with a blank
        {"/2", {4}},    // a byte without case (a digit) is looked for first
        {"2 ", {}},
        {"ёжи", {3}},
        {"ababab abc and more", {}},
        {"лесa", {}},  // a Latin a after Cyrillic letters
        {"nowhere", {}},
    };
    for (const auto& c : cases) {
        const std::string needle = Utf8ToCp1251(c.needle);
        EXPECT_EQ(FindChapters(*book, needle), c.found) << c.needle;
        std::vector<int> one;
        // Asking chapter by chapter must give the same list as the search of the whole book, in
        // the same order.
        for (int i = 1; i <= book->TagCount; ++i)
            if (ChapterMatches(book->Tags[i], needle)) one.push_back(i);
        EXPECT_EQ(one, c.found) << c.needle;
    }
}

TEST(ChapterFind, ANarrowedSearchLooksOnlyAmongEarlierFinds) {
    auto book = test::LoadedBook(test::Cp1251Xml(kBook));
    // Lower case in the needle, a capital in "Налево" and "Назад" of chapter 2.
    const std::string needle = Utf8ToCp1251("на");
    EXPECT_EQ(FindChapters(*book, needle), (std::vector<int>{2}));
    // Chapter 1 is not among the candidates, so it is not found.
    EXPECT_EQ(FindChapters(*book, Utf8ToCp1251("ы"), {2, 3}), (std::vector<int>{}));
    EXPECT_EQ(FindChapters(*book, Utf8ToCp1251("ы"), {1, 2, 3}), (std::vector<int>{1}));
    // An empty needle matches any chapter, so only the bounds decide here: 4 stays, 9 goes.
    EXPECT_EQ(FindChapters(*book, "", {4, 9}), (std::vector<int>{4}));  // 9 is past the book
}

TEST(ChapterFind, GoToTakesAnIdInAnyFormElseANumber) {
    auto book = test::LoadedBook(test::Cp1251Xml(kBook));
    // The id is tried first: "2" gives chapter 4, while "3" is no id and falls back to place 3. A
    // number must be whole and from 1 to 4, so "5", "1x" and one too large for an int give 0.
    // Unlike in the search, letter case counts, so "Road/Fork" is not found.
    const struct {
        const char* typed;
        int chapter;
    } cases[] = {
        {"road\\fork", 2}, {"road/fork", 2},   {"/road/fork", 2}, {"end", 3},
        {"2", 4},  // an id before a number
        {"3", 3},          {" 1 ", 1},         {"4", 4},          {"5", 0},
        {"0", 0},          {"-1", 0},          {"1x", 0},         {"", 0},
        {"  ", 0},         {"99999999999", 0}, {"nowhere", 0},    {"Road/Fork", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChapterByIdOrNumber(*book, c.typed), c.chapter) << c.typed;
}

TEST(ChapterQuestions, DeleteNamesTheChaptersLeftLeadingNowhere) {
    auto book = test::LoadedBook(test::Cp1251Xml(kBook));
    EXPECT_EQ(DeleteQuestion(*book, 2),
              "Delete chapter /road/fork?\n\n"
              "These chapters lead to it and will lead nowhere:\n/start");
    // Chapter 2 leads here by a choice link and chapter 4 by its next; both kinds count.
    EXPECT_EQ(DeleteQuestion(*book, 3),
              "Delete chapter /end?\n\n"
              "These chapters lead to it and will lead nowhere:\n/road/fork\n/2");
    EXPECT_EQ(DeleteQuestion(*book, 4), "Delete chapter /2?");

    // Twenty names, the rest counted.
    std::string xml =
        "<book><project name=\"Hub\" dir=\"o\" splashdir=\"p\" bgmusic=\"\"/>"
        "<chapter id=\"hub\" type=\"None\" splash=\"\" next=\"$$$END$$$\">t</chapter>";
    // With 25 chapters leading to the hub, c1 to c20 are named and the other 25 - 20 = 5 only
    // counted, so c21 must not appear.
    for (int i = 1; i <= 25; ++i)
        xml += "<chapter id=\"c" + std::to_string(i) +
               "\" type=\"None\" splash=\"\" next=\"hub\">t</chapter>";
    auto hub = test::LoadedBook(test::Cp1251Xml(xml + "</book>"));
    const std::string question = DeleteQuestion(*hub, 1);
    EXPECT_NE(question.find("\n/c20\n... and 5 more"), std::string::npos) << question;
    EXPECT_EQ(question.find("/c21"), std::string::npos) << question;
}

TEST(ChapterQuestions, Texts) {
    EXPECT_EQ(ApplyChangesQuestion("/road/fork"), "Apply the changes to chapter /road/fork?");
    EXPECT_EQ(NoSuchChapterMessage("x"), "There is no chapter 'x' in the book!");
}

}  // namespace
}  // namespace xq
