// The book's title and language: kept by load, Apply, save and the first
// form; the one guess of a language; the reader's words of each language.
#include <gtest/gtest.h>

#include "BookSupport.h"
#include "TestSupport.h"
#include "edit/SettingsEdit.h"
#include "model/BookLanguage.h"
#include "model/ReaderWords.h"
#include "platform/Encoding.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"

namespace xq {
namespace {

constexpr const char* kChapter =
    "<chapter id=\"a\" type=\"None\" splash=\"\" next=\"$$$END$$$\">A</chapter>";

std::string Book(const std::string& projectAttributes) {
    return "<book><project name=\"Old\" dir=\"D\" splashdir=\"S\" bgmusic=\"\"" +
           projectAttributes + "/>" + kChapter + "</book>";
}

// A title in any script comes through load and save whole, with characters
// Windows-1251 lacks; a second book without one does not inherit it.
TEST(BookTitle, AnyScriptSurvivesLoadAndSave) {
    const std::string title = "Башня 塔 — “Tower”";
    auto book = test::LoadedBook(Book(" title=\"" + title + "\" language=\"en\""));
    EXPECT_EQ(book->Title, title);
    EXPECT_EQ(book->Language, "en");
    EXPECT_EQ(BookTitle(*book), title);
    EXPECT_EQ(book->SettingsLostCharacters, 0);
    auto reloaded = test::Reloaded(*book);
    EXPECT_EQ(reloaded->Title, title);
    EXPECT_EQ(reloaded->Language, "en");

    test::RecordingView view;
    LoadProjectFromBytes(*book, view, Book(""), "other.xml");
    EXPECT_EQ(book->Title, "");
    EXPECT_EQ(book->Language, "");
    EXPECT_EQ(BookTitle(*book), "Old");
}

// Apply writes only what changed, and a book that had neither attribute
// keeps its bytes through an Apply that leaves them unset; undo takes a
// title and a language back out of the document.
TEST(BookTitle, ApplyWritesTitleAndLanguageOnlyWhenSet) {
    auto book = test::LoadedBook(Book(""));
    const std::string before = book->XMLDocument1.SaveToMemory();
    ProjectSettings same = SettingsOf(*book);
    EXPECT_EQ(ApplySettings(*book, same), nullptr);
    EXPECT_EQ(book->XMLDocument1.SaveToMemory(), before);

    ProjectSettings titled = same;
    titled.Title = "Ἡ Πύλη";
    titled.Language = "en";
    std::unique_ptr<BookEdit> edit = ApplySettings(*book, titled);
    ASSERT_NE(edit, nullptr);
    auto reloaded = test::Reloaded(*book);
    EXPECT_EQ(reloaded->Title, titled.Title);
    EXPECT_EQ(reloaded->Language, "en");
    edit->Undo(*book);
    EXPECT_EQ(book->Title, "");
    EXPECT_EQ(book->XMLDocument1.SaveToMemory(), before);
}

// The first form names the title and the language only when given; a
// title's characters the code page lacks become character references.
TEST(BookTitle, FirstFormCarriesThem) {
    ProjectSettings settings{"MyNewProject", "C:\\", "C:\\", "C:\\bg.mid"};
    EXPECT_EQ(FirstFormText(settings).size(), 142u);
    settings.Title = "Башня & 塔";
    settings.Language = "en";
    const std::string text = FirstFormText(settings);
    EXPECT_NE(text.find(" title=\"" + Utf8ToCp1251("Башня") + " &amp; &#22612;\" language=\"en\"/>"),
              std::string::npos)
        << text;
    auto book = test::LoadedBook(text);
    EXPECT_EQ(book->Title, settings.Title);
    EXPECT_EQ(book->Language, "en");
}

TEST(BookLanguage, OneGuessAndTheBooksOwnFirst) {
    EXPECT_EQ(GuessedLanguageOfUtf8("Башня"), "ru");
    EXPECT_EQ(GuessedLanguageOfUtf8("The Tower"), "en");
    EXPECT_EQ(GuessedLanguageOfUtf8("Tom Башня"), "ru");  // more Cyrillic letters
    EXPECT_EQ(GuessedLanguageOfUtf8("Tower Башня"), "en");  // a tie is English
    EXPECT_EQ(GuessedLanguageOfUtf8(""), "en");

    auto english = test::LoadedBook(Book(""));  // its text, "A", is Latin
    EXPECT_EQ(BookLanguage(*english), "en");
    EXPECT_EQ(ReaderLanguage(*english), "ru");  // the reader's words default to Russian
    english->Language = "ru";
    EXPECT_EQ(BookLanguage(*english), "ru");
    english->Language = "de";  // no language of the tool's: as if none
    EXPECT_EQ(ReaderLanguage(*english), "ru");
}

TEST(ReaderWords, BothLanguagesAndThePackagesFile) {
    EXPECT_EQ(ReaderWordsFor("ru").Next, "Далее");
    EXPECT_EQ(ReaderWordsFor("ru").End, "Конец книги.");
    EXPECT_EQ(ReaderWordsFor("en").Next, "Next");
    EXPECT_EQ(ReaderWordsFor("en").Exit, "Exit");
    EXPECT_EQ(ReaderWordsFor("en").End, "The end.");
    EXPECT_EQ(ReaderWordsFor("en").NoChapter, "No such chapter: ");
    EXPECT_EQ(ReaderWordsFor("xx").Next, "Далее");

    const std::string file = ReaderWordsFileBytes("en", "Башня\nвторая строка");
    EXPECT_EQ(file.rfind("title\tБашня вторая строка\nnext\tNext\n", 0), 0u) << file;
    EXPECT_NE(file.find("\nend\tThe end.\n"), std::string::npos);
    EXPECT_EQ(file.find("picture"), std::string::npos);  // publications' words stay out
    EXPECT_EQ(ReaderWordsFileBytes("ru", "").rfind("next\tДалее\n", 0), 0u);
}

}  // namespace
}  // namespace xq
