// The EPUB export: the container, the sections as the phone reads them,
// the links between them, and the command line's form by extension.

#include "publish/Epub.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "BookSupport.h"
#include "TestSupport.h"
#include "model/ChapterIds.h"
#include "platform/Files.h"
#include "preview/PhoneScreen.h"

namespace xq {
namespace {

namespace fs = std::filesystem;

// The entries of an archive in its order, with their bytes and methods.
struct Unzipped {
    std::vector<std::string> Names;
    std::map<std::string, std::string> Bytes;
    std::map<std::string, int> Method;
    const std::string& operator[](const std::string& name) const {
        static const std::string none;
        const auto found = Bytes.find(name);
        return found == Bytes.end() ? none : found->second;
    }
    bool Has(const std::string& name) const { return Bytes.count(name) > 0; }
};

Unzipped Unzip(const std::string& archive) {
    Unzipped out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!zip) {
        ADD_FAILURE() << "not a ZIP archive: " << zip_error_strerror(&error);
        if (source) zip_source_free(source);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        out.Names.push_back(st.name);
        out.Bytes[st.name] = bytes;
        out.Method[st.name] = st.comp_method;
    }
    zip_discard(zip);
    return out;
}

std::unique_ptr<TBook> LoadedFile(const std::string& path) {
    auto book = std::make_unique<TBook>();
    test::RecordingView view;
    LoadProject(*book, view, path);
    EXPECT_FALSE(book->ErrorFlag) << path << testing::PrintToString(view.messages);
    return book;
}

std::string Chapter(const std::string& id, const std::string& type, const std::string& next,
                    const std::string& text, const std::string& splash = "") {
    return "<chapter id=\"" + id + "\" type=\"" + type + "\" splash=\"" + splash + "\" next=\"" +
           next + "\">" + text + "</chapter>\n";
}

std::string BookXml(const std::string& name, const std::string& chapters) {
    return test::Cp1251Xml("<book><project name=\"" + name +
                           "\" dir=\"out\" splashdir=\"pics\" bgmusic=\"\"/>\n" + chapters +
                           "</book>");
}

// The markup of one section, from its opening tag to its close.
std::string Section(const std::string& document, const std::string& id) {
    const auto start = document.find("<section id=\"" + id + "\"");
    if (start == std::string::npos) return {};
    return document.substr(start, document.find("</section>", start) + 10 - start);
}

std::vector<std::string> Hrefs(const std::string& markup) {
    std::vector<std::string> out;
    static const std::regex href("href=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(markup.begin(), markup.end(), href);
         it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

const std::string kExampleBook = XQ_EXAMPLE_BOOK;
const std::string kPreviewBooks = XQ_PREVIEW_BOOKS;

// Every XML file of the container parses, and every link of a content
// document leads to a whole document of the container: a link to a place
// inside one reads as a note reference to some readers, which then show
// the chapter in a pop-up instead of turning to it.
void ExpectWellFormedAndLinked(const Unzipped& epub, const std::string& what) {
    for (const std::string& name : epub.Names) {
        const bool xml = name.size() > 4 && (name.substr(name.size() - 4) == ".xml" ||
                                             name.substr(name.size() - 4) == ".opf" ||
                                             name.substr(name.size() - 6) == ".xhtml");
        if (!xml) continue;
        xmlDocPtr doc =
            xmlReadMemory(epub[name].data(), static_cast<int>(epub[name].size()), name.c_str(),
                          nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        EXPECT_NE(doc, nullptr) << what << ": " << name << " is not well-formed";
        xmlFreeDoc(doc);
        if (name.substr(name.size() - 6) != ".xhtml") continue;
        for (const std::string& href : Hrefs(epub[name])) {
            if (href == "book.css") continue;
            EXPECT_EQ(href.find('#'), std::string::npos) << what << ": " << name << ": " << href;
            EXPECT_TRUE(epub.Has("OEBPS/" + href)) << what << ": " << name << " links to " << href;
        }
    }
}

TEST(EpubContainer, MimetypeComesFirstStoredAndTheFilesInTheirOrder) {
    const auto book = LoadedFile(kExampleBook);
    const std::string archive = BuildEpub(*book);
    // The local header of the first entry: stored (method 0), no extra
    // field, named mimetype, its bytes right after.
    ASSERT_GT(archive.size(), 58u);
    EXPECT_EQ(archive.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(archive[8], 0);
    EXPECT_EQ(archive[9], 0);
    EXPECT_EQ(archive[26], 8);
    EXPECT_EQ(archive[28], 0);
    EXPECT_EQ(archive[29], 0);
    EXPECT_EQ(archive.substr(30, 28), "mimetypeapplication/epub+zip");

    const Unzipped epub = Unzip(archive);
    const std::vector<std::string> expected = {
        "mimetype",         "META-INF/container.xml", "OEBPS/content.opf",   "OEBPS/nav.xhtml",
        "OEBPS/c1.xhtml",   "OEBPS/c2.xhtml",         "OEBPS/c3.xhtml",      "OEBPS/c4.xhtml",
        "OEBPS/c5.xhtml",   "OEBPS/c6.xhtml",         "OEBPS/end.xhtml",     "OEBPS/book.css",
        "OEBPS/images/p1.png", "OEBPS/images/p2.png"};
    EXPECT_EQ(epub.Names, expected);
    EXPECT_EQ(epub.Method.at("mimetype"), ZIP_CM_STORE);
    EXPECT_EQ(epub.Method.at("OEBPS/c1.xhtml"), ZIP_CM_DEFLATE);
    EXPECT_NE(epub["META-INF/container.xml"].find("full-path=\"OEBPS/content.opf\""),
              std::string::npos);
    ExpectWellFormedAndLinked(epub, "example book");
}

TEST(EpubContent, TheExampleBookReadsAsThePhoneShowsIt) {
    const auto book = LoadedFile(kExampleBook);
    const Unzipped epub = Unzip(BuildEpub(*book));

    // A text chapter under the book's name: its picture, its lines, and
    // Далее to the next.
    const std::string start = Section(epub["OEBPS/c1.xhtml"], "c1");
    EXPECT_EQ(start.rfind("<section id=\"c1\">\n<h1>DemoBook</h1>\n", 0), 0u) << start;
    EXPECT_NE(start.find("<img src=\"images/p1.png\" alt=\"Иллюстрация\"/>"), std::string::npos)
        << start;
    EXPECT_NE(
        start.find("<p>Вы просыпаетесь на опушке леса. Вдали слышна река.<br/>Пора в путь.</p>"),
        std::string::npos)
        << start;
    EXPECT_NE(start.find("<a href=\"c2.xhtml\">Далее</a>"), std::string::npos) << start;

    // A question: the text above its choices as the reader shows it, each
    // choice a link to its target's document.
    const std::string fork = Section(epub["OEBPS/c2.xhtml"], "c2");
    EXPECT_NE(fork.find("<p>Дорога раздваивается. Куда пойти? Можно и вернуться на опушку.</p>"),
              std::string::npos)
        << fork;
    EXPECT_NE(fork.find("<li><a href=\"c1.xhtml\">вернуться на опушку</a></li>\n"
                        "<li><a href=\"c3.xhtml\">Налево, к реке</a></li>\n"
                        "<li><a href=\"c4.xhtml\">Направо, в горы</a></li>"),
              std::string::npos)
        << fork;
    EXPECT_EQ(fork.find("Далее"), std::string::npos) << fork;
    // [[Привал]] names its target as its caption.
    EXPECT_NE(epub["OEBPS/c4.xhtml"].find("<a href=\"c5.xhtml\">Привал</a>"), std::string::npos);

    // The end marker ends the book with the reader's end screen, which
    // also follows the last chapter in its own document, for paging on.
    const std::string& last = epub["OEBPS/c6.xhtml"];
    EXPECT_NE(Section(last, "c6").find("<a href=\"end.xhtml\">Далее</a>"), std::string::npos);
    const std::string after = last.substr(last.find("</section>"));
    EXPECT_NE(after.find("<div class=\"end\">\n<p>Конец книги.</p>\n"
                         "<p class=\"next\"><a href=\"c1.xhtml\">Сначала</a></p>\n</div>"),
              std::string::npos)
        << last;
    const std::string end = Section(epub["OEBPS/end.xhtml"], "end");
    EXPECT_NE(end.find("<h1>DemoBook</h1>\n<p>Конец книги.</p>"), std::string::npos) << end;
    EXPECT_NE(end.find("<a href=\"c1.xhtml\">Сначала</a>"), std::string::npos) << end;
    // Only a chapter that ends the book shows the end.
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(epub["OEBPS/c" + std::to_string(k) + ".xhtml"].find("Конец книги"),
                  std::string::npos)
            << k;

    // The first chapter's picture is the cover, the river a plain picture.
    const std::string& opf = epub["OEBPS/content.opf"];
    EXPECT_NE(opf.find("<item id=\"cover\" href=\"images/p1.png\" media-type=\"image/png\" "
                       "properties=\"cover-image\"/>"),
              std::string::npos)
        << opf;
    EXPECT_NE(opf.find("href=\"images/p2.png\" media-type=\"image/png\"/>"), std::string::npos);
    const std::string pics = fs::path(kExampleBook).parent_path() / "pics";
    EXPECT_EQ(epub["OEBPS/images/p1.png"], test::ReadBytes(pics + "/forest.png"));
    EXPECT_EQ(epub["OEBPS/images/p2.png"], test::ReadBytes(pics + "/river.png"));
    EXPECT_NE(opf.find("<dc:title>DemoBook</dc:title>"), std::string::npos);
    EXPECT_NE(opf.find("<meta property=\"dcterms:modified\">"), std::string::npos);
    // The book names no author: no creator rather than an empty one.
    EXPECT_EQ(opf.find("dc:creator"), std::string::npos);
    // Everything is reached from the start: no list of other chapters.
    EXPECT_EQ(epub["OEBPS/c1.xhtml"].find("unreached"), std::string::npos);
}

TEST(EpubContent, TheNavigationListsTheStartOnly) {
    const auto book = LoadedFile(kExampleBook);
    const Unzipped epub = Unzip(BuildEpub(*book));
    const std::string& nav = epub["OEBPS/nav.xhtml"];
    const auto toc = nav.find("<nav epub:type=\"toc\" role=\"doc-toc\"");
    ASSERT_NE(toc, std::string::npos) << nav;
    for (const std::string& href : Hrefs(nav)) {
        if (href == "book.css") continue;
        EXPECT_EQ(href, "c1.xhtml") << nav;
    }
    // The first chapter opens the book; the rest is read by its links.
    const std::string& opf = epub["OEBPS/content.opf"];
    EXPECT_NE(opf.find("<spine>\n<itemref idref=\"c1\"/>\n<itemref idref=\"c2\" linear=\"no\"/>\n"),
              std::string::npos)
        << opf;
    EXPECT_NE(opf.find("<itemref idref=\"c6\" linear=\"no\"/>\n<itemref idref=\"end\" "
                       "linear=\"no\"/>\n</spine>"),
              std::string::npos)
        << opf;
}

// What the book tells a reader who cannot see it: how it can be read, that
// it holds no hazard, a summary; the pictures' kind only when it has some.
TEST(EpubContent, AccessibilityMetadataAndTheAuthor) {
    const auto pictured = LoadedFile(kExampleBook);
    pictured->Author = Utf8ToCp1251("Анна \"Ю\" & Co");
    const std::string opf = Unzip(BuildEpub(*pictured))["OEBPS/content.opf"];
    EXPECT_NE(opf.find("<dc:creator>Анна &quot;Ю&quot; &amp; Co</dc:creator>"), std::string::npos)
        << opf;
    for (const char* meta :
         {"<meta property=\"schema:accessMode\">textual</meta>",
          "<meta property=\"schema:accessMode\">visual</meta>",
          "<meta property=\"schema:accessModeSufficient\">textual</meta>",
          "<meta property=\"schema:accessibilityFeature\">structuralNavigation</meta>",
          "<meta property=\"schema:accessibilityFeature\">alternativeText</meta>",
          "<meta property=\"schema:accessibilityHazard\">none</meta>",
          "<meta property=\"schema:accessibilitySummary\">Книга-игра"})
        EXPECT_NE(opf.find(meta), std::string::npos) << meta;

    const auto plain = test::LoadedBook(BookXml("B", Chapter("a", "Text", "$$$END$$$", "Words.")));
    const std::string plainOpf = Unzip(BuildEpub(*plain))["OEBPS/content.opf"];
    EXPECT_EQ(plainOpf.find("visual"), std::string::npos) << plainOpf;
    EXPECT_EQ(plainOpf.find("alternativeText"), std::string::npos) << plainOpf;
    EXPECT_NE(plainOpf.find("<meta property=\"schema:accessibilitySummary\">A branching"),
              std::string::npos);
}

// Each link goes where the phone reader's step goes from that screen: the
// chapter it opens, the end of the book, or, where the reader shows "Нет
// такой главы", no link at all.
TEST(EpubContent, LinksGoWhereThePhoneReaderGoes) {
    for (const char* name : {"edges", "broken"}) {
        const auto book = LoadedFile(kPreviewBooks + "/" + name + "/book.xml");
        const Unzipped epub = Unzip(BuildEpub(*book));
        const PhoneReader reader(*book);
        int broken = 0;
        for (int k = 1; k <= book->TagCount; ++k) {
            const PhoneScreen screen = reader.Show(k);
            const std::string section =
                Section(epub["OEBPS/c" + std::to_string(k) + ".xhtml"], "c" + std::to_string(k));
            // One way on per choice, or Далее; a broken one is plain text.
            static const std::regex way("<a href=\"([^\"]*)\">|<span class=\"broken\">");
            std::vector<std::string> found;
            for (auto it = std::sregex_iterator(section.begin(), section.end(), way);
                 it != std::sregex_iterator(); ++it)
                found.push_back((*it)[1]);
            const std::size_t count = screen.Choices.empty() ? 1 : screen.Choices.size();
            ASSERT_EQ(found.size(), count) << name << " " << section;
            for (std::size_t c = 0; c < count; ++c) {
                const PhoneScreen to =
                    reader.Step(screen, screen.Choices.empty() ? -1 : static_cast<int>(c));
                std::string expected;
                if (to.Type == PhoneScreen::Kind::Chapter)
                    expected = "c" + std::to_string(to.Chapter) + ".xhtml";
                else if (to.Type == PhoneScreen::Kind::End)
                    expected = "end.xhtml";
                if (expected.empty()) ++broken;
                EXPECT_EQ(found[c], expected) << name << ": chapter " << k << ", way " << c;
            }
        }
        EXPECT_GT(broken, 0) << name;
        ExpectWellFormedAndLinked(epub, name);
    }
}

// Chapters no link leads to from the start are still reachable: a list out
// of sight at the end of the first document names them.
TEST(EpubContent, ChaptersNoLinkReachesAreListedOutOfSight) {
    const auto book = LoadedFile(kPreviewBooks + "/edges/book.xml");
    const Unzipped epub = Unzip(BuildEpub(*book));
    const std::string& doc = epub["OEBPS/c1.xhtml"];
    const auto list = doc.find("<div class=\"unreached\" hidden=\"hidden\">");
    ASSERT_NE(list, std::string::npos);
    // q\links and finale; the chapters q\links leads to are reached by it.
    EXPECT_EQ(Hrefs(doc.substr(list)), (std::vector<std::string>{"c2.xhtml", "c6.xhtml"}));
}

TEST(EpubContent, LanguageTitleAndTextEscaped) {
    const struct {
        const char* text;
        const char* language;
    } rows[] = {
        {"Вы просыпаетесь в лесу, road и forest.", "ru"},
        {"You wake up in the forest, у реки.", "en"},
        {"12345 !!!", "en"},
    };
    for (const auto& row : rows) {
        const auto book =
            test::LoadedBook(BookXml("B", Chapter("a", "Text", "$$$END$$$", row.text)));
        EXPECT_EQ(BookLanguage(*book), row.language) << row.text;
        const Unzipped epub = Unzip(BuildEpub(*book));
        EXPECT_NE(epub["OEBPS/content.opf"].find(std::string("<dc:language>") + row.language +
                                                 "</dc:language>"),
                  std::string::npos);
        EXPECT_NE(epub["OEBPS/c1.xhtml"].find(std::string("xml:lang=\"") + row.language + "\""),
                  std::string::npos);
    }

    // Markup characters in the title, a question's text and its captions,
    // and a control character XML has no place for (typed in the editor).
    const auto book = test::LoadedBook(BookXml(
        "Tom &amp; &quot;Jerry&quot; &lt;3",
        Chapter("a", "Question", "$$$END$$$", "") + Chapter("b", "Text", "$$$END$$$", "B")));
    book->Tags[1].Text =
        "If a < b && c > d\x01?\n\n\nNew paragraph.\n[[Go <on>->b]]\n[[\"Stop\"->$$$END$$$]]";
    const Unzipped epub = Unzip(BuildEpub(*book));
    const std::string section = Section(epub["OEBPS/c1.xhtml"], "c1");
    EXPECT_NE(section.find("<p>If a &lt; b &amp;&amp; c &gt; d?</p>\n<p>New paragraph.</p>"),
              std::string::npos)
        << section;
    EXPECT_NE(section.find("<a href=\"c2.xhtml\">Go &lt;on&gt;</a>"), std::string::npos) << section;
    EXPECT_NE(section.find("<a href=\"end.xhtml\">&quot;Stop&quot;</a>"), std::string::npos)
        << section;
    EXPECT_NE(
        epub["OEBPS/content.opf"].find("<dc:title>Tom &amp; &quot;Jerry&quot; &lt;3</dc:title>"),
        std::string::npos);
    ExpectWellFormedAndLinked(epub, "markup");
}

// A book of no chapters and no name still makes a valid book: its title
// page opens it.
TEST(EpubContent, ABookWithoutChaptersOpensOnItsTitle) {
    const auto book = test::LoadedBook(test::ReadBytes(XQ_UNTITLED_BOOK));
    ASSERT_EQ(book->TagCount, 0);
    const Unzipped epub = Unzip(BuildEpub(*book));
    EXPECT_NE(Section(epub["OEBPS/c1.xhtml"], "c1").find("<h1>Untitled</h1>"), std::string::npos);
    EXPECT_NE(epub["OEBPS/nav.xhtml"].find("<a href=\"c1.xhtml\">Start</a>"), std::string::npos);
    EXPECT_NE(epub["OEBPS/content.opf"].find("<spine>\n<itemref idref=\"c1\"/>\n</spine>"),
              std::string::npos);
    ExpectWellFormedAndLinked(epub, "untitled");
}

// The identifier is the same for the same book wherever its file lies, and
// two exports give the same bytes; another book has another.
TEST(EpubContent, SameBookSameIdentifierAndBytes) {
    const std::string bytes = BookXml("Same", Chapter("a", "Text", "$$$END$$$", "Text."));
    test::TempDir one, two;
    test::WriteBytes(one.File("book.xml"), bytes);
    ASSERT_TRUE(fs::create_directory(two.File("elsewhere")));
    test::WriteBytes(two.File("elsewhere/other.xml"), bytes);
    const auto first = LoadedFile(one.File("book.xml"));
    const auto second = LoadedFile(two.File("elsewhere/other.xml"));
    EXPECT_EQ(BuildEpub(*first), BuildEpub(*second));
    EXPECT_EQ(BuildEpub(*first), BuildEpub(*first));
    const std::string id = EpubIdentifier(*first);
    EXPECT_TRUE(std::regex_match(
        id,
        std::regex("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    EXPECT_NE(Unzip(BuildEpub(*first))["OEBPS/content.opf"].find("<dc:identifier id=\"book-id\">" +
                                                                 id + "</dc:identifier>"),
              std::string::npos);
    const auto other = test::LoadedBook(BookXml("Other", Chapter("a", "Text", "$$$END$$$", "T")));
    EXPECT_NE(EpubIdentifier(*other), id);
}

// A chain of 25 chapters, a question every tenth: one document for each,
// so that readers that lay pages out in columns never show two chapters
// on one screen; only the first in the reading order, so that paging on
// from the start shows no other chapter; the end screen after the last
// chapter in its document, where paging on reaches it.
TEST(EpubContent, EachChapterIsADocumentOfItsOwn) {
    std::string chapters;
    const int count = 25;
    for (int i = 1; i <= count; ++i) {
        const std::string next = i == count ? "$$$END$$$" : "ch" + std::to_string(i + 1);
        if (i % 10 == 0)
            chapters += Chapter("ch" + std::to_string(i), "Question", "$$$END$$$",
                                "Q" + std::to_string(i) + "\n[[On->" + next + "]]\n[[Back->ch1]]");
        else
            chapters += Chapter("ch" + std::to_string(i), "Text", next, "T" + std::to_string(i));
    }
    const auto book = test::LoadedBook(BookXml("Chain", chapters));
    const Unzipped epub = Unzip(BuildEpub(*book));
    const std::regex section("<section id=\"c([0-9]+)\"");
    std::string spine = "<spine>\n<itemref idref=\"c1\"/>\n";
    for (int k = 1; k <= count; ++k) {
        const std::string& doc = epub["OEBPS/c" + std::to_string(k) + ".xhtml"];
        std::vector<int> ids;
        for (auto it = std::sregex_iterator(doc.begin(), doc.end(), section);
             it != std::sregex_iterator(); ++it)
            ids.push_back(std::stoi((*it)[1]));
        EXPECT_EQ(ids, std::vector<int>{k});
        EXPECT_NE(doc.find("<h1>Chain</h1>"), std::string::npos) << k;
        EXPECT_EQ(doc.find("Конец книги.") != std::string::npos, k == count) << k;
        if (k > 1) spine += "<itemref idref=\"c" + std::to_string(k) + "\" linear=\"no\"/>\n";
    }
    EXPECT_FALSE(epub.Has("OEBPS/c" + std::to_string(count + 1) + ".xhtml"));
    EXPECT_NE(epub["OEBPS/c9.xhtml"].find("<a href=\"c10.xhtml\">Далее</a>"), std::string::npos);
    EXPECT_NE(epub["OEBPS/c10.xhtml"].find("<a href=\"c11.xhtml\">On</a>"), std::string::npos);
    EXPECT_NE(epub["OEBPS/c20.xhtml"].find("<a href=\"c1.xhtml\">Back</a>"), std::string::npos);
    const std::string& opf = epub["OEBPS/content.opf"];
    EXPECT_NE(opf.find(spine + "<itemref idref=\"end\" linear=\"no\"/>\n</spine>"),
              std::string::npos)
        << opf;
    ExpectWellFormedAndLinked(epub, "chain");
}

// Pictures: PNG and JPEG with their media types, one file however many
// chapters show it, a file of no picture type left out; no cover when the
// first chapter has no picture.
TEST(EpubContent, PicturesByTheirKind) {
    test::TempDir dir;
    ASSERT_TRUE(fs::create_directory(dir.File("pics")));
    const std::string png = test::PngBytes(2, 2);
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF-ish";
    test::WriteBytes(dir.File("pics/a.png"), png);
    test::WriteBytes(dir.File("pics/b.jpg"), jpeg);
    test::WriteBytes(dir.File("pics/c.png"), "not a picture");
    test::WriteBytes(
        dir.File("book.xml"),
        BookXml("P", Chapter("a", "Text", "b", "A") + Chapter("b", "Text", "c", "B", "b.jpg") +
                         Chapter("c", "Text", "d", "C", "a.png") +
                         Chapter("d", "Text", "e", "D", "c.png") +
                         Chapter("e", "Text", "$$$END$$$", "E", "b.jpg")));
    const auto book = LoadedFile(dir.File("book.xml"));
    const Unzipped epub = Unzip(BuildEpub(*book));
    const std::vector<std::string> pictures(epub.Names.end() - 2, epub.Names.end());
    EXPECT_EQ(pictures, (std::vector<std::string>{"OEBPS/images/p1.jpg", "OEBPS/images/p2.png"}));
    EXPECT_EQ(epub["OEBPS/images/p1.jpg"], jpeg);
    EXPECT_EQ(epub["OEBPS/images/p2.png"], png);
    EXPECT_EQ(epub.Method.at("OEBPS/images/p2.png"), ZIP_CM_STORE);
    const std::string& opf = epub["OEBPS/content.opf"];
    EXPECT_NE(opf.find("href=\"images/p1.jpg\" media-type=\"image/jpeg\"/>"), std::string::npos);
    EXPECT_NE(opf.find("href=\"images/p2.png\" media-type=\"image/png\"/>"), std::string::npos);
    EXPECT_EQ(opf.find("cover"), std::string::npos) << opf;
    EXPECT_NE(Section(epub["OEBPS/c5.xhtml"], "c5").find("images/p1.jpg"), std::string::npos);
    EXPECT_EQ(epub["OEBPS/c4.xhtml"].find("<img"), std::string::npos);
    ExpectWellFormedAndLinked(epub, "pictures");
}

// A picture the check calls an error (one epubcheck would call corrupt) or
// a link to a private file outside the book's folder is not in the EPUB.
TEST(EpubContent, PicturesEveryPublicationLeavesOutAreNotInside) {
    test::TempDir dir, elsewhere;
    ASSERT_TRUE(fs::create_directory(dir.File("pics")));
    test::WriteBytes(elsewhere.File("id"), "private");
    fs::create_symlink(elsewhere.File("id"), dir.File("pics/key.png"));
    test::WriteBytes(dir.File("pics/zero.png"), test::PngBytes(0, 16));
    test::WriteBytes(dir.File("pics/huge.png"), test::PngBytes(100000, 100000));
    test::WriteBytes(dir.File("pics/good.png"), test::PngBytes(2, 2));
    test::WriteBytes(
        dir.File("book.xml"),
        BookXml("P", Chapter("a", "Text", "b", "A", "key.png") +
                         Chapter("b", "Text", "c", "B", "zero.png") +
                         Chapter("c", "Text", "d", "C", "huge.png") +
                         Chapter("d", "Text", "$$$END$$$", "D", "good.png")));
    const auto book = LoadedFile(dir.File("book.xml"));
    const Unzipped epub = Unzip(BuildEpub(*book));
    EXPECT_EQ(epub.Names.back(), "OEBPS/images/p1.png");
    EXPECT_EQ(epub["OEBPS/images/p1.png"], test::PngBytes(2, 2));
    EXPECT_EQ(std::count_if(epub.Names.begin(), epub.Names.end(),
                            [](const std::string& n) { return n.find("images/") != n.npos; }),
              1);
    ExpectWellFormedAndLinked(epub, "pictures left out");
}

// WriteEpub replaces OUT whole, and refuses the book's own file and a
// read-only OUT before anything is built, leaving both as they were.
TEST(EpubWrite, ReplacesWholeOrRefusesLeavingFilesAsTheyWere) {
    test::TempDir dir;
    const std::string bytes = BookXml("W", Chapter("a", "Text", "$$$END$$$", "Text."));
    test::WriteBytes(dir.File("book.xml"), bytes);
    const auto book = LoadedFile(dir.File("book.xml"));

    test::WriteBytes(dir.File("old.epub"), "old");
    WriteEpub(*book, dir.File("old.epub"));
    EXPECT_EQ(test::ReadBytes(dir.File("old.epub")), BuildEpub(*book));

    ASSERT_EQ(::symlink(dir.File("book.xml").c_str(), dir.File("to-book.epub").c_str()), 0);
    test::WriteBytes(dir.File("read-only.epub"), "kept");
    ASSERT_EQ(::chmod(dir.File("read-only.epub").c_str(), 0444), 0);
    const struct {
        std::string out, reason;
    } rows[] = {
        {dir.File("book.xml"), "the same file as the input"},
        {dir.File("to-book.epub"), "the same file as the input"},
        {dir.File("read-only.epub"), "Permission denied"},
        {dir.File("no-such-folder/out.epub"), "No such file or directory"},
    };
    for (const auto& row : rows) {
        try {
            WriteEpub(*book, row.out);
            ADD_FAILURE() << row.out << " was written";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Reason(), row.reason) << row.out;
        }
    }
    EXPECT_EQ(test::ReadBytes(dir.File("book.xml")), bytes);
    EXPECT_EQ(test::ReadBytes(dir.File("read-only.epub")), "kept");
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 4u);  // nothing left beside them
}

test::RunResult RunCli(const std::string& args) {
    return test::RunCommand(std::string("'") + XQ_CLI + "' " + args);
}

// export chooses the form by OUT's extension, in any letter case; an EPUB
// OUT is refused as a Twee one is.
TEST(EpubCli, ExportChoosesTheFormByExtension) {
    test::TempDir dir;
    const std::string book = dir.File("book.xml");
    const std::string bookBytes = test::ReadBytes(kExampleBook);
    test::WriteBytes(book, bookBytes);
    for (const char* name : {"out.epub", "OUT.EPUB"}) {
        const test::RunResult r = RunCli("export '" + book + "' '" + dir.File(name) + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        // After the check's problems (the book's pictures were not copied).
        const std::string last = "Exported 6 chapters to " + dir.File(name) + "\n";
        EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), last.size())), last) << r.out;
        // Pictures it cannot carry are said to be left out.
        EXPECT_NE(r.out.find("Error: /road/river: Picture can't be read (No such file or directory)"),
                  std::string::npos) << r.out;
        EXPECT_EQ(test::ReadBytes(dir.File(name)), BuildEpub(*LoadedFile(book)));
    }
    const test::RunResult twee = RunCli("export '" + book + "' '" + dir.File("out.twee") + "'");
    EXPECT_EQ(twee.status, 0) << twee.err;
    EXPECT_EQ(test::ReadBytes(dir.File("out.twee")).rfind(":: StoryTitle\n", 0), 0u);

    ASSERT_EQ(::symlink(book.c_str(), dir.File("to-book.epub").c_str()), 0);
    test::WriteBytes(dir.File("read-only.epub"), "kept");
    ASSERT_EQ(::chmod(dir.File("read-only.epub").c_str(), 0444), 0);
    ASSERT_EQ(::mkdir(dir.File("folder.epub").c_str(), 0700), 0);
    const struct {
        std::string out, reason;
    } rows[] = {
        {dir.File("to-book.epub"), "the same file as the input"},
        {dir.File("read-only.epub"), "Permission denied"},
        {dir.File("folder.epub"), "not a regular file: folder"},
    };
    for (const auto& row : rows) {
        const test::RunResult r = RunCli("export '" + book + "' '" + row.out + "'");
        EXPECT_EQ(r.status, 1) << row.out;
        EXPECT_EQ(r.err, "xml2quillet-cli: " + row.out + ": " + row.reason + "\n");
        EXPECT_EQ(r.out, "");
    }
    // The check's problems come first, each a warning: the export goes on,
    // a broken link reaching the reader as the reader shows one.
    const test::RunResult broken = RunCli("export '" + kPreviewBooks + "/broken/book.xml' '" +
                                          dir.File("broken.html") + "'");
    EXPECT_EQ(broken.status, 0) << broken.err;
    EXPECT_EQ(broken.out,
              "Warning: /one: No ending can be reached from this chapter (a loop with no way out)\n"
              "Warning: /q: Choice link to a chapter that does not exist: нет\\такой\n"
              "Warning: /q: Choice link to a chapter that does not exist: BB\n"
              "Warning: /q: No ending can be reached from this chapter (a loop with no way out)\n"
              "Warning: /Aa: No reader can reach this chapter from the first one\n"
              "Warning: /last: Link markup the phone shows as plain text: [[ -> ]]\n"
              "Warning: /last: No reader can reach this chapter from the first one\n"
              "Exported 4 chapters to " +
                  dir.File("broken.html") + "\n");

    const test::RunResult ifid = RunCli("export --ifid 5F1C7E3A-8D0B-4C4E-9E59-6A8D9B3F2C10 '" +
                                        book + "' '" + dir.File("new.epub") + "'");
    EXPECT_EQ(ifid.status, 2);
    EXPECT_EQ(ifid.err.rfind("xml2quillet-cli: --ifid is for a Twee OUT only\n", 0), 0u)
        << ifid.err;
    EXPECT_FALSE(FileExists(dir.File("new.epub")));
    EXPECT_EQ(test::ReadBytes(book), bookBytes);
    EXPECT_EQ(test::ReadBytes(dir.File("read-only.epub")), "kept");
}

}  // namespace
}  // namespace xq
