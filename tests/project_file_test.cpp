/*
 * Checks the text of a newly made project file and that its settings survive a round trip:
 * WriteFirstForm writes them and LoadProject reads them back.
 */
#include "project/ProjectFile.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "model/Book.h"
#include "project/Loader.h"

namespace xq {
namespace {

TEST(FirstForm, DefaultDialogValuesGiveThe142ByteFile) {
    std::string text = FirstFormText({"MyNewProject", "C:\\", "C:\\", "C:\\bg.mid"});
    // With its two-byte CRLF line ends the file adds up as 47+8+78+9 bytes.
    EXPECT_EQ(text.size(), 142u);
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "<book>\r\n"
              "<project name=\"MyNewProject\" dir=\"C:\\\" splashdir=\"C:\\\" bgmusic=\"C:\\bg.mid\"/>\r\n"
              "</book>\r\n");
}

// Whatever the paths hold, the file is well-formed and gives the same
// settings back when loaded.
TEST(FirstForm, PathsWithMarkupReadBackUnchanged) {
    test::TempDir dir;
    // Settings are held in windows-1251, so the Cyrillic path is converted first; the ASCII ones
    // are the same bytes either way.
    ProjectSettings settings{"", "C:\\a&b<c\"d", Utf8ToCp1251("D:\\Картинки & <фото>"),
                             "E:\\\"quoted\".mid"};
    std::string path = dir.File("p.xml");
    WriteFirstForm(path, settings);

    auto book = std::make_unique<TBook>();
    test::RecordingView view;
    LoadProject(*book, view, path);
    EXPECT_EQ(view.messages, std::vector<std::string>{"Information: All is ok!"});
    EXPECT_EQ(book->ProjectName, "");
    EXPECT_EQ(book->ProjectDir, settings.Dir);
    EXPECT_EQ(book->SplashDir, settings.SplashDir);
    EXPECT_EQ(book->BgMusic, settings.BgMusic);
}

}  // namespace
}  // namespace xq
