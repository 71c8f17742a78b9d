#include "packager/PackageFolders.h"

#include <string>
#include <unordered_set>

#include "packager/PackagePaths.h"
#include "packager/RunTexts.h"
#include "platform/Files.h"

namespace xq {
namespace {

bool IsSeparator(char c) { return c == '/'; }

// Creates the folders of one path after another, remembering those found
// or made: a book's paths share most of their folders, and testing each
// again from the root down would cost most of the run.
class FolderMaker {
public:
    explicit FolderMaker(const TBook& book) : book_(book) {}

    // Every folder of the path up to its last separator, from the root
    // down; the part after the last separator is a file and is left alone.
    void CreateFoldersOf(const std::string& path) {
        for (size_t j = 0; j < path.size(); ++j) {
            if (!IsSeparator(path[j])) continue;
            // Test and creation use the same name, so a folder created here
            // is the one found for the next chapter.
            std::string folder = path.substr(0, j);
            if (folder.empty() || known_.count(folder)) continue;
            if (!FolderExists(folder)) CreateFolder(folder);
            known_.insert(std::move(folder));
        }
    }

private:
    const TBook& book_;
    std::unordered_set<std::string> known_;
};

}  // namespace

void CreatePackageFolders(const TBook& book, IMainView& view) {
    FolderMaker maker(book);
    for (int i = 1; i <= book.TagCount; ++i) maker.CreateFoldersOf(PackagePath(book, book.Tags[i].Id));
    for (int i = 1; i <= book.TagCount; ++i)
        maker.CreateFoldersOf(PackagePath(book, book.Tags[i].Splash));
    view.SetStatusText(kAllDirectoriesCreated);
}

}  // namespace xq
