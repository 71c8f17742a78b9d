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

// The cd and the command share one shell, so relative paths such as story/good.xml start from the
// given folder, and a failed cd keeps the command from running. The folder goes inside single
// quotes: spaces are fine, a single quote in it is not.
RunResult RunIn(const std::string& folder, const std::string& command) {
    return test::RunCommand("cd '" + folder + "' && " + command);
}

// Builds one folder tree, runs the tool on it once per table row and compares standard output,
// exit status and standard error. The rows share the tree, and the projects made by the lambda all
// package into story/out/Book, so their order matters to the archive check at the end.
TEST(CliPack, OutputAndExitCodes) {
    test::TempDir dir;
    fs::create_directories(dir.File("bin"));
    fs::create_directories(dir.File("bare"));
    fs::create_directories(dir.File("work/story/pics"));
    // The tool looks for quillet.jar in its own folder, so two copies in separate folders give one
    // run with a template and one without.
    fs::copy_file(XQ_CLI, dir.File("bin/xml2quillet-cli"));
    fs::copy_file(XQ_CLI, dir.File("bare/xml2quillet-cli"));
    test::WriteTemplateJar(dir.File("bin/quillet.jar"), test::TemplateEntries());
    const std::string picture = test::PngBytes(16, 16);
    test::WriteBytes(dir.File("work/story/pics/a.png"), picture);

    // Writes a project file and returns its path relative to work, where the commands run. The dir
    // "out" is relative too, which puts the package in work/story/out/Book.
    auto project = [&](const std::string& name, const std::string& chapters) {
        test::WriteBytes(
            dir.File("work/story/" + name),
            test::Cp1251Xml("<book><project name=\"Book\" dir=\"out\" splashdir=\"pics\" "
                            "bgmusic=\"\"/>" +
                            chapters + "</book>"));
        return "story/" + name;
    };
    // The picture is found through splashdir, as pics/a.png. The Cyrillic id must come back as a
    // readable entry name in the finished archive.
    const std::string good = project(
        "good.xml",
        "<chapter id=\"начало\" type=\"Text\" splash=\"a.png\" next=\"$$$END$$$\">Текст</chapter>");
    // No chapter has this id, so loading itself fails. Ids and links gain a leading slash on
    // loading, hence '/a' and '/нет' in the expected message.
    const std::string badLink =
        project("bad.xml", "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"нет\"/>");
    // A book with no chapters loads without complaint, yet packing it must still end with status
    // 1.
    const std::string empty = project("empty.xml", "");
    const std::string noPicture =
        project("nopicture.xml",
                "<chapter id=\"a\" type=\"Text\" splash=\"gone.png\" next=\"$$$END$$$\"/>");
    // A chapter that takes the chapter index's name stops the package.
    const std::string takesIndex = project(
        "index.xml", "<chapter id=\"book.txt\" type=\"Text\" splash=\"\" next=\"$$$END$$$\"/>");
    const std::string package = dir.File("work/story/out/Book");
    // Its package folder would go below a picture file.
    const std::string blocked = "story/blocked.xml";
    // The picture a.png was written above as a regular file, so making a folder beneath it fails
    // with "Not a directory", the reason expected on standard error.
    test::WriteBytes(
        dir.File("work/" + blocked),
        test::Cp1251Xml("<book><project name=\"Book\" dir=\"pics/a.png\"/><chapter id=\"a\" "
                        "type=\"Text\" splash=\"\" next=\"$$$END$$$\"/></book>"));
    const std::string tool = dir.File("bin/xml2quillet-cli");
    const std::string bare = dir.File("bare/xml2quillet-cli");

    // What a full run prints after loading's "All is ok!". The row with the missing picture spells
    // its output out instead, because a warning comes between the pkzip line and the completion
    // message.
    const std::string completed =
        "Status: All directories created...\nStatus: Running pkzip...\n"
        "Information: Project completed!\nStatus: All completed: " +
        package + "\n";
    // Status 0 means a package was made, even with a picture left out; 1 means loading or packing
    // stopped; 2 means the command line was wrong. Rows with status 2 leave err empty because only
    // the start of that text is checked.
    const struct {
        const char* name;
        std::string command;
        std::string out;
        int status;
        std::string err = "";  // the reason, on standard error
    } cases[] = {
        // The check says it first; the run then reports what it left out.
        {"a picture left out", tool + " pack " + noPicture,
         "Information: All is ok!\nError: /a: Picture can't be read (No such file or directory): the "
         "package leaves it out: " +
             dir.File("work/story/pics/gone.png") +
             "\nStatus: All directories created...\nStatus: Running pkzip...\n"
             "Warning: " +
             dir.File("work/story/pics/gone.png") +
             ": Picture can't be read (No such file or directory): the package leaves it out\n"
             "Information: Project completed!\nStatus: All completed: " +
             package + "\n",
         0},
        {"good book", tool + " pack " + good, "Information: All is ok!\n" + completed, 0},
        {"what stops the package is listed as an error, then stops it", tool + " pack " + takesIndex,
         "Information: All is ok!\nError: /book.txt: Two files of the package have the same "
         "name!(the chapter index, id='/book.txt')\nStatus: Two files of the package have the "
         "same name!(the chapter index, id='/book.txt')\nError: Two files of the package have "
         "the same name!(the chapter index, id='/book.txt')\n",
         1},
        {"no template beside the tool", bare + " pack " + good,
         "Information: All is ok!\nStatus: Can't find quillet.jar in folder '" + dir.File("bare") +
             "'!\nError: Can't find quillet.jar in folder '" + dir.File("bare") + "'!\n",
         1, "xml2quillet-cli: " + dir.File("bare/quillet.jar") + ": No such file or directory\n"},
        {"a package folder that cannot be made", tool + " pack " + blocked,
         "Information: All is ok!\nStatus: Access error!\nError: Access error!\n", 1,
         "xml2quillet-cli: " + dir.File("work/story/pics/a.png") + ": Not a directory\n"},
        {"book with a bad link: loading's output only", tool + " pack " + badLink,
         "Error: Link to unknown tag!!!(id='/a',next='/нет')\n", 1},
        {"book without chapters", tool + " pack " + empty, "Information: All is ok!\n", 1},
        {"missing file", tool + " pack story/none.xml", "Warning: Can't find file!\n", 1,
         "xml2quillet-cli: story/none.xml: No such file or directory\n"},
        {"no file", tool + " pack", "", 2},
        {"two files", tool + " pack " + good + " " + good, "", 2},
        {"unknown option", tool + " pack --fast " + good, "", 2},
    };
    // The rows run in the order listed. The missing-picture row also writes Book.jar, without
    // a.png, so the good book has to be packed after it for the entry list below to hold, and the
    // failing rows that follow must leave that archive as it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = RunIn(dir.File("work"), c.command);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and the wording of the usage text stays free to change.
        if (c.status == 2)
            EXPECT_EQ(r.err.rfind("xml2quillet-cli: ", 0), 0u);  // what was wrong, then the usage
        else
            EXPECT_EQ(r.err, c.err);
    }
    // A relative package folder is taken from the project file's folder.
    EXPECT_EQ(test::Names(test::ReadJar(package + "/Book.jar")),
              (std::vector<std::string>{"META-INF/MANIFEST.MF", "hello/MainMidlet.class",
                                        "icon.png", "book.txt", "начало", "a.png"}));
    EXPECT_TRUE(fs::exists(package + "/Book.jad"));
}

