// import and export run as real processes: the report, the summary, exit
// codes and files left whole.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include "TestSupport.h"
#include "platform/Files.h"

namespace xq {
namespace {

// Starts the program named by XQ_CLI with args appended just as given and hands back its exit
// status, standard output and error text. Nothing is quoted here, so a caller puts single quotes
// round each path itself.
test::RunResult RunCli(const std::string& args) {
    return test::RunCommand(std::string(XQ_CLI) + " " + args);
}

TEST(CliImport, ReportSummaryAndExitCodes) {
    test::TempDir dir;
    const std::string story = dir.File("s.twee"), out = dir.File("out.xml"),
                      big = dir.File("big.tw");
    // Start links to Cave, which exists, and to Gone, which does not. That one missing target is
    // the "1 error" expected below, and the set macro is the code expected to be dropped.
    test::WriteBytes(story,
                     ":: StoryTitle\nMy Tale\n:: Start\n<<set $a to "
                     "1>>Hi\n[[a|Cave]]\n[[b->Gone]]\n:: Cave\nEnd.\n");
    std::string huge;
    // The loop runs from 0 to 10000 inclusive, which makes 10001 passages, one more than a book
    // holds.
    for (int i = 0; i <= 10000; ++i) huge += ":: p" + std::to_string(i) + "\nx\n";
    test::WriteBytes(big, huge);
    // OUT gets known bytes before the refused import, so that a partial write or a truncation
    // would show.
    test::WriteBytes(out, "keep me");

    // The refusal has to run before the good import, which replaces the marker bytes in the same
    // OUT.
    const test::RunResult refused = RunCli("import '" + big + "' '" + out + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "xml2quillet-cli: " + big +
                               ": the story has 10001 passages; a book holds at most 10000\n");
    EXPECT_EQ(test::ReadBytes(out), "keep me");

    // Losses and even a broken link leave the exit status at 0: the book was written, and the
    // report carries the problems.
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
    // The file has three headers but two passages, since StoryTitle only names the story and is
    // not counted.
    EXPECT_NE(r.out.find("Imported 2 passages as 2 chapters, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", 1 error\n"), std::string::npos) << r.out;
    EXPECT_NE(test::ReadBytes(out).find("<project name=\"My_Tale\" dir=\"out\""),
              std::string::npos);

    // Status 2 stands for arguments that cannot be used, status 1 for a file that could not be
    // read or taken. In the rows with status 1 the expected text stops after the path and its
    // colon, which leaves the reason open.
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
        // Only the start of the error text is compared, up to the length of the expected part.
        // Output shorter than that gives a shorter string and fails the comparison rather than
        // throwing.
        EXPECT_EQ(e.err.substr(0, row.err.size()), row.err) << row.args;
    }
}

// The IFID is the same on every export and the book is only read, wherever
// the text "<project" first stands and whatever the file's encoding.
TEST(CliExport, LeavesTheBookAloneWithAStableIfid) {
    const std::string chapter =
        "<chapter id=\"start\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">\r\nЛес.\r\n</chapter>";
    // The real project element carries no id of the story, so the exported ifid has to come out
    // the same without being stored in the book.
    const std::string project = "<project name=\"B\" dir=\"out\" splashdir=\"\" bgmusic=\"\"/>";
    // FF FE is the byte-order mark of little-endian UTF-16. Each character after it is written as
    // its own byte and a zero byte, which is right for ASCII only, so this book's text is English
    // and not Cyrillic.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><book>" + project +
                              "<chapter id=\"start\" type=\"Text\" splash=\"\" "
                              "next=\"$$$END$$$\">Forest.</chapter></book>"))
        utf16 += std::string{c, '\0'};
    // The first two rows put a false "<project" in a comment or in CDATA ahead of the real
    // element, so a plain search for that text would stop at the wrong place. The last row's name
    // is also tested in the loop, where it switches the file mode.
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"comment", test::Cp1251Xml("<!-- <project name=\"x\"> -->\r\n<book>\r\n" + project +
                                    "\r\n" + chapter + "\r\n</book>\r\n")},
        {"CDATA", test::Cp1251Xml("<book><text><![CDATA[<project name=\"x\">]]></text>" + project +
                                  chapter + "</book>")},
        {"UTF-16", utf16},
        {"read-only", test::Cp1251Xml("<book>" + project + chapter + "</book>")},
    };
    for (const auto& row : rows) {
        test::TempDir dir;
        const std::string book = dir.File("b.xml"), twee = dir.File("b.twee");
        test::WriteBytes(book, row.bytes);
        // With the write bits gone, an export that tried to put something back into the book would
        // fail for an ordinary user.
        if (std::string(row.name) == "read-only") ::chmod(book.c_str(), 0444);
        const test::RunResult first = RunCli("export '" + book + "' '" + twee + "'");
        ASSERT_EQ(first.status, 0) << row.name << ": " << first.out << first.err;
        // The first export is the reference. The second one replaces the same OUT, and the whole
        // file must come out equal, not just its ifid.
        const std::string exported = test::ReadBytes(twee);
        EXPECT_NE(exported.find("\"ifid\": \""), std::string::npos) << row.name;
        ASSERT_EQ(RunCli("export '" + book + "' '" + twee + "'").status, 0) << row.name;
        EXPECT_EQ(test::ReadBytes(twee), exported) << row.name;
        EXPECT_EQ(test::ReadBytes(book), row.bytes) << row.name;
    }
}

