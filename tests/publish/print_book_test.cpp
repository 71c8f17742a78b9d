// The printed book: section numbers that stay where they were from one
// export to the next, the numbers file read with care, and what an export
// writes and refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BookSupport.h"
#include "TestSupport.h"
#include "edit/ChapterOps.h"
#include "platform/Files.h"
#include "publish/PrintBook.h"
#include "publish/SectionNumbers.h"

namespace xq {
namespace {

std::string Chapter(const std::string& id, const std::string& next, const std::string& text,
                    const std::string& type = "Text") {
    return "<chapter id=\"" + id + "\" type=\"" + type + "\" splash=\"\" next=\"" + next + "\">" +
           text + "</chapter>\n";
}

std::string BookXml(const std::string& chapters) {
    return test::Cp1251Xml(
        "<book><project name=\"Paper\" dir=\"out\" splashdir=\"pics\" bgmusic=\"\"/>\n" + chapters +
        "</book>");
}

// A chain of chapters c1 -> c2 -> ... -> the end, each with a few words.
std::string ChainXml(const std::vector<std::string>& ids) {
    std::string chapters;
    for (std::size_t i = 0; i < ids.size(); ++i)
        chapters += Chapter(ids[i], i + 1 < ids.size() ? ids[i + 1] : "$$$END$$$",
                            "Words of " + ids[i] + ".");
    return BookXml(chapters);
}

std::unique_ptr<TBook> LoadedFrom(const std::string& path) {
    auto book = std::make_unique<TBook>();
    test::RecordingView view;
    LoadProject(*book, view, path);
    EXPECT_FALSE(book->ErrorFlag) << testing::PrintToString(view.messages);
    return book;
}

// Chapter id (as written) to its number, from the numbers file.
std::map<std::string, int> NumbersIn(const std::string& path) {
    std::map<std::string, int> out;
    for (const auto& [id, number] : ReadSectionNumbers(path)) out[WrittenId(id)] = number;
    return out;
}

std::vector<std::string> Ids(int count) {
    std::vector<std::string> ids{""};
    for (int k = 1; k <= count; ++k) ids.push_back("/c" + std::to_string(k));
    return ids;
}

TEST(SectionNumbers, ANewBookIsNumberedFromOneWithoutGapsAndTheSameEveryTime) {
    const std::vector<std::string> ids = Ids(40);
    std::vector<std::vector<int>> links(ids.size());
    for (int k = 1; k < 40; ++k) links[static_cast<std::size_t>(k)] = {k + 1};
    const std::vector<int> numbers = NumberSections(ids, links, {});
    EXPECT_EQ(numbers[1], 1);
    std::vector<int> sorted(numbers.begin() + 1, numbers.end());
    std::sort(sorted.begin(), sorted.end());
    for (int n = 1; n <= 40; ++n) EXPECT_EQ(sorted[static_cast<std::size_t>(n) - 1], n);
    EXPECT_EQ(numbers, NumberSections(ids, links, {}));
    // Shuffled: a chain is not printed in its order, and no chapter
    // stands beside the one it leads to (1 is fixed, so chapter 2 is
    // parted from it too).
    for (int k = 1; k < 40; ++k)
        EXPECT_NE(std::abs(numbers[static_cast<std::size_t>(k)] -
                           numbers[static_cast<std::size_t>(k) + 1]),
                  1)
            << "chapter " << k;
}

TEST(SectionNumbers, KeptNumbersStayAndTheFirstChapterIsAlwaysOne) {
    const std::vector<std::string> ids = Ids(5);
    const std::vector<std::vector<int>> links(ids.size());
    // c3 keeps 9; c2 and c4 both claim 4: the first keeps it; c5 claimed 1,
    // which belongs to the first chapter.
    const SectionNumbers kept{{"/c1", 7}, {"/c3", 9}, {"/c2", 4}, {"/c4", 4}, {"/c5", 1}};
    const std::vector<int> numbers = NumberSections(ids, links, kept);
    EXPECT_EQ(numbers[1], 1);
    EXPECT_EQ(numbers[2], 4);
    EXPECT_EQ(numbers[3], 9);
    // The others take the lowest free numbers: 2 and 3.
    EXPECT_EQ((std::set<int>{numbers[4], numbers[5]}), (std::set<int>{2, 3}));
}

TEST(SectionNumbers, TheFileReadsBackWhatWasWritten) {
    const SectionNumbers numbers{
        {"/start", 1}, {"/road/fork", 12}, {"/Привал", 3}, {"/with space", 4}};
    const std::string text = FormatSectionNumbers(numbers);
    EXPECT_NE(text.find("\n12 road/fork\n"), std::string::npos) << text;
    EXPECT_EQ(ParseSectionNumbers(text, "book.sections.txt"), numbers);
    // Written by hand on another system: CR LF, blank lines, comments.
    EXPECT_EQ(ParseSectionNumbers("# mine\r\n\r\n1 start\r\n12\troad\\fork  \r\n", "f"),
              (SectionNumbers{{"/start", 1}, {"/road/fork", 12}}));
}

TEST(SectionNumbers, ABrokenLineIsRefusedWithItsNumber) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"1 start\nstart 2\n", "line 2: no section number"},
        {"1 start\n\n7\n", "line 3: no chapter id"},
        {"7x start\n", "line 1: no chapter id"},
        {"0 start\n", "line 1: the section number is not between 1 and 10000"},
        {"99999999999 start\n", "line 1: the section number is not between"},
        {"1 start\n2 fork\n2 hills\n", "line 3: section 2 is given on line 2 already"},
        {"1 start\n2 start\n", "line 2: the chapter 'start' has a number already"},
        {"1 \xff\xfe\n", "line 1: the chapter id is not UTF-8 text of the book"},
    };
    for (const Case& c : cases) {
        try {
            ParseSectionNumbers(c.text, "dir/book.sections.txt");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const FileError& e) {
            EXPECT_EQ(e.File(), "dir/book.sections.txt");
            EXPECT_EQ(e.Reason().rfind(c.reason, 0), 0u) << e.Reason();
        }
    }
}

