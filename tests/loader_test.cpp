/*
 * Checks how a project file becomes the chapter table, the settings and the message boxes. Tests
 * build XML from short pieces, load it from a temporary file or straight from bytes, and compare
 * the book with what a recording view took down. The view gathers messages across loads, so a test
 * that reads them after a second load clears them first or looks at the last one. A refused load
 * leaves ErrorFlag set and the table empty, while the settings, the path and the document follow
 * rules of their own, pinned by separate tests.
 */
#include "project/Loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "model/ChapterIds.h"

namespace xq {
namespace {

using test::Cp1251Xml;
using Lines = std::vector<std::string>;

// The book sits behind a pointer, so a Loaded can be returned by value while the book stays at one
// address. A fresh one holds a book nothing was loaded into, which lets a test preset a field
// before its first load.
struct Loaded {
    std::unique_ptr<TBook> book = std::make_unique<TBook>();
    test::RecordingView view;
};

// Loads a Windows-1251 project file made from UTF-8 source text.
Loaded LoadXml(const std::string& bodyUtf8, test::TempDir& dir) {
    // The file is book.xml in the caller's folder, and tests expect that path in the details. The
    // folder must outlive the result where a test loads the same path again.
    Loaded l;
    std::string path = dir.File("book.xml");
    test::WriteBytes(path, Cp1251Xml(bodyUtf8));
    LoadProject(*l.book, l.view, path);
    return l;
}

// Values and text go in as they stand, without escaping. Tests rely on this to pass in a child
// element, a comment, a CDATA section or a character reference, so a bare ampersand in an argument
// would make the file malformed.
std::string Chapter(const std::string& id, const std::string& type, const std::string& next,
                    const std::string& splash = "", const std::string& text = "") {
    return "<chapter id=\"" + id + "\" type=\"" + type + "\" splash=\"" + splash + "\" next=\"" +
           next + "\">" + text + "</chapter>";
}

// Messages and list lines stand in the order the view receives them. An empty list also means a
// table without chapters, since the test takes the expected TagCount from its size.
struct LoadCase {
    const char* name;
    std::string body;
    Lines messages;
    Lines list;
};

// A list line is the id, the first letter of the type and the splash, with # between. ASCII
// letters are raised, so text gives T, while the Cyrillic т stays small. An empty splash still
// shows the slash put in front of it. The same slash explains the doubled one: a next of
// /$$$END$$$ becomes //$$$END$$$ and matches no chapter. After a duplicate id the links of the
// chapters added so far are still tested, so /a/b is blamed for /c, which was not reached.
const LoadCase kLoadCases[] = {
    {"the example chapter",
     "<book>" + Chapter("intro", "Question", "part2", "pics\\start.png") +
         Chapter("part2", "None", "$$$END$$$") + "</book>",
     {"Information: All is ok!"},
     {"/intro # Q # /pics/start.png", "/part2 # N # /"}},
    {"root of any name, element names in any ASCII case",
     "<story><Chapter id=\"a\" type=\"question\" splash=\"x\\y.png\" next=\"zz\"/>"
     "<CHAPTER id=\"b\" type=\"QUESTION\" splash=\"\" next=\"\"/>"
     "<chapters>" +
         Chapter("nested", "None", "nowhere") + "</chapters></story>",
     {"Information: All is ok!"},
     {"/a # Q # /x/y.png", "/b # Q # /"}},
    {"type letters: Cyrillic stays as it is",
     "<book>" + Chapter("a", "text", "b") + Chapter("b", "текст", "$$$end$$$") +
         Chapter("c", "None", "$$$End$$$") + "</book>",
     {"Information: All is ok!"},
     {"/a # T # /", "/b # т # /", "/c # N # /"}},
    {"empty document element", "<book/>", {"Information: All is ok!"}, {}},
    {"not XML at all", "this is not xml <", {"Error: Wrong tags!"}, {}},
    {"empty type",
     "<book>" + Chapter("a", "", "$$$END$$$") + "</book>",
     {"Error: Wrong tags!"},
     {}},
    {"missing next",
     "<book><chapter id=\"a\" type=\"None\" splash=\"\"/></book>",
     {"Error: Wrong tags!"},
     {}},
    {"missing splash",
     "<book><chapter id=\"a\" type=\"None\" next=\"a\"/></book>",
     {"Error: Wrong tags!"},
     {}},
    {"missing type",
     "<book><chapter id=\"a\" splash=\"\" next=\"a\"/></book>",
     {"Error: Wrong tags!"},
     {}},
    {"missing id",
     "<book><chapter type=\"None\" splash=\"\" next=\"a\"/></book>",
     {"Error: Wrong tags!"},
     {}},
    {"element inside a chapter",
     "<book>" + Chapter("a", "None", "a", "", "text <b>bold</b>") + "</book>",
     {"Error: Wrong tags!"},
     {}},
    {"comment inside a chapter",
     "<book>" + Chapter("a", "None", "a", "", "x<!-- c -->y") + "</book>",
     {"Error: Wrong tags!"},
     {}},
    {"a\\b and a/b are the same id; later chapters are neither tested nor added",
     "<book>" + Chapter("a\\b", "None", "c") + Chapter("a/b", "None", "$$$END$$$") +
         Chapter("c", "", "bad") + "</book>",
     {"Error: Found tag, that id duplicates other tag id!!!",
      "Error: Link to unknown tag!!!(id='/a/b',next='/c')"},
     {}},
    {"ids differ in letter case: two chapters, and a link must match case",
     "<book>" + Chapter("Intro", "None", "intro") + Chapter("intro", "None", "INTRO") + "</book>",
     {"Error: Link to unknown tag!!!(id='/intro',next='/INTRO')"},
     {}},
    {"two bad links, two boxes in table order",
     "<book>" + Chapter("a", "None", "x") + Chapter("b", "None", "a") +
         Chapter("c", "None", "y\\z") + "</book>",
     {"Error: Link to unknown tag!!!(id='/a',next='/x')",
      "Error: Link to unknown tag!!!(id='/c',next='/y/z')"},
     {}},
    {"an end marker with a slash in front is no end marker",
     "<book>" + Chapter("a", "None", "/$$$END$$$") + "</book>",
     {"Error: Link to unknown tag!!!(id='/a',next='//$$$END$$$')"},
     {}},
    {"question chapters are not tested; a self link is fine",
     "<book>" + Chapter("q", "Question", "nowhere") + Chapter("s", "None", "s") + "</book>",
     {"Information: All is ok!"},
     {"/q # Q # /", "/s # N # /"}},
    {"a chapter with id $$$END$$$ and an end marker",
     "<book>" + Chapter("$$$END$$$", "None", "$$$END$$$") + "</book>",
     {"Information: All is ok!"},
     {"/$$$END$$$ # N # /"}},
    {"other nodes of the root are passed over",
     "<book><!-- c --><?chapter id=\"x\"?>text<other id=\"z\"/>" + Chapter("a", "None", "a") +
         "</book>",
     {"Information: All is ok!"},
     {"/a # N # /"}},
    {"Cyrillic ids and links",
     "<book>" + Chapter("глава\\один", "Вопрос", "два") + Chapter("два", "None", "глава/один") +
         "</book>",
     {"Information: All is ok!"},
     {"/глава/один # В # /", "/два # N # /"}},
};

TEST(Loading, MessagesAndListLines) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        Loaded l = LoadXml(c.body, dir);
        EXPECT_EQ(l.view.messages, c.messages);
        EXPECT_EQ(l.view.list, c.list);
        // Success is exactly one box with this text. Any other list of messages means a refused
        // book, with the flag up and the table empty.
        bool ok = c.messages == Lines{"Information: All is ok!"};
        EXPECT_EQ(l.book->ErrorFlag, !ok);
        EXPECT_EQ(l.book->TagCount, static_cast<int>(c.list.size()));
    }
}

