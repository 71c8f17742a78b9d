/*
 * Prepares the folder tree on disk before a package is written into it. The plan's entry names are
 * cut at each "/" to find the folders they need, and the package folder itself is made before
 * those. Folders inside the package are checked in one pass and created in a second, so a refusal
 * comes before the first of them is made.
 */
#include "packager/PackageFolders.h"

#include <cerrno>
#include <unordered_set>

#include "packager/RunTexts.h"
#include "platform/Files.h"

namespace xq {
void CreateFolderPath(const std::string& path) {
    // The search starts at 1 so that a leading "/" is not cut to an empty name; the last round,
    // with no slash left, takes the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (!folder.empty() && !FolderExists(folder)) {
            if (IdentityOf(folder)) ThrowFileError("Can't create folder", folder, ENOTDIR);
            CreateFolder(folder);
        }
        if (slash == std::string::npos) break;
    }
}

std::vector<std::string> FoldersOf(const PackagePlan& plan) {
    std::vector<std::string> folders;
    // Chapters share most of their folders: each is listed once.
    std::unordered_set<std::string> known;
    for (const PlanEntry& entry : plan.Entries) {
        for (size_t slash = entry.Name.find('/'); slash != std::string::npos;
             slash = entry.Name.find('/', slash + 1)) {
            std::string folder = entry.Name.substr(0, slash);
            if (known.insert(folder).second) folders.push_back(std::move(folder));
        }
    }
    return folders;
}

void CreatePackageFolders(const std::string& packageFolder, const PackagePlan& plan,
                          IMainView& view) {
    CreateFolderPath(packageFolder);
    const std::vector<std::string> folders = FoldersOf(plan);
    std::vector<std::string> missing;
    for (const std::string& folder : folders) {
        const std::string path = packageFolder + "/" + folder;
        if (IsLink(path))
            throw FileError("Can't write into folder", path,
                            "The folder is a link; the package is never written through one");
        if (FolderExists(path)) continue;
        if (IdentityOfEntry(path)) ThrowFileError("Can't create folder", path, ENOTDIR);
        missing.push_back(path);
    }
    // FoldersOf lists "road" before "road/side", so a parent stands by the time its child is
    // created.
    for (const std::string& path : missing) CreateFolder(path);
    view.SetStatusText(kAllDirectoriesCreated);
}

}  // namespace xq
