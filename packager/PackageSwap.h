#pragma once

#include <string>
#include <unordered_set>

namespace xq {

// A phone refuses a .jad that does not describe the .jar beside it, so the
// package folder is replaced in one step: the new package is built in a
// staging folder beside it and the two are swapped, so that a run stopped
// at any moment leaves the previous package or the new one whole.
struct StagedPackage {
    // The package folder, the links of the folders on the way resolved.  A
    // link standing there itself is replaced, never followed.
    std::string Folder;
    // A real folder (no link) holds the previous package: its files may be
    // carried over and reused.
    bool HasPrevious = false;
    // "<parent>/.<name>.staging": the new package while it is built, and
    // the old one once they are swapped, until it is removed.
    std::string Staging;
    // "<parent>/.<name>.previous": the old package set aside, where the
    // file system cannot swap two folders in one step.
    std::string Previous;
};

// Finds where the package folder is and makes the folder holding it.  What
// an interrupted run left goes: a staging folder, or an old package set
// aside (put back first when the package folder itself is missing).
// Throws FileError.
StagedPackage PrepareStaging(const std::string& packageFolder);

// Gives the staging folder, as second names of the same files, every entry
// of the package folder that the run does not write (the author's files,
// those of chapters no longer in the book), so the new package keeps them
// as writing over the old one would.  `written`: the files the run writes;
// `folders`: the folders its files need.  A link or a file where a folder
// is needed, or a folder where a file goes, is refused (FileError).
void CarryOver(const StagedPackage& staged, const std::unordered_set<std::string>& written,
               const std::unordered_set<std::string>& folders);

// Puts the staged package in the package folder's place and removes the
// old one.  Throws FileError.
void SwapIn(const StagedPackage& staged);

}  // namespace xq
