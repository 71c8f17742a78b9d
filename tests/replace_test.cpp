#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BookSupport.h"
#include "TestSupport.h"
#include "edit/BookReplace.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

using test::Cp1251Xml;
using Scope = ReplaceOptions::Scope;
using Chapters = std::vector<std::pair<int, int>>;

// Chapter 2 is a question: its text holds a character Windows-1251 has no
// form for (a smiley), a caption holding "ёлке", and two targets holding
// "ёлка"; chapter 1 has Ё in every case and a longer word starting alike.
const char* const kBook =
    "<book>\n"
    "<project name=\"Book\" dir=\"out\" splashdir=\"pics\" bgmusic=\"\"/>\n"
    "<chapter id=\"лес\" type=\"None\" splash=\"\" next=\"поле\">"
    "Ёлка в лесу. ёлка! ЁЛКА ёлкам Tree tree TREES</chapter>\n"
    "<chapter id=\"поле\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">"
    "Поле и ёлка &#x263A;\n"
    "[[К ёлке->лес]] [[ёлка]] [[Назад -> ёлка\\тропа ]]</chapter>\n"
    "<chapter id=\"ёлка\\тропа\" type=\"None\" splash=\"\" next=\"$$$END$$$\">Тропа</chapter>\n"
    "<chapter id=\"ёлка\" type=\"None\" splash=\"\" next=\"$$$END$$$\">Ёлка</chapter>\n"
    "</book>\n";

std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

std::vector<std::string> Texts(const TBook& book) {
    std::vector<std::string> texts;
    for (int i = 1; i <= book.TagCount; ++i) texts.push_back(Cp1251ToUtf8(book.Tags[i].Text));
    return texts;
}

// The table's texts, which must be what a save and reopen give.
std::vector<std::string> CheckedTexts(const TBook& book) {
    std::vector<std::string> live = Texts(book);
    EXPECT_EQ(Texts(*test::Reloaded(book)), live) << "the table and the document differ";
    return live;
}

bool DocumentKeepsSmiley(TBook& book) {
    return book.XMLDocument1.GetTextUtf8(book.Tags[2].Node).find("☺") != std::string::npos;
}

ReplaceOptions Options(bool matchCase, bool wholeWord, Scope in = Scope::Texts) {
    ReplaceOptions options;
    options.MatchCase = matchCase;
    options.WholeWord = wholeWord;
    options.In = in;
    return options;
}

struct FindCase {
    const char* what;
    ReplaceOptions options;
    int matches;
    Chapters chapters;
};

TEST(BookReplace, FindCountsMatchesByCaseWordAndScope) {
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    const FindCase cases[] = {
        // Case folded for Cyrillic, Ё included; "ёлкам" holds a match; the
        // targets [[ёлка]] and "ёлка\тропа" are never found.
        {"ёлка", Options(false, false), 6, {{1, 4}, {2, 1}, {4, 1}}},
        {"ёлка", Options(true, false), 3, {{1, 2}, {2, 1}}},
        {"ёлка", Options(false, true), 5, {{1, 3}, {2, 1}, {4, 1}}},
        {"ЁЛКА", Options(true, true), 1, {{1, 1}}},
        {"Ёлка", Options(true, false), 2, {{1, 1}, {4, 1}}},
        // Latin the same way.
        {"tree", Options(false, false), 3, {{1, 3}}},
        {"tree", Options(false, true), 2, {{1, 2}}},
        {"tree", Options(true, false), 1, {{1, 1}}},
        // A caption is text; a target and the markup around it are not.
        {"ёлк", Options(false, false), 7, {{1, 4}, {2, 2}, {4, 1}}},
        {"лес", Options(false, false), 1, {{1, 1}}},
        {"->", Options(false, false), 0, {}},
        {"]] [[", Options(false, false), 0, {}},
        {"Назад", Options(false, false), 1, {{2, 1}}},
        // Captions only: nothing outside them, never a target.
        {"ёлк", Options(false, false, Scope::Captions), 1, {{2, 1}}},
        {"Назад", Options(true, true, Scope::Captions), 1, {{2, 1}}},
        {"Поле", Options(false, false, Scope::Captions), 0, {}},
        {"ёлка", Options(false, false, Scope::Captions), 0, {}},
        {"", Options(false, false), 0, {}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.options.MatchCase ? " case" : "") +
                     (c.options.WholeWord ? " word" : "") +
                     (c.options.In == Scope::Captions ? " captions" : ""));
        const FindResult found = FindInBook(*book, Cp(c.what), c.options);
        EXPECT_EQ(found.Matches, c.matches);
        EXPECT_EQ(found.Chapters, c.chapters);
    }
}

