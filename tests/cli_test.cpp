// xml2quillet-cli check: output lines and exit codes, run as a real process.

#include <gtest/gtest.h>

#include <optional>

#include "TestSupport.h"

namespace xq {
namespace {

using test::RunResult;

// The arguments are joined to the command as one string, so callers quote each path themselves.
RunResult RunCli(const std::string& args) {
    return test::RunCommand(std::string(XQ_CLI) + " " + args);
}

// Nothing is escaped, so the text must hold no single quote of its own.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(CliCheck, OutputAndExitCodes) {
    test::TempDir dir;
    // Returns the path unquoted, because the expected error texts name the file bare; it is quoted
    // only where it becomes an argument.
    auto file = [&](const std::string& name, const std::string& body) {
        std::string path = dir.File(name);
        test::WriteBytes(path, test::Cp1251Xml(body));
        return path;
    };
    // The listing shows what loading makes of these values: ids and pictures gain a leading slash,
    // the backslash turns into a slash, an empty splash becomes "/", and the type shrinks to its
    // first letter.
    const std::string good = Quote(file(
        "good.xml",
        "<book><chapter id=\"intro\" type=\"Question\" splash=\"pics\\start.png\" next=\"part2\"/>"
        "<chapter id=\"part2\" type=\"Текст\" splash=\"\" "
        "next=\"$$$END$$$\">Привет</chapter></book>"));
    const std::string badLink =
        Quote(file("bad-link.xml",
                   "<book><chapter id=\"глава\" type=\"None\" splash=\"\" next=\"нет\"/></book>"));
    const std::string notXml = file("not.xml", "<book>");
    const std::string noNext =
        file("книга.xml", "<book>\n<chapter id=\"a\" type=\"None\" splash=\"\"/></book>");
    // Never written, so that opening it fails.
    const std::string missing = dir.File("none.xml");

    struct Case {
        const char* name;
        std::string args;
        std::string out;
        std::optional<std::string> err;  // nullopt: the usage text
        // 0 when the book loads, 1 when it does not, 2 when the command line is wrong.
        int status;
    } cases[] = {
        {"clean load", "check " + good, "Information: All is ok!\n", "", 0},
        {"clean load with the list", "check --list " + good,
         "Information: All is ok!\n/intro # Q # /pics/start.png\n/part2 # Т # /\n", "", 0},
        {"bad link in Cyrillic", "check --list " + badLink,
         "Error: Link to unknown tag!!!(id='/глава',next='/нет')\n", "", 1},
        // The reason follows the box on standard error, the file named as given.
        {"not well-formed", "check " + Quote(notXml), "Error: Wrong tags!\n",
         "xml2quillet-cli: " + notXml +
             ": line 2, column 7: Premature end of data in tag book line 2\n",
         1},
        {"chapter without next", "check " + Quote(noNext), "Error: Wrong tags!\n",
         "xml2quillet-cli: " + noNext + ": line 3: The chapter has no attribute 'next'\n", 1},
        {"missing file", "check " + Quote(missing), "Warning: Can't find file!\n",
         "xml2quillet-cli: " + missing + ": No such file or directory\n", 1},
        {"no file given", "check", "", std::nullopt, 2},
        {"two files", "check " + good + " " + good, "", std::nullopt, 2},
        {"unknown option", "check --lots " + good, "", std::nullopt, 2},
        {"unknown command", "frobnicate", "", std::nullopt, 2},
        {"no command", "", "", std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = RunCli(c.args);
        EXPECT_EQ(r.out, c.out);
        // For a wrong command line the usage text is not compared; the empty standard output and
        // status 2 are what is checked.
        if (c.err) {
            EXPECT_EQ(r.err, *c.err);
        }
        EXPECT_EQ(r.status, c.status);
    }
}

TEST(CliCheck, HelpAndVersion) {
    RunResult help = RunCli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("check [--list] [--all] [--json] [--spelling] FILE"),
              std::string::npos);
    RunResult version = RunCli("--version");
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the version itself open.
    EXPECT_EQ(version.out.rfind("xml2quillet-cli ", 0), 0u);
}

}  // namespace
}  // namespace xq
