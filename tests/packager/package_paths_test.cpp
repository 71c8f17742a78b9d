#include <gtest/gtest.h>

#include "PackagerTestSupport.h"
#include "packager/PackagePaths.h"

namespace xq {
namespace {

TEST(PackagePaths, ToWindowsPath) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\\\Book\\/ch/1", "C:\\Book\\ch\\1"},
        {"/pics/a.png", "pics\\a.png"},
        {"C:\\Book\\/", "C:\\Book\\"},  // a trailing separator stays
        {"a//b", "a\\b"},
        {"\\\\server\\share\\x", "server\\share\\x"},  // as written: inner paths lose every root
        {"", ""},
        {"/", ""},  // the picture path of a chapter without a picture
        {"\\/\\", ""},
        {"a\\\\\\/b/", "a\\b\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToWindowsPath(c.in), c.out) << c.in;
}

TEST(PackagePaths, FullPathsKeepTheRootOfTheirSetting) {
    const struct {
        const char* setting;
        const char* joined;
        const char* out;
    } cases[] = {
        {"/home/me/books", "/home/me/books\\Book\\/start", "\\home\\me\\books\\Book\\start"},
        {"\\Books", "\\Books\\Book", "\\Books\\Book"},
        {"\\\\server\\share", "\\\\server\\share\\Book", "\\\\server\\share\\Book"},
        {"C:\\", "C:\\\\Book\\/start", "C:\\Book\\start"},
        {"out", "out\\Book", "out\\Book"},
        // An empty ProjectDir joins to "\Book": the root comes from the
        // joining, not from the setting, so the folder stays relative.
        {"", "\\Book\\/start", "Book\\start"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToFullPath(c.setting, c.joined), c.out) << c.joined;
}

TEST(PackagePaths, PackageAndSourcePaths) {
    TBook book;
    book.ProjectDir = "C:\\";
    book.ProjectName = "Book";
    book.ProjectFilePath = "/home/me/story/book.xml";
    book.SplashDir = "pics";
    book.BgMusic = "music\\theme.mid";
    EXPECT_EQ(ProjectFolder(book), "C:\\\\Book");
    EXPECT_EQ(PackagePath(book, "/part1/ch1"), "C:\\Book\\part1\\ch1");
    // Relative picture and music settings are taken beside the project file.
    EXPECT_EQ(PictureSource(book, "/forest/a.png"), "\\home\\me\\story\\pics\\forest\\a.png");
    EXPECT_EQ(MusicSource(book), "/home/me/story/music\\theme.mid");

    book.SplashDir = "/srv/pics";
    book.BgMusic = "/srv/theme.wav";
    EXPECT_EQ(PictureSource(book, "/a.png"), "\\srv\\pics\\a.png");
    EXPECT_EQ(MusicSource(book), "/srv/theme.wav");

    book.BgMusic = "";
    EXPECT_EQ(MusicSource(book), "");  // no music at all, not the project file's folder
}

TEST(PackagePaths, ArchiveEntryNames) {
    EXPECT_EQ(ArchiveEntryName("/road/fork"), "road/fork");
    EXPECT_EQ(ArchiveEntryName("META-INF\\manifest.mf"), "META-INF/manifest.mf");
    EXPECT_EQ(ArchiveEntryName(Utf8ToCp1251("/глава/один")), "глава/один");  // UTF-8 for the phone
    EXPECT_EQ(ArchiveEntryName("/"), "");
}

TEST(PackagePaths, PathsLeadingOutside) {
    const struct {
        const char* field;
        bool outside;
    } cases[] = {
        {"/start", false},
        {"/road/fork", false},
        {"forest/a.png", false},  // as the chapter editor may store it
        {"/", false},
        {"/a..b/..c", false},  // dots inside a name are a name
        {"/./a", false},
        {"/../secret", true},
        {"/a/../../secret", true},
        {"/a\\..\\b", true},
        {"/..", true},
        {"//etc/passwd", true},  // a root once loading's "/" is set aside
        {"/\\\\server\\x", true},
        {"/C:/Windows/x", true},  // a drive
        {"C:x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadsOutside(c.field), c.outside) << c.field;
}

}  // namespace
}  // namespace xq
