#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "model/Book.h"
#include "packager/PackagePlan.h"

namespace xq {

// No phone takes a picture or music file this large; reading stops here.
inline constexpr std::uint64_t kMaxSourceBytes = 16u << 20;

// Reads each picture and the music into its entry (none left out already).  A source that is not
// a regular file of at most kMaxSourceBytes, or cannot be read, is marked
// left out; the result says which and why ("<file>: <reason>").  Only the
// copies' entries change, so others may read the rest of the plan
// meanwhile.
std::vector<std::string> ReadSources(PackagePlan& plan);

// Which entries are written to disk (none that is left out).  Refuses (FileError) to write over
// the project file, a picture or the music, wherever the package folder
// is (compared by device and inode); an entry that would replace the very
// file it is copied from is left as it is.  `alsoWritten`: the package's
// own files (archive, descriptor) that must not land on them either.
std::vector<bool> EntriesToWrite(const std::string& packageFolder, const PackagePlan& plan,
                                 const TBook& book, const std::vector<std::string>& alsoWritten);

// Writes the chosen entries into the package folder, each as a new file
// (a link standing at its name is replaced, never followed), shared by
// whichever threads call Work: each takes the next file nobody has taken.
// Work waits until Start says the folders are there; after Cancel it
// writes nothing.
class SharedWrites {
public:
    // previousFolder, when given, holds the package being replaced: a file
    // of it that holds the bytes already is linked, not written again.
    SharedWrites(const std::string& packageFolder, const PackagePlan& plan,
                 std::string previousFolder = {})
        : folder_(packageFolder), previous_(std::move(previousFolder)), plan_(plan) {}

    void Start(std::vector<bool> toWrite);
    void Cancel();
    // Throws FileError for a file it could not write.
    void Work();

private:
    enum class State { Waiting, Started, Cancelled };

    const std::string folder_;
    const std::string previous_;
    const PackagePlan& plan_;
    std::vector<bool> toWrite_;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Waiting;
    std::atomic<size_t> next_{0};
};

// Removes what an interrupted run left: the temporary archive and the
// archive writer's own temporary files beside it.
void RemoveLeftovers(const std::string& packageFolder, const std::string& archiveName);

}  // namespace xq
