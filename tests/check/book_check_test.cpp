// The whole-book check on small books, one check a case, each with every
// problem the book has.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "check/BookCheck.h"
#include "project/Loader.h"

namespace xq {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A book folder story/ with pictures in story/pics, and a folder outside it.
struct Book {
    // Each Book owns its own temporary folder, and every path the helpers build lies under it, so
    // files from one case can't be seen by another.
    test::TempDir dir;
    std::unique_ptr<TBook> book = std::make_unique<TBook>();

    // Both folders exist before any case runs, so a case can write into story/pics or elsewhere
    // without making folders itself. book.xml is not written here: Load writes it, and
    // LoadKeepingBrokenLinks hands the bytes over in memory.
    Book() {
        fs::create_directories(dir.File("story/pics"));
        fs::create_directories(dir.File("elsewhere"));
    }
    // Plain joining: Story("pics/a.png") gives the path of story/pics/a.png, and Story("") keeps
    // its closing slash, which the path tokens of the expected lines rely on.
    std::string Story(const std::string& name) const { return dir.File("story/" + name); }

    // project: the settings' attributes; utf8: write the file in UTF-8, so
    // that it can hold characters Windows-1251 lacks.
    void Load(const std::string& chapters,
              const std::string& project = "name=\"Book\" dir=\"out\" splashdir=\"pics\"",
              bool utf8 = false) {
        // The pieces are joined without any XML escaping, so a caller must pass markup and
        // attributes that are already valid XML. The ">" of a "->" arrow is allowed in element
        // text; a bare "<" or "&" would break the file.
        const std::string body = "<book><project " + project + "/>" + chapters + "</book>";
        test::WriteBytes(
            Story("book.xml"),
            utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body : test::Cp1251Xml(body));
        test::RecordingView view;
        LoadProject(*book, view, Story("book.xml"));
        // A fatal assertion in a helper leaves only the helper. After a failed load the calling
        // case still goes on to compare its problems, so the first failure reported is the one to
        // read.
        ASSERT_FALSE(book->ErrorFlag) << view.messages.front();
    }

    // As the window opens a book whose only fault is broken links.
    void LoadKeepingBrokenLinks(const std::string& chapters) {
        test::RecordingView view;
        ProjectLoader loader(*book, view);
        // Has to come before the load, because it sets how the loader treats links that lead to no
        // chapter. With it the load is expected to end without ErrorFlag, and the broken link is
        // left for CheckBook to report.
        loader.KeepBrokenLinks();
        loader.LoadProjectFromBytes(
            test::Cp1251Xml("<book><project name=\"Book\" dir=\"out\"/>" + chapters + "</book>"),
            Story("book.xml"));
        ASSERT_FALSE(book->ErrorFlag);
    }