TEST(CliExport, IfidOption) {
    test::TempDir dir;
    const std::string book = dir.File("b.xml"), twee = dir.File("b.twee");
    test::WriteBytes(book, test::Cp1251Xml("<book><project name=\"B\" dir=\"out\"/><chapter "
                                           "id=\"a\" type=\"Text\" splash=\"\" "
                                           "next=\"$$$END$$$\">x</chapter></book>"));
    // The id is given in lower case and expected in upper case in the story data, so the option's
    // value is normalised and not copied through.
    const test::RunResult set =
        RunCli("export --ifid 5b1c7c6a-9d1e-4f4c-8a4b-0d5e3c2b1a00 '" + book + "' '" + twee + "'");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_NE(test::ReadBytes(twee).find("\"ifid\": \"5B1C7C6A-9D1E-4F4C-8A4B-0D5E3C2B1A00\""),
              std::string::npos);
    const test::RunResult bad = RunCli("export --ifid 123 '" + book + "' '" + twee + "'");
    EXPECT_EQ(bad.status, 2);
    // Only the first line of the error text is compared, which leaves room for further lines after
    // it.
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
              "xml2quillet-cli: --ifid takes a UUID (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX), not "
              "'123'");
}

// OUT that is the input, or no regular file, is refused before anything is
// built: exit 1, the input and OUT as they were.
TEST(CliOutput, RefusedOutputsLeaveEverythingAsItWas) {
    test::TempDir dir;
    const std::string book = dir.File("b.xml"), story = dir.File("s.twee");
    const std::string bookBytes = test::Cp1251Xml(
        "<book><project name=\"B\" dir=\"out\"/><chapter id=\"a\" type=\"Text\" splash=\"\" "
        "next=\"$$$END$$$\">x</chapter></book>");
    const std::string storyBytes = ":: StoryTitle\nT\n:: Start\nHi.\n";
    test::WriteBytes(book, bookBytes);
    test::WriteBytes(story, storyBytes);
    // Three other ways to name an input: two symbolic links and, for the story, a hard link. The
    // hard link has a path of its own that resolves to nothing else, so comparing resolved paths
    // would not reveal it; the file's identity has to be compared.
    ASSERT_EQ(::symlink(book.c_str(), dir.File("to-book").c_str()), 0);
    ASSERT_EQ(::symlink(story.c_str(), dir.File("to-story").c_str()), 0);
    ASSERT_EQ(::link(story.c_str(), dir.File("story-again").c_str()), 0);
    // Opening a FIFO for writing normally waits for a reader, so the kind of file must be found
    // out before OUT is opened, or the run would hang here.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/dev/null", dir.File("to-null").c_str()), 0);
    // The bytes go in before the mode is changed, since afterwards an ordinary user could not
    // write them. The "Permission denied" rows rest on the same mode bits, which do not hold back
    // root.
    test::WriteBytes(dir.File("read-only"), "kept");
    ASSERT_EQ(::chmod(dir.File("read-only").c_str(), 0444), 0);
    // Other books of the author's, whatever their names.
    test::WriteBytes(dir.File("other.xml"), bookBytes);
    // The name ends in .txt, which export accepts, so this file can only be refused by looking at
    // its content. other.xml holds the same bytes but is refused for its extension.
    test::WriteBytes(dir.File("book-kept-as.txt"), bookBytes);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array, and snprintf cuts a longer path instead of running past it.
    // The temporary folder's path must therefore be short enough for the socket to land under the
    // name "sock" that the row below uses.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", dir.File("sock").c_str());
    // It is bind that creates the socket's entry in the folder; no listening is needed. The
    // descriptor is closed after the loop, but the entry stays and is counted at the end.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::string command, out, reason;
    } rows[] = {
        {"export '" + book + "'", book, "the same file as the input"},
        {"export '" + book + "'", dir.File("to-book"), "the same file as the input"},
        {"import '" + story + "'", story, "the same file as the input"},
        {"import '" + story + "'", dir.File("to-story"), "the same file as the input"},
        {"import '" + story + "'", dir.File("story-again"), "the same file as the input"},
        {"export '" + book + "'", dir.File("fifo"), "not a regular file: FIFO"},
        {"import '" + story + "'", dir.File("fifo"), "not a regular file: FIFO"},
        {"export '" + book + "'", dir.File("folder"), "not a regular file: folder"},
        {"import '" + story + "'", dir.File("folder"), "not a regular file: folder"},
        {"export '" + book + "'", dir.File("to-null"), "not a regular file: character device"},
        {"import '" + story + "'", "/dev/null", "not a regular file: character device"},
        {"export '" + book + "'", dir.File("sock"), "not a regular file: socket"},
        {"export '" + book + "'", dir.File("read-only"), "Permission denied"},
        {"import '" + story + "'", dir.File("read-only"), "Permission denied"},
        {"export '" + book + "'", dir.File("other.xml"),
         "export writes only .epub, .html, .htm, .pdf, .pot, .twee, .tw, .txt files"},
        {"export '" + book + "'", dir.File("no-extension"),
         "export writes only .epub, .html, .htm, .pdf, .pot, .twee, .tw, .txt files"},
        {"export '" + book + "'", dir.File("book-kept-as.txt"),
         "a book's project file; export never replaces a book"},
    };
    // The rows share one folder that is set up once, so after each run all the files are compared
    // again. Damage done by one row is thus reported under its own OUT and not under a later one.
    for (const auto& row : rows) {
        const test::RunResult r = RunCli(row.command + " '" + row.out + "'");
        EXPECT_EQ(r.status, 1) << row.command << " " << row.out;
        // The whole error text must match here, and standard output must be empty: a refused run
        // prints one line and no report.
        EXPECT_EQ(r.err, "xml2quillet-cli: " + row.out + ": " + row.reason + "\n") << row.out;
        EXPECT_EQ(r.out, "") << row.out;
        EXPECT_EQ(test::ReadBytes(book), bookBytes) << row.out;
        EXPECT_EQ(test::ReadBytes(story), storyBytes) << row.out;
        EXPECT_EQ(test::ReadBytes(dir.File("read-only")), "kept") << row.out;
        EXPECT_EQ(test::ReadBytes(dir.File("other.xml")), bookBytes) << row.out;
        EXPECT_EQ(test::ReadBytes(dir.File("book-kept-as.txt")), bookBytes) << row.out;
        EXPECT_FALSE(FileExists(dir.File("no-extension"))) << row.out;
        // Writing a temporary file and renaming it over OUT would turn this link into a regular
        // file, so it is checked that the link is still a link.
        EXPECT_TRUE(IsLink(dir.File("to-null")));
    }
    ::close(sock);
    // The twelve are b.xml, s.twee, to-book, to-story, story-again, fifo, folder, to-null,
    // read-only, other.xml, book-kept-as.txt and sock.
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 12u);  // no temporary file left beside anything
}

