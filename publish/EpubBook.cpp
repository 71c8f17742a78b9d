#include "publish/EpubBook.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "interop/TweeExport.h"
#include "model/ChapterIds.h"
#include "packager/PublishedSources.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "preview/PhoneScreen.h"
#include "publish/MarkupText.h"
#include "publish/PublishedWords.h"

namespace xq {
namespace {

constexpr const char* kFolder = "OEBPS/";
constexpr const char* kEndDocument = "end.xhtml";
// Fixed, so that the same book gives the same file on every export.
constexpr const char* kModified = "2000-01-01T00:00:00Z";
// A picture larger than this is no phone picture; it is refused, not read.
constexpr std::uint64_t kMaxPictureBytes = 64u << 20;

const char* const kStyle =
    "body { margin: 0 1em; }\n"
    "h1 { font-size: 1em; font-weight: normal; text-align: center; letter-spacing: 0.05em;\n"
    "     margin: 0.5em 0 1em; padding-bottom: 0.3em; border-bottom: 1px solid #999; }\n"
    "div.picture { text-align: center; margin: 0.5em 0; }\n"
    "div.picture img { max-width: 100%; }\n"
    "ul.choices { list-style: none; padding-left: 0; }\n"
    "ul.choices li { margin: 0.6em 0; }\n"
    "p.next { margin-top: 1.2em; }\n"
    "span.broken { color: #595959; }\n"
    "div.end { page-break-before: always; break-before: page; margin-top: 2em;\n"
    "          padding-top: 1em; border-top: 1px solid #999; }\n"
    "div.unreached { display: none; }\n";

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The shown text as paragraphs: blank lines part them, a single line break
// stays one.
void AppendParagraphs(std::string& out, std::string_view text) {
    bool open = false;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (IsBlankLine(line)) {
            if (open) out += "</p>\n";
            open = false;
        } else {
            out += open ? "<br/>" : "<p>";
            AppendMarkupText(out, line);
            open = true;
        }
        start = end + 1;
    }
    if (open) out += "</p>\n";
}


// Where a choice or a next link leads, by the reader's rule (PhoneReader::
// Step): the chapter the id names, else the end of the book when it is the
// end marker, else nowhere.
struct Way {
    enum class Kind { Chapter, End, Nowhere };
    Kind Type = Kind::Nowhere;
    int Chapter = 0;
};

class Ways {
public:
    explicit Ways(const TBook& book) {
        index_.reserve(static_cast<std::size_t>(book.TagCount) * 2);
        // The first chapter of an id is the one the reader finds.
        for (int k = 1; k <= book.TagCount; ++k) index_.emplace(book.Tags[k].Id, k);
    }
    Way To(const std::string& id) const {
        const auto found = index_.find(id);
        if (found != index_.end()) return {Way::Kind::Chapter, found->second};
        if (IsEndMarker(id)) return {Way::Kind::End, 0};
        return {};
    }

private:
    std::unordered_map<std::string, int> index_;
};

// The ways on from a chapter's screen: one per choice, or the next link.
std::vector<Way> WaysOn(const Ways& ways, const PhoneScreen& screen) {
    std::vector<Way> out;
    if (screen.Choices.empty()) {
        out.push_back(ways.To(screen.Next));
    } else {
        for (const std::string& target : screen.Targets) out.push_back(ways.To(StoredId(target)));
    }
    return out;
}

std::string MediaTypeOf(std::string_view bytes) {
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "image/png";
    if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return "image/jpeg";
    if (bytes.substr(0, 4) == "GIF8") return "image/gif";
    return {};
}

std::string ExtensionOf(const std::string& mediaType) {
    if (mediaType == "image/png") return ".png";
    if (mediaType == "image/jpeg") return ".jpg";
    return ".gif";
}

// The pictures the sections show, each file once, named by its order.
class Pictures {
public:
    struct Picture {
        std::string Name;  // inside OEBPS
        std::string MediaType;
        std::string Bytes;
    };

    // The picture's name inside OEBPS; empty for a file of no picture type
    // an EPUB reader shows, which is left out as the phone would fail on it.
    std::string Add(const std::string& path) {
        const auto known = names_.find(path);
        if (known != names_.end()) return known->second;
        std::string bytes = ReadRegularFile(path, kMaxPictureBytes);
        std::string type = MediaTypeOf(bytes);
        std::string name;
        if (!type.empty()) {
            name = "images/p" + std::to_string(list_.size() + 1) + ExtensionOf(type);
            list_.push_back({name, std::move(type), std::move(bytes)});
        }
        names_.emplace(path, name);
        return name;
    }
    std::vector<Picture>& List() { return list_; }
    const std::vector<Picture>& List() const { return list_; }

private:
    std::map<std::string, std::string> names_;
    std::vector<Picture> list_;
};

std::string DocumentStart(const std::string& title, const std::string& language) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\"" +
           language + "\" lang=\"" + language + "\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>" +
           title + "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"book.css\"/>\n" +
           "</head>\n<body>\n";
}

