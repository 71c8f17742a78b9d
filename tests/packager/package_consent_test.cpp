// The package folder belongs to the book: one outside the book's folder is
// written only with the consent of the person running the tool.  Hostile
// books through the core rule and through xml2quillet-cli as a process.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "PackagerTestSupport.h"
#include "packager/PackagePaths.h"

namespace xq {
namespace {

namespace fs = std::filesystem;

// A tool with its template, a home folder of its own, a story folder with
// a link inside it leading out, and a book whose project element is set
// per case.
struct Books {
    // Must stay the first member: home, story and tool are initialised from it in order of
    // declaration.
    test::TempDir dir;
    std::string home = dir.File("home");
    std::string story = dir.File("story");
    std::string tool = dir.File("bin/xml2quillet-cli");

    Books() {
        fs::create_directories(dir.File("bin"));
        fs::create_directories(dir.File("elsewhere"));
        fs::create_directories(story + "/inside");
        fs::create_directories(home + "/.local/lib/python3.11");
        // The program is copied so that quillet.jar can lie beside it in the same folder.
        fs::copy_file(XQ_CLI, tool);
        test::WriteTemplateJar(dir.File("bin/quillet.jar"), test::TemplateEntries());
        // By their text both links lie inside the story folder; only resolving them shows that
        // "link" leaves it and "inward" does not.
        fs::create_directory_symlink(dir.File("elsewhere"), story + "/link");
        fs::create_directory_symlink(story + "/inside", story + "/inward");
    }

    // Writes the book over the one of the case before, always as story/book.xml. The values go
    // into the XML unescaped, so a case must not contain quotes, ampersands or angle brackets.
    std::string Write(const std::string& name, const std::string& packageDir,
                      const std::string& chapter = "start") {
        const std::string file = story + "/book.xml";
        test::WriteBytes(
            file, test::Cp1251Xml("<book><project name=\"" + name + "\" dir=\"" + packageDir +
                                  "\" splashdir=\"\" bgmusic=\"\"/><chapter id=\"" + chapter +
                                  "\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">import os"
                                  "</chapter></book>"));
        return file;
    }

