// The choice-link grammar, from the case table the phone reader's tests
// read as well.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "check/ChoiceLinks.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

std::string WithLineBreaks(std::string text) {
    for (size_t at; (at = text.find("<LF>")) != std::string::npos;) text.replace(at, 4, "\n");
    return text;
}

TEST(ChoiceLinks, SharedCaseTable) {
    std::ifstream table(XQ_LINK_TABLE);
    ASSERT_TRUE(table) << XQ_LINK_TABLE;
    int cases = 0, number = 0;
    for (std::string line; std::getline(table, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        ++cases;
        const std::vector<std::string> fields = Fields(line);
        ASSERT_GE(fields.size(), 2u) << "line " << number;
        const LinkScan scan = ScanChoiceLinks(Utf8ToCp1251(WithLineBreaks(fields[0])));
        std::vector<std::string> found;
        for (const ChoiceLink& link : scan.Links) {
            found.push_back(Cp1251ToUtf8(link.Caption));
            found.push_back(Cp1251ToUtf8(link.Target));
        }
        const std::vector<std::string> expected =
            fields[1] == "not a link" ? std::vector<std::string>{}
                                      : std::vector<std::string>(fields.begin() + 1, fields.end());
        EXPECT_EQ(found, expected) << "line " << number << ": " << fields[0];
    }
    EXPECT_GT(cases, 0);  // the table was read at all
}

// Markup the phone shows as text although a link was likely meant.
TEST(ChoiceLinks, SuspiciousMarkup) {
    const struct {
        const char* text;
        std::vector<std::string> suspicious;
    } cases[] = {
        {"[[Go->forest", {"[[Go->forest"}},
        {"[[Go->]] and [[ ]]", {"[[Go->]]", "[[ ]]"}},
        {"[[a]] [[b", {"[[b"}},
        {"[[a]]\n[[b]]", {}},
        {"no markup at all", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanChoiceLinks(c.text).Suspicious, c.suspicious) << c.text;
}

TEST(ChoiceLinks, TargetsNameChaptersInTheTablesForm) {
    EXPECT_EQ(TargetId("road\\fork"), "/road/fork");
    EXPECT_EQ(TargetId("road/fork"), "/road/fork");
    EXPECT_EQ(TargetId("start"), "/start");
}

}  // namespace
}  // namespace xq
