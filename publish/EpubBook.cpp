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
    "section { page-break-before: always; break-before: page; }\n"
    "section.first { page-break-before: auto; break-before: auto; }\n"
    "div.picture { text-align: center; margin: 0.5em 0; }\n"
    "div.picture img { max-width: 100%; }\n"
    "ul.choices { list-style: none; padding-left: 0; }\n"
    "ul.choices li { margin: 0.6em 0; }\n"
    "p.next { margin-top: 1.2em; }\n"
    "span.broken { color: #777; }\n"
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

// A caption as the author wrote it: the phone's line breaks of a listed
// caption fall at blanks, so a blank again.
std::string OneLine(std::string caption) {
    for (char& c : caption)
        if (c == '\n') c = ' ';
    return caption;
}

int DocumentOf(int index) { return (index - 1) / kSectionsPerDocument + 1; }

std::string DocumentName(int document) { return "doc" + std::to_string(document) + ".xhtml"; }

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

// The whole book as the files of OEBPS, the sections first.
class EpubWriter {
public:
    explicit EpubWriter(const TBook& book)
        : book_(book),
          reader_(book),
          ways_(book),
          title_(MarkupText(Cp1251ToUtf8(book.ProjectName))),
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
            entries.push_back(
                {kFolder + DocumentName(static_cast<int>(d) + 1), std::move(documents[d]), false});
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
        for (int first = 1; first <= count; first += kSectionsPerDocument) {
            std::string out = DocumentStart(title_, language_);
            out.reserve(static_cast<std::size_t>(kSectionsPerDocument) * 1600);
            const int last = std::min(count, first + kSectionsPerDocument - 1);
            for (int k = first; k <= last; ++k) AppendSection(out, k);
            documents.push_back(std::move(out));
        }
        // A book without chapters opens on its title.
        if (count == 0)
            documents.push_back(DocumentStart(title_, language_) +
                                "<section id=\"c1\" class=\"first\">\n<h1>" + title_ +
                                "</h1>\n</section>\n");
        FindUnreached();
        AppendUnreached(documents.front());
        for (std::string& document : documents) document += kDocumentEnd;
        return documents;
    }

    // The href of a way from a section of document `from`; empty for none.
    std::string Href(const Way& way, int from) {
        switch (way.Type) {
            case Way::Kind::Chapter: {
                const std::string anchor = "#c" + std::to_string(way.Chapter);
                return DocumentOf(way.Chapter) == from
                           ? anchor
                           : DocumentName(DocumentOf(way.Chapter)) + anchor;
            }
            case Way::Kind::End:
                endReached_ = true;
                return std::string(kEndDocument) + "#end";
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

    void AppendSection(std::string& out, int k) {
        const PhoneScreen screen = reader_.Show(k);
        const int document = DocumentOf(k);
        std::vector<Way> ways = WaysOn(ways_, screen);
        out += "<section id=\"c" + std::to_string(k) + "\"" + (k == 1 ? " class=\"first\"" : "") +
               ">\n";
        if (!screen.Picture.empty() && !leftOut_.count(screen.Picture)) {
            const std::string name = pictures_.Add(screen.Picture);
            if (!name.empty()) {
                if (k == 1) cover_ = name;
                out += "<div class=\"picture\"><img src=\"" + name + "\" alt=\"\"/></div>\n";
            }
        }
        AppendParagraphs(out, screen.Text);
        if (screen.Choices.empty()) {
            out += "<p class=\"next\">";
            AppendLink(out, Href(ways[0], document), kCommandNext);
            out += "</p>\n";
        } else {
            out += "<ul class=\"choices\">\n";
            for (std::size_t c = 0; c < screen.Choices.size(); ++c) {
                out += "<li>";
                AppendLink(out, Href(ways[c], document), OneLine(screen.Choices[c]));
                out += "</li>\n";
            }
            out += "</ul>\n";
        }
        out += "</section>\n";
        waysOn_[static_cast<std::size_t>(k)] = std::move(ways);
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
    // order, whose links lead to all the others.  The navigation document
    // lists them out of sight, so that every section is reachable.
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
    // first document: every section is reachable by a link, and the story
    // is not spoilt.
    void AppendUnreached(std::string& out) const {
        if (unreached_.empty()) return;
        out += "<div class=\"unreached\" hidden=\"hidden\">\n<ul>\n";
        for (int k : unreached_) {
            out += "<li><a href=\"" + SectionHref(k) + "\">";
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
            "</dc:title>\n<dc:language>" + language_ +
            "</dc:language>\n<meta property=\"dcterms:modified\">" + kModified + "</meta>\n";
        if (!cover_.empty()) out += "<meta name=\"cover\" content=\"cover\"/>\n";
        out +=
            "</metadata>\n<manifest>\n"
            "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
            "properties=\"nav\"/>\n"
            "<item id=\"css\" href=\"book.css\" media-type=\"text/css\"/>\n";
        for (std::size_t d = 1; d <= documents; ++d)
            out += "<item id=\"doc" + std::to_string(d) + "\" href=\"" +
                   DocumentName(static_cast<int>(d)) +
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
        // The first document opens the book; the others are reached by the
        // links of its sections, never read straight through.
        out += "</manifest>\n<spine>\n";
        for (std::size_t d = 1; d <= documents; ++d)
            out += "<itemref idref=\"doc" + std::to_string(d) + "\"" +
                   (d == 1 ? "" : " linear=\"no\"") + "/>\n";
        if (endReached_) out += "<itemref idref=\"end\" linear=\"no\"/>\n";
        out += "</spine>\n</package>\n";
        return out;
    }

    std::string Navigation() const {
        const bool russian = language_ == "ru";
        std::string out = DocumentStart(title_, language_);
        out += "<nav epub:type=\"toc\" id=\"toc\">\n<h1>" + title_ + "</h1>\n<ol>\n";
        out += "<li><a href=\"" + SectionHref(1) + "\">" + (russian ? "Начало" : "Start") +
               "</a></li>\n";
        out += "</ol>\n</nav>\n";
        out +=
            "<nav epub:type=\"landmarks\" hidden=\"hidden\">\n<ol>\n"
            "<li><a epub:type=\"bodymatter\" href=\"" +
            SectionHref(1) + "\">" + (russian ? "Начало" : "Start") + "</a></li>\n</ol>\n</nav>\n";
        out += kDocumentEnd;
        return out;
    }

    std::string EndDocument() const {
        const PhoneScreen end = reader_.EndScreen();
        std::string out = DocumentStart(title_, language_);
        out += "<section id=\"end\" class=\"first\">\n";
        AppendParagraphs(out, end.Text);
        out += "<p class=\"next\">";
        AppendLink(out, SectionHref(1), kCommandRestart);
        out += "</p>\n";
        out += "</section>\n";
        out += kDocumentEnd;
        return out;
    }

    const TBook& book_;
    PhoneReader reader_;
    Ways ways_;
    std::string title_;  // escaped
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

std::string SectionHref(int index) {
    return DocumentName(DocumentOf(index)) + "#c" + std::to_string(index);
}

}  // namespace xq
