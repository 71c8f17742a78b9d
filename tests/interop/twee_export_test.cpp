// A book written as Twee and read back: the same ids, types, texts, links,
// next chapters and pictures; the IFID kept in the project file.

#include <gtest/gtest.h>

#include "ImportSupport.h"
#include "interop/TweeExport.h"

namespace xq {
namespace {

std::unique_ptr<TBook> LoadBytes(const std::string& bytes) {
    test::RecordingView view;
    auto book = std::make_unique<TBook>();
    LoadProjectFromBytes(*book, view, bytes, "book.xml");
    EXPECT_FALSE(book->ErrorFlag);
    return book;
}

void ExpectRoundTrip(const std::string& projectFile) {
    const auto book = LoadBytes(projectFile);
    const std::string twee = ExportTwee(*book, "5B1C7C6A-9D1E-4F4C-8A4B-0D5E3C2B1A00");
    const ImportedStory story = ImportTwee(twee);
    for (const auto& loss : story.Losses) ADD_FAILURE() << loss.Passage << ": " << loss.What;
    const auto back = LoadBytes(story.ProjectXml);
    EXPECT_EQ(back->ProjectName, book->ProjectName);
    EXPECT_EQ(back->SplashDir, book->SplashDir);
    EXPECT_EQ(back->BgMusic, book->BgMusic);
    const auto before = test::ChaptersOf(*book), after = test::ChaptersOf(*back);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);
}

TEST(TweeRoundTrip, ExampleBook) { ExpectRoundTrip(test::ReadBytes(XQ_EXAMPLE_BOOK)); }

// The shapes the simple rules of import would misread without the
// metadata export writes: a question with one final link, a text chapter
// with a link of its own that ends the book, a question whose next is
// used, headers that need escapes, a text line that reads as a header.
TEST(TweeRoundTrip, ChaptersImportWouldMisread) {
    ExpectRoundTrip(
        test::Cp1251Xml("<book><project name=\"B\" dir=\"out\" splashdir=\"\" bgmusic=\"\"/>"
                        "<chapter id=\"q one\" type=\"Question\" splash=\"a\\p.png\" "
                        "next=\"x[1]{2}\">\nGo on.\n[[Дальше->x[1]{2}]]\n</chapter>"
                        "<chapter id=\"x[1]{2}\" type=\"Text\" splash=\"\" "
                        "next=\"$$$END$$$\">\nSee [[q one]]\n</chapter>"
                        "<chapter id=\"h\" type=\"Question\" splash=\"\" next=\"q one\">\n:: not a "
                        "header\nNo choices.\n</chapter>"
                        "</book>"));
}

// The benchmark's shape at full size: folders written with "\", pictures
// in every other chapter, a question every tenth.
TEST(TweeRoundTrip, TenThousandChapters) {
    std::string xml =
        "<book><project name=\"Big\" dir=\"out\" splashdir=\"pics\" bgmusic=\"bg.mid\"/>";
    auto id = [](int i) {
        return "part" + std::to_string(i / 1000) + "\\глава" + std::to_string(i);
    };
    for (int i = 0; i < MaxTags; ++i) {
        const bool question = i % 10 == 9;
        const std::string next = i == MaxTags - 1 ? "$$$END$$$" : id(i + 1);
        xml += "<chapter id=\"" + id(i) + "\" type=\"" + (question ? "Question" : "None") +
               "\" splash=\"" + (i % 2 ? "" : "img\\p" + std::to_string(i) + ".png") +
               "\" next=\"" + next + "\">\nлес river &amp; дом\n" +
               (question ? "[[Дальше->" + next + "]]\n" : "") + "</chapter>";
    }
    ExpectRoundTrip(test::Cp1251Xml(xml + "</book>"));
}

TEST(EnsureIfid, CreatedOnceThenKept) {
    const auto book = LoadBytes(test::Cp1251Xml(
        "<book><project name=\"B\" dir=\"out\"/>"
        "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">x</chapter></book>"));
    const std::string ifid = EnsureIfid(*book);
    ASSERT_EQ(ifid.size(), 36u);
    EXPECT_EQ(ifid[14], '4');  // version 4
    EXPECT_NE(std::string("89AB").find(ifid[19]), std::string::npos);
    EXPECT_EQ(ifid, AsciiUpper(ifid));
    EXPECT_EQ(EnsureIfid(*book), ifid);
    EXPECT_NE(ExportTwee(*book, ifid).find("\"ifid\": \"" + ifid + "\""), std::string::npos);
}

TEST(WithIfidAttribute, OnlyTheStartTagChanges) {
    const struct {
        std::string file, expected;
    } rows[] = {
        {"<book>\r\n<project name=\"a>b\" dir='x'/>\r\n</book>",
         "<book>\r\n<project name=\"a>b\" dir='x' ifid=\"I\"/>\r\n</book>"},
        {"<book><projects/><project\nname=\"a\"></project></book>",
         "<book><projects/><project\nname=\"a\" ifid=\"I\"></project></book>"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WithIfidAttribute(row.file, "I").value_or("none"), row.expected);
    EXPECT_FALSE(WithIfidAttribute("<book></book>", "I"));
}

}  // namespace
}  // namespace xq