TEST(BookReplace, FindInIdsReadsTheIdAsShown) {
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    EXPECT_EQ(FindInIds(*book, Cp("ёлка"), Options(false, false)).Chapters,
              (Chapters{{3, 1}, {4, 1}}));
    EXPECT_EQ(FindInIds(*book, Cp("ЁЛКА\\тропа"), Options(false, false)).Chapters,
              (Chapters{{3, 1}}));
    EXPECT_EQ(FindInIds(*book, Cp("ЁЛКА"), Options(true, false)).Matches, 0);
    EXPECT_EQ(FindInIds(*book, Cp("троп"), Options(false, true)).Matches, 0);
}

struct WordCase {
    const char* text;
    int wholeWords;  // matches of "дом", letter case folded
    int anywhere;    // the same, whole word off
};

// A word is made of letters (Latin and Cyrillic, Ё and ё among them) and
// digits; anything else bounds it.
TEST(BookReplace, WholeWordsAreBoundedByAnythingButLettersAndDigits) {
    const WordCase cases[] = {
        {"дом2 дом", 1, 2},    {"2дом", 0, 1},      {"домa", 0, 1},  // Latin "a"
        {"dom-дом_дом", 2, 2}, {"ёдом Ёдом", 0, 2}, {"«дом»", 1, 1},
        {"ДОМ\nДом", 2, 2},    {"домдом", 0, 2},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto book = test::LoadedBook(Cp1251Xml(
            std::string("<book><project name=\"B\" dir=\"o\" splashdir=\"p\" bgmusic=\"\"/>"
                        "<chapter id=\"a\" type=\"None\" splash=\"\" next=\"$$$END$$$\">") +
            c.text + "</chapter></book>"));
        EXPECT_EQ(FindInBook(*book, Cp("дом"), Options(false, true)).Matches, c.wholeWords);
        EXPECT_EQ(FindInBook(*book, Cp("дом"), Options(false, false)).Matches, c.anywhere);
    }
}

struct ReplaceCase {
    const char* name;
    const char* what;
    const char* with;
    ReplaceOptions options;
    int replaced;
    std::vector<std::string> texts;  // after
};

TEST(BookReplace, ReplaceAllThroughTheSavedFileWithUndoAndRedo) {
    const std::string t1 = "Ёлка в лесу. ёлка! ЁЛКА ёлкам Tree tree TREES";
    const std::string t2 = "Поле и ёлка ?\n[[К ёлке->лес]] [[ёлка]] [[Назад -> ёлка\\тропа ]]";
    const ReplaceCase cases[] = {
        {"whole words in any case, targets kept",
         "ёлка",
         "сосна",
         Options(false, true),
         5,
         {"сосна в лесу. сосна! сосна ёлкам Tree tree TREES",
          "Поле и сосна ?\n[[К ёлке->лес]] [[ёлка]] [[Назад -> ёлка\\тропа ]]", "Тропа", "сосна"}},
        {"part of words, case matched",
         "ёлк",
         "ель",
         Options(true, false),
         4,
         {"Ёлка в лесу. ельа! ЁЛКА ельам Tree tree TREES",
          "Поле и ельа ?\n[[К елье->лес]] [[ёлка]] [[Назад -> ёлка\\тропа ]]", "Тропа", "Ёлка"}},
        {"captions only",
         "ёлке",
         "сосне",
         Options(false, false, Scope::Captions),
         1,
         {t1, "Поле и ёлка ?\n[[К сосне->лес]] [[ёлка]] [[Назад -> ёлка\\тропа ]]", "Тропа",
          "Ёлка"}},
        {"a caption may take an arrow",
         "Назад",
         "x->y",
         Options(false, false),
         1,
         {t1, "Поле и ёлка ?\n[[К ёлке->лес]] [[ёлка]] [[x->y -> ёлка\\тропа ]]", "Тропа", "Ёлка"}},
        {"Latin, deleting",
         "tree",
         "",
         Options(false, true),
         2,
         {"Ёлка в лесу. ёлка! ЁЛКА ёлкам   TREES", t2, "Тропа", "Ёлка"}},
        {"a text that comes to start with a line break keeps it",
         "Ёлка",
         "\nЁлка",
         Options(true, true),
         2,
         {"\nЁлка в лесу. ёлка! ЁЛКА ёлкам Tree tree TREES", t2, "Тропа", "\nЁлка"}},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto book = test::LoadedBook(Cp1251Xml(kBook));
        const std::vector<std::string> textsBefore = Texts(*book);
        const std::string bytesBefore = book->XMLDocument1.SaveToMemory();

        int replaced = -1;
        ChapterOpResult result = ReplaceInBook(*book, Cp(c.what), Cp(c.with), c.options, &replaced);
        ASSERT_TRUE(result.Done()) << result.Refusal;
        ASSERT_TRUE(result.Edit);
        EXPECT_EQ(replaced, c.replaced);
        // Found what was replaced: the same matches.
        EXPECT_EQ(FindInBook(*test::LoadedBook(bytesBefore), Cp(c.what), c.options).Matches,
                  c.replaced);
        EXPECT_EQ(CheckedTexts(*book), c.texts);
        EXPECT_TRUE(DocumentKeepsSmiley(*book));
        const std::string bytesAfter = book->XMLDocument1.SaveToMemory();

        result.Edit->Undo(*book);
        EXPECT_EQ(Texts(*book), textsBefore);
        EXPECT_EQ(book->XMLDocument1.SaveToMemory(), bytesBefore);
        result.Edit->Redo(*book);
        EXPECT_EQ(Texts(*book), c.texts);
        EXPECT_EQ(book->XMLDocument1.SaveToMemory(), bytesAfter);
    }
}