    // "E /id: message: target", UTF-8.
    Lines Problems() const {
        // One line for each problem, in the order CheckBook returns them. An error in chapter /q
        // with target nowhere becomes "E /q: message: nowhere"; a problem of the whole book has an
        // empty ChapterId, so its message follows the letter directly.
        Lines lines;
        for (const Problem& p : CheckBook(*book)) {
            std::string line = p.Level == Severity::Error ? "E " : "W ";
            if (!p.ChapterId.empty()) line += Cp1251ToUtf8(p.ChapterId) + ": ";
            line += Cp1251ToUtf8(p.Message);
            // Ids, messages and link targets are held in Windows-1251 and are converted, but a
            // file target is a path and is taken byte for byte. Converting it too would garble any
            // non-ASCII letter in the path.
            if (!p.Target.empty())
                line += ": " + (p.TargetIsFile ? p.Target : Cp1251ToUtf8(p.Target));
            lines.push_back(line);
        }
        return lines;
    }
};

// An empty splash means a chapter without a picture. next has no default here, so each text
// chapter in a case states where it leads.
std::string Text(const std::string& id, const std::string& next, const std::string& text = "",
                 const std::string& splash = "") {
    return "<chapter id=\"" + id + "\" type=\"Text\" splash=\"" + splash + "\" next=\"" + next +
           "\">" + text + "</chapter>";
}
// next defaults to the end marker, so a case about choice links gets no extra problem from the
// question's own next.
std::string Question(const std::string& id, const std::string& text,
                     const std::string& next = "$$$END$$$") {
    return "<chapter id=\"" + id + "\" type=\"Question\" splash=\"\" next=\"" + next + "\">" +
           text + "</chapter>";
}

const std::string kEnd = "$$$END$$$";
const std::string kLoop = "No ending can be reached from this chapter (a loop with no way out)";
const std::string kCase =
    "Id differs from another chapter's only in letter case: one file on a FAT memory card";

// Each case fills a fresh book and lists every line the check must give, in order. An extra
// problem fails a case just as a missing one does, so the books are built to have no fault beyond
// the ones listed.
TEST(BookCheck, OneCheckEachOnASmallBook) {
    const struct {
        const char* name;
        std::function<void(Book&)> make;
        Lines problems;
    } cases[] = {
        {"a whole book",
         [](Book& b) {
             // 240x320 is exactly the screen size the check names, so this picture must pass. The
             // oversize case below uses 241x100, one pixel too wide and well within the height.
             test::WriteBytes(b.Story("pics/a.png"), test::PngBytes(240, 320));
             // The id and the link both use a backslash, and no problem is expected: the two must
             // meet in the same stored form.
             b.Load(Text("start", "q", "Once.", "a.png") +
                    Question("q", "Which?\n[[Left->road\\left]]\n[[end]]") +
                    Text("road\\left", "end") + Text("end", kEnd));
         },
         {}},
        {"a choice link to a chapter that does not exist",
         [](Book& b) {
             // The second choice reaches an existing chapter that ends the book, so the broken
             // link is the one fault and no loop warning joins it.
             b.Load(Question("q", "[[Go->nowhere]] or [[On->end]]") + Text("end", kEnd));
         },
         {"E /q: Choice link to a chapter that does not exist: nowhere"}},
        // The reader ends the book there, as at a next link's marker: no
        // broken link, and the loop through the question has a way out.
        {"a choice to the end marker",
         [](Book& b) {
             b.Load(Text("a", "q") + Question("q", "[[The end-> $$$end$$$ ]]\n[[Again->a]]"));
         },
         {}},
        {"a question without choices leading nowhere (the loader does not look)",
         [](Book& b) { b.Load(Question("q", "No choices here.", "nowhere")); },
         {"E /q: Question without choices leads to a chapter that does not exist (the phone plays "
          "it as a "
          "text chapter): /nowhere",
          "W /q: " + kLoop}},
        {"a text chapter leading nowhere (opened anyway, to be mended)",
         [](Book& b) { b.LoadKeepingBrokenLinks(Text("a", "towr")); },
         {"E /a: Next chapter does not exist: /towr", "W /a: " + kLoop}},
        {"a question without choices ending the book",
         [](Book& b) { b.Load(Question("q", "No choices here.", "$$$end$$$")); },
         {}},
        {"pictures: missing, not PNG, too large",
         [](Book& b) {
             test::WriteBytes(b.Story("pics/gif.png"), "GIF89a...");
             test::WriteBytes(b.Story("pics/big.png"), test::PngBytes(241, 100));
             // The chapters form one chain from a to the end marker. A chapter left out of the
             // chain would add the warning that no reader can reach it.
             b.Load(Text("a", "b", "", "gone.png") + Text("b", "c", "", "gif.png") +
                    Text("c", kEnd, "", "big.png"));
         },
         {"E /a: Picture can't be read (No such file or directory): the package leaves it out: "
          "PICS/gone.png",
          "W /b: Picture is not a PNG file: PNG is the one format every phone reads: PICS/gif.png",
          "W /c: Picture of 241x100 is larger than the screen (240x320): PICS/big.png"}},
        {"pictures the package leaves out or the phone cannot decode",
         [](Book& b) {
             const std::string good = test::PngBytes(16, 16);
             // An IEND chunk takes 12 bytes: 4 of length, 4 of type, no data and 4 of checksum.
             // Dropping the last 12 leaves a file that is whole up to its end chunk.
             const std::string upToIend = good.substr(0, good.size() - 12);
             test::WriteBytes(b.Story("pics/huge.png"), good);
             // 17 MiB, past the 16 MiB limit. The file begins as a good PNG, so its size is the
             // only thing wrong with it.
             fs::resize_file(b.Story("pics/huge.png"), 17u << 20);  // sparse
             // The signature takes 8 bytes and the IHDR chunk 25, so a whole header ends at byte
             // 33. Thirty bytes stop inside the chunk's checksum.
             test::WriteBytes(b.Story("pics/short.png"), good.substr(0, 30));
             // The length field 0x03e8 promises 1000 bytes of data, and only 10 follow. The
             // explicit count of 8 is needed because the literal starts with zero bytes, where a
             // plain C string would end.
             test::WriteBytes(b.Story("pics/past.png"),
                              upToIend + std::string("\0\0\x03\xe8IDAT", 8) + std::string(10, 'x'));
             test::WriteBytes(b.Story("pics/noend.png"), upToIend);
             // The first four bytes are still those of a PNG and the rest of the signature is
             // wrong. The expected result is a decoding error, not the milder "not a PNG file"
             // warning that the GIF gets.
             test::WriteBytes(b.Story("pics/sig.png"), "\x89PNG\n\n" + good.substr(8));
             // Cuts out bytes 8 to 32, the whole IHDR chunk, so the signature is followed at once
             // by another chunk.
             test::WriteBytes(b.Story("pics/noihdr.png"), good.substr(0, 8) + good.substr(33));
             ::mkfifo(b.Story("pics/fifo.png").c_str(), 0600);
             test::WriteBytes(b.Story("pics/zero.png"), test::PngBytes(0, 16));
             test::WriteBytes(b.Story("pics/absurd.png"), test::PngBytes(100000, 100000));
             // One picture to a chapter, again in a single chain. Nothing writes to the FIFO, so
             // an ordinary blocking open for reading would hang the test: its type has to be found
             // out first.
             b.Load(Text("a", "b", "", "huge.png") + Text("b", "c", "", "short.png") +
                    Text("c", "d", "", "past.png") + Text("d", "e", "", "noend.png") +
                    Text("e", "f", "", "sig.png") + Text("f", "g", "", "noihdr.png") +
                    Text("g", "h", "", "fifo.png") + Text("h", "i", "", "zero.png") +
                    Text("i", kEnd, "", "absurd.png"));
         },
         {"E /a: Picture is larger than 16 MiB: the package leaves it out: PICS/huge.png",
          "E /b: Picture can't be decoded (chunk \"IHDR\" runs past the end of the file): "
          "PICS/short.png",
          "E /c: Picture can't be decoded (chunk \"IDAT\" runs past the end of the file): "
          "PICS/past.png",
          "E /d: Picture can't be decoded (the file ends before an IEND chunk): PICS/noend.png",
          "E /e: Picture can't be decoded (wrong PNG signature): PICS/sig.png",
          "E /f: Picture can't be decoded (no IHDR chunk first): PICS/noihdr.png",
          "E /g: Picture can't be read (not a regular file: FIFO): the package leaves it out: "
          "PICS/fifo.png",
          "E /h: Picture can't be decoded (IHDR gives an impossible size 0x16): PICS/zero.png",
          "E /i: Picture can't be decoded (a picture of 100000x100000 is too large to decode): "
          "PICS/absurd.png"}},
        {"music larger than the package takes",
         [](Book& b) {
             // The file is created empty first because resize_file works only on an existing file.
             // The new size is one byte past 16 MiB.
             test::WriteBytes(b.Story("big.mid"), "");
             fs::resize_file(b.Story("big.mid"), (16u << 20) + 1);  // sparse
             b.Load(Text("a", kEnd), "name=\"Book\" dir=\"out\" bgmusic=\"big.mid\"");
         },
         {"E Music is larger than 16 MiB: the package leaves it out: STORY/big.mid"}},
        {"music that cannot be read",
         [](Book& b) { b.Load(Text("a", kEnd), "name=\"Book\" dir=\"out\" bgmusic=\"gone.mid\""); },
         {"E Music can't be read (No such file or directory): the package leaves it out: "
          "STORY/gone.mid"}},
        {"what the packaging run would refuse",
         [](Book& b) {
             // Two separate faults: the project name, reported for the whole book, and a chapter
             // id that takes the same file name as the chapter index.
             b.Load(Text("a", "book.txt") + Text("book.txt", kEnd), "name=\"my book\" dir=\"out\"");
         },
         {"E Project name is not valid!(name='my book')",
          "E /book.txt: Two files of the package have the same name!(the chapter index, "
          "id='/book.txt')"}},
        {"a chapter no reader reaches",
         [](Book& b) { b.Load(Text("a", kEnd) + Text("lost", kEnd)); },
         {"W /lost: No reader can reach this chapter from the first one"}},
        {"a loop with no way out",
         [](Book& b) { b.Load(Text("start", "a") + Text("a", "b") + Text("b", "a")); },
         {"W /start: " + kLoop, "W /a: " + kLoop, "W /b: " + kLoop}},
        {"choice links in a text chapter",
         [](Book& b) { b.Load(Text("a", "b", "[[Go->b]]") + Text("b", kEnd)); },
         {"W /a: Choice links in a text chapter: the phone ignores them"}},
        {"link markup the phone shows as text",
         [](Book& b) { b.Load(Question("q", "[[On->end]]\n[[Back->") + Text("end", kEnd)); },
         {"W /q: Link markup the phone shows as plain text: [[Back->"}},
        {"a megabyte of markup left open: a short excerpt",
         [](Book& b) {
             // 200,000 openings of 5 bytes each, all on one line and never closed. They must give
             // a single problem with a shortened target, not one for each opening.
             std::string open;
             for (int k = 0; k < 200000; ++k) open += "[[a->";
             b.Load(Question("q", "[[On->end]] " + open) + Text("end", kEnd));
         },
         {"W /q: Link markup the phone shows as plain text: " +
          std::string("[[a->[[a->[[a->[[a->[[a->[[a->[[a->[[a->[[a->[[a->[[a->[[a->[[a->[[a->") +
          "[[a->[[a->…"}},
        {"the same warning again and again in a chapter: one line with the count",
         [](Book& b) {
             // Each opening stands on its own line, and links don't span lines, so these are 1000
             // separate places with the same text. They fold into one line with the count, as do
             // the three links to gone. The error is expected first although the markup stands
             // earlier in the text.
             std::string opens;
             for (int k = 0; k < 1000; ++k) opens += "[[\n";
             b.Load(Question("q", "[[On->end]]\n" + opens + "[[gone]] [[gone]] [[gone]]") +
                    Text("end", kEnd));
         },
         {"E /q: Choice link to a chapter that does not exist (3 times): gone",
          "W /q: Link markup the phone shows as plain text (1000 places): [["}},
        {"characters without a Windows-1251 form",
         [](Book& b) { b.Load(Text("a", kEnd, "Un café ☕"), "name=\"Book\" dir=\"out\"", true); },
         {"W /a: 2 characters had no Windows-1251 form and became \"?\" when the book was loaded"}},
        {"a package over 1 MB",
         [](Book& b) {
             // The padding alone is about 1074 KB, which takes the estimate over the limit. It
             // follows the end of a good PNG, and no picture problem is expected for such trailing
             // bytes.
             test::WriteBytes(b.Story("pics/a.png"),
                              test::PngBytes(16, 16) + std::string(1100000, 'x'));
             b.Load(Text("a", kEnd, "", "a.png"));
         },
         {"W The package is estimated at 1075 KB: many phones refuse a .jar over 1 MB"}},
        {"a package folder that is the picture folder",
         [](Book& b) { b.Load(Text("draft.txt", kEnd), "name=\"pics\" dir=\".\" splashdir=\"pics\""); },
         {"E The package folder is the picture folder: STORY/pics"}},
        {"ids that differ only in letter case, Cyrillic too: one file on a FAT card",
         [](Book& b) {
             // The links name all three other chapters exactly, so none is broken or unreachable.
             // The warning goes to the later chapter of each pair and names the earlier one.
             b.Load(Question("Intro", "[[intro]] [[Глава]] [[ГЛАВА]]") + Text("intro", kEnd) +
                    Text("Глава", kEnd) + Text("ГЛАВА", kEnd));
         },
         {"W /intro: " + kCase + ": /Intro", "W /ГЛАВА: " + kCase + ": /Глава"}},
        {"a picture from outside the book's folder, by path or by link",
         [](Book& b) {
             test::WriteBytes(b.dir.File("elsewhere/x.png"), test::PngBytes(16, 16));
             // The link itself lies in the picture folder, so only following it shows that the
             // picture is elsewhere. The problem names the link's path, not the file behind it.
             fs::create_symlink(b.dir.File("elsewhere/x.png"), b.Story("pics/link.png"));
             b.Load(Text("a", kEnd, "", "link.png"));
         },
         {"E /a: Picture is taken from outside the book's folder: PICS/link.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        c.make(b);
        Lines expected;
        // The line is copied, since the tokens in it are replaced below.
        for (std::string line : c.problems) {
            // The temporary folder is known only at run time, so the table writes PICS and STORY
            // for its paths. "PICS/gone.png" becomes the path of story/pics, a slash and gone.png.
            // Story("") already ends in a slash, so STORY gets none added.
            for (auto [token, path] : {std::pair<std::string, std::string>{"PICS", b.Story("pics")},
                                       std::pair<std::string, std::string>{"STORY", b.Story("")}}) {
                if (size_t at = line.find(token + "/"); at != std::string::npos)
                    line.replace(at, token.size() + 1, path + (token == "PICS" ? "/" : ""));
            }
            expected.push_back(line);
        }
        EXPECT_EQ(b.Problems(), expected);
    }
}

// The warning stands between the two errors, so the count must go through the whole list and not
// stop where the level changes.
TEST(BookCheck, CountsBySeverity) {
    const std::vector<Problem> problems = {
        {Severity::Error, "", "a"}, {Severity::Warning, "", "b"}, {Severity::Error, "", "c"}};
    EXPECT_EQ(CountOf(problems, Severity::Error), 2);
    EXPECT_EQ(CountOf(problems, Severity::Warning), 1);
}

}  // namespace
}  // namespace xq
