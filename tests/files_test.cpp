/*
 * Exercises the file functions against the real file system, mostly in a temporary folder that
 * each test fills with the files, links, FIFO or socket it needs. Two writers are compared: both
 * replace whole files, but the one for package files also leaves an equal file untouched and puts
 * a new file in place of a link. Failures must arrive as FileError, and some tests check its file,
 * reason or details word for word. The expectations rest on POSIX behaviour such as hard links,
 * the umask and the system's error texts.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "TestSupport.h"

namespace xq {
namespace {

namespace fs = std::filesystem;

// FolderExists answers false for a file, a missing name and an empty one. CreateFolder is
// stricter: it throws unless it made the folder itself, so an existing folder is an error too.
TEST(Files, FoldersExistAndAreCreated) {
    test::TempDir dir;
    test::WriteBytes(dir.File("file"), "x");
    EXPECT_TRUE(FolderExists(dir.Path()));
    EXPECT_TRUE(FolderExists(dir.Path() + "/"));
    EXPECT_FALSE(FolderExists(dir.File("file")));
    EXPECT_FALSE(FolderExists(dir.File("none")));
    EXPECT_FALSE(FolderExists(""));

    // Names are used byte for byte: UTF-8 outside Windows-1251 included.
    const std::string name = dir.File("café-Книга");
    CreateFolder(name);
    EXPECT_TRUE(fs::is_directory(name));
    EXPECT_THROW(CreateFolder(name), FileError);  // already there
    EXPECT_THROW(CreateFolder(dir.File("file") + "/sub"), FileError);
    EXPECT_THROW(CreateFolder(dir.File("a/b")), FileError);  // one level only
}

TEST(Files, ErrorsNameTheFileAndTheReason) {
    test::TempDir dir;
    const std::string missing = dir.File("café/none");
    // A catch block is used because the exception's contents are checked; FAIL covers a read that
    // returns normally.
    try {
        ReadWholeFile(missing);
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.File(), missing);
        // The details are the name as passed in, in UTF-8, then the system's own text for the
        // error.
        EXPECT_EQ(e.Details(), missing + ": No such file or directory");
        EXPECT_NE(std::string(e.what()).find("Can't open file"), std::string::npos);
    }
}

TEST(Files, WritingReplacesWholeFiles) {
    test::TempDir dir;
    const std::string target = dir.File("target");
    // The list compiles only while both writers have the same signature. On the second pass
    // "fresh" already exists, so creating a new file is tried with the first writer alone.
    for (auto* write : {&WriteFileAtomic, &WritePackageFile}) {
        test::WriteBytes(target, "old content that is longer");
        // The length is given because the bytes include a NUL: 3 + 1 + 5 = 9. The old content is
        // longer, so a writer that did not cut it off would leave a tail.
        write(target, std::string("new\0bytes", 9));
        EXPECT_EQ(test::ReadBytes(target), std::string("new\0bytes", 9));
        EXPECT_EQ(FileSize(target), 9u);
        write(dir.File("fresh"), "");
        EXPECT_EQ(FileSize(dir.File("fresh")), 0u);
        EXPECT_THROW(write(dir.Path() + "/", "x"), FileError);  // a folder is no file
        EXPECT_THROW(write(dir.File("none/f"), "x"), FileError);
    }
    // Only the two files written: no temporary file left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
    EXPECT_THROW(FileSize(dir.File("none")), FileError);
    EXPECT_THROW(FileSize(dir.Path()), FileError);
}

TEST(Files, PackageFilesLeaveAnEqualFileAlone) {
    test::TempDir dir;
    const std::string target = dir.File("target");
    // A whole day back, so that a rewrite would show in the file's time however coarse the file
    // system's clock is.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    test::WriteBytes(target, "same");
    // Set after writing, since the write itself gives the file a new time.
    fs::last_write_time(target, old);
    WritePackageFile(target, "same");
    EXPECT_EQ(fs::last_write_time(target), old);  // not touched: a repeated run stays cheap
    WritePackageFile(target, "some");             // same size, other bytes
    EXPECT_EQ(test::ReadBytes(target), "some");
}

// A link standing where a package file goes is replaced, never followed:
// the file it points to, and the other name of a hard link, keep their
// bytes, and a dangling link creates nothing outside.
TEST(Files, PackageFilesReplaceLinksInsteadOfFollowingThem) {
    test::TempDir dir;
    const std::string outside = dir.File("outside"), inside = dir.File("inside");
    const struct {
        const char* kind;
        const char* outsideBytes;
        std::function<void()> plant;
    } cases[] = {
        {"file link", "precious", [&] { fs::create_symlink(outside, inside); }},
        {"dangling link", "precious", [&] { fs::create_symlink(dir.File("nowhere"), inside); }},
        {"hard link", "precious", [&] { fs::create_hard_link(outside, inside); }},
        // Equal bytes under two names are still made two files.
        {"equal hard link", "new", [&] { fs::create_hard_link(outside, inside); }},
    };
    for (const auto& c : cases) {
        // Written before the link is planted, because a hard link needs an existing file. It also
        // restores the bytes for each case.
        test::WriteBytes(outside, c.outsideBytes);
        c.plant();
        WritePackageFile(inside, "new");
        EXPECT_FALSE(fs::is_symlink(inside)) << c.kind;
        EXPECT_EQ(test::ReadBytes(inside), "new") << c.kind;
        EXPECT_EQ(test::ReadBytes(outside), c.outsideBytes) << c.kind;
        EXPECT_FALSE(fs::exists(dir.File("nowhere"))) << c.kind;
        // A count of 1 shows that the two names no longer share one file. With equal bytes this is
        // the check that matters, as the contents could not tell.
        EXPECT_EQ(fs::hard_link_count(inside), 1u) << c.kind;
        // Clears the name for the next case: creating a link fails where an entry already exists.
        fs::remove(inside);
    }
}

TEST(Files, OnlyRegularFilesOfASaneSizeAreRead) {
    test::TempDir dir;
    test::WriteBytes(dir.File("small"), "12345");
    // The limit is inclusive: five bytes pass with a limit of 5, and the same file is refused
    // below with 4.
    EXPECT_EQ(ReadRegularFile(dir.File("small"), 5), "12345");
    ::mkfifo(dir.File("fifo").c_str(), 0600);
    const test::UnixSocket socket(dir.File("socket"));
    const struct {
        std::string path;
        const char* reason;
    } refused[] = {
        {dir.File("fifo"), "not a regular file: FIFO"},         // would block for ever
        {"/dev/zero", "not a regular file: character device"},  // would never end
        {dir.Path(), "not a regular file: folder"},
        {dir.File("socket"), "not a regular file: socket"},  // can't even be opened
        {dir.File("small"), "File too large (more than 4 bytes)"},
        {dir.File("none"), "No such file or directory"},
    };
    for (const auto& c : refused) {
        try {
            // The small file alone gets the tight limit; the others get 1 MiB, so that they are
            // refused for their kind or absence and not for their size.
            ReadRegularFile(c.path, c.path == dir.File("small") ? 4 : 1 << 20);
            ADD_FAILURE() << c.path;
        } catch (const FileError& e) {
            EXPECT_EQ(e.Reason(), c.reason) << c.path;
        }
    }
}

TEST(Files, MovingAndRemoving) {
    test::TempDir dir;
    const std::string source = dir.File("source"), target = dir.File("target");
    test::WriteBytes(source, "moved");
    test::WriteBytes(target, "old");
    MoveFileReplacing(source, target);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(test::ReadBytes(target), "moved");
    // The first move left no source, so repeating it must fail.
    EXPECT_THROW(MoveFileReplacing(source, target), FileError);
    RemoveFile(target);
    RemoveFile(target);  // gone already: no failure
    EXPECT_FALSE(fs::exists(target));
}

TEST(Files, IdentityTellsTheSameFileUnderTwoNames) {
    test::TempDir dir;
    test::WriteBytes(dir.File("a"), "x");
    fs::create_symlink(dir.File("a"), dir.File("link"));
    fs::create_hard_link(dir.File("a"), dir.File("hard"));
    EXPECT_EQ(IdentityOf(dir.File("link")), IdentityOf(dir.File("a")));
    EXPECT_EQ(IdentityOf(dir.File("hard")), IdentityOf(dir.File("a")));
    // IdentityOf follows the link to its target, while IdentityOfEntry describes the link itself,
    // so the same name gives two identities.
    EXPECT_FALSE(IdentityOfEntry(dir.File("link")) == IdentityOf(dir.File("a")));
    // A missing file gives an empty result, not an exception.
    EXPECT_FALSE(IdentityOf(dir.File("none")));
    EXPECT_TRUE(IsLink(dir.File("link")));
    EXPECT_FALSE(IsLink(dir.File("a")));
}

// Where a chain of links ends: followed link by link, each relative one
// from its own folder, even to a file not there yet; a loop is an error.
TEST(Files, LinkTargetFollowsTheWholeChain) {
    test::TempDir dir;
    fs::create_directories(dir.File("a/b"));
    fs::create_symlink("b/file", dir.File("a/rel"));
    // Two steps: abs leads to a/rel, whose "b/file" is then taken from folder a, giving a/b/file.
    fs::create_symlink(dir.File("a/rel"), dir.File("abs"));
    fs::create_symlink("../missing", dir.File("a/dangling"));
    fs::create_symlink("loop2", dir.File("loop1"));
    fs::create_symlink("loop1", dir.File("loop2"));
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("plain"), dir.File("plain")},
        {dir.File("a/rel"), dir.File("a/b/file")},
        {dir.File("abs"), dir.File("a/b/file")},
        {dir.File("a/dangling"), dir.File("a/../missing")},
    };
    // The target is joined but not tidied: "../missing" seen from a stays "a/../missing". A path
    // that is no link comes back as it is, even if nothing exists there.
    for (const auto& [path, target] : cases) EXPECT_EQ(LinkTarget(path), target) << path;
    try {
        LinkTarget(dir.File("loop1"));
        ADD_FAILURE() << "a loop of links ended";
    } catch (const FileError& e) {
        // The error names the path the caller passed, not the link at which the search gave up.
        EXPECT_EQ(e.Details(), dir.File("loop1") + ": Too many levels of symbolic links");
    }
}

TEST(Files, NewFilesFollowTheUmask) {
    test::TempDir dir;
    // The mask belongs to the whole process, so the old one is kept and put back after the two
    // writes. With 022, the usual 0666 becomes 0644; a file left at 0600, as mkstemp creates it,
    // would fail.
    mode_t old = ::umask(022);
    WriteFileAtomic(dir.File("a"), "x");
    WritePackageFile(dir.File("b"), "x");
    ::umask(old);
    for (const char* name : {"a", "b"})
        EXPECT_EQ(fs::status(dir.File(name)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read)
            << name;
}

TEST(Files, ExeDir) {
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
    // Cuts at the last separator of either kind, leaving out the final character: in "C:\Tools\"
    // the closing one is passed over, so the cut falls after "C:".
    for (const auto& c : cases) EXPECT_EQ(ExeDirOf(c.file), c.dir) << c.file;

    // The expected folder comes from Linux's link to the running program, so it holds wherever the
    // test is built.
    EXPECT_EQ(GetExeDir(), fs::read_symlink("/proc/self/exe").parent_path().string());
}

}  // namespace
}  // namespace xq