TEST(BookReplace, UndoTakesTheWholeReplacementBackInOneStep) {
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    const std::string bytesBefore = book->XMLDocument1.SaveToMemory();
    EditSession session;
    ChapterOpResult result = ReplaceInBook(*book, Cp("ёлка"), Cp("ель"), Options(false, false));
    ASSERT_TRUE(result.Edit);
    EXPECT_EQ(result.Index, 1);
    const std::string bytesAfter = book->XMLDocument1.SaveToMemory();
    session.Record(std::move(result.Edit));
    EXPECT_TRUE(session.Modified());

    EXPECT_EQ(session.Undo(*book), 1);
    EXPECT_EQ(book->XMLDocument1.SaveToMemory(), bytesBefore);
    EXPECT_FALSE(session.CanUndo());
    EXPECT_FALSE(session.Modified());
    session.Redo(*book);
    EXPECT_EQ(book->XMLDocument1.SaveToMemory(), bytesAfter);
}

struct RefusedCase {
    const char* name;
    const char* what;
    const char* with;
    ReplaceOptions options;
};

TEST(BookReplace, RefusesWhatWouldMoveALinkAndChangesNothing) {
    const RefusedCase cases[] = {
        {"nothing to find", "", "x", Options(false, false)},
        {"a caption closing its link early", "Назад", "]]", Options(false, false)},
        {"a text making a link", "и", "[[x]]", Options(false, true)},
        {"captions only, the same", "ёлке", "a]] [[b", Options(false, false, Scope::Captions)},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto book = test::LoadedBook(Cp1251Xml(kBook));
        const std::string bytesBefore = book->XMLDocument1.SaveToMemory();
        const std::vector<std::string> textsBefore = Texts(*book);
        int replaced = -1;
        ChapterOpResult result = ReplaceInBook(*book, Cp(c.what), Cp(c.with), c.options, &replaced);
        EXPECT_FALSE(result.Done());
        EXPECT_FALSE(result.Edit);
        EXPECT_EQ(replaced, 0);
        EXPECT_EQ(Texts(*book), textsBefore);
        EXPECT_EQ(book->XMLDocument1.SaveToMemory(), bytesBefore);
    }
}

// "&" and "<" are characters of the text, escaped by the save; a CDATA
// text stays CDATA.
TEST(BookReplace, MarkupCharactersAndCdataSurviveTheSave) {
    auto book = test::LoadedBook(
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
        ("<book><project name=\"B\" dir=\"o\" splashdir=\"p\" bgmusic=\"\"/>"
         "<chapter id=\"a\" type=\"None\" splash=\"\" next=\"b\">Лес &amp; лес</chapter>"
         "<chapter id=\"b\" type=\"None\" splash=\"\" next=\"$$$END$$$\">"
         "<![CDATA[<лес> & Лес]]></chapter></book>"));
    ChapterOpResult result =
        ReplaceInBook(*book, Cp("лес"), Cp("<бор & тайга>"), Options(false, true));
    ASSERT_TRUE(result.Edit);
    EXPECT_EQ(CheckedTexts(*book), (std::vector<std::string>{"<бор & тайга> & <бор & тайга>",
                                                             "<<бор & тайга>> & <бор & тайга>"}));
    const std::string saved = book->XMLDocument1.SaveToMemory();  // UTF-8, as loaded
    EXPECT_NE(saved.find("&lt;бор &amp; тайга&gt; &amp; "), std::string::npos) << saved;
    EXPECT_NE(saved.find("<![CDATA[<<бор & тайга>> & <бор & тайга>]]>"), std::string::npos)
        << saved;
}

TEST(BookReplace, NothingFoundIsNoEdit) {
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    int replaced = -1;
    ChapterOpResult result =
        ReplaceInBook(*book, Cp("дракон"), Cp("змей"), Options(false, false), &replaced);
    EXPECT_TRUE(result.Done());
    EXPECT_FALSE(result.Edit);
    EXPECT_EQ(replaced, 0);
}

}  // namespace
}  // namespace xq
