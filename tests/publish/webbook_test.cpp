// The one-file web book: a page that needs nothing from outside, the
// book's data safe inside its script element, chapters named by the ids
// the editor shows with ways worked out by the phone reader's rules, and
// the export's files and refusals.  What the page does in a browser is
// tested in webbook-agreement.sh and webbook-links.sh.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "BookSupport.h"
#include "platform/Files.h"
#include "publish/WebBook.h"

namespace xq {
namespace {

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int held = 0;
    for (unsigned char c : bytes) {
        bits = (bits << 8) | c;
        held += 8;
        while (held >= 6) out += kDigits[(bits >> (held -= 6)) & 63];
    }
    if (held > 0) out += kDigits[(bits << (6 - held)) & 63];
    while (out.size() % 4) out += '=';
    return out;
}

// A book kept in a folder of its own with its pictures, loaded from its file.
struct BookOnDisk {
    test::TempDir dir;
    std::unique_ptr<TBook> book = std::make_unique<TBook>();

    explicit BookOnDisk(const std::string& chaptersUtf8) {
        ::mkdir(dir.File("pics").c_str(), 0700);
        test::WriteBytes(dir.File("book.xml"),
                         test::Cp1251Xml("<book><project name=\"Tale\" dir=\"out\" "
                                         "splashdir=\"pics\" bgmusic=\"\"/>" +
                                         chaptersUtf8 + "</book>"));
        test::RecordingView view;
        LoadProject(*book, view, dir.File("book.xml"));
        EXPECT_FALSE(book->ErrorFlag) << testing::PrintToString(view.messages);
    }
};

std::string Chapter(const std::string& id, const std::string& type, const std::string& splash,
                    const std::string& next, const std::string& text) {
    return "<chapter id=\"" + id + "\" type=\"" + type + "\" splash=\"" + splash + "\" next=\"" +
           next + "\">\n" + text + "\n</chapter>";
}

// Pictures go in as data: URIs, each once however many chapters show it;
// one the reader would not find is left out; nothing names a place on the
// network, and the page's policy forbids fetching anything.
TEST(WebBookPage, HoldsEverythingItShows) {
    BookOnDisk disk(Chapter("a", "Text", "forest.png", "b", "One.") +
                    Chapter("b", "Text", "forest.png", "c", "Two.") +
                    Chapter("c", "Text", "deep\\river.png", "d", "Three.") +
                    Chapter("d", "Text", "missing.png", "e", "Four.") +
                    Chapter("e", "Text", "moth.gif", "$$$END$$$", "Five."));
    const std::string forest = test::PngBytes(96, 64), river = test::PngBytes(10, 20);
    const std::string moth = "GIF89a\x01\0\x01\0\0\0\0;";
    ::mkdir(disk.dir.File("pics/deep").c_str(), 0700);
    test::WriteBytes(disk.dir.File("pics/forest.png"), forest);
    test::WriteBytes(disk.dir.File("pics/deep/river.png"), river);
    test::WriteBytes(disk.dir.File("pics/moth.gif"), moth);

    const std::string page = WebBookPage(*disk.book);
    EXPECT_EQ(Occurrences(page, "data:image/png;base64," + Base64(forest) + "\""), 1u);
    EXPECT_EQ(Occurrences(page, "data:image/png;base64," + Base64(river) + "\""), 1u);
    EXPECT_EQ(Occurrences(page, "data:image/gif;base64," + Base64(moth) + "\""), 1u);
    const std::string data = WebBookData(*disk.book);
    for (const char* shows : {"\"id\":\"a\",\"text\":\"One.\",\"picture\":0,",
                              "\"id\":\"b\",\"text\":\"Two.\",\"picture\":0,",
                              "\"id\":\"c\",\"text\":\"Three.\",\"picture\":1,",
                              "\"id\":\"d\",\"text\":\"Four.\",\"picture\":-1,",
                              "\"id\":\"e\",\"text\":\"Five.\",\"picture\":2,"})
        EXPECT_NE(data.find(shows), std::string::npos) << shows << "\n" << data;

    for (const char* fetch : {"http:", "https:", "url(", "@import", "src=\"", "href=\"//"})
        EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
    EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                        "'none'; img-src data:;"),
              std::string::npos);
    EXPECT_EQ(page.find("<!DOCTYPE html>\n<html lang=\"ru\">"), 0u);
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width"), std::string::npos);
    // The book names no author: the page claims none.
    EXPECT_EQ(page.find("name=\"author\""), std::string::npos);
    disk.book->Author = Utf8ToCp1251("Анна \"Ю\" <&>");
    EXPECT_NE(WebBookPage(*disk.book)
                  .find("<meta name=\"author\" content=\"Анна &quot;Ю&quot; &lt;&amp;&gt;\">\n"),
              std::string::npos);

    // The book's own title and language: the page's and its words.
    disk.book->Title = "Башня";
    disk.book->Language = "en";
    const std::string titled = WebBookPage(*disk.book);
    EXPECT_EQ(titled.find("<!DOCTYPE html>\n<html lang=\"en\">"), 0u);
    EXPECT_NE(titled.find("<title>Башня</title>"), std::string::npos);
    EXPECT_NE(titled.find("<h1 tabindex=\"-1\">Башня</h1>"), std::string::npos);
    EXPECT_NE(titled.find("{\"title\":\"Башня\",\"lang\":\"en\""), std::string::npos);
    EXPECT_NE(titled.find("\"words\":{\"next\":\"Next\",\"restart\":\"Start over\""),
              std::string::npos);
    EXPECT_NE(titled.find("This book is read in a browser"), std::string::npos);
}