// The author's road: export, then add, delete and rename chapters (the
// rename through the tool), export again; every chapter that is still
// there keeps its number.
TEST(PrintBook, NumbersSurviveAddingDeletingAndRenamingBetweenExports) {
    test::TempDir dir;
    const std::string bookPath = dir.File("book.xml");
    const std::string pdf = dir.File("book.pdf");
    std::vector<std::string> ids;
    for (int k = 1; k <= 12; ++k) ids.push_back("ch" + std::to_string(k));
    test::WriteBytes(bookPath, ChainXml(ids));
    WritePrintBook(*LoadedFrom(bookPath), pdf, PaperSize::A5);
    const std::map<std::string, int> first = NumbersIn(SectionNumbersPathFor(bookPath));
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(first.at("ch1"), 1);

    // ch5 deleted, two new chapters, one of them before ch1 in the list.
    std::vector<std::string> changed = {"new0"};
    for (const std::string& id : ids)
        if (id != "ch5") changed.push_back(id);
    changed.push_back("new13");
    test::WriteBytes(bookPath, ChainXml(changed));
    auto book = LoadedFrom(bookPath);
    // ch7 renamed in the tool: the rename carries its number.
    const int index = TagIndexOf(*book, "/ch7");
    const ChapterOpResult renamed = RenameChapter(*book, index, "seventh");
    ASSERT_TRUE(renamed.Done()) << renamed.Refusal;
    CarrySectionNumber(bookPath, "/ch7", "/seventh");
    EXPECT_EQ(NumbersIn(SectionNumbersPathFor(bookPath)).at("seventh"), first.at("ch7"));
    WritePrintBook(*book, pdf, PaperSize::A5);

    const std::map<std::string, int> second = NumbersIn(SectionNumbersPathFor(bookPath));
    EXPECT_EQ(second.size(), 13u);
    for (const auto& [id, number] : first) {
        if (id == "ch5" || id == "ch1") continue;
        const std::string now = id == "ch7" ? "seventh" : id;
        ASSERT_TRUE(second.count(now)) << now;
        EXPECT_EQ(second.at(now), number) << id;
    }
    // The book now begins at new0; ch1 had to give 1 up.
    EXPECT_EQ(second.at("new0"), 1);
    std::set<int> distinct;
    for (const auto& entry : second) distinct.insert(entry.second);
    EXPECT_EQ(distinct.size(), second.size());
    EXPECT_LE(*distinct.rbegin(), 13);
}

TEST(PrintBook, ABrokenNumbersFileStopsTheExportAndIsLeftAsItIs) {
    test::TempDir dir;
    const std::string bookPath = dir.File("book.xml");
    test::WriteBytes(bookPath, ChainXml({"a", "b", "c"}));
    const std::string numbersPath = dir.File("book.sections.txt");
    const std::string mended = "1 a\n2 b\nthree c\n";
    test::WriteBytes(numbersPath, mended);
    try {
        WritePrintBook(*LoadedFrom(bookPath), dir.File("out.pdf"), PaperSize::A5);
        ADD_FAILURE() << "printed over a broken numbers file";
    } catch (const FileError& e) {
        EXPECT_EQ(e.File(), numbersPath);
        EXPECT_NE(e.Reason().find("line 3"), std::string::npos) << e.Reason();
    }
    EXPECT_EQ(test::ReadBytes(numbersPath), mended);
    EXPECT_FALSE(FileExists(dir.File("out.pdf")));
}

