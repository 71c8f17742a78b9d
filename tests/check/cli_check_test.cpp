// check --all, stats and --json, run as a real process.

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace xq {
namespace {

using test::RunResult;

// Each test builds its own set of small project files in a temporary directory, passes a command
// line naming them to RunCli, and compares what the process prints and its exit status. The
// argument string is appended as is, so quoting is up to the caller. Exit statuses follow one
// scheme: 0 for success, 1 when the book does not load or the full check finds an error, 2 when
// the arguments cannot be used.
RunResult RunCli(const std::string& args) {
    return test::RunCommand(std::string(XQ_CLI) + " " + args);
}

// Members are initialised in the order they are declared, so dir must stay ahead of the three
// paths built from it. The constructor then writes all the files, which means a test can use any
// path at once.
struct Books {
    test::TempDir dir;
    std::string broken = dir.File("broken.xml"), clean = dir.File("clean.xml"),
                bad = dir.File("bad.xml");
    Books() {
        auto write = [](const std::string& path, const std::string& chapters) {
            test::WriteBytes(path, test::Cp1251Xml("<book><project name=\"Book\" dir=\"out\"/>" +
                                                   chapters + "</book>"));
        };
        write(clean,
              "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">Раз два</chapter>");
        // Loads without complaint, yet holds one problem of each severity: q has a choice to a
        // chapter that does not exist (an error), and nothing links to lost (a warning). The
        // choice to end keeps that chapter reachable, so it is not reported.
        write(broken,
              "<chapter id=\"q\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">[[Туда->нет]] "
              "[[end]]</chapter>"
              "<chapter id=\"end\" type=\"Text\" splash=\"\" next=\"$$$END$$$\"/>"
              "<chapter id=\"lost\" type=\"Text\" splash=\"\" next=\"$$$END$$$\"/>");
        // An unknown chapter in the next attribute, unlike one in a choice, already fails the
        // load, so no problems are listed for this book.
        write(bad, "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"nowhere\"/>");
    }
};

TEST(CliCheckAll, LinesJsonAndExitCodes) {
    Books b;
    const struct {
        std::string args;
        std::string out;
        int status;
    } cases[] = {
        {"check --all " + b.clean, "Information: All is ok!\n", 0},
        {"check --all " + b.broken,
         "Information: All is ok!\n"
         "Error: /q: Choice link to a chapter that does not exist: нет\n"
         "Warning: /lost: No reader can reach this chapter from the first one\n",
         1},
        // Without --all the load alone decides.
        {"check " + b.broken, "Information: All is ok!\n", 0},
        {"check --all " + b.bad, "Error: Link to unknown tag!!!(id='/a',next='/nowhere')\n", 1},
        {"check --all --json " + b.broken,
         "{\"file\":\"" + b.broken +
             "\",\"loaded\":true,\"messages\":[{\"title\":\"Information\",\"text\":\"All is "
             "ok!\"}],"
             "\"problems\":[{\"severity\":\"error\",\"chapter\":\"/q\",\"message\":\"Choice link "
             "to a chapter "
             "that does not "
             "exist\",\"target\":\"нет\"},{\"severity\":\"warning\",\"chapter\":\"/lost\","
             "\"message\":\"No reader can reach this chapter from the first "
             "one\",\"target\":\"\"}],"
             "\"errors\":1,\"warnings\":1}\n",
         1},
        {"check --all --json " + b.bad,
         "{\"file\":\"" + b.bad +
             "\",\"loaded\":false,\"messages\":[{\"title\":\"Error\",\"text\":\"Link to unknown "
             "tag!!!(id='/a',next='/nowhere')\"}],\"problems\":[],\"errors\":0,\"warnings\":0}\n",
         1},
        {"check --all --bogus " + b.clean, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = RunCli(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
}

// A file name in another encoding (Latin-1 here) still gives valid
// UTF-8 JSON: each byte outside UTF-8 becomes U+FFFD.
TEST(CliCheckAll, JsonIsValidUtf8WhateverTheFileName) {
    Books b;
    // The hex escape ends at the dot, which is no hex digit; a letter from a to f there would be
    // read as part of it.
    const std::string latin1 = b.dir.File("caf\xe9.xml");
    test::WriteBytes(latin1, test::ReadBytes(b.broken));
    // The last name is of a file never written, so the output must stay valid JSON when loading
    // fails too.
    for (const std::string& args :
         {"check --all --json '" + latin1 + "'", "stats --json '" + latin1 + "'",
          "check --all --json '" + b.dir.File("gone\xe9.xml") + "'"}) {
        SCOPED_TRACE(args);
        const RunResult r = RunCli(args);
        // Looks for the six-character JSON escape, not for the encoded character itself.
        EXPECT_NE(r.out.find("\\ufffd.xml\""), std::string::npos) << r.out;
        test::TempDir scratch;
        test::WriteBytes(scratch.File("out.json"), r.out);
        EXPECT_EQ(test::RunCommand(
                      "python3 -c 'import json,sys; json.loads(sys.stdin.buffer.read())' < " +
                      scratch.File("out.json"))
                      .status,
                  0)
            << r.out;
    }
}

TEST(CliStats, LinesAndJson) {
    Books b;
    const RunResult lines = RunCli("stats " + b.clean);
    EXPECT_EQ(lines.status, 0);
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(lines.out.rfind("Information: All is ok!\nChapters: 1\nQuestions: 0\n", 0), 0u)
        << lines.out;
    EXPECT_NE(lines.out.find("\nWords: 2\n"), std::string::npos);
    // "Раз два" is 3 + 1 + 3 = 7 characters, though 13 bytes in UTF-8: letters are counted, not
    // bytes.
    EXPECT_NE(lines.out.find("\nLongest chapter: /a (7 characters)\n"), std::string::npos);

    const RunResult json = RunCli("stats --json " + b.clean);
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("\"statistics\":{\"chapters\":1,\"questions\":0,"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"longestChapter\":\"/a (7 characters)\""), std::string::npos);
    // Only the key is checked, so the estimate may change without breaking the test.
    EXPECT_NE(json.out.find("\"estimatedJarBytes\":"), std::string::npos);

    EXPECT_EQ(RunCli("stats " + b.bad).status, 1);
    EXPECT_EQ(RunCli("stats").status, 2);
}

}  // namespace
}  // namespace xq