// Gives the view a separate stream for the bar, so the test can show that drawing progress adds
// nothing to the message lines, and that a view made without that stream draws no bar at all.
TEST(ConsoleView, ProgressBarStaysOffTheLines) {
    std::ostringstream out, err, bar;
    ConsoleView view(out, err, &bar);
    // Drawing here would add a carriage return to those counted below.
    view.SetProgressPosition(0);  // before the maximum is known: nothing
    view.SetStatusText("Running pkzip...");
    view.SetProgressMax(1000);
    // A thousand positions cover the whole percents 0 to 100, about ten positions to each, so
    // redrawing only when the percent changes gives 101 draws.
    for (int i = 1; i <= 1000; ++i) view.SetProgressPosition(i);
    view.ShowMessage(MessageKind::Information, "Project completed!");

    EXPECT_EQ(out.str(), "Status: Running pkzip...\nInformation: Project completed!\n");
    const std::string drawn = bar.str();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\r'),
              101);  // once per percent from 0, not per step
    // The last draw is 49 characters: the carriage return, two brackets, 40 marks, a space, "100%"
    // and a line feed. That line feed comes only at the end, so later output starts on its own
    // line.
    EXPECT_EQ(drawn.substr(drawn.size() - 49), "\r[" + std::string(40, '#') + "] 100%\n");

    std::ostringstream plain;
    // Without a third argument there is no bar, and progress must not fall back to the output
    // stream.
    ConsoleView noBar(plain, err);
    noBar.SetProgressMax(10);
    noBar.SetProgressPosition(5);
    EXPECT_EQ(plain.str(), "");
}

}  // namespace
}  // namespace xq