TEST(Loading, ChapterFieldsAfterLoad) {
    test::TempDir dir;
    Loaded l = LoadXml(
        "<book>" + Chapter("intro", "Question", "part2", "pics\\start.png", "\nLine 1\nЛиния 2\n") +
            Chapter("part2", "None", "$$$end$$$", "", "\n\ntwo breaks") +
            Chapter("q", "question", "$$$END$$$", "", "&#13;lone CR") + Chapter("e", "None", "e") +
            "</book>",
        dir);
    ASSERT_EQ(l.book->TagCount, 4);
    const TMyTag& intro = l.book->Tags[1];
    EXPECT_EQ(intro.Id, "/intro");
    EXPECT_TRUE(intro.IsQuestion);
    EXPECT_EQ(intro.Splash, "/pics/start.png");
    EXPECT_EQ(intro.Next, "/part2");
    // The line break right after the opening tag is dropped, the one at the end stays, and the
    // table holds the text in Windows-1251.
    EXPECT_EQ(intro.Text, Utf8ToCp1251("Line 1\nЛиния 2\n"));
    EXPECT_NE(intro.Node, nullptr);
    // The node keeps the attribute as the file wrote it; the leading slash is put on in the table
    // alone.
    EXPECT_EQ(TXMLDocument::GetAttribute(intro.Node, "id"), std::optional<std::string>("intro"));

    const TMyTag& part2 = l.book->Tags[2];
    EXPECT_FALSE(part2.IsQuestion);
    EXPECT_EQ(part2.Splash, "/");
    EXPECT_EQ(part2.Next, "$$$END$$$");     // the end marker in its fixed form
    EXPECT_EQ(part2.Text, "\ntwo breaks");  // only one line break goes

    // A question chapter's end marker keeps its loaded form; a lone CR stays.
    EXPECT_EQ(l.book->Tags[3].Next, "/$$$END$$$");
    EXPECT_EQ(l.book->Tags[3].Text, "\rlone CR");
    EXPECT_EQ(l.book->Tags[4].Text, "");
}