constexpr const char* kDocumentEnd = "</body>\n</html>\n";

// What a reader who cannot see the pages is told about the book.
const char* AccessibilitySummary(bool russian) {
    return russian ? "Книга-игра: каждая глава на своей странице, выбор ведёт ссылкой к своей "
                     "главе. Картинки только иллюстрируют текст."
                   : "A branching story book: each chapter on its own page, each choice a link "
                     "to its chapter. Pictures only illustrate the text.";
}

// The whole book as the files of OEBPS, the chapters' documents first.
class EpubWriter {
public:
    explicit EpubWriter(const TBook& book)
        : book_(book),
          reader_(book),
          ways_(book),
          title_(MarkupText(Cp1251ToUtf8(book.ProjectName))),
          author_(MarkupText(Cp1251ToUtf8(book.Author))),
          language_(BookLanguage(book)) {
        if (IsBlankLine(title_)) title_ = "Untitled";
    }

    std::vector<EpubEntry> Entries() {
        std::vector<std::string> documents = Documents();
        std::vector<EpubEntry> entries;
        entries.push_back({"mimetype", "application/epub+zip", true});
        entries.push_back({"META-INF/container.xml", Container(), false});
        entries.push_back(
            {std::string(kFolder) + "content.opf", PackageDocument(documents.size()), false});
        entries.push_back({std::string(kFolder) + "nav.xhtml", Navigation(), false});
        for (std::size_t d = 0; d < documents.size(); ++d)
            entries.push_back({kFolder + ChapterDocumentName(static_cast<int>(d) + 1),
                               std::move(documents[d]), false});
        if (endReached_)
            entries.push_back({std::string(kFolder) + kEndDocument, EndDocument(), false});
        entries.push_back({std::string(kFolder) + "book.css", kStyle, false});
        // Pictures are compressed already.
        for (Pictures::Picture& picture : pictures_.List())
            entries.push_back({kFolder + picture.Name, std::move(picture.Bytes), true});
        return entries;
    }

private:
    std::vector<std::string> Documents() {
        const int count = book_.TagCount;
        reached_.assign(static_cast<std::size_t>(count) + 1, false);
        waysOn_.resize(static_cast<std::size_t>(count) + 1);
        std::vector<std::string> documents;
        documents.reserve(static_cast<std::size_t>(count));
        for (int k = 1; k <= count; ++k) documents.push_back(ChapterDocument(k));
        // A book without chapters opens on its title.
        if (count == 0)
            documents.push_back(DocumentStart(title_, language_) + "<section id=\"c1\">\n<h1>" +
                                title_ + "</h1>\n</section>\n");
        FindUnreached();
        AppendUnreached(documents.front());
        for (std::string& document : documents) document += kDocumentEnd;
        return documents;
    }

    // The href of a way; empty for none.
    std::string Href(const Way& way) {
        switch (way.Type) {
            case Way::Kind::Chapter:
                return ChapterDocumentName(way.Chapter);
            case Way::Kind::End:
                endReached_ = true;
                return kEndDocument;
            case Way::Kind::Nowhere:
                break;
        }
        return {};
    }

    static void AppendLink(std::string& out, const std::string& href, const std::string& caption) {
        if (href.empty()) {
            out += "<span class=\"broken\">";
            AppendMarkupText(out, caption);
            out += "</span>";
        } else {
            out += "<a href=\"" + href + "\">";
            AppendMarkupText(out, caption);
            out += "</a>";
        }
    }

    // The heading every screen shows, as the phone shows the book's name.
    void AppendHeading(std::string& out) const { out += "<h1>" + title_ + "</h1>\n"; }

    // The end screen's text and its way back to the start.
    void AppendEndScreen(std::string& out) const {
        AppendParagraphs(out, reader_.EndScreen().Text);
        out += "<p class=\"next\">";
        AppendLink(out, ChapterDocumentName(1), kCommandRestart);
        out += "</p>\n";
    }

