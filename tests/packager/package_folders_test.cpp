#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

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

PackagePlan PlanOf(std::initializer_list<const char*> names) {
    PackagePlan plan;
    for (const char* name : names) plan.Entries.push_back({EntryKind::Chapter, name, "", "", name});
    return plan;
}

TEST(PackageFolders, CreatesThePackageFolderAndTheFoldersOfItsFiles) {
    test::TempDir dir;
    test::RecordingView view;
    const std::string package = dir.File("books/new/Book");
    const PackagePlan plan =
        PlanOf({"start", "part1/ch1", "forest/deep/a.png", "глава/1", "forest/b.png"});
    EXPECT_EQ(FoldersOf(plan),
              (std::vector<std::string>{"part1", "forest", "forest/deep", "глава"}));
    CreatePackageFolders(package, plan, view);
    EXPECT_EQ(FoldersBelow(dir.Path()),
              (std::vector<std::string>{"books", "books/new", "books/new/Book",
                                        "books/new/Book/forest", "books/new/Book/forest/deep",
                                        "books/new/Book/part1", "books/new/Book/глава"}));
    EXPECT_EQ(view.status, std::vector<std::string>{"All directories created..."});

    // A second run finds every folder.
    CreatePackageFolders(package, plan, view);
    EXPECT_EQ(view.status.size(), 2u);
}

// The package folder may be reached through the author's own links; a
// link inside it is never written through, and nothing is created before
// the refusal.
TEST(PackageFolders, LinksInsideThePackageAreRefused) {
    test::TempDir dir;
    test::RecordingView view;
    fs::create_directories(dir.File("real/Book"));
    fs::create_directories(dir.File("elsewhere"));
    fs::create_directory_symlink(dir.File("real"), dir.File("linked"));
    CreatePackageFolders(dir.File("linked/Book"), PlanOf({"a/b"}), view);
    EXPECT_TRUE(fs::is_directory(dir.File("real/Book/a")));

    const struct {
        const char* name;
        std::function<void(const std::string&)> plant;  // at package/road
        const char* reason;
    } cases[] = {
        {"folder link",
         [&](const std::string& at) { fs::create_directory_symlink(dir.File("elsewhere"), at); },
         "The folder is a link; the package is never written through one"},
        {"dangling link",
         [&](const std::string& at) { fs::create_symlink(dir.File("nowhere"), at); },
         "The folder is a link; the package is never written through one"},
        {"a file where a folder goes", [&](const std::string& at) { test::WriteBytes(at, "x"); },
         "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string package = dir.File(std::string("pkg-") + c.name);
        fs::create_directories(package);
        c.plant(package + "/road");
        try {
            CreatePackageFolders(package, PlanOf({"a/1", "road/fork/2"}), view);
            ADD_FAILURE();
        } catch (const FileError& e) {
            EXPECT_EQ(e.File(), package + "/road");
            EXPECT_EQ(e.Reason(), c.reason);
        }
        EXPECT_FALSE(fs::exists(package + "/a"));
        EXPECT_TRUE(fs::is_empty(dir.File("elsewhere")));
        EXPECT_FALSE(fs::exists(dir.File("nowhere")));
    }
}

TEST(PackageFolders, AFolderThatCannotBeCreatedStopsThePass) {
    test::TempDir dir;
    test::RecordingView view;
    test::WriteBytes(dir.File("file"), "x");
    EXPECT_THROW(CreatePackageFolders(dir.File("file/Book"), PlanOf({"start"}), view), FileError);
    EXPECT_TRUE(view.status.empty());
}

}  // namespace
}  // namespace xq
