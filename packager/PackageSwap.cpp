/*
 * Replaces a package folder by way of a second folder built beside it. PrepareStaging works out
 * the names and clears or restores what an earlier run left, CarryOver brings in the old entries
 * the run does not write, and SwapIn exchanges the two. They are called in that order and share
 * the StagedPackage the first returns. PrepareStaging only removes an old staging folder; the
 * caller makes the new one before CarryOver.
 */
#include "packager/PackageSwap.h"

#include <sys/stat.h>

#include <cerrno>

#include "packager/PackageFolders.h"
#include "platform/Files.h"

namespace xq {
namespace {

// Carries the entries of the package's folder `inner` ("" for the package
// folder itself, else "road/") over into the staging folder.
void CarryFolder(const StagedPackage& staged, const std::string& inner,
                 const std::unordered_set<std::string>& written,
                 const std::unordered_set<std::string>& folders) {
    for (const std::string& name : FolderEntries(staged.Folder + "/" + inner)) {
        const std::string entry = inner + name;
        const std::string from = staged.Folder + "/" + entry;
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0) ThrowFileError("Can't open file", from, errno);
        const bool isFolder = S_ISDIR(st.st_mode);
        if (written.count(entry)) {
            // Replaced by the new file, unless a folder stands there.
            if (isFolder) ThrowFileError("Can't create file", from, EISDIR);
        } else if (folders.count(entry)) {
            if (S_ISLNK(st.st_mode))
                throw FileError("Can't write into folder", from,
                                "The folder is a link; the package is never written through one");
            if (!isFolder) ThrowFileError("Can't create folder", from, ENOTDIR);
            // The needed folder must stand in staging already, since only its contents are carried
            // here.
            CarryFolder(staged, entry + "/", written, folders);
        } else if (isFolder) {
            CreateFolder(staged.Staging + "/" + entry);
            CarryFolder(staged, entry + "/", written, folders);
        } else {
            LinkOrCopyEntry(from, staged.Staging + "/" + entry);
        }
    }
}

}  // namespace

StagedPackage PrepareStaging(const std::string& packageFolder) {
    const std::string folder = ResolvedEntryPath(packageFolder);
    const size_t slash = folder.rfind('/');
    const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
    const std::string name = folder.substr(slash + 1);
    // "/books/out" gives "/books/.out.staging"; for "/out" the parent is dropped, giving
    // "/.out.staging" and not "//.out.staging".
    const std::string beside = (slash == 0 ? "" : parent) + "/.";
    StagedPackage staged{folder, false, beside + name + ".staging", beside + name + ".previous"};

    CreateFolderPath(parent);
    // With the package folder missing, SwapIn stopped between its two moves and this is the only
    // old package, so it goes back. With the folder present it is surplus.
    if (IdentityOfEntry(staged.Previous)) {
        if (IdentityOfEntry(folder))
            RemoveTree(staged.Previous);
        else
            MoveEntry(staged.Previous, folder);
    }
    RemoveTree(staged.Staging);
    // Runs after the restore above, so it judges the folder put back. A link or a real folder
    // passes; a plain file is refused.
    if (IdentityOfEntry(folder) && !IsLink(folder) && !FolderExists(folder))
        ThrowFileError("Can't create folder", folder, ENOTDIR);
    staged.HasPrevious = !IsLink(folder) && FolderExists(folder);
    return staged;
}

void CarryOver(const StagedPackage& staged, const std::unordered_set<std::string>& written,
               const std::unordered_set<std::string>& folders) {
    if (staged.HasPrevious) CarryFolder(staged, "", written, folders);
}

void SwapIn(const StagedPackage& staged) {
    if (!IdentityOfEntry(staged.Folder)) return MoveEntry(staged.Staging, staged.Folder);
    // After the exchange the old package stands under the staging name, so removing that name
    // removes the old one.
    if (ExchangeEntries(staged.Staging, staged.Folder)) return RemoveTree(staged.Staging);
    // Set aside first: a run stopped in between finds it and puts it back.
    MoveEntry(staged.Folder, staged.Previous);
    MoveEntry(staged.Staging, staged.Folder);
    RemoveTree(staged.Previous);
}

}  // namespace xq
