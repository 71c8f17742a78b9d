#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace xq {

// The books opened or saved last, most recent first, each once.
class RecentFiles {
public:
    static constexpr std::size_t kMaxFiles = 5;

    // A list as it was kept; empty names and repeats are dropped, and no
    // more than kMaxFiles stay.
    explicit RecentFiles(const std::vector<std::string>& paths = {});

    // The book comes first; the oldest falls off the end.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
};

}  // namespace xq
