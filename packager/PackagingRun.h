#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Book.h"
#include "model/View.h"

namespace xq {

// The convert button's run: turns the loaded book into the phone package
// inside the project folder (never outside the book's folder: see
// PackagingOptions::WriteOutsideBook), reporting through the view's status bar,
// progress bar and message boxes.  Does nothing unless the book loaded
// without errors and holds at least one chapter.
void RunPackaging(const TBook& book, IMainView& view);

struct PackagingOptions {
    // Folder holding the template reader "quillet.jar"; the tool's own
    // folder when not given.
    std::optional<std::string> TemplateFolder;
    // The person running the tool agreed to a package folder outside the
    // book's folder (PackageFolderOutsideBook), and to pictures and music
    // taken from outside it; without it the run refuses such a folder and
    // leaves such files out (LeftOutSources).
    bool WriteOutsideBook = false;
};

// Where the run takes the template reader from: the given folder, else
// beside the tool, else the installed data folder.  nullopt when it is in
// none of them; `looked` then names the first folder.
std::optional<std::string> FindTemplate(const PackagingOptions& options,
                                        std::string* looked = nullptr);

// The names inside the template reader the run would build over, which no
// chapter may take; empty when there is none or it can't be read (the run
// itself says why when it comes to it).
std::vector<std::string> TemplateEntryNames(const PackagingOptions& options = {});

// The same run; true when it ended with "Project completed!".
bool RunPackaging(const TBook& book, IMainView& view, const PackagingOptions& options);

}  // namespace xq
