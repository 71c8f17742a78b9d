// The one rule for the forms of an id: what the file holds, what the table
// holds, what an author types.

#include <gtest/gtest.h>

#include "model/ChapterIds.h"

namespace xq {
namespace {

TEST(ChapterIds, TypedFormsNameTheStoredId) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"cave", "/cave"},
        {"/cave", "/cave"},
        {"\\cave", "/cave"},
        {" cave ", "/cave"},
        {"\tcave\r\n", "/cave"},
        {"a\\b", "/a/b"},
        {"/a/b", "/a/b"},
        {"./a", "/a"},
        {"a/./b", "/a/b"},
        {"/./a", "/a"},
        {"../a", "/../a"},  // the packager refuses it; nothing here hides it
        {"a//b", "/a//b"},
        {"dir/", "/dir/"},
        {"//cave", "//cave"},  // the file's "/cave", as loading reads it
        {"Cave", "/Cave"},     // letter case counts, as in the package
        {"", "/"},
        {".", "/"},
        {"$$$END$$$", "/$$$END$$$"},
    };
    for (const auto& c : cases) EXPECT_EQ(TypedId(c.typed), c.stored) << '"' << c.typed << '"';
}

TEST(ChapterIds, WrittenFormLoadsBackAsTheStoredOne) {
    for (const char* typed : {"cave", "/cave", "a\\b", " x ", "./a", "//cave", "", "$$$END$$$"}) {
        const std::string stored = TypedId(typed);
        EXPECT_EQ(StoredId(WrittenId(stored)), stored) << typed;
    }
    // Loading's own rule: a "/" in front, "\" read as "/", nothing trimmed.
    EXPECT_EQ(StoredId("road\\fork"), "/road/fork");
    EXPECT_EQ(StoredId(" cave"), "/ cave");
    EXPECT_EQ(StoredId("/cave"), "//cave");
}

TEST(ChapterIds, EndMarker) {
    for (const char* next : {"$$$END$$$", "/$$$END$$$", "/$$$end$$$", "$$$End$$$"})
        EXPECT_TRUE(IsEndMarker(next)) << next;
    for (const char* next : {"//$$$END$$$", "/$$$END$$$ ", "/end", ""})
        EXPECT_FALSE(IsEndMarker(next)) << next;
    EXPECT_EQ(StoredNext("/$$$end$$$", false), "$$$END$$$");
    EXPECT_EQ(StoredNext("/$$$end$$$", true), "/$$$end$$$");  // a question's next is not read
    EXPECT_EQ(StoredNext("/cave", false), "/cave");
}

}  // namespace
}  // namespace xq