    // Starts in the story folder, so "book.xml" can be given as a relative name, and points HOME
    // at the test's own home folder, which keeps the real one out of the outcome. The single
    // quotes hold only while the paths contain none.
    test::RunResult Cli(const std::string& arguments) const {
        return test::RunCommand("cd '" + story + "' && HOME='" + home + "' '" + tool + "' " +
                                arguments);
    }
};

// One row serves both the rule and the command line. An empty `outside` means that packaging goes
// ahead without asking; otherwise it is the exact resolved folder that the messages must name, and
// `what` is the reason they give.
struct Case {
    const char* name;
    std::string dir;          // the package folder setting
    std::string packageName;  // the project name
    std::string chapter;
    std::string outside;  // where the package would go when outside; empty: inside
    std::string what = "is outside the book's folder";
};

// Expected folders are fully resolved. "inside/../../x" goes from story/inside back to story, then
// up to the temporary folder, and ends in x/Book. "link/deeper" follows the link to elsewhere,
// although "deeper" does not exist yet. The Python folder is hidden as well as outside, and being
// outside is the reason given. "inward/.x" is reported as story/inside/.x, the place behind the
// link.
std::vector<Case> Cases(const Books& b) {
    return {
        {"an absolute folder", b.dir.File("elsewhere"), "Book", "start",
         b.dir.File("elsewhere/Book")},
        {"up through ..", "../x", "Book", "start", b.dir.File("x/Book")},
        {"down and up again", "inside/../../x", "Book", "start", b.dir.File("x/Book")},
        {"a link leading out", "link/deeper", "Book", "start", b.dir.File("elsewhere/deeper/Book")},
        {"the user's Python folder", b.home + "/.local/lib/python3.11", "site-packages", "zz.pth",
         b.home + "/.local/lib/python3.11/site-packages"},
        {"a folder inside the book's", "inside", "Book", "start", ""},
        {"an absolute folder inside the book's", b.story + "/out", "Book", "start", ""},
        {"a link that stays inside", "inward", "Book", "start", ""},
        {"the book's own folder", ".", "Book", "start", ""},
        {"a hidden folder inside the book's", ".config/autostart", "Book", "start",
         b.story + "/.config/autostart/Book", "lies in a hidden folder"},
        {"a hidden folder reached through a link", "inward/.x", "Book", "start",
         b.story + "/inside/.x/Book", "lies in a hidden folder"},
    };
}

TEST(PackageConsent, TheRuleFindsFoldersOutsideTheBook) {
    Books b;
    for (const Case& c : Cases(b)) {
        SCOPED_TRACE(c.name);
        TBook book;
        // The rule takes its input from the TBook alone, so the fields a loaded project would have
        // are set by hand. The project file's path is needed because relative settings count from
        // its folder.
        book.ProjectFilePath = b.Write(c.packageName, c.dir, c.chapter);
        book.ProjectDir = c.dir;
        book.ProjectName = c.packageName;
        const std::optional<OutsideFolder> outside = PackageFolderOutsideBook(book);
        if (c.outside.empty()) {
            // The message is evaluated only when the check fails, that is, when the optional holds
            // a folder, so the dereference is never reached on an empty one.
            EXPECT_FALSE(outside) << outside->Folder;
            continue;
        }
        ASSERT_TRUE(outside);
        EXPECT_EQ(outside->Folder, c.outside);
        EXPECT_EQ(outside->Reason, "The package folder " + c.outside + " " + c.what);
    }
}

// pack refuses before it writes anything, and writes there only when told
// to; check --all warns about the same folder.
TEST(PackageConsent, TheCommandLineRefusesUnlessTold) {
    Books b;
    for (const Case& c : Cases(b)) {
        SCOPED_TRACE(c.name);
        b.Write(c.packageName, c.dir, c.chapter);
        // A relative setting counts from the story folder. For a package inside the book the path
        // keeps its links, so "inward" is checked at story/inward/Book/start and the file system
        // follows the link.
        const std::string setting = c.dir[0] == '/' ? c.dir : b.story + "/" + c.dir;
        const std::string package = c.outside.empty() ? setting + "/" + c.packageName : c.outside;
        const std::string written = package + "/" + c.chapter;

        const test::RunResult checked = b.Cli("check --all book.xml");
        // The warning alone does not make the check fail.
        EXPECT_EQ(checked.status, 0);
        const std::string warning = "Warning: The package folder " + c.what + ": " + c.outside + "\n";
        EXPECT_EQ(checked.out.find(warning) != std::string::npos, !c.outside.empty())
            << checked.out;

        const test::RunResult refused = b.Cli("pack book.xml");
        if (c.outside.empty()) {
            EXPECT_EQ(refused.status, 0) << refused.out << refused.err;
            EXPECT_TRUE(fs::exists(written));
            continue;
        }
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.out.find("Error: The package folder " + c.outside + " " + c.what + "!\n"),
                  std::string::npos)
            << refused.out;
        // The whole error stream is compared: the reason without the exclamation mark that
        // standard output shows, then the option that gives consent.
        EXPECT_EQ(refused.err, "xml2quillet-cli: The package folder " + c.outside + " " + c.what +
                                   "\n"
                                   "xml2quillet-cli: give --outside-folder to write the package "
                                   "there\n");
        // The refusal has to come before the staging folder is made as well. For x/Book that would
        // be x/.Book.staging, next to the package.
        EXPECT_FALSE(fs::exists(package));
        EXPECT_FALSE(
            fs::exists(fs::path(package).parent_path() / ("." + c.packageName + ".staging")));

        const test::RunResult agreed = b.Cli("pack --outside-folder book.xml");
        EXPECT_EQ(agreed.status, 0) << agreed.out << agreed.err;
        // The chapter file starts with the next chapter's id, then a line with only "/" because no
        // picture is set, then the text after a space.
        EXPECT_EQ(test::ReadBytes(written), Utf8ToCp1251("$$$END$$$\n/\n import os"));
        // The cases share one set of folders, and two of them resolve to x/Book. Without the
        // removal the second would find the package of the first and fail the check that a refused
        // run creates nothing.
        fs::remove_all(package);
    }
}

// A stranger's book saved in the home folder reaches every hidden folder
// there: Python runs a .pth file it finds at its next start.
TEST(PackageConsent, ABookInTheHomeFolderAsksFirst) {
    Books b;
    const std::string book = b.home + "/story.xml";
    test::WriteBytes(book, test::Cp1251Xml("<book><project name=\"site-packages\" "
                                           "dir=\".local/lib/python3.11\"/><chapter id=\"zz.pth\" "
                                           "type=\"Text\" splash=\"\" next=\"$$$END$$$\">import os"
                                           "</chapter></book>"));
    const std::string planted = b.home + "/.local/lib/python3.11/site-packages/zz.pth";
    // Cli would start in the story folder; here the book lies in the home folder, so the command
    // has to run there.
    auto run = [&](const std::string& arguments) {
        return test::RunCommand("cd '" + b.home + "' && HOME='" + b.home + "' '" + b.tool + "' " +
                                arguments);
    };
    const test::RunResult checked = run("check --all story.xml");
    EXPECT_NE(checked.out.find("Warning: The package folder lies in a hidden folder"),
              std::string::npos)
        << checked.out;
    EXPECT_EQ(run("pack story.xml").status, 1);
    // Python's folder exists already, so only the refusal keeps the file out.
    EXPECT_FALSE(fs::exists(planted));

    // Not hidden, but the home folder itself is the book's folder.
    test::WriteBytes(book, test::Cp1251Xml("<book><project name=\"Book\" dir=\"out\"/><chapter "
                                           "id=\"a\" type=\"Text\" splash=\"\" "
                                           "next=\"$$$END$$$\">x</chapter></book>"));
    const test::RunResult home = run("pack story.xml");
    EXPECT_EQ(home.status, 1);
    // This folder is neither outside the book's folder nor hidden, so the refusal must come from
    // the book's folder being HOME itself.
    EXPECT_NE(home.err.find("lies in the home folder, which is the book's folder"),
              std::string::npos)
        << home.err;
    // Not even the parent "out" may be left behind by the refused run.
    EXPECT_FALSE(fs::exists(b.home + "/out"));
    // The same option gives consent for this reason too, and the package then goes to out/Book
    // under the home folder.
    EXPECT_EQ(run("pack --outside-folder story.xml").status, 0);
    EXPECT_TRUE(fs::exists(b.home + "/out/Book/a"));
}

}  // namespace
}  // namespace xq
