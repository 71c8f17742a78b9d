#include "interop/StoryImport.h"

#include <libxml/parserInternals.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "check/ChoiceLinks.h"
#include "interop/StoryCode.h"
#include "interop/TwineStory.h"
#include "model/Book.h"
#include "model/ChapterIds.h"
#include "model/ProjectRules.h"
#include "packager/PackagePaths.h"
#include "packager/PackagePlan.h"
#include "packager/PackagingRun.h"
#include "platform/Encoding.h"
#include "model/BookLanguage.h"
#include "project/Loader.h"
#include "project/ProjectFile.h"

namespace xq {
namespace {

// The length of the UTF-8 sequence starting at s[i]; 1 for a stray byte.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

constexpr const char* kBrokenLink = "link to a passage that does not exist: ";

// What an exported text chapter's final link says.
constexpr const char* kNextCaption = "Далее";  // UTF-8, as the story text is

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// One folder or file name of an id, with the characters the package holds.
std::string MapSegment(std::string_view segment, std::vector<std::string>& changes) {
    std::string out;
    for (std::size_t i = 0; i < segment.size();) {
        const std::size_t n = SequenceLength(segment, i);
        const std::string_view ch = segment.substr(i, n);
        i += n;
        const unsigned char first = static_cast<unsigned char>(ch[0]);
        if (n == 1 && (first < 0x20 || first == 0x7F)) {
            changes.push_back("a control character became \"_\"");
            out += '_';
        } else if (ch == "?") {
            changes.push_back("\"?\" became \"_\"");
            out += '_';
        } else if (std::size_t lost = 0;
                   (Utf8ToCp1251(ch, lost), lost > 0) || (n == 1 && first >= 0x80)) {
            changes.push_back("\"" + std::string(ch) +
                              "\" has no Windows-1251 form and became \"_\"");
            out += '_';
        } else {
            out += ch;
        }
    }
    if (out == "." || out == "..") {
        changes.push_back("a folder named \"" + out + "\" had its dots replaced");
        out.assign(out.size(), '_');
    }
    return out;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Text made fit for the project file: Windows-1251, no control characters
// XML cannot hold.
std::string TextForBook(const std::string& utf8, const std::string& what,
                        std::vector<std::string>& changes) {
    std::string clean;
    int controls = 0;
    for (char c : utf8) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F) {
            ++controls;
            clean += ' ';
        } else {
            clean += c;
        }
    }
    if (controls > 0)
        changes.push_back(std::to_string(controls) + " control character(s) of the " + what +
                          " became spaces");
    std::size_t lost = 0;
    std::string cp = Utf8ToCp1251(clean, lost);
    if (lost > 0)
        changes.push_back(std::to_string(lost) + " character(s) of the " + what +
                          " without a Windows-1251 form became \"?\"");
    return cp;
}

std::string XmlText(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() + 16);
    for (char c : cp1251) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':  // only "]]>" is barred from text; links end in "]]"
                out += out.size() >= 2 && out.compare(out.size() - 2, 2, "]]") == 0 ? "&gt;" : ">";
                break;
            default:
                out += c;
        }
    }
    return Cp1251ToUtf8(out);
}

std::string XmlAttr(std::string_view cp1251) { return Cp1251ToUtf8(EscapeAttributeValue(cp1251)); }

// The story's name as the book's title: any script, but only well-formed
// UTF-8 and no control characters, which no attribute keeps.
std::string TitleForBook(std::string_view title) {
    std::string out;
    for (std::size_t at = 0; at < title.size();) {
        const std::size_t length = Utf8SequenceLength(title, at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (length > 1 || static_cast<unsigned char>(title[at]) >= 0x20)
            out.append(title, at, length);
        else
            out += ' ';
        at += length;
    }
    return out;
}

std::string ProjectNameFor(const std::string& title, std::vector<std::string>& changes) {
    std::string name;
    for (char c : title) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (IsValidProjectName(std::string(1, c)))
            name += c;
        else if (c == ' ' || c == '.')
            name += '_';
        else if (u >= 0x80 && (u & 0xC0) == 0x80)
            continue;  // one "_" per character
        else
            name += '_';
    }
    if (name.empty()) name = "Story";
    if (title.empty())
        changes.push_back("the story has no name; the project is named " + Quoted(name));
    else if (name != title)
        changes.push_back("the story's name " + Quoted(title) + " became the project name " +
                          Quoted(name));
    return name;
}

bool IsBlankText(std::string_view s) {
    return s.find_first_not_of(" \t\n") == std::string_view::npos;
}

std::string TrimmedCopy(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const std::size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e + 1 - b));
}