TEST(Loading, SettingsComeFromEveryProjectElementInTurn) {
    test::TempDir dir;
    Loaded l;
    // Set before the load: neither project element has a bgmusic, so this value must come through.
    l.book->BgMusic = "kept.mid";
    std::string path = dir.File("b.xml");
    test::WriteBytes(
        path, Cp1251Xml("<book><project name=\"One\" dir=\"D1\" splashdir=\"S1\"/>" +
                        Chapter("a", "None", "a") + "<PROJECT dir=\"D2\" splashdir=\"\"/></book>"));
    LoadProject(*l.book, l.view, path);
    // A missing attribute leaves the setting and an empty one replaces it. The second element has
    // no name, so One stays; its dir turns D1 into D2, and its empty splashdir clears S1. It
    // counts although it follows a chapter and is written in capitals.
    EXPECT_EQ(l.book->ProjectName, "One");
    EXPECT_EQ(l.book->ProjectDir, "D2");
    EXPECT_EQ(l.book->SplashDir, "");
    EXPECT_EQ(l.book->BgMusic, "kept.mid");
    EXPECT_EQ(l.book->ProjectFilePath, path);

    // A failed walk keeps the settings read before the failure.
    test::WriteBytes(path, Cp1251Xml("<book><project name=\"Two\"/>" + Chapter("a", "", "a") +
                                     "<project name=\"Three\"/></book>"));
    // The chapter's empty type stops the walk between the two project elements: Two is already
    // stored, Three is not reached.
    LoadProject(*l.book, l.view, path);
    EXPECT_TRUE(l.book->ErrorFlag);
    EXPECT_EQ(l.book->ProjectName, "Two");
    EXPECT_EQ(l.book->TagCount, 0);
}

TEST(Loading, MissingFileKeepsDocumentAndPath) {
    test::TempDir dir;
    Loaded l = LoadXml("<book>" + Chapter("a", "None", "a") + "</book>", dir);
    const std::string firstPath = l.book->ProjectFilePath;
    l.view.messages.clear();
    LoadProject(*l.book, l.view, dir.File("missing.xml"));
    EXPECT_EQ(l.view.messages, Lines{"Warning: Can't find file!"});
    EXPECT_TRUE(l.book->ErrorFlag);
    // The path and the document of the first load stay, but its chapters do not: the table is
    // emptied even though no file came to fill it.
    EXPECT_EQ(l.book->TagCount, 0);
    EXPECT_EQ(l.book->ProjectFilePath, firstPath);
    EXPECT_TRUE(l.book->XMLDocument1.HasDocument());
}