TEST(PrintBook, TheBookAndItsNumbersFileAreNeverTheOutput) {
    test::TempDir dir;
    const std::string bookPath = dir.File("book.xml");
    const std::string bookBytes = ChainXml({"a", "b"});
    test::WriteBytes(bookPath, bookBytes);
    auto book = LoadedFrom(bookPath);
    WritePrintBook(*book, dir.File("first.pdf"), PaperSize::A5);
    const std::string numbers = test::ReadBytes(dir.File("book.sections.txt"));
    for (const std::string& out : {bookPath, dir.File("book.sections.txt")})
        EXPECT_THROW(WritePrintBook(*book, out, PaperSize::A5), FileError) << out;
    EXPECT_EQ(test::ReadBytes(bookPath), bookBytes);
    EXPECT_EQ(test::ReadBytes(dir.File("book.sections.txt")), numbers);
}

TEST(PrintBook, ChoicesToNoChapterArePrintedAsTheReaderShowsThemAndListed) {
    auto book = test::LoadedBook(BookXml(
        Chapter("start", "$$$END$$$",
                "Where?\n[[Left->left]]\n[[Nowhere->missing]]\n[[Stop->$$$END$$$]]", "Question") +
        Chapter("left", "$$$END$$$", "Left.")));
    const PrintedBook printed = BuildPrintBook(*book, PaperSize::A5);
    ASSERT_EQ(printed.Problems.size(), 1u);
    EXPECT_EQ(printed.Problems[0].ChapterId, "/start");
    EXPECT_EQ(printed.Problems[0].Target, "missing");
    EXPECT_EQ(printed.Pdf.rfind("%PDF-", 0), 0u);
    // The same book gives the same bytes.
    EXPECT_EQ(BuildPrintBook(*book, PaperSize::A5).Pdf, printed.Pdf);
}

// Words enough for about `lines` lines of an A5 page.
std::string Lines(int lines) {
    std::string text;
    for (int i = 0; i < lines * 7; ++i) text += i % 7 == 6 ? "слово.\n" : "слово ";
    return text;
}

TEST(PrintBook, ASectionThatFitsOnAPageIsNeverSplitAndALongOneRunsOn) {
    // Three sections of over half a page each: each needs a page of its own,
    // after the title page and the reading guide.
    std::string chapters;
    for (const char* id : {"a", "b", "c"})
        chapters +=
            Chapter(id, std::string(id) == "c" ? "$$$END$$$" : (id == std::string("a") ? "b" : "c"),
                    Lines(18));
    auto book = test::LoadedBook(BookXml(chapters));
    EXPECT_EQ(BuildPrintBook(*book, PaperSize::A5).Pages, 2 + 3);
    // A section longer than a page runs on to the next pages.
    auto longBook = test::LoadedBook(BookXml(Chapter("a", "$$$END$$$", Lines(120))));
    EXPECT_GE(BuildPrintBook(*longBook, PaperSize::A5).Pages, 2 + 3);
}

TEST(PrintBook, PaperSizesAndFileNames) {
    EXPECT_EQ(PaperSizeNamed("A5"), PaperSize::A5);
    EXPECT_EQ(PaperSizeNamed("letter"), PaperSize::Letter);
    EXPECT_EQ(PaperSizeNamed("a3"), std::nullopt);
    EXPECT_EQ(PrintBookFileName("dir/book"), "dir/book.pdf");
    EXPECT_EQ(PrintBookFileName("dir.v2/book"), "dir.v2/book.pdf");
    EXPECT_EQ(PrintBookFileName("dir/book.PDF"), "dir/book.PDF");
}

test::RunResult Cli(const std::string& args) {
    return test::RunCommand(std::string("'") + XQ_CLI + "' " + args);
}

TEST(PrintBookCli, ExportToPdfListsWhatThePaperCannotShowAndTakesAPaperSize) {
    test::TempDir dir;
    const std::string bookPath = dir.File("book.xml");
    test::WriteBytes(bookPath,
                     BookXml(Chapter("start", "$$$END$$$",
                                     "Where?\n[[Left->left]]\n[[Nowhere->missing]]", "Question") +
                             Chapter("left", "$$$END$$$", "Left.")));
    const test::RunResult printed =
        Cli("export --paper LETTER '" + bookPath + "' '" + dir.File("out.pdf") + "'");
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find("Warning: /start: The choice leads to no chapter"),
              std::string::npos)
        << printed.out;
    EXPECT_NE(printed.out.find("Exported 2 chapters to"), std::string::npos) << printed.out;
    EXPECT_EQ(test::ReadBytes(dir.File("out.pdf")).rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(FileExists(dir.File("book.sections.txt")));

    // A paper size is for a PDF only, and one of the three.
    for (const std::string& args :
         {"export --paper a3 '" + bookPath + "' '" + dir.File("x.pdf") + "'",
          "export --paper a4 '" + bookPath + "' '" + dir.File("x.epub") + "'",
          "export '" + bookPath + "' '" + dir.File("x.pdf") + "' --paper"}) {
        const test::RunResult refused = Cli(args);
        EXPECT_EQ(refused.status, 2) << args;
        EXPECT_NE(refused.err.find("--paper"), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(FileExists(dir.File("x.pdf")));
}

}  // namespace
}  // namespace xq
