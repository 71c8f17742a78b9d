/*
 * Keeps a short list of distinct paths, newest first, by removing a path before putting it in
 * front.
 */
#include "project/RecentFiles.h"

#include <algorithm>

namespace xq {

RecentFiles::RecentFiles(const std::vector<std::string>& paths) {
    // Added oldest first, so that the first stays first.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) Add(*it);
}

void RecentFiles::Add(const std::string& path) {
    if (path.empty()) return;
    Remove(path);
    paths_.insert(paths_.begin(), path);
    // One call inserts one path, so at most the last is cut.
    if (paths_.size() > kMaxFiles) paths_.resize(kMaxFiles);
}

void RecentFiles::Remove(const std::string& path) {
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
}

}  // namespace xq