// A story whose book would not load (a text chapter going on to a chapter
// it lacks) is told and nothing is written: OUT keeps its bytes.
TEST(CliImport, ADraftWithABrokenLinkComesInAndARefusedStoryWritesNothing) {
    test::TempDir dir;
    const std::string draft = dir.File("draft.twee"), empty = dir.File("empty.twee");
    const std::string out = dir.File("out.xml");
    test::WriteBytes(draft, ":: Start\nHi.\n[[Gone]]\n");
    // A title alone makes no chapter, so this story has nothing to import.
    test::WriteBytes(empty, ":: StoryTitle\nNothing yet\n");

    // The unfinished draft loads; its broken link is the check's error.
    test::RunResult r = RunCli("import '" + draft + "' '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Choice link to a chapter that does not exist: Gone"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(", 1 error\n"), std::string::npos) << r.out;

    // The draft's import has just filled OUT, so it is set back to known bytes before the run that
    // must leave it alone.
    test::WriteBytes(out, "keep me");
    r = RunCli("import '" + empty + "' '" + out + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "xml2quillet-cli: " + empty + ": the story has no passages\n");
    EXPECT_EQ(test::ReadBytes(out), "keep me");
    // The three are the two stories and OUT; a temporary file left by either run would make a
    // fourth.
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 3u);
}