TEST(Loading, MalformedFileLeavesNoDocumentAndItsPath) {
    test::TempDir dir;
    Loaded l = LoadXml("<book/>", dir);
    std::string bad = dir.File("bad.xml");
    test::WriteBytes(bad, "<book>");
    l.view.messages.clear();
    LoadProject(*l.book, l.view, bad);
    EXPECT_EQ(l.view.messages, Lines{"Error: Wrong tags!"});
    // Unlike a missing file, this one can be read, so the book takes its path even though the
    // parse fails, and the former document is gone.
    EXPECT_EQ(l.book->ProjectFilePath, bad);
    EXPECT_FALSE(l.book->XMLDocument1.HasDocument());
}

TEST(Loading, OpenEmptiesListBeforeAskingAndCancelSaysAllIsOk) {
    test::TempDir dir;
    Loaded l = LoadXml("<book>" + Chapter("a", "None", "a") + "</book>", dir);
    const std::string path = l.book->ProjectFilePath;
    l.view.messages.clear();
    ProjectLoader loader(*l.book, l.view);
    // 99 remains only if the callback does not run, so the 0 below proves both that it was asked
    // and that the one line of the first load was gone by then.
    size_t linesWhileAsking = 99;
    // No path means the choice was cancelled. That is no failure: the flag stays down and the old
    // path remains, but the chapters loaded before are gone.
    loader.Open([&]() -> std::optional<std::string> {
        linesWhileAsking = l.view.list.size();
        return std::nullopt;
    });
    EXPECT_EQ(linesWhileAsking, 0u);
    EXPECT_EQ(l.view.messages, Lines{"Information: All is ok!"});
    EXPECT_EQ(l.book->TagCount, 0);
    EXPECT_FALSE(l.book->ErrorFlag);
    EXPECT_EQ(l.book->ProjectFilePath, path);

    // The same loader serves again: a cancelled Open does not keep the next one from loading.
    loader.Open([&]() -> std::optional<std::string> { return path; });
    EXPECT_EQ(l.book->TagCount, 1);
}

