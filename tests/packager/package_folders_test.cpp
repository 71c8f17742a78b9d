#include <gtest/gtest.h>

#include <filesystem>

#include "PackagerTestSupport.h"
#include "packager/PackageFolders.h"
#include "platform/Files.h"

namespace xq {
namespace {

namespace fs = std::filesystem;

// Every folder below root, as relative paths in sorted order.
std::vector<std::string> FoldersBelow(const std::string& root) {
    std::vector<std::string> folders;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_directory()) folders.push_back(fs::relative(e.path(), root).string());
    std::sort(folders.begin(), folders.end());
    return folders;
}

TEST(PackageFolders, CreatesTheFoldersOfIdsAndPictures) {
    test::TempDir dir;
    test::RecordingView view;
    // Missing folders, mixed and doubled separators.
    auto book = test::BookIn(dir.Path() + "\\books/new\\");
    test::AddChapter(*book, "/start", "/", "$$$END$$$", "");  // no picture: nothing
    test::AddChapter(*book, "/part1/ch1", "/forest/deep/a.png", "$$$END$$$", "");
    test::AddChapter(*book, "/глава/1", "/a.png", "$$$END$$$", "");
    CreatePackageFolders(*book, view);
    EXPECT_EQ(FoldersBelow(dir.Path()),
              (std::vector<std::string>{"books", "books/new", "books/new/Book",
                                        "books/new/Book/forest", "books/new/Book/forest/deep",
                                        "books/new/Book/part1", "books/new/Book/глава"}));
    EXPECT_EQ(view.status, std::vector<std::string>{"All directories created..."});

    // A second run finds every folder.
    CreatePackageFolders(*book, view);
    EXPECT_EQ(view.status.size(), 2u);
}

TEST(PackageFolders, ARootedProjectDirKeepsItsRoot) {
    test::TempDir dir;
    test::RecordingView view;
    std::string rooted = dir.Path();
    for (char& c : rooted)
        if (c == '/') c = '\\';  // "\tmp\xq-test-..."
    auto book = test::BookIn(rooted);
    test::AddChapter(*book, "/a/b", "/", "$$$END$$$", "");
    CreatePackageFolders(*book, view);
    EXPECT_TRUE(fs::is_directory(dir.File("Book/a")));
}

TEST(PackageFolders, AFolderThatCannotBeCreatedStopsThePass) {
    test::TempDir dir;
    test::RecordingView view;
    test::WriteBytes(dir.File("file"), "x");
    auto book = test::BookIn(dir.File("file"));
    test::AddChapter(*book, "/start", "/", "$$$END$$$", "");
    EXPECT_THROW(CreatePackageFolders(*book, view), FileError);
    EXPECT_TRUE(view.status.empty());
}

}  // namespace
}  // namespace xq
