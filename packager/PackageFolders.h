#pragma once

#include <string>
#include <vector>

#include "model/View.h"
#include "packager/PackagePlan.h"

namespace xq {

// The folders inside the package folder that the plan's files need, each
// once, a folder before the folders inside it ("road", "road/side").
std::vector<std::string> FoldersOf(const PackagePlan& plan);

// Makes the folder and its missing parents, following links on the way;
// a file standing where one goes is refused (FileError).
void CreateFolderPath(const std::string& path);

// Creates, before any file of the package is written, the package folder
// (with its missing parents; links the author made on the way are fine)
// and every folder the plan needs inside it.  A folder inside the package
// that is a link, or a file standing where a folder goes, is refused with
// FileError before anything is created: the run never writes through a
// link.  On success shows "All directories created..." in the status bar.
void CreatePackageFolders(const std::string& packageFolder, const PackagePlan& plan,
                          IMainView& view);

}  // namespace xq