// The name of the package file a chapter's id or picture (table form)
// becomes, in the form the packaging run compares.
std::string PackageFileName(const std::string& tableForm) {
    return WithoutDotSegments(ArchiveEntryName(tableForm));
}

// The packaging run's refusals of a chapter id, asked of the chapters
// placed so far and of every picture.  Names are indexed by file and by
// folder, so that each question hands the run's rule only the few
// chapters and pictures the id could clash with: the same file, one of its
// folders, or a file inside it.
class PackageIds {
public:
    PackageIds(const std::string& projectName, std::vector<std::string> templateEntries)
        : templateEntries_(std::move(templateEntries)) {
        scratch_.ProjectName = projectName;
    }

    void AddPicture(const std::string& tableForm) { Add({"", tableForm}, tableForm); }
    void AddChapter(const std::string& tableForm) { Add({tableForm, ""}, tableForm); }

    std::optional<Refusal> RefusalOf(const std::string& tableForm) {
        const std::string name = PackageFileName(tableForm);
        std::vector<const Named*> near;
        const auto look = [&](const std::unordered_map<std::string, Named>& index,
                              const std::string& key) {
            if (auto it = index.find(key); it != index.end()) near.push_back(&it->second);
        };
        look(files_, name);
        look(inside_, name);
        for (std::size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1))
            look(files_, name.substr(0, slash));
        scratch_.TagCount = static_cast<int>(near.size());
        for (std::size_t k = 0; k < near.size(); ++k) {
            scratch_.Tags[k + 1].Id = near[k]->Id;
            scratch_.Tags[k + 1].Splash = near[k]->Splash;
        }
        return ChapterIdRefusal(scratch_, tableForm, 0, templateEntries_);
    }

private:
    struct Named {
        std::string Id, Splash;  // a chapter, or a picture (no id)
    };

    void Add(const Named& named, const std::string& tableForm) {
        const std::string name = PackageFileName(tableForm);
        if (name.empty()) return;  // no picture
        files_.emplace(name, named);
        for (std::size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1))
            inside_.emplace(name.substr(0, slash), named);
    }

    std::vector<std::string> templateEntries_;
    std::unordered_map<std::string, Named> files_;   // file name -> the first with it
    std::unordered_map<std::string, Named> inside_;  // folder -> the first file inside it
    TBook scratch_;
};

std::size_t FolderDepth(const std::string& written) {
    return static_cast<std::size_t>(std::count(written.begin(), written.end(), '/'));
}

std::string Flattened(std::string id) {
    std::replace(id.begin(), id.end(), '/', '_');
    return id;
}

class Mapper {
public:
    Mapper(RawStory& story, const std::vector<std::string>& templateEntries)
        : story_(story), templateEntries_(templateEntries) {}

    ImportedStory Run();

private:
    void AssignIds();
    // The id (written form, Windows-1251) given to a passage's name: the
    // first free one of the name, the name with " (2)", " (3)", ... and,
    // where the package refuses all of those, the same with its folders
    // flattened.  What changed is told in changes.
    std::string PlaceId(const std::string& name, PackageIds& package,
                        std::vector<std::string>& changes);
    // The id a link target leads to (Windows-1251): a passage's, the end
    // marker, or nothing when the story has no such passage.
    std::optional<std::string> Resolve(const std::string& target) const;
    // The written form of a link target (Windows-1251).
    std::string TargetFor(const std::string& target) const;
    void Chapter(const RawPassage& passage, std::size_t index, std::string& xml);
    void Lose(const std::string& passage, std::vector<std::string>& changes) {
        for (std::string& c : changes) out_.Losses.push_back({passage, std::move(c)});
        changes.clear();
    }

    RawStory& story_;
    const std::vector<std::string>& templateEntries_;
    ImportedStory out_;
    std::vector<std::string> written_;  // each passage's id, written form (Windows-1251)
    std::unordered_map<std::string, std::size_t> byName_;  // story name -> passage
    std::unordered_map<std::string, std::size_t> byId_;    // table form -> passage
};

