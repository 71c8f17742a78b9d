// import and export run as real processes: the report, the summary, exit
// codes and files left whole.

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace xq {
namespace {

test::RunResult RunCli(const std::string& args) {
    return test::RunCommand(std::string(XQ_CLI) + " " + args);
}

TEST(CliImport, ReportSummaryAndExitCodes) {
    test::TempDir dir;
    const std::string story = dir.File("s.twee"), out = dir.File("out.xml"),
                      big = dir.File("big.tw");
    test::WriteBytes(story,
                     ":: StoryTitle\nMy Tale\n:: Start\n<<set $a to "
                     "1>>Hi\n[[a|Cave]]\n[[b->Gone]]\n:: Cave\nEnd.\n");
    std::string huge;
    for (int i = 0; i <= 10000; ++i) huge += ":: p" + std::to_string(i) + "\nx\n";
    test::WriteBytes(big, huge);
    test::WriteBytes(out, "keep me");

    const test::RunResult refused = RunCli("import '" + big + "' '" + out + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "xml2quillet-cli: " + big +
                               ": the story has 10001 passages; a book holds at most 10000\n");
    EXPECT_EQ(test::ReadBytes(out), "keep me");

    const test::RunResult r = RunCli("import '" + story + "' '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Warning: StoryTitle: the story's name \"My Tale\" became the project "
                         "name \"My_Tale\"\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Warning: Start: code dropped: <<set $a to 1>>\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Error: /Start: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": Gone\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Imported 2 passages as 2 chapters, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", 1 error\n"), std::string::npos) << r.out;
    EXPECT_NE(test::ReadBytes(out).find("<project name=\"My_Tale\" dir=\"out\""),
              std::string::npos);

    const struct {
        std::string args;
        int status;
        std::string err;
    } rows[] = {
        {"import '" + dir.File("none.twee") + "' '" + out + "'", 1,
         "xml2quillet-cli: " + dir.File("none.twee") + ": "},
        {"import '" + story + "'", 2, "xml2quillet-cli: import takes a STORY and an OUT.xml\n"},
        {"import --story", 2, "xml2quillet-cli: --story needs a NAME\n"},
        {"import --fast a b", 2, "xml2quillet-cli: unknown option '--fast'\n"},
        {"export '" + out + "'", 2, "xml2quillet-cli: export takes a FILE and an OUT.twee\n"},
        {"export '" + story + "' '" + dir.File("x.twee") + "'", 1,
         "xml2quillet-cli: " + story + ": "},
    };
    for (const auto& row : rows) {
        const test::RunResult e = RunCli(row.args);
        EXPECT_EQ(e.status, row.status) << row.args;
        EXPECT_EQ(e.err.substr(0, row.err.size()), row.err) << row.args;
    }
}

TEST(CliExport, KeepsTheIfidAndTheAuthorsFile) {
    test::TempDir dir;
    const std::string book = dir.File("b.xml"), twee = dir.File("b.twee");
    const std::string original = test::Cp1251Xml(
        "<book>\r\n<project name=\"B\" dir=\"out\" splashdir=\"\" bgmusic=\"\"/>\r\n"
        "<chapter id=\"start\" type=\"Text\" splash=\"\" "
        "next=\"$$$END$$$\">\r\nЛес.\r\n</chapter>\r\n</book>\r\n");
    test::WriteBytes(book, original);
    const test::RunResult first = RunCli("export '" + book + "' '" + twee + "'");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string saved = test::ReadBytes(book), exported = test::ReadBytes(twee);
    const std::size_t at = saved.find(" ifid=\"");
    ASSERT_NE(at, std::string::npos) << saved;
    // Nothing but the attribute was added to the author's file.
    EXPECT_EQ(saved.substr(0, at) + saved.substr(at + 44), original);
    EXPECT_NE(exported.find(":: start {\"type\":\"Text\"}\nЛес.\n"), std::string::npos) << exported;

    ASSERT_EQ(RunCli("export '" + book + "' '" + twee + "'").status, 0);
    EXPECT_EQ(test::ReadBytes(twee), exported);
    EXPECT_EQ(test::ReadBytes(book), saved);
}

}  // namespace
}  // namespace xq
