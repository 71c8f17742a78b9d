// The one rule for the forms of an id: what the file holds, what the table
// holds, what an author types.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include "model/ChapterIds.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

std::string Unescaped(std::string field) {
    for (const auto& [name, c] : {std::pair<const char*, char>{"<TAB>", '\t'}, {"<CR>", '\r'},
                                  {"<LF>", '\n'}}) {
        for (std::size_t at; (at = field.find(name)) != std::string::npos;)
            field.replace(at, std::string(name).size(), 1, c);
    }
    return field;
}

// The shared table (tests/data/typed_ids.tsv), which the web book's
// addresses are checked against too.
TEST(ChapterIds, TypedFormsNameTheStoredId) {
    std::ifstream table(XQ_TYPED_IDS);
    ASSERT_TRUE(table) << XQ_TYPED_IDS;
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string typed = Utf8ToCp1251(Unescaped(line.substr(0, tab)));
        EXPECT_EQ(TypedId(typed), Utf8ToCp1251(line.substr(tab + 1))) << '"' << line << '"';
        ++cases;
    }
    EXPECT_GT(cases, 0);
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