void Mapper::AssignIds() {
    const std::size_t n = story_.Passages.size();
    std::vector<MappedName> mapped(n);
    written_.assign(n, {});
    PackageIds package(out_.Name, templateEntries_);
    for (std::size_t i = 0; i < n; ++i) {
        const RawPassage& passage = story_.Passages[i];
        // An exported chapter whose id Twee keeps for itself names it by "id".
        const auto hint = passage.Metadata.find("id");
        mapped[i] = PassageId(hint != passage.Metadata.end() ? hint->second : passage.Name);
        byName_.emplace(passage.Name, i);
        if (auto splash = passage.Metadata.find("splash"); splash != passage.Metadata.end())
            package.AddPicture(StoredId(Utf8ToCp1251(splash->second)));
    }
    // Deeper ids are placed first, so that of a file and a folder of the
    // same name the file is renamed, which a suffix mends; at each depth
    // names that needed no change keep them before changed ones are placed.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::size_t da = FolderDepth(mapped[a].Written), db = FolderDepth(mapped[b].Written);
        if (da != db) return da > db;
        return mapped[a].Changes.empty() && !mapped[b].Changes.empty();
    });
    for (std::size_t i : order) {
        written_[i] = PlaceId(Utf8ToCp1251(mapped[i].Written), package, mapped[i].Changes);
        byId_.emplace(StoredId(written_[i]), i);
        package.AddChapter(StoredId(written_[i]));
        Lose(story_.Passages[i].Name, mapped[i].Changes);
    }
}

std::string Mapper::PlaceId(const std::string& name, PackageIds& package,
                            std::vector<std::string>& changes) {
    std::string base = name, id = name, why;
    int refused = 0;
    for (int k = 1;; id = base + " (" + std::to_string(++k) + ")") {
        if (k > 2 * MaxTags + 16)  // more than every chapter and picture could take
            throw ImportError("no id the package takes was found for " +
                              Quoted(Cp1251ToUtf8(name)));
        if (byId_.count(StoredId(id))) {
            if (why.empty()) why = " was taken";
            continue;
        }
        const std::optional<Refusal> refusal = package.RefusalOf(StoredId(id));
        if (!refusal) break;
        if (why.empty())
            why = " would be refused by the package (" + Cp1251ToUtf8(refusal->Text) + ")";
        // A folder the package keeps, or one that is a file: no suffix helps.
        if (++refused == 3 && base.find('/') != std::string::npos) {
            base = Flattened(base);
            id = base;
            k = 1;
            if (!byId_.count(StoredId(id)) && !package.RefusalOf(StoredId(id))) break;
        }
    }
    if (id != name)
        changes.push_back("the id " + Quoted(Cp1251ToUtf8(name)) + why + "; it became " +
                          Quoted(Cp1251ToUtf8(id)));
    return id;
}

std::optional<std::string> Mapper::Resolve(const std::string& target) const {
    // Twine's links name a passage exactly; blanks around a target are
    // forgiven, as the reader forgives them.
    auto found = byName_.find(target);
    if (found == byName_.end()) found = byName_.find(TrimmedCopy(target));
    if (found != byName_.end()) return written_[found->second];
    if (TrimmedCopy(target) == EndMarker) return std::string(EndMarker);
    // The project file's own spelling of an id ("road\fork"), or a name
    // whose id dropped its blanks ("Trail " is "Trail").
    auto id = byId_.find(StoredId(Utf8ToCp1251(PassageId(TrimmedCopy(target)).Written)));
    if (id != byId_.end()) return written_[id->second];
    return std::nullopt;
}

std::string Mapper::TargetFor(const std::string& target) const {
    if (std::optional<std::string> id = Resolve(target)) return *id;
    // A broken link: the check tells it.
    return Utf8ToCp1251(PassageId(TrimmedCopy(target)).Written);
}

