// xml2quillet-cli pack, run as a real process from a copy of the tool
// that has (or lacks) a template reader beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "PackagerTestSupport.h"
#include "cli/ConsoleView.h"

namespace xq {
namespace {

namespace fs = std::filesystem;

using test::RunResult;

RunResult RunIn(const std::string& folder, const std::string& command) {
    return test::RunCommand("cd '" + folder + "' && " + command);
}

TEST(CliPack, OutputAndExitCodes) {
    test::TempDir dir;
    fs::create_directories(dir.File("bin"));
    fs::create_directories(dir.File("bare"));
    fs::create_directories(dir.File("work/story/pics"));
    fs::copy_file(XQ_CLI, dir.File("bin/xml2quillet-cli"));
    fs::copy_file(XQ_CLI, dir.File("bare/xml2quillet-cli"));
    test::WriteTemplateJar(dir.File("bin/quillet.jar"), test::TemplateEntries());
    test::WriteBytes(dir.File("work/story/pics/a.png"), "picture");

    auto project = [&](const std::string& name, const std::string& chapters) {
        test::WriteBytes(
            dir.File("work/story/" + name),
            test::Cp1251Xml("<book><project name=\"Книга\" dir=\"out\" splashdir=\"pics\" "
                            "bgmusic=\"\"/>" +
                            chapters + "</book>"));
        return "story/" + name;
    };
    const std::string good = project(
        "good.xml",
        "<chapter id=\"начало\" type=\"Text\" splash=\"a.png\" next=\"$$$END$$$\">Текст</chapter>");
    const std::string badLink =
        project("bad.xml", "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"нет\"/>");
    const std::string empty = project("empty.xml", "");
    const std::string tool = dir.File("bin/xml2quillet-cli");
    const std::string bare = dir.File("bare/xml2quillet-cli");

    const struct {
        const char* name;
        std::string command;
        std::string out;
        int status;
    } cases[] = {
        {"good book", tool + " pack " + good,
         "Information: All is ok!\nStatus: All directories created...\nStatus: Running pkzip...\n"
         "Information: Project completed!\nStatus: All completed\n",
         0},
        {"no template beside the tool", bare + " pack " + good,
         "Information: All is ok!\nStatus: All directories created...\n"
         "Error: Can't find quillet.jar in folder '" +
             dir.File("bare") + "'!\n",
         1},
        {"book with a bad link: loading's output only", tool + " pack " + badLink,
         "Error: Link to unknown tag!!!(id='/a',next='/нет')\n", 1},
        {"book without chapters", tool + " pack " + empty, "Information: All is ok!\n", 1},
        {"missing file", tool + " pack story/none.xml", "Warning: Can't find file!\n", 1},
        {"no file", tool + " pack", "", 2},
        {"two files", tool + " pack " + good + " " + good, "", 2},
        {"unknown option", tool + " pack --fast " + good, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = RunIn(dir.File("work"), c.command);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
    // The package folder is relative to the current folder.
    EXPECT_EQ(test::Names(test::ReadJar(dir.File("work/out/Книга/Книга.jar"))),
              (std::vector<std::string>{"META-INF/MANIFEST.MF", "hello/MainMidlet.class",
                                        "icon.png", "book.txt", "начало", "a.png"}));
    EXPECT_TRUE(fs::exists(dir.File("work/out/Книга/Книга.jad")));
}

TEST(ConsoleView, ProgressBarStaysOffTheLines) {
    std::ostringstream out, err, bar;
    ConsoleView view(out, err, &bar);
    view.SetProgressPosition(0);  // before the maximum is known: nothing
    view.SetStatusText("Running pkzip...");
    view.SetProgressMax(1000);
    for (int i = 1; i <= 1000; ++i) view.SetProgressPosition(i);
    view.ShowMessage(MessageKind::Information, "Project completed!");

    EXPECT_EQ(out.str(), "Status: Running pkzip...\nInformation: Project completed!\n");
    const std::string drawn = bar.str();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\r'),
              101);  // once per percent from 0, not per step
    EXPECT_EQ(drawn.substr(drawn.size() - 49), "\r[" + std::string(40, '#') + "] 100%\n");

    std::ostringstream plain;
    ConsoleView noBar(plain, err);
    noBar.SetProgressMax(10);
    noBar.SetProgressPosition(5);
    EXPECT_EQ(plain.str(), "");
}

}  // namespace
}  // namespace xq
