#include "project/Settings.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "project/Loader.h"

namespace xq {
namespace {

TEST(ProjectName, OnlyLatinDigitsAndFourSigns) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},          {"MyNewProject", true},  // upper-case ASCII is fine and kept
        {"a~!#_-09z", true}, {"my book", false},     {"my.book", false},  // the hint shows a full
                                                                          // stop, the rule refuses
                                                                          // it
        {"a,b", false},      {"книга", false},       {"a$", false},      {"a/b", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(IsValidProjectName(Utf8ToCp1251(name)), valid) << name;
}

// The properties dialog changes the settings in memory only: the document
// keeps the loaded values, so a save and reopen brings those back.
TEST(ProjectSettingsApply, MemoryOnly) {
    test::TempDir dir;
    std::string path = dir.File("p.xml");
    WriteFirstForm(path, {"Old", "D", "S", "m.mid"});
    auto book = std::make_unique<TBook>();
    test::RecordingView view;
    LoadProject(*book, view, path);

    ApplySettings(*book, {"New", "D2", "S2", "n.wav"});
    EXPECT_EQ(SettingsOf(*book).Name, "New");
    EXPECT_EQ(book->SplashDir, "S2");
    EXPECT_EQ(book->BgMusic, "n.wav");

    book->XMLDocument1.Save(path);
    LoadProject(*book, view, path);
    EXPECT_EQ(book->ProjectName, "Old");
    EXPECT_EQ(book->ProjectDir, "D");
    EXPECT_EQ(book->SplashDir, "S");
    EXPECT_EQ(book->BgMusic, "m.mid");
}

}  // namespace
}  // namespace xq
