// A book written as Twee and read back: the same ids, types, texts, links,
// next chapters and pictures; the IFID the same on every export.

#include <gtest/gtest.h>

#include "ImportSupport.h"
#include "interop/TweeExport.h"
#include "interop/TwineStory.h"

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

// Chapters whose ids Twee keeps for itself, and text lines that read as
// headers with any number of "\" ahead: all come back as they were.
TEST(TweeRoundTrip, ReservedNamesAndHeaderLines) {
    ExpectRoundTrip(test::Cp1251Xml(
        "<book><project name=\"B\" dir=\"out\" splashdir=\"\" bgmusic=\"\"/>"
        "<chapter id=\"StoryTitle\" type=\"Text\" splash=\"\" next=\"StoryData\">\n"
        "::x\n\\::x\n\\\\::x\n\\\\\n::\n</chapter>"
        "<chapter id=\"StoryData\" type=\"Question\" splash=\"\" next=\"StoryTitle (chapter)\">\n"
        "[[Back->StoryTitle]]\n[[On->StoryTitle (chapter)]]\n</chapter>"
        "<chapter id=\"StoryTitle (chapter)\" type=\"Text\" splash=\"\" next=\"StoryInit\">\n"
        "\nx\n</chapter>"
        "<chapter id=\"StoryInit\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">\ny\n</chapter>"
        "</book>"));
}

TEST(TweeExport, PassagesCarryTypeTagPositionAndId) {
    const auto book = LoadBytes(test::Cp1251Xml(
        "<book><project name=\"B\" dir=\"out\"/>"
        "<chapter id=\"StoryData\" type=\"Question\" splash=\"\" next=\"b\">"
        "[[Go->b]]</chapter>"
        "<chapter id=\"b\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">x</chapter></book>"));
    const std::string twee = ExportTwee(*book, "I");
    EXPECT_NE(twee.find("\"start\": \"StoryData (chapter)\""), std::string::npos) << twee;
    EXPECT_NE(twee.find(":: StoryData (chapter) [question] {\"type\":\"Question\","
                        "\"id\":\"StoryData\",\"next\":\"b\",\"position\":\""),
              std::string::npos)
        << twee;
    const RawStory raw = ReadTwee(twee);
    ASSERT_EQ(raw.Passages.size(), 2u);
    // The second chapter sits below the first on the map.
    const std::string first = raw.Passages[0].Metadata.at("position"),
                      second = raw.Passages[1].Metadata.at("position");
    EXPECT_LT(std::stoi(first.substr(first.find(',') + 1)),
              std::stoi(second.substr(second.find(',') + 1)))
        << first << " " << second;
    EXPECT_EQ(raw.Passages[1].Tags, std::vector<std::string>{"text"});
}

TEST(StoryIfid, KeptElseDerivedFromTheBook) {
    const auto load = [](const std::string& project) {
        return LoadBytes(test::Cp1251Xml(
            "<book>" + project +
            "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">x</chapter></book>"));
    };
    const auto plain = load("<project name=\"B\" dir=\"out\"/>");
    const std::string ifid = StoryIfid(*plain);
    ASSERT_TRUE(IsIfid(ifid)) << ifid;
    // Pinned: a change of the derivation would rename every exported story.
    EXPECT_EQ(ifid, "48E0C140-3A7F-55AF-BF1A-1DEA5654A7B7");
    EXPECT_FALSE(KeptIfid(*plain));  // the document is left alone
    EXPECT_EQ(StoryIfid(*load("<project name=\"B\" dir=\"out\"/>")), ifid);
    EXPECT_NE(StoryIfid(*load("<project name=\"C\" dir=\"out\"/>")), ifid);
    EXPECT_NE(StoryIfid(*load("<project name=\"B\" dir=\"out2\"/>")), ifid);
    EXPECT_EQ(
        StoryIfid(*load(
            "<project name=\"B\" dir=\"out\" ifid=\"5b1c7c6a-9d1e-4f4c-8a4b-0d5e3c2b1a00\"/>")),
        "5B1C7C6A-9D1E-4F4C-8A4B-0D5E3C2B1A00");
    EXPECT_EQ(StoryIfid(*load("<project name=\"B\" dir=\"out\" ifid=\"not one\"/>")), ifid);
    EXPECT_NE(ExportTwee(*plain, ifid).find("\"ifid\": \"" + ifid + "\""), std::string::npos);
}

TEST(IsIfid, TheUuidFormOnly) {
    EXPECT_TRUE(IsIfid("5B1C7C6A-9D1E-4F4C-8A4B-0D5E3C2B1A00"));
    EXPECT_TRUE(IsIfid("5b1c7c6a-9d1e-4f4c-8a4b-0d5e3c2b1a00"));
    for (const char* bad :
         {"", "5B1C7C6A9D1E4F4C8A4B0D5E3C2B1A00", "5B1C7C6A-9D1E-4F4C-8A4B-0D5E3C2B1A0",
          "5B1C7C6A-9D1E-4F4C-8A4B-0D5E3C2B1A00 ", "GB1C7C6A-9D1E-4F4C-8A4B-0D5E3C2B1A00",
          "5B1C7C6A-9D1E-4F4C-8A4B_0D5E3C2B1A00"})
        EXPECT_FALSE(IsIfid(bad)) << bad;
}

}  // namespace
}  // namespace xq
