#include "platform/FileServices.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace xq {
namespace {

namespace fs = std::filesystem;

TEST(FileServices, FoldersExistAndAreCreated) {
    test::TempDir dir;
    test::WriteBytes(dir.File("file"), "x");
    EXPECT_TRUE(FolderExists(dir.Path()));
    EXPECT_TRUE(FolderExists(dir.Path() + "\\"));  // either separator, trailing or not
    EXPECT_FALSE(FolderExists(dir.File("file")));
    EXPECT_FALSE(FolderExists(dir.File("none")));
    EXPECT_FALSE(FolderExists(""));

    std::string cyrillic = Utf8ToCp1251(dir.Path() + "\\Книга");
    CreateFolder(cyrillic);
    EXPECT_TRUE(fs::is_directory(dir.File("Книга")));  // native name in UTF-8
    EXPECT_THROW(CreateFolder(cyrillic), FileError);    // already there
    EXPECT_THROW(CreateFolder(dir.File("file") + "/sub"), FileError);
    EXPECT_THROW(CreateFolder(dir.File("a/b")), FileError);  // one level only
}

TEST(FileServices, WritingAndCopyingReplaceWholeFiles) {
    test::TempDir dir;
    const std::string target = dir.File("target");
    test::WriteBytes(target, "old content that is longer");
    WriteFileReplacing(target, std::string("new\0bytes", 9));
    EXPECT_EQ(test::ReadBytes(target), std::string("new\0bytes", 9));
    EXPECT_EQ(FileSize(target), 9u);

    const std::string source = dir.File("source");
    std::string big(200000, 'q');  // more than one buffer
    test::WriteBytes(source, big);
    CopyFileReplacing(source, target);
    EXPECT_EQ(test::ReadBytes(target), big);

    // A failed copy leaves the target as it was and no temporary file.
    EXPECT_THROW(CopyFileReplacing(dir.File("missing"), target), FileError);
    EXPECT_THROW(CopyFileReplacing(dir.Path(), target), FileError);  // a folder is no file
    EXPECT_THROW(WriteFileReplacing(dir.Path() + "/", "x"), FileError);
    EXPECT_EQ(test::ReadBytes(target), big);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);

    MoveFileReplacing(source, target);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(test::ReadBytes(target), big);
    EXPECT_THROW(MoveFileReplacing(source, target), FileError);
    EXPECT_THROW(FileSize(source), FileError);
    EXPECT_THROW(FileSize(dir.Path()), FileError);
}

TEST(FileServices, NewFilesFollowTheUmask) {
    test::TempDir dir;
    mode_t old = ::umask(022);
    WriteFileReplacing(dir.File("f"), "x");
    ::umask(old);
    EXPECT_EQ(fs::status(dir.File("f")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST(FileServices, ExeDir) {
    const struct {
        const char* file;
        const char* dir;
    } cases[] = {
        {"C:\\Tools\\conv.exe", "C:\\Tools"},
        {"/usr/bin/xml2quillet", "/usr/bin"},
        {"C:\\conv.exe", "C:"},
        {"/xml2quillet", ""},      // the separator found is the first character
        {"conv.exe", ""},
        {"C:\\Tools\\", "C:"},     // the last character never counts
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExeDirOf(c.file), c.dir) << c.file;

    EXPECT_EQ(GetExeDir(), fs::read_symlink("/proc/self/exe").parent_path().string());
}

}  // namespace
}  // namespace xq