void Mapper::Chapter(const RawPassage& passage, std::size_t index, std::string& xml) {
    ScannedPassage scanned = ScanPassage(passage.Text, StoryFormatOf(story_.Data));
    std::vector<std::string> changes = std::move(scanned.Changes);
    std::string text = std::move(scanned.Text);
    std::vector<FoundLink> links = std::move(scanned.Links);

    const auto meta = [&](const char* key) -> const std::string* {
        auto it = passage.Metadata.find(key);
        return it == passage.Metadata.end() ? nullptr : &it->second;
    };
    const std::string* typeHint = meta("type");
    const std::string* nextHint = meta("next");
    bool question;
    if (typeHint)
        question = *typeHint == "Question";
    else
        question = links.size() > 1 ||
                   (links.size() == 1 && !IsBlankText(std::string_view(text).substr(links[0].End)));

    // A link to a passage the story lacks stays a choice for the check to
    // find: a text chapter whose next names nothing would not load.
    std::string next = EndMarker;
    std::string brokenNext;
    if (nextHint) {
        if (Utf8ToCp1251(*nextHint) == EndMarker) {
            next = EndMarker;
        } else if (std::optional<std::string> id = Resolve(*nextHint)) {
            next = *id;
        } else if (question) {
            next = TargetFor(*nextHint);
            changes.push_back(kBrokenLink + TrimmedCopy(*nextHint));
        } else {
            brokenNext = *nextHint;
            question = true;
        }
    } else if (!question && !links.empty() &&
               IsBlankText(std::string_view(text).substr(links.back().End))) {
        const FoundLink& last = links.back();
        if (!Resolve(last.Target)) {
            question = true;
        } else {
            next = TargetFor(last.Target);
            const std::string caption = TrimmedCopy(last.Caption);
            if (!last.Plain && !caption.empty() && caption != TrimmedCopy(last.Target) &&
                caption != kNextCaption)
                changes.push_back(
                    "the caption " + Quoted(caption) +
                    " of the final link was dropped: a text chapter goes on by itself");
            text.erase(links.back().Begin);
            links.pop_back();
            while (!text.empty() &&
                   (text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
                text.pop_back();
        }
    }
    std::unordered_set<std::string> told;
    for (const FoundLink& link : links)
        if (!Resolve(link.Target) && told.insert(TrimmedCopy(link.Target)).second)
            changes.push_back(kBrokenLink + TrimmedCopy(link.Target));

    // Links rewritten into the reader's form, back to front so that the
    // places found stay valid.
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        const std::string target = TargetFor(it->Target);
        const std::string asWritten = Utf8ToCp1251(TrimmedCopy(it->Target));
        std::string replacement;
        const bool sameTarget = StoredId(asWritten) == StoredId(target);
        if (it->Plain && sameTarget && !it->Setter) continue;
        if (!it->Plain && sameTarget && !it->Setter &&
            text.compare(it->Begin, it->End - it->Begin,
                         "[[" + it->Caption + "->" + it->Target + "]]") == 0)
            continue;
        const std::string caption = TrimmedCopy(it->Caption);
        const std::string targetUtf8 = Cp1251ToUtf8(sameTarget ? asWritten : target);
        replacement = caption.empty() || (it->Plain) ? "[[" + targetUtf8 + "]]"
                                                     : "[[" + caption + "->" + targetUtf8 + "]]";
        if (!sameTarget)
            changes.push_back("the link target " + Quoted(it->Target) + " became " +
                              Quoted(targetUtf8));
        text.replace(it->Begin, it->End - it->Begin, replacement);
    }
    if (!brokenNext.empty()) {
        changes.push_back(kBrokenLink + TrimmedCopy(brokenNext) +
                          " (the next passage; kept as a choice)");
        if (!text.empty()) text += '\n';
        text += "[[" + Cp1251ToUtf8(TargetFor(brokenNext)) + "]]";
    }

    std::vector<std::string> tags;
    for (const std::string& tag : passage.Tags)
        if (tag != (question ? "question" : "text")) tags.push_back(tag);  // the type, as exported
    if (!tags.empty()) {
        std::string list;
        for (const std::string& t : tags) list += (list.empty() ? "" : " ") + t;
        changes.push_back("tags dropped: " + list);
    }
    const std::string bookText = TextForBook(text, "text", changes);
    // The project file holds the text between two line breaks.
    if (Cp1251ToUtf8(bookText).size() + 2 > MaxChapterTextBytes())
        throw ImportError(TooLongForAChapter(passage.Name));
    std::string splash;
    if (const std::string* s = meta("splash")) splash = TextForBook(*s, "picture name", changes);
    Lose(passage.Name, changes);

    xml += "<chapter id=\"" + XmlAttr(written_[index]) + "\" type=\"" +
           (question ? "Question" : "Text") + "\" splash=\"" + XmlAttr(splash) + "\" next=\"" +
           XmlAttr(next) + "\">\n" + XmlText(bookText) + "\n</chapter>\n";
}

ImportedStory Mapper::Run() {
    out_.Losses = std::move(story_.Losses);
    std::vector<RawPassage>& passages = story_.Passages;
    if (passages.size() > static_cast<std::size_t>(MaxTags))
        throw ImportError("the story has " + std::to_string(passages.size()) +
                          " passages; a book holds at most " + std::to_string(MaxTags));
    if (passages.empty()) throw ImportError("the story has no passages");

    // The start passage comes first; the others keep their order.
    const std::string start = story_.Start.empty() ? "Start" : story_.Start;
    std::size_t first = passages.size();
    for (std::size_t i = 0; i < passages.size(); ++i)
        if (passages[i].Name == start) {
            first = i;
            break;
        }
    if (first == passages.size()) {
        if (!story_.Start.empty())
            out_.Losses.push_back({start, "the start passage does not exist; the first passage, " +
                                              Quoted(passages[0].Name) + ", starts the book"});
        first = 0;
    }
    if (first != 0) {
        RawPassage moved = std::move(passages[first]);
        passages.erase(passages.begin() + static_cast<std::ptrdiff_t>(first));
        passages.insert(passages.begin(), std::move(moved));
    }

    std::vector<std::string> changes;
    out_.Name = ProjectNameFor(story_.Title, changes);
    Lose("StoryTitle", changes);
    const auto data = [&](const char* key) {
        auto it = story_.Data.find(key);
        return it == story_.Data.end() ? std::string() : it->second;
    };
    const std::string splashDir = TextForBook(data("splashdir"), "picture folder", changes);
    const std::string music = TextForBook(data("bgmusic"), "music file", changes);
    Lose("StoryData", changes);

    AssignIds();
    // The story's name, in whatever script, stays the book's title; its
    // language is the one guessed from the passages.
    std::string allText;
    for (const RawPassage& passage : passages) allText += passage.Text;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book>\n<project name=\"" +
                      XmlAttr(out_.Name) + "\" dir=\"out\" splashdir=\"" + XmlAttr(splashDir) +
                      "\" bgmusic=\"" + XmlAttr(music) + "\"";
    if (const std::string title = TitleForBook(story_.Title); !title.empty())
        xml += " title=\"" + EscapeAttributeValue(title) + "\"";
    xml += " language=\"" + GuessedLanguageOfUtf8(allText) + "\"/>\n";
    xml.reserve(passages.size() * 800);
    for (std::size_t i = 0; i < passages.size(); ++i) Chapter(passages[i], i, xml);
    xml += "</book>\n";
    out_.ProjectXml = std::move(xml);
    out_.Chapters = static_cast<int>(passages.size());
    return std::move(out_);
}

}  // namespace

