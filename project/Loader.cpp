/*
 * Turns a project's XML, from a path, a chooser or bytes in memory, into the chapter table of a
 * TBook and the lines of the view's list. Begin clears the last load, LoadDocument parses, Walk
 * reads the elements under the root in file order and then checks the links, and Close ends the
 * load. ErrorFlag is the shared stop signal: once it is set no more chapters are added, and Close
 * empties the table. result_ gathers the first failure and the messages shown on the way.
 */
#include "project/Loader.h"

#include <exception>

#include "model/ChapterIds.h"
#include "model/ProjectRules.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {
namespace {

// Ends a load: the box to show and the reason behind it, "<file>: <reason>".
struct LoadFailure {
    LoadOutcome outcome;
    const char* box;
    std::string details;
    long line = 0;
};

// Why a path names no file to load, in the system's words.
std::string WhyNoFile(const std::string& path) {
    try {
        FileSize(path);
    } catch (const FileError& e) {
        return e.Details();
    }
    return path + ": Not a regular file";
}

// "line N: " where the line is known.
std::string AtLine(long line) { return line > 0 ? "line " + std::to_string(line) + ": " : ""; }

std::string TooManyChaptersReason(long line) {
    return AtLine(line) + "more than " + std::to_string(MaxTags) + " chapters";
}

std::string RequiredAttribute(XmlNode element, const char* name) {
    std::optional<std::string> value = TXMLDocument::GetAttribute(element, name);
    if (!value) throw XmlError(std::string("The chapter has no attribute '") + name + "'");
    return *value;
}

}  // namespace

// Takes off one line break at most, so "\n\nA" becomes "\nA". ApplyChapter relies on this when it
// writes an extra break in front of a text that starts with one.
std::string StripLeadingNewline(std::string_view s) {
    if (s.substr(0, 2) == "\r\n")
        s.remove_prefix(2);
    else if (s.substr(0, 1) == "\n")
        s.remove_prefix(1);
    return std::string(s);
}