// Names and texts from the story reach the terminal with their control
// characters shown, shortened, and each warning names its passage.
TEST(CliImport, WarningsArePrintable) {
    test::TempDir dir;
    // The escape character is part of the file's name as well, so paths in messages are covered
    // along with the story's own text.
    const std::string story = dir.File("s\x1b[31m.twee"), out = dir.File("o.xml");
    // Control characters stand in a caption, a link target and a passage name. The Meta header
    // opens a brace that is not closed and runs on for 5000 letters, so its metadata is dropped
    // and its warning has to be shortened.
    test::WriteBytes(story,
                     ":: StoryTitle\nT\n:: Start\nHi [[\x07go->Bell\x1b]]\n:: Bell\x1b\nx\n"
                     ":: Meta {" +
                         std::string(5000, 'm') + "\nx\n");
    const test::RunResult r = RunCli("import '" + story + "' '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    // The escape character is shown as the four characters \x1b, so the passage can still be
    // recognised in the report.
    EXPECT_NE(r.out.find("Warning: Bell\\x1b: "), std::string::npos) << r.out;
    const std::size_t meta = r.out.find("Warning: Meta: metadata dropped");
    ASSERT_NE(meta, std::string::npos) << r.out;
    const std::string line = r.out.substr(meta, r.out.find('\n', meta) - meta);
    EXPECT_LT(line.size(), 300u);
    // The ellipsis takes three bytes in UTF-8, hence the last three bytes of the line. The limit
    // of 300 above counts bytes too.
    EXPECT_EQ(line.substr(line.size() - 3), "…");

    // The added "x" names a file that does not exist, which sends the path with its escape
    // character through the error stream instead of the report.
    const test::RunResult missing = RunCli("import '" + story + "x' '" + out + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.find('\x1b'), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("s\\x1b[31m.twee"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace xq
