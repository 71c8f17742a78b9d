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

TEST(PackagePaths, PackageAndSourcePaths) {
    TBook book;
    book.ProjectDir = "out\\";
    book.ProjectName = "Book";
    book.ProjectFilePath = "/home/me/café/book.xml";  // native, as chosen
    book.SplashDir = "pics";
    book.BgMusic = "music\\theme.mid";
    EXPECT_EQ(ProjectFolder(book), "out\\\\Book");
    // Relative settings are taken beside the project file, wherever the
    // tool was started from.
    EXPECT_EQ(PackageFolderPath(book), "/home/me/café/out/Book");
    EXPECT_EQ(PackagePath(book, "/part1/ch1"), "/home/me/café/out/Book/part1/ch1");
    EXPECT_EQ(PictureSource(book, "/forest/a.png"), "/home/me/café/pics/forest/a.png");
    EXPECT_EQ(MusicSource(book), "/home/me/café/music/theme.mid");

    book.ProjectDir = Utf8ToCp1251("/srv/книги");  // book strings become UTF-8 names
    book.SplashDir = "/srv/pics";
    book.BgMusic = "/srv/theme.wav";
    EXPECT_EQ(PackagePath(book, "/a"), "/srv/книги/Book/a");
    EXPECT_EQ(PictureSource(book, "/a.png"), "/srv/pics/a.png");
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