// Every box that ends a load says why: the file, the line, what is wrong.
// (The XML declaration takes the first line.)
TEST(Loading, EveryFailureCarriesItsReason) {
    const std::string chapter = "<chapter id=\"a\" type=\"None\" splash=\"\" next=\"a\">";
    struct Case {
        const char* name;
        std::string body;
        std::string message;
        std::string reason;  // after "<file>: "
    } cases[] = {
        {"truncated", "<book>\n" + chapter + "text\n", "Error: Wrong tags!",
         "line 4, column 1: Premature end of data in tag chapter line 3"},
        {"missing next", "<book>\n\n<chapter id=\"a\" type=\"None\" splash=\"\"/></book>",
         "Error: Wrong tags!", "line 4: The chapter has no attribute 'next'"},
        {"mixed content", "<book>\n" + chapter + "x<b/>y</chapter></book>", "Error: Wrong tags!",
         "line 3: The element holds more than plain text"},
        {"empty type", "<book>\n\n\n" + Chapter("a", "", "a") + "</book>", "Error: Wrong tags!",
         "line 5: The chapter's type is empty"},
        {"external entity",
         "<!DOCTYPE book [<!ENTITY x SYSTEM \"/etc/passwd\">]>\n<book>&x;</book>",
         "Error: Wrong tags!",
         "line 3: The file refers to the external entity '/etc/passwd'; such entities are never "
         "read"},
        {"too many attributes",
         "<book>\n<chapter" +
             [] {
                 // The names are numbered because XML forbids a repeated attribute in one element,
                 // which would be a different fault. 25000 is far above the 256 the reason names.
                 std::string attributes;
                 for (int i = 0; i < 25000; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
                 return attributes;
             }() +
             "/></book>",
         "Error: Wrong tags!", "line 3: An element has more than 256 attributes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        Loaded l = LoadXml(c.body, dir);
        EXPECT_EQ(l.view.messages, Lines{c.message});
        // The box has the same short text in each case, so the detail is what tells them apart,
        // with the file's path in front.
        EXPECT_EQ(l.view.details, Lines{dir.File("book.xml") + ": " + c.reason});
        EXPECT_TRUE(l.book->ErrorFlag);
    }
}

TEST(Loading, MissingFileGivesTheSystemsReason) {
    test::TempDir dir;
    ::mkfifo(dir.File("fifo.xml").c_str(), 0600);
    // Named so that it lives until the loop is done; a temporary would end on this line.
    const test::UnixSocket socket(dir.File("socket.xml"));
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so the load has
    // to go by the kind of file before it reads. The five paths give the same box, and only the
    // detail says which cause it was.
    for (const auto& [path, reason] :
         {std::pair{dir.File("missing.xml"), "No such file or directory"},
          std::pair{dir.Path(), "not a regular file: folder"},
          std::pair{dir.File("fifo.xml"), "not a regular file: FIFO"},
          std::pair{dir.File("socket.xml"), "not a regular file: socket"},
          std::pair{std::string("/dev/null"), "not a regular file: character device"}}) {
        Loaded l;
        LoadProject(*l.book, l.view, path);
        EXPECT_EQ(l.view.messages, Lines{"Warning: Can't find file!"});
        EXPECT_EQ(l.view.details, Lines{path + ": " + reason});
    }
}

// Every chapter leads to c1, which exists as soon as count is at least 1, and no id repeats. With
// links and ids in order, the number of chapters is the only thing that can fail the load.
std::string Chapters(int count) {
    std::string body;
    for (int i = 1; i <= count; ++i) body += Chapter("c" + std::to_string(i), "None", "c1");
    return body;
}

// The table holds 10000 chapters; the 10001st ends the load as a failure
// with its own message and nothing is written past the table.
TEST(Loading, MoreThanTenThousandChaptersFailTheLoad) {
    // Tries both sides of the limit: 10000 chapters fill the table and load whole, one more is
    // refused.
    for (int count : {MaxTags, MaxTags + 1}) {
        SCOPED_TRACE(count);
        test::TempDir dir;
        Loaded l = LoadXml("<book>" + Chapters(count) + "</book>", dir);
        if (count == MaxTags) {
            EXPECT_EQ(l.view.messages, Lines{"Information: All is ok!"});
            EXPECT_EQ(l.book->TagCount, MaxTags);
        } else {
            EXPECT_EQ(l.view.messages, Lines{std::string("Error: ") + kTooManyChapters});
            EXPECT_EQ(l.view.details,
                      Lines{dir.File("book.xml") + ": line 2: more than 10000 chapters"});
            EXPECT_TRUE(l.book->ErrorFlag);
            // The 10000 chapters that did fit are not kept either; a book cut short would look
            // whole.
            EXPECT_EQ(l.book->TagCount, 0);
        }
    }
}

// The 10001st chapter stops the parser: what follows it is never read, so
// a broken tail or a million more chapters cost nothing.  Chapters that
// are not directly under the root do not count.
TEST(Loading, ParseStopsOnceTheTableIsFull) {
    // These chapters have no attributes, which would end the load with "Wrong tags!" if they were
    // examined. The expected message is the one about too many chapters, so the count has to stop
    // the load before the attributes are checked.
    std::string million = "<book>";
    for (int i = 0; i < 1000000; ++i) million += "<chapter/>";
    million += "</book>";
    struct Case {
        const char* name;
        std::string bytes;
        Lines messages;
    } cases[] = {
        {"a broken tail",
         "<book>" + Chapters(MaxTags + 1) + "<broken",
         {std::string("Error: ") + kTooManyChapters}},
        {"a million empty chapters", million, {std::string("Error: ") + kTooManyChapters}},
        {"nested chapters",
         "<book><part>" + Chapters(MaxTags + 1) + "</part></book>",
         {"Information: All is ok!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l;
        // The bytes go in without a declaration, which XML allows: it then takes them as UTF-8,
        // and these are plain ASCII.
        LoadProjectFromBytes(*l.book, l.view, c.bytes, "book.xml");
        EXPECT_EQ(l.view.messages, c.messages);
        // Zero for two reasons: the first two loads are refused, and in the third no chapter
        // stands directly under the root.
        EXPECT_EQ(l.book->TagCount, 0);
    }
}

// From bytes or from the file, a load ends the same.
TEST(Loading, FromBytesAsFromTheFile) {
    test::TempDir dir;
    const std::string body = "<book><project name=\"Кн\"/>" +
                             Chapter("старт", "Question", "x", "a\\b.png") +
                             Chapter("x", "None", "$$$END$$$", "", "Текст") + "</book>";
    Loaded fromFile = LoadXml(body, dir);
    Loaded fromBytes;
    // No file of this name was written. With bytes, the name serves as the book's path and as the
    // head of the details.
    LoadProjectFromBytes(*fromBytes.book, fromBytes.view, Cp1251Xml(body), "книга.xml");
    EXPECT_EQ(fromBytes.view.messages, fromFile.view.messages);
    EXPECT_EQ(fromBytes.view.list, fromFile.view.list);
    EXPECT_EQ(fromBytes.book->ProjectName, fromFile.book->ProjectName);
    EXPECT_EQ(fromBytes.book->ProjectFilePath, "книга.xml");
    ASSERT_EQ(fromBytes.book->TagCount, 2);
    EXPECT_EQ(fromBytes.book->Tags[2].Text, fromFile.book->Tags[2].Text);

    LoadProjectFromBytes(*fromBytes.book, fromBytes.view, "<book>", "книга.xml");
    // Column 7 is the place just after the six characters of the opening tag. The last detail is
    // taken because the view has already served one load.
    EXPECT_EQ(fromBytes.view.details.back(),
              "книга.xml: line 1, column 7: Premature end of data in tag book line 1");
}

TEST(LoadingHelpers, StripLeadingNewlineRemovesOneBreak) {
    // A break is CR LF or LF alone. A lone CR stays, and so does a break at the end of a text that
    // starts with something else. Of two breaks one goes: CR LF CR LF leaves one CR LF.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},       {"\r\nx", "x"}, {"\nx", "x"}, {"\n\nx", "\nx"}, {"\r\n\r\nx", "\r\nx"},
        {"\rx", "\rx"}, {"x\n", "x\n"}, {"\n", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(StripLeadingNewline(in), out) << in;
    // Each backslash turns into one slash; a pair gives two and is not merged.
    EXPECT_EQ(BackslashToSlash("\\a\\\\b/c"), "/a//b/c");
}

// A file saved by the tool (UTF-16) loads to the same table as the file
// it came from.
TEST(Loading, SavedFormLoadsBackTheSame) {
    test::TempDir dir;
    Loaded first =
        LoadXml("<book>\n<project name=\"Кн\" dir=\"C:\\\" splashdir=\"p\" bgmusic=\"m.mid\"/>\n" +
                    Chapter("старт", "Question", "x", "a\\b.png", "\nТекст\r\nвторой\n") + "\n" +
                    Chapter("x", "None", "$$$END$$$", "", "<![CDATA[<cdata> & ]]>") + "\n</book>\n",
                dir);
    ASSERT_EQ(first.book->TagCount, 2);
    // The encoding is named windows-1251, yet the saved bytes begin with FF FE, the UTF-16
    // little-endian byte order mark, and the second load has to cope with that.
    first.book->XMLDocument1.SetEncoding("windows-1251");
    std::string saved = dir.File("saved.xml");
    first.book->XMLDocument1.Save(saved);
    EXPECT_EQ(test::ReadBytes(saved).substr(0, 2), "\xFF\xFE");

    Loaded second;
    LoadProject(*second.book, second.view, saved);
    EXPECT_EQ(second.view.list, first.view.list);
    ASSERT_EQ(second.book->TagCount, 2);
    // The first text mixes CR LF with LF and the second holds markup characters in a CDATA
    // section. Both must come back equal to what the first load made of them.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(second.book->Tags[i].Id, first.book->Tags[i].Id);
        EXPECT_EQ(second.book->Tags[i].Next, first.book->Tags[i].Next);
        EXPECT_EQ(second.book->Tags[i].Text, first.book->Tags[i].Text);
    }
    EXPECT_EQ(second.book->ProjectName, Utf8ToCp1251("Кн"));
    EXPECT_EQ(second.book->BgMusic, "m.mid");
}

}  // namespace
}  // namespace xq

namespace xq {
namespace {

// The result a load returns says what the boxes said, for the command line
// and the window alike: the outcome of the first failure and its line.
TEST(LoadResult, OutcomeLineAndMessages) {
    const struct {
        const char* name;
        std::string body;
        LoadOutcome outcome;
        long line;
        size_t boxes;
    } cases[] = {
        {"whole", "<book>\n" + Chapter("a", "None", "$$$END$$$") + "\n</book>", LoadOutcome::Loaded,
         0, 1},
        {"not XML", "<book>\n<", LoadOutcome::WrongTags, 0, 1},
        {"malformed chapter", "<book>\n\n<chapter id=\"a\" type=\"None\" splash=\"\"/>\n</book>",
         LoadOutcome::WrongTags, 4, 1},
        {"duplicate id",
         "<book>\n" + Chapter("a", "None", "$$$END$$$") + "\n" + Chapter("a", "None", "x") +
             "\n</book>",
         LoadOutcome::DuplicateId, 4, 1},
        {"two broken links",
         "<book>\n" + Chapter("a", "None", "b") + "\n" + Chapter("b", "None", "towr") + "\n" +
             Chapter("c", "None", "cave") + "\n</book>",
         LoadOutcome::BrokenLinks, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.File("book.xml");
        test::WriteBytes(path, Cp1251Xml(c.body));
        auto book = std::make_unique<TBook>();
        test::RecordingView view;
        const LoadResult result = LoadProject(*book, view, path);
        EXPECT_EQ(result.Outcome, c.outcome);
        EXPECT_EQ(result.Line, c.line);
        ASSERT_EQ(result.Messages.size(), c.boxes);
        EXPECT_EQ(view.messages.size(), c.boxes);
        // The texts in the result are in Windows-1251 and carry no title, while the view's entries
        // are UTF-8 with the title in front, so the entry is rebuilt from the result before the
        // two are compared.
        EXPECT_EQ(std::string(MessageTitle(result.Messages.back().Kind)) + ": " +
                      Cp1251ToUtf8(result.Messages.back().Text),
                  view.messages.back());
        EXPECT_EQ(book->ErrorFlag, c.outcome != LoadOutcome::Loaded);
    }
}

// A typo in a next link must not lock the author out of the book: kept,
// it loads whole and quietly, and says what is broken.
TEST(LoadResult, KeepsABookWhoseOnlyFaultIsBrokenLinks) {
    const std::string body = "<book>\n" + Chapter("a", "None", "towr") + "\n" +
                             Chapter("b", "None", "$$$end$$$") + "\n</book>";
    auto book = std::make_unique<TBook>();
    test::RecordingView view;
    ProjectLoader loader(*book, view);
    // Has to come before the load it is meant for. The plain LoadProject calls above go without it
    // and refuse a book with the same fault.
    loader.KeepBrokenLinks();
    const LoadResult result = loader.LoadProjectFromBytes(Cp1251Xml(body), "book.xml");
    // The outcome still names the fault although the book is kept. A caller must therefore look at
    // ErrorFlag, not at the outcome alone, to learn whether there is a book to work with.
    EXPECT_EQ(result.Outcome, LoadOutcome::BrokenLinks);
    EXPECT_EQ(result.Line, 3);  // below the XML declaration and <book>
    EXPECT_TRUE(view.messages.empty());
    EXPECT_FALSE(book->ErrorFlag);
    ASSERT_EQ(book->TagCount, 2);
    // The end marker is brought to its fixed form in a kept book too, so chapter 2 does not count
    // as a broken link.
    EXPECT_EQ(book->Tags[2].Next, "$$$END$$$");
    // The result holds table indexes, counted from 1: chapter 1 with its next of /towr.
    EXPECT_EQ(BrokenNextLinks(*book), std::vector<int>{1});

    // Any other fault still refuses the book.
    auto other = std::make_unique<TBook>();
    ProjectLoader strictAboutDuplicates(*other, view);
    strictAboutDuplicates.KeepBrokenLinks();
    const std::string duplicate =
        "<book>" + Chapter("a", "None", "towr") + Chapter("a", "None", "x") + "</book>";
    // The first chapter also leads to the missing towr, but the duplicate decides the outcome, and
    // nothing of the book is kept.
    EXPECT_EQ(strictAboutDuplicates.LoadProjectFromBytes(Cp1251Xml(duplicate), "d.xml").Outcome,
              LoadOutcome::DuplicateId);
    EXPECT_TRUE(other->ErrorFlag);
    EXPECT_EQ(other->TagCount, 0);
}

}  // namespace
}  // namespace xq
