#include "project/Settings.h"

#include <gtest/gtest.h>

#include "BookSupport.h"
#include "TestSupport.h"
#include "edit/SettingsEdit.h"
#include "project/Loader.h"

namespace xq {
namespace {

TEST(ProjectName, OnlyLatinDigitsAndFourSigns) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"MyNewProject", true},  // upper-case ASCII is fine and kept
        {"a~!#_-09z", true},
        {"my book", false},
        {"my.book", false},  // the hint shows a full
                             // stop, the rule refuses
                             // it
        {"a,b", false},
        {"книга", false},
        {"a$", false},
        {"a/b", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(IsValidProjectName(Utf8ToCp1251(name)), valid) << name;
}

// The properties dialog's Apply reaches the document, so that a save keeps
// the settings; undo takes memory and document back together.
TEST(ProjectSettingsApply, SurvivesSaveAndUndoes) {
    const struct {
        const char* name;
        const char* xml;
    } books[] = {
        {"with a project element",
         "<book><project name=\"Old\" dir=\"D\" splashdir=\"S\" bgmusic=\"m.mid\"/>"
         "<chapter id=\"a\" type=\"None\" splash=\"\" next=\"$$$END$$$\">A</chapter></book>"},
        {"without one, which Apply makes",
         "<book><chapter id=\"a\" type=\"None\" splash=\"\" next=\"$$$END$$$\">A</chapter>"
         "</book>"},
        {"with two, the last one read",
         "<book><project name=\"First\" bgmusic=\"m.mid\"/><project name=\"Old\"/>"
         "<chapter id=\"a\" type=\"None\" splash=\"\" next=\"$$$END$$$\">A</chapter></book>"},
    };
    const ProjectSettings applied{"New", "D2", "S2", "n.wav"};
    for (const auto& b : books) {
        SCOPED_TRACE(b.name);
        auto book = test::LoadedBook(b.xml);
        const ProjectSettings loaded = SettingsOf(*book);
        const std::string before = book->XMLDocument1.SaveToMemory();

        std::unique_ptr<BookEdit> edit = ApplySettings(*book, applied);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(SettingsOf(*book).Name, "New");
        ProjectSettings saved = SettingsOf(*test::Reloaded(*book));
        EXPECT_EQ(saved.Name, "New");
        EXPECT_EQ(saved.Dir, "D2");
        EXPECT_EQ(saved.SplashDir, "S2");
        EXPECT_EQ(saved.BgMusic, "n.wav");

        edit->Undo(*book);
        EXPECT_EQ(book->XMLDocument1.SaveToMemory(), before);
        EXPECT_EQ(SettingsOf(*book).Name, loaded.Name);
        EXPECT_EQ(SettingsOf(*book).BgMusic, loaded.BgMusic);
        edit->Redo(*book);
        EXPECT_EQ(SettingsOf(*test::Reloaded(*book)).BgMusic, "n.wav");
        EXPECT_EQ(SettingsOf(*book).BgMusic, "n.wav");
    }
}

// A setting the author left alone keeps the characters Windows-1251 has no
// form for; Apply with nothing changed is no edit; without a document the
// settings live in memory only.
TEST(ProjectSettingsApply, WritesOnlyWhatChanged) {
    auto book = test::LoadedBook(
        "<book><project name=\"Old\" dir=\"out-café\" splashdir=\"S\" bgmusic=\"\"/>"
        "<chapter id=\"a\" type=\"None\" splash=\"\" next=\"$$$END$$$\">A</chapter></book>");
    EXPECT_EQ(ApplySettings(*book, SettingsOf(*book)), nullptr);
    ProjectSettings renamed = SettingsOf(*book);
    renamed.Name = "New";
    ASSERT_NE(ApplySettings(*book, renamed), nullptr);
    const std::string saved = book->XMLDocument1.SaveToMemory();
    auto reloaded = test::Reloaded(*book);
    EXPECT_EQ(reloaded->ProjectName, "New");
    EXPECT_EQ(reloaded->SettingsLostCharacters, 1);  // "é" is still there

    TBook empty;
    EXPECT_EQ(ApplySettings(empty, {"N", "D", "S", "m"}), nullptr);
    EXPECT_EQ(SettingsOf(empty).Dir, "D");
}

// The author's name is an attribute only a book that names one has: a file
// without it keeps its bytes through any Apply that leaves it empty, a
// project element Apply makes gets none, and a name reads back as written.
TEST(ProjectSettingsApply, TheAuthorOnlyWhenNamed) {
    const char* chapter = "<chapter id=\"a\" type=\"None\" splash=\"\" next=\"$$$END$$$\">A</chapter>";
    for (const std::string& xml :
         {"<book><project name=\"Old\" dir=\"D\" splashdir=\"S\" bgmusic=\"\"/>" +
              std::string(chapter) + "</book>",
          "<book>" + std::string(chapter) + "</book>"}) {
        SCOPED_TRACE(xml);
        auto book = test::LoadedBook(xml);
        EXPECT_EQ(book->Author, "");
        ProjectSettings renamed = SettingsOf(*book);
        renamed.Name = "New";
        ASSERT_NE(ApplySettings(*book, renamed), nullptr);
        EXPECT_EQ(book->XMLDocument1.SaveToMemory().find("author"), std::string::npos);

        ProjectSettings named = renamed;
        named.Author = Utf8ToCp1251("Анна \"Ю\" & Co");
        std::unique_ptr<BookEdit> edit = ApplySettings(*book, named);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(test::Reloaded(*book)->Author, named.Author);
        edit->Undo(*book);
        EXPECT_EQ(book->Author, "");
        EXPECT_EQ(book->XMLDocument1.SaveToMemory().find("author"), std::string::npos);
    }
}

}  // namespace
}  // namespace xq