std::string BackslashToSlash(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

void EmptyTable(TBook& book, IMainView& view) {
    // Only the count is reset. Old entries stay in Tags, so nothing may read past TagCount.
    book.TagCount = 0;
    view.ClearList();
}

namespace {

// Every text chapter's end marker in its fixed form; the text chapters
// whose next names no chapter.
std::vector<int> SettleNextLinks(TBook& book) {
    // The stored form depends on the chapter's type, so IsQuestion must be set by now, and the
    // links are checked only after each next has been settled.
    for (int i = 1; i <= book.TagCount; ++i) {
        TMyTag& tag = book.Tags[i];
        tag.Next = StoredNext(tag.Next, tag.IsQuestion);
    }
    return BrokenNextLinks(book);
}

}  // namespace

// Unlike the loader's own check, this one shows an error for each broken link at once and sets
// ErrorFlag, but neither clears an earlier flag nor empties the table.
void CheckLinks(TBook& book, IMainView& view) {
    for (int i : SettleNextLinks(book)) {
        view.ShowMessage(MessageKind::Error, UnknownLinkMessage(book.Tags[i]));
        book.ErrorFlag = true;
    }
}

LoadResult ProjectLoader::LoadProject(const std::string& path) {
    Begin();
    LoadFrom(path);
    return result_;
}

LoadResult ProjectLoader::Open(const std::function<std::optional<std::string>()>& chooseFile,
                               const Replacement& replacement) {
    // The table is emptied before the file is asked for, so it is already empty when the choice is
    // cancelled.
    Begin();
    std::optional<std::string> path = chooseFile();
    if (!path) {
        Failed(LoadOutcome::Cancelled);
        return Close();
    }
    if (std::optional<std::string> bytes = replacement ? replacement(*path) : std::nullopt)
        LoadBytes(*bytes, *path);
    else
        LoadFrom(*path);
    return result_;
}

// Every load starts here. The project's name, directories and other settings are not reset: they
// keep their values until ReadSettings finds an attribute for them.
void ProjectLoader::Begin() {
    EmptyTable(book_, view_);
    ids_.clear();
    book_.ErrorFlag = false;
    book_.SettingsLostCharacters = 0;
    result_ = {};
}

LoadResult ProjectLoader::LoadProjectFromBytes(std::string_view bytes, const std::string& name) {
    Begin();
    LoadBytes(bytes, name);
    return result_;
}

void ProjectLoader::Say(MessageKind kind, const std::string& text, const std::string& details) {
    result_.Messages.push_back({kind, text, details});
    view_.ShowMessage(kind, text, details);
}

void ProjectLoader::Failed(LoadOutcome outcome, long line) {
    // The first failure is the one reported; later ones may still show a message but cannot
    // replace the outcome or its line.
    if (result_.Outcome != LoadOutcome::Loaded) return;
    result_.Outcome = outcome;
    result_.Line = line;
}

void ProjectLoader::LoadBytes(std::string_view bytes, const std::string& name) {
    book_.ProjectFilePath = name;
    file_ = name;
    LoadDocument([&](const TopElementCheck& check) {
        book_.XMLDocument1.LoadFromMemory(bytes, name, check);
    });
}

void ProjectLoader::LoadFrom(const std::string& path) {
    // This branch returns before ProjectFilePath is set, so a missing file leaves the earlier path
    // in place.
    if (!FileExists(path)) {
        book_.ErrorFlag = true;
        Failed(LoadOutcome::NoFile);
        Say(MessageKind::Warning, kCantFindFile, WhyNoFile(path));
        Close();
        return;
    }
    book_.ProjectFilePath = path;
    file_ = path;
    LoadDocument([&](const TopElementCheck& check) { book_.XMLDocument1.Load(path, check); });
}

void ProjectLoader::LoadDocument(const std::function<void(const TopElementCheck&)>& parse) {
    // A file of a million chapters is refused once the table is full,
    // before the parser has built the rest.
    int chapters = 0;
    long tooManyAt = 0;
    auto countChapters = [&](std::string_view name, long line) {
        // Only chapter elements are counted. The first one past MaxTags returns false and leaves
        // its line in tooManyAt, by which the handler below tells this stop from an ordinary parse
        // error.
        if (AsciiUpper(name) != "CHAPTER" || ++chapters <= MaxTags) return true;
        tooManyAt = line;
        return false;
    };
    try {
        // The inner try turns a parse error into a LoadFailure, which the outer one then handles
        // together with those thrown by Walk. LoadFailure is not a std::exception, so it needs its
        // own handler there.
        try {
            parse(countChapters);
        } catch (const XmlError& e) {
            if (tooManyAt)
                throw LoadFailure{LoadOutcome::TooManyChapters, kTooManyChapters,
                                  Reason(TooManyChaptersReason(tooManyAt)), tooManyAt};
            throw LoadFailure{LoadOutcome::WrongTags, kWrongTags, e.Details()};
        }
        Walk();
    } catch (const LoadFailure& failure) {
        Failed(failure.outcome, failure.line);
        Say(MessageKind::Error, failure.box, failure.details);
        book_.ErrorFlag = true;
    } catch (const std::exception& e) {
        Failed(LoadOutcome::WrongTags);
        Say(MessageKind::Error, kWrongTags, Reason(Cp1251ToUtf8(e.what())));
        book_.ErrorFlag = true;
    }
    Close();
}

std::string ProjectLoader::Reason(const std::string& reason) const { return file_ + ": " + reason; }

void ProjectLoader::Walk() {
    XmlNode root = book_.XMLDocument1.DocumentElement();
    for (XmlNode node = TXMLDocument::FirstChild(root); node;
         node = TXMLDocument::NextSibling(node)) {
        // Only elements count: a processing instruction named "chapter" is
        // no chapter.
        if (!TXMLDocument::IsElement(node)) continue;
        if (IsSettingsElement(node)) ReadSettings(node);
        if (AsciiUpper(TXMLDocument::LocalName(node)) == "CHAPTER") ReadChapter(node);
    }
    // Waits for the whole table, since a next may name a chapter further down the file.
    CheckLinks();
}

void ProjectLoader::CheckLinks() {
    const std::vector<int> broken = SettleNextLinks(book_);
    if (broken.empty()) return;
    Failed(LoadOutcome::BrokenLinks, TXMLDocument::LineOf(book_.Tags[broken.front()].Node));
    // The book is kept with its broken links only if nothing else went wrong. ErrorFlag stays
    // clear, so Close keeps the table and the caller learns of the links from the outcome.
    if (keepBrokenLinks_ && !book_.ErrorFlag) return;
    for (int i : broken) Say(MessageKind::Error, UnknownLinkMessage(book_.Tags[i]));
    book_.ErrorFlag = true;
}

void ProjectLoader::ReadSettings(XmlNode project) {
    // The count of lost characters runs on from call to call, so only the difference belongs to
    // these attributes. It is added to the book's total, as a file may hold several settings
    // elements.
    const std::size_t lostBefore = TXMLDocument::LostCharacters();
    auto apply = [project](const char* attribute, std::string& setting) {
        if (std::optional<std::string> value = TXMLDocument::GetAttribute(project, attribute))
            setting = *value;
    };
    apply("name", book_.ProjectName);
    apply("dir", book_.ProjectDir);
    apply("splashdir", book_.SplashDir);
    apply("bgmusic", book_.BgMusic);
    apply("author", book_.Author);
    book_.SettingsLostCharacters += static_cast<int>(TXMLDocument::LostCharacters() - lostBefore);
}

void ProjectLoader::ReadChapter(XmlNode chapter) {
    const std::size_t lostBefore = TXMLDocument::LostCharacters();
    const int countBefore = book_.TagCount;
    try {
        std::string text = book_.XMLDocument1.GetText(chapter);
        std::string next = StoredId(RequiredAttribute(chapter, "next"));
        std::string splash = StoredId(RequiredAttribute(chapter, "splash"));
        std::string typeText = RequiredAttribute(chapter, "type");
        std::string id = StoredId(RequiredAttribute(chapter, "id"));
        AddTag(id, typeText, splash, text, next, chapter);
        // AddTag adds nothing once ErrorFlag is set; the last entry then belongs to another
        // chapter and must not be changed.
        if (book_.TagCount > countBefore)
            book_.Tags[book_.TagCount].LostCharacters =
                static_cast<int>(TXMLDocument::LostCharacters() - lostBefore);
    } catch (const XmlError& e) {
        const long line = TXMLDocument::LineOf(chapter);
        // Adds the chapter's line to the reason. The LoadFailure that AddTag throws at the limit
        // is no XmlError and passes by with its own line.
        throw LoadFailure{LoadOutcome::WrongTags, kWrongTags,
                          Reason(AtLine(line) + Cp1251ToUtf8(e.what())), line};
    }
}

void ProjectLoader::AddTag(const std::string& id, const std::string& typeText,
                           const std::string& splash, const std::string& text,
                           const std::string& next, XmlNode node) {
    // A duplicate sets the flag instead of throwing, so the walk goes on: later chapters still
    // have their attributes checked but are not added, and no second duplicate is reported.
    if (!book_.ErrorFlag && ids_.count(id)) {
        book_.ErrorFlag = true;
        Failed(LoadOutcome::DuplicateId, TXMLDocument::LineOf(node));
        Say(MessageKind::Error, kDuplicateId);
    }
    if (book_.ErrorFlag) return;
    if (typeText.empty()) throw XmlError("The chapter's type is empty");
    if (book_.TagCount >= MaxTags)
        throw LoadFailure{LoadOutcome::TooManyChapters, kTooManyChapters,
                          Reason(TooManyChaptersReason(TXMLDocument::LineOf(node))),
                          TXMLDocument::LineOf(node)};

    // The count goes up first, so the first chapter lands in Tags[1].
    TMyTag& tag = book_.Tags[++book_.TagCount];
    tag.Id = id;
    tag.IsQuestion = AsciiUpper(typeText) == "QUESTION";
    tag.Splash = splash;
    tag.Text = StripLeadingNewline(text);
    tag.Next = next;
    tag.Node = node;
    tag.LostCharacters = 0;
    ids_.insert(id);

    view_.AppendListLine(ChapterListLine(id, typeText, splash));
}

LoadResult ProjectLoader::Close() {
    if (book_.ErrorFlag) {
        EmptyTable(book_, view_);
    } else {
        view_.FlushList();
        // A book kept with its broken links is not "ok": the window says why.
        if (result_.Outcome != LoadOutcome::BrokenLinks) Say(MessageKind::Information, kAllIsOk);
    }
    return result_;
}

// An id "/start", type "question" and picture "/a.png" give "/start # Q # /a.png".
std::string ChapterListLine(const std::string& id, const std::string& typeText,
                            const std::string& splash) {
    return id + " # " + AsciiUpper(typeText.substr(0, 1)) + " # " + splash;
}

// The type is read from the element because the table keeps only IsQuestion; a chapter without an
// element gets an empty type. The index is not checked and must lie in 1..TagCount.
std::string ChapterListLine(const TBook& book, int index) {
    const TMyTag& tag = book.Tags[index];
    const std::string typeText =
        tag.Node ? TXMLDocument::GetAttribute(tag.Node, "type").value_or("") : "";
    return ChapterListLine(tag.Id, typeText, tag.Splash);
}

LoadResult LoadProject(TBook& book, IMainView& view, const std::string& path) {
    return ProjectLoader(book, view).LoadProject(path);
}

LoadResult LoadProjectFromBytes(TBook& book, IMainView& view, std::string_view bytes,
                                const std::string& name) {
    return ProjectLoader(book, view).LoadProjectFromBytes(bytes, name);
}

}  // namespace xq
