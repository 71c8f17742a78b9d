#include "packager/PackageFolders.h"

#include <string>

#include "packager/PackagePaths.h"
#include "packager/RunTexts.h"
#include "platform/FileServices.h"

namespace xq {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Every folder of the path up to its last separator, from the root down;
// the part after the last separator is a file and is left alone.
void CreateFoldersOf(const TBook& book, const std::string& path) {
    for (size_t j = 0; j < path.size(); ++j) {
        if (!IsSeparator(path[j])) continue;
        // Test and creation use the same name, so a folder created here is
        // the one found for the next chapter.
        std::string folder = ToFullPath(book.ProjectDir, path.substr(0, j + 1));
        if (folder.empty()) continue;  // the current folder itself
        if (!FolderExists(folder)) CreateFolder(folder);
    }
}

}  // namespace

void CreatePackageFolders(const TBook& book, IMainView& view) {
    const std::string folder = ProjectFolder(book);
    for (int i = 1; i <= book.TagCount; ++i) CreateFoldersOf(book, folder + "\\" + book.Tags[i].Id);
    for (int i = 1; i <= book.TagCount; ++i) CreateFoldersOf(book, folder + "\\" + book.Tags[i].Splash);
    view.SetStatusText(kAllDirectoriesCreated);
}

}  // namespace xq
