#include <gtest/gtest.h>

#include "project/RecentFiles.h"

namespace xq {
namespace {

using Paths = std::vector<std::string>;

TEST(RecentFiles, MostRecentFirstEachOnceFiveAtMost) {
    RecentFiles recent;
    for (const char* path : {"/a", "/b", "/c"}) recent.Add(path);
    EXPECT_EQ(recent.Paths(), (Paths{"/c", "/b", "/a"}));
    recent.Add("/a");  // opened again: to the front, once
    EXPECT_EQ(recent.Paths(), (Paths{"/a", "/c", "/b"}));
    for (const char* path : {"/d", "/e", "/f"}) recent.Add(path);
    EXPECT_EQ(recent.Paths(), (Paths{"/f", "/e", "/d", "/a", "/c"}));  // "/b" fell off
    recent.Add("");
    EXPECT_EQ(recent.Paths().size(), RecentFiles::kMaxFiles);

    recent.Remove("/d");
    recent.Remove("/missing");
    EXPECT_EQ(recent.Paths(), (Paths{"/f", "/e", "/a", "/c"}));
}

// A kept list is taken as it was, whatever became of it since.
TEST(RecentFiles, KeptListIsTakenInOrder) {
    const std::pair<Paths, Paths> cases[] = {
        {{}, {}},
        {{"/a", "/b"}, {"/a", "/b"}},
        {{"/a", "", "/b", "/a"}, {"/a", "/b"}},
        {{"/1", "/2", "/3", "/4", "/5", "/6", "/7"}, {"/1", "/2", "/3", "/4", "/5"}},
    };
    for (const auto& [kept, taken] : cases) EXPECT_EQ(RecentFiles(kept).Paths(), taken);
}

}  // namespace
}  // namespace xq
