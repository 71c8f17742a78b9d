/*
 * Runs the platform's file functions on real files and checks what they leave on disk with
 * std::filesystem and raw byte reads, so no function under test vouches for another's bytes. Each
 * test that touches the disk builds its own temporary folder, and failures are expected as
 * FileError. Both ways of writing a file go through the same checks first, and later tests cover
 * unchanged files, copying and permissions. The last test needs no files of its own, since
 * ExeDirOf works on the path text alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "TestSupport.h"
#include "platform/FileServices.h"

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

    // The path goes in as Windows-1251 with a backslash, while the check below looks for the UTF-8
    // name, so CreateFolder has to translate both the encoding and the separator.
    std::string cyrillic = Utf8ToCp1251(dir.Path() + "\\Книга");
    CreateFolder(cyrillic);
    EXPECT_TRUE(fs::is_directory(dir.File("Книга")));  // native name in UTF-8
    EXPECT_THROW(CreateFolder(cyrillic), FileError);   // already there
    EXPECT_THROW(CreateFolder(dir.File("file") + "/sub"), FileError);
    EXPECT_THROW(CreateFolder(dir.File("a/b")), FileError);  // one level only
}

TEST(FileServices, WritingReplacesWholeFiles) {
    test::TempDir dir;
    const std::string target = dir.File("target");
    // The second writer meets the files the first one left, so "fresh" is new only in the first
    // pass.
    for (auto* write : {&WriteFileReplacing, &WriteFileInPlace}) {
        test::WriteBytes(target, "old content that is longer");
        // The length is explicit because a plain literal would end at the null byte: 3 + 1 + 5 = 9
        // bytes, not 3. The old content is longer, so a writer that did not cut the file would
        // leave a tail.
        write(target, std::string("new\0bytes", 9));
        EXPECT_EQ(test::ReadBytes(target), std::string("new\0bytes", 9));
        EXPECT_EQ(FileSize(target), 9u);
        write(dir.File("fresh"), "");
        EXPECT_EQ(FileSize(dir.File("fresh")), 0u);
        EXPECT_THROW(write(dir.Path() + "/", "x"), FileError);  // a folder is no file
        EXPECT_THROW(write(dir.File("none/f"), "x"), FileError);
    }
    // Only the file itself and the two written: no temporary file left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
    EXPECT_THROW(FileSize(dir.File("none")), FileError);
    EXPECT_THROW(FileSize(dir.Path()), FileError);
}

TEST(FileServices, WritingInPlaceLeavesAnEqualFileAlone) {
    test::TempDir dir;
    const std::string target = dir.File("target");
    // A day back, so that any rewrite shows in the timestamp however coarse the file system's
    // clock is.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    test::WriteBytes(target, "same");
    fs::last_write_time(target, old);
    WriteFileInPlace(target, "same");
    EXPECT_EQ(fs::last_write_time(target), old);  // not touched: a repeated run stays cheap
    // "sam" is the beginning of "same": comparing only as many bytes as the new content has would
    // take the two for equal and skip the write.
    WriteFileInPlace(target, "sam");
    EXPECT_EQ(test::ReadBytes(target), "sam");
    WriteFileInPlace(target, "some");  // same size, other bytes
    EXPECT_EQ(test::ReadBytes(target), "some");
}

TEST(FileServices, CopyingAndMoving) {
    test::TempDir dir;
    const std::string source = dir.File("source"), target = dir.File("target");
    std::string big(200000, 'q');
    test::WriteBytes(source, big);
    test::WriteBytes(target, "old");
    CopyFileInPlace(source, target);
    EXPECT_EQ(test::ReadBytes(target), big);
    CopyFileInPlace(source, source);  // onto itself: nothing lost
    EXPECT_EQ(test::ReadBytes(source), big);

    // A copy that cannot read its source leaves the target as it was.
    EXPECT_THROW(CopyFileInPlace(dir.File("missing"), target), FileError);
    // Linux lets a folder be opened for reading and fails only at the first read, so a successful
    // open is no reason to cut the target yet.
    EXPECT_THROW(CopyFileInPlace(dir.Path(), target), FileError);
    EXPECT_EQ(test::ReadBytes(target), big);

    test::WriteBytes(source, "moved");
    MoveFileReplacing(source, target);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(test::ReadBytes(target), "moved");
    EXPECT_THROW(MoveFileReplacing(source, target), FileError);
}

TEST(FileServices, NewFilesFollowTheUmask) {
    test::TempDir dir;
    // The umask belongs to the whole process, so it is put back before the checks. With 022 a new
    // file gets 0666 & ~022 = 0644.
    mode_t old = ::umask(022);
    WriteFileReplacing(dir.File("a"), "x");
    WriteFileInPlace(dir.File("b"), "x");
    ::umask(old);
    for (const char* name : {"a", "b"})
        EXPECT_EQ(fs::status(dir.File(name)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read)
            << name;
}

TEST(FileServices, ExeDir) {
    // Windows paths must split on every platform, and a path without a usable separator gives an
    // empty folder.
    const struct {
        const char* file;
        const char* dir;
    } cases[] = {
        {"C:\\Tools\\conv.exe", "C:\\Tools"},
        {"/usr/bin/xml2quillet", "/usr/bin"},
        {"C:\\conv.exe", "C:"},
        {"/xml2quillet", ""},  // the separator found is the first character
        {"conv.exe", ""},
        {"C:\\Tools\\", "C:"},  // the last character never counts
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExeDirOf(c.file), c.dir) << c.file;

    EXPECT_EQ(GetExeDir(), fs::read_symlink("/proc/self/exe").parent_path().string());
}

}  // namespace
}  // namespace xq