// Hostile pictures: each one every publication leaves out is neither read
// nor embedded (a private file a picture links to never reaches the page),
// the page is still made, and the export lists each with its reason.
TEST(WebBookPage, PicturesEveryPublicationLeavesOutAreNotEmbedded) {
    BookOnDisk disk(Chapter("a", "Text", "big.png", "b", "A.") +
                    Chapter("b", "Text", "fifo.png", "c", "B.") +
                    Chapter("c", "Text", "loop.png", "d", "C.") +
                    Chapter("d", "Text", "key.png", "e", "D.") +
                    Chapter("e", "Text", "zero.png", "f", "E.") +
                    Chapter("f", "Text", "good.png", "$$$END$$$", "F."));
    test::TempDir elsewhere;
    const std::string secret = "-----BEGIN PRIVATE KEY----- not for the page";
    test::WriteBytes(elsewhere.File("id"), secret);
    const std::string pics = disk.dir.File("pics/");
    test::WriteBytes(pics + "big.png", test::PngBytes(16, 16));
    ASSERT_EQ(::truncate((pics + "big.png").c_str(), (16 << 20) + 1), 0);
    ASSERT_EQ(::mkfifo((pics + "fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("loop.png", (pics + "loop.png").c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.File("id").c_str(), (pics + "key.png").c_str()), 0);
    test::WriteBytes(pics + "zero.png", test::PngBytes(0, 16));
    test::WriteBytes(pics + "good.png", test::PngBytes(4, 4));

    const std::string page = WebBookPage(*disk.book);
    EXPECT_EQ(Occurrences(page, "data:image/png;base64,"), 1u);
    EXPECT_EQ(page.find(Base64(secret).substr(0, 40)), std::string::npos);
    EXPECT_EQ(Occurrences(WebBookData(*disk.book), "\"picture\":-1"), 5u);

    const std::string out = disk.dir.File("web.html");
    const test::RunResult r = test::RunCommand(std::string(XQ_CLI) + " export '" +
                                               disk.dir.File("book.xml") + "' '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& line :
         {"Error: /a: Picture is larger than 16 MiB: the package leaves it out: " + pics +
              "big.png (left out)",
          "Error: /b: Picture can't be read (not a regular file: FIFO): the package leaves it "
          "out: " + pics + "fifo.png (left out)",
          "Error: /c: Picture can't be read (Too many levels of symbolic links): the package "
          "leaves it out: " + pics + "loop.png (left out)",
          "Error: /d: Picture is taken from outside the book's folder: " + pics +
              "key.png (left out)",
          "Error: /e: Picture can't be decoded (IHDR gives an impossible size 0x16): " + pics +
              "zero.png (left out)"})
        EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\n" << r.out;
    // Each is told once, not once by the check and again as left out.
    for (const char* name : {"big.png", "fifo.png", "loop.png", "key.png", "zero.png"})
        EXPECT_EQ(Occurrences(r.out, pics + name), 1u) << name << "\n" << r.out;
    EXPECT_EQ(test::ReadBytes(out), page);
}

TEST(WebBookPage, JsonIsSafeInsideTheScriptElement) {
    const struct {
        std::string in, out;
    } rows[] = {
        {R"("</script><script>alert(1)</script>")",
         R"("<\/script><script>alert(1)<\/script>")"},
        {R"("</SCRIPT")", R"("<\/SCRIPT")"},
        {R"("<!--<script>")", R"("\u003C!--<script>")"},
        {"\"a\xE2\x80\xA8" "b\xE2\x80\xA9\"", R"("a\u2028b\u2029")"},
        {"\"\xE2\x80\xA7 <b> < <!- \"", "\"\xE2\x80\xA7 <b> < <!- \""},
        {"\"<\"", "\"<\""},
    };
    for (const auto& row : rows) EXPECT_EQ(ScriptSafeJson(row.in), row.out) << row.in;

    const struct {
        std::string in, out;
    } strings[] = {
        {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
        {"two\nlines\tand\ra\x01", R"("two\nlines\tand\u000da\u0001")"},
        {"Привал", "\"Привал\""},
        {"", "\"\""},
    };
    for (const auto& row : strings) EXPECT_EQ(JsonString(row.in), row.out) << row.in;

    // Text that would close the script element or open a comment in it
    // stays the book's data: the page closes exactly its own two scripts.
    BookOnDisk disk(Chapter("a", "Text", "", "$$$END$$$",
                            "x &lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt; &lt;!-- y"));
    const std::string page = WebBookPage(*disk.book);
    EXPECT_EQ(Occurrences(page, "</script>"), 2u);
    EXPECT_EQ(Occurrences(page, "<!--"), 0u);
    EXPECT_NE(page.find(R"("text":"x <\/script><script>alert(1)<\/script> \u003C!-- y")"),
              std::string::npos);
}

// The ids the page's addresses use are the editor's, without the table's
// leading "/"; every way is the chapter the phone reader opens, "end" for
// the end of the book, or the reader's message for a choice naming no chapter
// (a next link naming none does not load).
TEST(WebBookData, ChaptersByTheEditorsIdsAndTheReadersWays) {
    BookOnDisk disk(
        Chapter("start", "Question", "", "$$$END$$$",
                "Where?\n[[Fork->road\\fork]]\n[[Stop->$$$end$$$]]\n[[Lost->nowhere]]\n"
                "[[Rest->Привал]]\n[[Slash->\\lead]]") +
        Chapter("road\\fork", "Text", "", "Привал", "Fork.") +
        Chapter("Привал", "Text", "", "$$$END$$$", "Rest.") +
        Chapter("\\lead", "Text", "", "start", "Lead."));
    const TBook& book = *disk.book;
    const struct {
        int index;
        std::string id;
    } ids[] = {{1, "start"}, {2, "road/fork"}, {3, "Привал"}, {4, "/lead"}};
    for (const auto& row : ids) EXPECT_EQ(WebChapterId(book.Tags[row.index]), row.id);

    const std::string data = WebBookData(book);
    for (const char* part :
         {"\"first\":1,",
          "{\"id\":\"start\",\"text\":\"Where?\",\"picture\":-1,\"choices\":[[\"Fork\",2],"
          "[\"Stop\",\"end\"],[\"Lost\",{\"alert\":\"Нет такой главы: nowhere\"}],[\"Rest\",3],[\"Slash\",4]]}",
          "{\"id\":\"road/fork\",\"text\":\"Fork.\",\"picture\":-1,\"choices\":[],\"next\":3}",
          "{\"id\":\"Привал\",\"text\":\"Rest.\",\"picture\":-1,\"choices\":[],\"next\":\"end\"}",
          "{\"id\":\"/lead\",\"text\":\"Lead.\",\"picture\":-1,\"choices\":[],\"next\":1}"})
        EXPECT_NE(data.find(part), std::string::npos) << part << "\n" << data;
}

TEST(WebBookFile, NamesAndRefusals) {
    const struct {
        std::string chosen, written;
        bool web;
    } names[] = {
        {"book", "book.html", false},         {"book.html", "book.html", true},
        {"book.HTM", "book.HTM", true},       {"book.twee", "book.twee", false},
        {"dir.v2/book", "dir.v2/book.html", false}, {".notes", ".notes.html", false},
        {"a.html/book", "a.html/book.html", false},
    };
    for (const auto& row : names) {
        EXPECT_EQ(WebBookFileName(row.chosen), row.written) << row.chosen;
        EXPECT_EQ(IsWebBookFileName(row.chosen), row.web) << row.chosen;
    }

    BookOnDisk disk(Chapter("a", "Text", "", "$$$END$$$", "One."));
    const std::string bookFile = disk.dir.File("book.xml");
    const std::string bookBytes = test::ReadBytes(bookFile);
    EXPECT_THROW(WriteWebBook(*disk.book, bookFile), FileError);
    EXPECT_EQ(test::ReadBytes(bookFile), bookBytes);

    const std::string readOnly = disk.dir.File("kept.html");
    test::WriteBytes(readOnly, "kept");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    EXPECT_THROW(WriteWebBook(*disk.book, readOnly), FileError);
    EXPECT_EQ(test::ReadBytes(readOnly), "kept");

    const std::string older = disk.dir.File("older.html");
    test::WriteBytes(older, "an older export");
    WriteWebBook(*disk.book, older);
    EXPECT_EQ(test::ReadBytes(older), WebBookPage(*disk.book));
}

// The command line chooses the web book by OUT's extension and refuses
// OUT as it does for Twee.
TEST(WebBookCli, ExportsByExtension) {
    BookOnDisk disk(Chapter("a", "Text", "", "$$$END$$$", "One."));
    const std::string book = disk.dir.File("book.xml");
    for (const char* name : {"web.html", "web.HTM"}) {
        const std::string out = disk.dir.File(name);
        const test::RunResult r =
            test::RunCommand(std::string(XQ_CLI) + " export '" + book + "' '" + out + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Exported 1 chapters to " + out + "\n");
        EXPECT_EQ(test::ReadBytes(out), WebBookPage(*disk.book)) << name;
    }
    const test::RunResult twee = test::RunCommand(std::string(XQ_CLI) + " export '" + book +
                                                  "' '" + disk.dir.File("story.twee") + "'");
    EXPECT_EQ(twee.status, 0) << twee.err;
    EXPECT_EQ(test::ReadBytes(disk.dir.File("story.twee")).substr(0, 14), ":: StoryTitle\n");

    ASSERT_EQ(::symlink(book.c_str(), disk.dir.File("book.html").c_str()), 0);
    const std::string bookBytes = test::ReadBytes(book);
    const test::RunResult same = test::RunCommand(std::string(XQ_CLI) + " export '" + book +
                                                  "' '" + disk.dir.File("book.html") + "'");
    EXPECT_EQ(same.status, 1);
    EXPECT_NE(same.err.find("the same file as the input"), std::string::npos) << same.err;
    EXPECT_EQ(test::ReadBytes(book), bookBytes);
}

}  // namespace
}  // namespace xq
