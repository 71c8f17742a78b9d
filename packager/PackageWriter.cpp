/*
 * Reads the files a package copies, decides which plan entries go to disk, and writes them from
 * several threads. ReadSources comes first, because the entries it marks left out are skipped by
 * EntriesToWrite. The resulting list goes to SharedWrites::Start, which releases the threads
 * waiting in Work. From then on the plan and the list must stay unchanged, since Work reads both
 * without holding the lock.
 */
#include "packager/PackageWriter.h"

#include <map>
#include <optional>
#include <utility>

#include "platform/Files.h"

namespace xq {
namespace {

struct BookFile {
    FileIdentity Identity;
    std::string Path;
};

// The files of the book the run reads, by device and inode: the project
// file and every source of a copy.
using BookFiles = std::map<std::pair<dev_t, ino_t>, BookFile>;

BookFiles FilesOfTheBook(const PackagePlan& plan, const TBook& book) {
    BookFiles files;
    auto add = [&files](const std::string& path) {
        // A path without an identity is skipped. When two paths lead to the same file, emplace
        // keeps the first, so a refusal names the project file ahead of a picture.
        if (std::optional<FileIdentity> id = IdentityOf(path))
            files.emplace(std::make_pair(id->Device, id->Inode), BookFile{*id, path});
    };
    add(book.ProjectFilePath);
    for (const PlanEntry& entry : plan.Entries)
        if (entry.IsCopy()) add(entry.SourceFile);
    return files;
}

const BookFile* Find(const BookFiles& files, const std::optional<FileIdentity>& identity) {
    if (!identity) return nullptr;
    auto found = files.find({identity->Device, identity->Inode});
    return found == files.end() ? nullptr : &found->second;
}

[[noreturn]] void RefuseOverwrite(const std::string& target, const BookFile& file) {
    throw FileError(
        "Can't write file", target,
        "It is " + file.Path + ", a file of the book, which the package never replaces");
}

}  // namespace

std::vector<std::string> ReadSources(PackagePlan& plan) {
    std::vector<std::string> leftOut;
    for (PlanEntry& entry : plan.Entries) {
        if (!entry.IsCopy() || entry.LeftOut) continue;
        try {
            entry.Bytes = ReadRegularFile(entry.SourceFile, kMaxSourceBytes);
        } catch (const FileError& e) {
            // A failed read does not end the run: the entry drops out of the package and its
            // reason is collected.
            entry.LeftOut = true;
            leftOut.push_back(e.Details());
        }
    }
    return leftOut;
}

std::vector<bool> EntriesToWrite(const std::string& packageFolder, const PackagePlan& plan,
                                 const TBook& book, const std::vector<std::string>& alsoWritten) {
    const BookFiles bookFiles = FilesOfTheBook(plan, book);
    std::vector<bool> toWrite(plan.Entries.size(), true);
    for (size_t i = 0; i < plan.Entries.size(); ++i) {
        const PlanEntry& entry = plan.Entries[i];
        if (entry.LeftOut) {
            toWrite[i] = false;
            continue;
        }
        const std::string target = packageFolder + "/" + entry.Name;
        const BookFile* file = Find(bookFiles, IdentityOfEntry(target));
        if (!file) continue;
        // A picture folder that is the package folder: the copy is there.
        if (entry.IsCopy() && IdentityOf(entry.SourceFile) == file->Identity) {
            toWrite[i] = false;
            continue;
        }
        RefuseOverwrite(target, *file);
    }
    for (const std::string& name : alsoWritten) {
        const std::string target = packageFolder + "/" + name;
        if (const BookFile* file = Find(bookFiles, IdentityOfEntry(target)))
            RefuseOverwrite(target, *file);
    }
    return toWrite;
}

void SharedWrites::Start(std::vector<bool> toWrite) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list needs one element per plan entry, as Work indexes it unchecked. It is set under
        // the same lock as the state, so a thread that sees Started also sees the whole list.
        toWrite_ = std::move(toWrite);
        state_ = State::Started;
    }
    changed_.notify_all();
}

void SharedWrites::Cancel() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Once Start has run, this changes nothing and the writing goes on.
        if (state_ == State::Waiting) state_ = State::Cancelled;
    }
    changed_.notify_all();
}

void SharedWrites::Work() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Testing the state covers a Start or Cancel that came before this thread began to wait,
        // as well as a wakeup without cause.
        changed_.wait(lock, [this] { return state_ != State::Waiting; });
        if (state_ == State::Cancelled) return;
    }
    // The atomic increment hands each index to one thread: if one gets 0, the next gets 1. A
    // thread leaves when its number reaches the entry count.
    for (size_t i = next_++; i < plan_.Entries.size(); i = next_++) {
        if (!toWrite_[i]) continue;
        const PlanEntry& entry = plan_.Entries[i];
        const std::string path = folder_ + "/" + entry.Name;
        if (previous_.empty() || !LinkIfHolding(previous_ + "/" + entry.Name, entry.Bytes, path))
            WritePackageFile(path, entry.Bytes);
    }
}

void RemoveLeftovers(const std::string& packageFolder, const std::string& archiveName) {
    RemoveFile(packageFolder + "/" + archiveName);
    // The archive writer names its temporary file "<archive>.XXXXXX".
    const std::string prefix = archiveName + ".";
    for (const std::string& name : FolderEntries(packageFolder)) {
        // For "book.zip" the prefix has 9 characters, so "book.zip.a1B2c3" with 15 is removed and
        // "book.zip.old" with 12 stays.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            RemoveFile(packageFolder + "/" + name);
    }
}

}  // namespace xq
