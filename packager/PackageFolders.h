#pragma once

#include "model/Book.h"
#include "model/View.h"

namespace xq {

// Creates, before any file of the package is written, every folder that a
// chapter file or a picture needs: the folders of ProjectDir, the project
// folder and the folders inside each Id, then those inside each Splash.
// Throws FileError when a folder cannot be created; on success shows
// "All directories created..." in the status bar.
void CreatePackageFolders(const TBook& book, IMainView& view);

}  // namespace xq