    std::string ChapterDocument(int k) {
        const PhoneScreen screen = reader_.Show(k);
        std::vector<Way> ways = WaysOn(ways_, screen);
        std::string out = DocumentStart(title_, language_);
        out.reserve(2048);
        out += "<section id=\"c" + std::to_string(k) + "\">\n";
        AppendHeading(out);
        if (!screen.Picture.empty() && !leftOut_.count(screen.Picture)) {
            const std::string name = pictures_.Add(screen.Picture);
            if (!name.empty()) {
                if (k == 1) cover_ = name;
                out += "<div class=\"picture\"><img src=\"" + name + "\" alt=\"" + kPictureWord +
                       "\"/></div>\n";
            }
        }
        AppendParagraphs(out, screen.Text);
        if (screen.Choices.empty()) {
            out += "<p class=\"next\">";
            AppendLink(out, Href(ways[0]), kCommandNext);
            out += "</p>\n";
        } else {
            out += "<ul class=\"choices\">\n";
            for (std::size_t c = 0; c < screen.Choices.size(); ++c) {
                out += "<li>";
                AppendLink(out, Href(ways[c]), CaptionOnOneLine(screen.Choices[c]));
                out += "</li>\n";
            }
            out += "</ul>\n";
        }
        out += "</section>\n";
        // Readers page on within a document only (the others are outside
        // the reading order): the end follows the chapter that ends the book.
        if (screen.Choices.empty() && ways[0].Type == Way::Kind::End) {
            out += "<div class=\"end\">\n";
            AppendEndScreen(out);
            out += "</div>\n";
        }
        waysOn_[static_cast<std::size_t>(k)] = std::move(ways);
        return out;
    }