MappedName PassageId(std::string_view name) {
    MappedName mapped;
    if (const std::string trimmed = TrimmedCopy(name); trimmed.size() != name.size()) {
        mapped.Changes.push_back("blanks around the name dropped");
        MappedName rest = PassageId(trimmed);
        rest.Changes.insert(rest.Changes.begin(), mapped.Changes.front());
        return rest;
    }
    std::vector<std::string_view> segments;
    std::size_t empty = 0;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        if (end > start)
            segments.push_back(name.substr(start, end - start));
        else if (!name.empty())
            ++empty;
        start = end + 1;
    }
    if (name.find('\\') != std::string_view::npos)
        mapped.Changes.push_back("\"\\\" became the folder separator \"/\"");
    if (empty > 0)
        mapped.Changes.push_back("empty folder names dropped (a \"/\" at either end or doubled)");
    std::string out;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        std::string segment = MapSegment(segments[k], mapped.Changes);
        if (k == 0 && segment.size() >= 2 && std::isalpha(static_cast<unsigned char>(segment[0])) &&
            segment[1] == ':') {
            mapped.Changes.push_back("the \":\" of a drive-like start became \"_\"");
            segment[1] = '_';
        }
        if (k > 0) out += '/';
        out += segment;
    }
    if (out == EndMarker) {
        mapped.Changes.push_back(Quoted(out) + " is the end marker; \"_\" was appended");
        out += '_';
    }
    if (out.empty()) {
        mapped.Changes.push_back("an empty name became \"_\"");
        out = "_";
    }
    mapped.Written = out;
    return mapped;
}

ImportedStory MapStory(RawStory story, const std::vector<std::string>& templateEntries) {
    return Mapper(story, templateEntries).Run();
}

std::string_view WithoutBom(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    return text;
}

std::size_t MaxChapterTextBytes() { return XML_MAX_TEXT_LENGTH; }

std::string TooLongForAChapter(const std::string& passage) {
    return "the passage " + Quoted(passage) +
           " is too long for a chapter: a chapter's text holds at most " +
           std::to_string(MaxChapterTextBytes()) + " bytes";
}

RawStory ReadStory(std::string_view bytes, const std::string& storyName) {
    const std::string_view text = WithoutBom(bytes);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '<')
        return ReadTwineHtml(bytes, storyName);
    if (!storyName.empty())
        throw ImportError("--story picks a story of an HTML archive; this is a Twee file");
    return ReadTwee(bytes);
}

ImportedStory ImportTwee(std::string_view text) {
    return MapStory(ReadTwee(text), TemplateEntryNames());
}

ImportedStory ImportTwineHtml(std::string_view html, const std::string& storyName) {
    return MapStory(ReadTwineHtml(html, storyName), TemplateEntryNames());
}

ImportedStory ImportStory(std::string_view bytes, const std::string& storyName) {
    return MapStory(ReadStory(bytes, storyName), TemplateEntryNames());
}

}  // namespace xq