    // Marks every chapter the links lead to from `start`.
    void Reach(int start) {
        std::vector<int> stack{start};
        reached_[static_cast<std::size_t>(start)] = true;
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            for (const Way& way : waysOn_[static_cast<std::size_t>(k)]) {
                if (way.Type != Way::Kind::Chapter ||
                    reached_[static_cast<std::size_t>(way.Chapter)])
                    continue;
                reached_[static_cast<std::size_t>(way.Chapter)] = true;
                stack.push_back(way.Chapter);
            }
        }
    }

    // The chapters no link leads to from the start: the fewest, in book
    // order, whose links lead to all the others.
    void FindUnreached() {
        if (book_.TagCount == 0) return;
        Reach(1);
        for (int k = 2; k <= book_.TagCount; ++k) {
            if (reached_[static_cast<std::size_t>(k)]) continue;
            unreached_.push_back(k);
            Reach(k);
        }
    }

    // Chapters no link leads to, listed out of sight at the end of the
    // first document: every document is reachable by a link, and the story
    // is not spoilt.
    void AppendUnreached(std::string& out) const {
        if (unreached_.empty()) return;
        out += "<div class=\"unreached\" hidden=\"hidden\">\n<ul>\n";
        for (int k : unreached_) {
            out += "<li><a href=\"" + ChapterDocumentName(k) + "\">";
            AppendMarkupText(out, Cp1251ToUtf8(WrittenId(book_.Tags[k].Id)));
            out += "</a></li>\n";
        }
        out += "</ul>\n</div>\n";
    }

    std::string Container() const {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<container version=\"1.0\" "
               "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
               "<rootfiles>\n"
               "<rootfile full-path=\"OEBPS/content.opf\" "
               "media-type=\"application/oebps-package+xml\"/>\n"
               "</rootfiles>\n"
               "</container>\n";
    }

    // What the book offers a reader who cannot see it, in the terms of the
    // EPUB accessibility metadata.
    std::string AccessibilityMetadata() const {
        auto meta = [](const char* property, const std::string& value) {
            return std::string("<meta property=\"schema:") + property + "\">" + value + "</meta>\n";
        };
        std::string out = meta("accessMode", "textual");
        if (!pictures_.List().empty()) out += meta("accessMode", "visual");
        // The pictures illustrate; the text tells the whole story.
        out += meta("accessModeSufficient", "textual");
        out += meta("accessibilityFeature", "structuralNavigation");
        out += meta("accessibilityFeature", "tableOfContents");
        out += meta("accessibilityFeature", "readingOrder");
        if (!pictures_.List().empty()) out += meta("accessibilityFeature", "alternativeText");
        out += meta("accessibilityHazard", "none");
        out += meta("accessibilitySummary", AccessibilitySummary(language_ == "ru"));
        return out;
    }

    std::string PackageDocument(std::size_t documents) const {
        std::string out =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
            "unique-identifier=\"book-id\" xml:lang=\"" +
            language_ +
            "\">\n"
            "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
            "<dc:identifier id=\"book-id\">" +
            EpubIdentifier(book_) + "</dc:identifier>\n<dc:title>" + title_ +
            "</dc:title>\n<dc:language>" + language_ + "</dc:language>\n";
        if (!IsBlankLine(author_)) out += "<dc:creator>" + author_ + "</dc:creator>\n";
        out += std::string("<meta property=\"dcterms:modified\">") + kModified + "</meta>\n";
        out += AccessibilityMetadata();
        if (!cover_.empty()) out += "<meta name=\"cover\" content=\"cover\"/>\n";
        out +=
            "</metadata>\n<manifest>\n"
            "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
            "properties=\"nav\"/>\n"
            "<item id=\"css\" href=\"book.css\" media-type=\"text/css\"/>\n";
        for (std::size_t d = 1; d <= documents; ++d)
            out += "<item id=\"c" + std::to_string(d) + "\" href=\"" +
                   ChapterDocumentName(static_cast<int>(d)) +
                   "\" media-type=\"application/xhtml+xml\"/>\n";
        if (endReached_)
            out += std::string("<item id=\"end\" href=\"") + kEndDocument +
                   "\" media-type=\"application/xhtml+xml\"/>\n";
        int number = 0;
        for (const Pictures::Picture& picture : pictures_.List()) {
            const bool cover = picture.Name == cover_;
            out += "<item id=\"" +
                   (cover ? std::string("cover") : "img" + std::to_string(++number)) +
                   "\" href=\"" + picture.Name + "\" media-type=\"" + picture.MediaType + "\"" +
                   (cover ? " properties=\"cover-image\"" : "") + "/>\n";
        }
        // The first chapter opens the book; the others are reached by the
        // links of their screens, never read straight through.
        out += "</manifest>\n<spine>\n";
        for (std::size_t d = 1; d <= documents; ++d)
            out += "<itemref idref=\"c" + std::to_string(d) + "\"" +
                   (d == 1 ? "" : " linear=\"no\"") + "/>\n";
        if (endReached_) out += "<itemref idref=\"end\" linear=\"no\"/>\n";
        out += "</spine>\n</package>\n";
        return out;
    }

    std::string Navigation() const {
        const char* start = language_ == "ru" ? "Начало" : "Start";
        std::string out = DocumentStart(title_, language_);
        out += "<nav epub:type=\"toc\" role=\"doc-toc\" id=\"toc\">\n<h1>" + title_ +
               "</h1>\n<ol>\n<li><a href=\"" + ChapterDocumentName(1) + "\">" + start +
               "</a></li>\n</ol>\n</nav>\n";
        out += "<nav epub:type=\"landmarks\" hidden=\"hidden\">\n<ol>\n"
               "<li><a epub:type=\"bodymatter\" href=\"" +
               ChapterDocumentName(1) + "\">" + start + "</a></li>\n</ol>\n</nav>\n";
        out += kDocumentEnd;
        return out;
    }

    std::string EndDocument() const {
        std::string out = DocumentStart(title_, language_);
        out += "<section id=\"end\">\n";
        AppendHeading(out);
        AppendEndScreen(out);
        out += "</section>\n";
        out += kDocumentEnd;
        return out;
    }

    const TBook& book_;
    PhoneReader reader_;
    Ways ways_;
    std::string title_;   // escaped
    std::string author_;  // escaped
    std::string language_;
    Pictures pictures_;
    // Pictures every publication leaves out; the export lists them.
    const std::unordered_set<std::string> leftOut_ = LeftOutPaths(book_);
    std::string cover_;
    bool endReached_ = false;
    std::vector<std::vector<Way>> waysOn_;
    std::vector<bool> reached_;
    std::vector<int> unreached_;
};

bool IsCyrillicLetter(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }

}  // namespace

std::vector<EpubEntry> EpubEntries(const TBook& book) { return EpubWriter(book).Entries(); }

std::string BookLanguage(const TBook& book) {
    std::size_t cyrillic = 0, latin = 0;
    for (int k = 1; k <= book.TagCount; ++k) {
        for (char c : book.Tags[k].Text) {
            const auto byte = static_cast<unsigned char>(c);
            if (IsCyrillicLetter(byte))
                ++cyrillic;
            else if (std::isalpha(byte))
                ++latin;
        }
    }
    return cyrillic > latin ? "ru" : "en";
}

std::string EpubIdentifier(const TBook& book) {
    std::string uuid = StoryIfid(book);
    for (char& c : uuid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "urn:uuid:" + uuid;
}

std::string ChapterDocumentName(int index) { return "c" + std::to_string(index) + ".xhtml"; }

}  // namespace xq
