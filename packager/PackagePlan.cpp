/*
 * Works out which files a package consists of and finds the reasons to refuse a book before
 * anything is written. BuildPackagePlan turns the book into an ordered list of entries.
 * FindRefusals then checks settings and chapter paths from the book, and names from that list
 * against each other and against the reader archive's. ChapterIdRefusal judges a single id without
 * needing a plan. Both routes go through IdPathRefusal, ReservedNames and CollisionText, so a rule
 * changed there changes for both. Refusals are returned as data, not thrown.
 */
#include "packager/PackagePlan.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "model/ChapterIds.h"
#include "model/ProjectRules.h"
#include "packager/BookFiles.h"
#include "packager/Descriptors.h"
#include "packager/PackagePaths.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

// The file an entry name is on disk: "./a" and "a" are one file, which the
// run would write twice, so names are compared in this form.
std::string FileNameOf(const std::string& entryName) { return WithoutDotSegments(entryName); }

// These texts become the Origin of the package's own entries and are put into refusal messages,
// where a clash names both of its sides.
constexpr const char* kIndexOrigin = "the chapter index";
constexpr const char* kWordsOrigin = "the reader's words";
constexpr const char* kManifestOrigin = "the manifest";
constexpr const char* kMusicOrigin = "the music";
constexpr const char* kManifestFolder = "META-INF/";

// "a.mid.wav" is packed as bg.mid, and "A.MID" as bg.wav.
std::string MusicEntryName(const TBook& book) {
    // ".mid" anywhere, letter case counting, as the reader expects.
    return book.BgMusic.find(".mid") != std::string::npos ? "bg.mid" : "bg.wav";
}

bool HasControlCharacter(const std::string& text) {
    // The cast matters where char is signed: Windows-1251 letters from 0x80 up would be negative
    // and pass for control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// Loading and the dialogs turn a character without a Windows-1251 form
// into "?", which no Windows file name holds either: a path with one
// would lead somewhere the author never named.
bool HasLostCharacter(const std::string& text) { return text.find('?') != std::string::npos; }

std::string Quoted(const char* key, const std::string& value) {
    return std::string(key) + "='" + value + "'";
}

constexpr const char* kLostCharacterReason =
    "'?' stands for a character that has no Windows-1251 form (or can't be part of a file name)";

// Each failing setting adds its own refusal and the checks go on, so one call reports them
// together. Empty path settings pass; an empty project name does not.
void CheckSettings(const TBook& book, std::vector<Refusal>& out) {
    if (book.ProjectName.empty() || !IsValidProjectName(book.ProjectName))
        out.push_back({"Project name is not valid (" + Quoted("name", book.ProjectName) + ")",
                       "A project name holds only a-z, A-Z, 0-9 and ~ ! # _ - and is not empty"});
    const std::pair<const char*, const std::string*> paths[] = {
        {"dir", &book.ProjectDir}, {"splashdir", &book.SplashDir}, {"bgmusic", &book.BgMusic}};
    for (const auto& [key, value] : paths) {
        if (HasLostCharacter(*value) || HasControlCharacter(*value))
            out.push_back({"Project setting can't be a file name (" + Quoted(key, *value) + ")",
                           kLostCharacterReason});
    }
}

// Gives one reason at most: the tests run in order and the first that applies is returned. The id
// is passed on unchanged in ChapterId, so the refusal can be traced to its chapter.
std::optional<Refusal> IdPathRefusal(const std::string& chapterId) {
    const std::string id = Quoted("id", chapterId);
    if (LeadsOutside(chapterId))
        return Refusal{"Chapter path leads outside the project folder (" + id + ")", "", chapterId};
    if (HasLostCharacter(chapterId) || HasControlCharacter(chapterId))
        return Refusal{"Chapter id can't be a file name (" + id + ")", kLostCharacterReason,
                       chapterId};
    // An id such as "/" leaves an empty name once its separators are dropped, and one such as
    // "/road/" names a folder with no file in it.
    if (const std::string name = FileNameOf(ArchiveEntryName(chapterId));
        name.empty() || name.back() == '/')
        return Refusal{"Chapter id names no file (" + id + ")", "", chapterId};
    return std::nullopt;
}

void CheckChapterPaths(const TBook& book, std::vector<Refusal>& out) {
    // Tags are used from 1 to TagCount. A chapter can get two refusals here, one for its id and
    // one for its picture; an empty Splash passes both picture tests.
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        const std::string id = Quoted("id", tag.Id);
        if (std::optional<Refusal> refusal = IdPathRefusal(tag.Id))
            out.push_back(std::move(*refusal));

        if (LeadsOutside(tag.Splash))
            out.push_back({"Chapter picture leads outside the picture folder (" + id + "," +
                               Quoted("splash", tag.Splash) + ")",
                           "", tag.Id});
        else if (HasLostCharacter(tag.Splash) || HasControlCharacter(tag.Splash))
            out.push_back({"Chapter picture can't be a file name (" + id + "," +
                               Quoted("splash", tag.Splash) + ")",
                           kLostCharacterReason, tag.Id});
    }
}

// Names the run gives files of its own, and what each is.
std::unordered_map<std::string, std::string> ReservedNames(
    const TBook& book, const std::vector<std::string>& templateEntries) {
    // The order of filling decides the wording: the assignments below overwrite what the template
    // loop put in, so when the reader archive holds a book.txt of its own, a clash with it is
    // still reported as the chapter index.
    std::unordered_map<std::string, std::string> reserved;
    for (const std::string& name : templateEntries)
        reserved.emplace(name, "the reader's " + Utf8ToCp1251(name));
    reserved["book.txt"] = kIndexOrigin;
    if (HasOwnReaderWords(book)) reserved[kWordsEntry] = kWordsOrigin;
    // Both music names are kept whatever the book's music is, so a chapter called "bg.wav" is
    // refused even when the music goes in as bg.mid or there is none.
    reserved["bg.mid"] = kMusicOrigin;
    reserved["bg.wav"] = kMusicOrigin;
    // Keys are compared with entry names and so are UTF-8, while the text stored under them stays
    // in Windows-1251 for the message.
    const std::string package = Cp1251ToUtf8(book.ProjectName);
    for (const char* suffix : {".jar", ".jad", ".zip"})
        reserved[package + suffix] = "the package's " + book.ProjectName + suffix;
    return reserved;
}

std::string CollisionText(const std::string& first, const std::string& second) {
    return "Two files of the package have the same name (" + first + ", " + second + ")";
}

// Exact names: "Intro" and "intro" are two chapters on the phone, which
// looks its resources up by exact name.
void CheckNames(const TBook& book, const PackagePlan& plan,
                const std::vector<std::string>& templateEntries, std::vector<Refusal>& out) {
    const auto reserved = ReservedNames(book, templateEntries);
    std::unordered_map<std::string, const PlanEntry*> seen;
    seen.reserve(plan.Entries.size());
    // Every entry goes into seen, the package's own files too, because the second loop needs the
    // complete set. The stored pointers stay valid since the plan is not changed here.
    for (const PlanEntry& entry : plan.Entries) {
        const bool fromTheBook =
            entry.Kind == EntryKind::Chapter || entry.Kind == EntryKind::Picture;
        const std::string file = FileNameOf(entry.Name);
        // The package's own files skip the reserved names, or book.txt would clash with itself.
        auto reservedAs = fromTheBook ? reserved.find(file) : reserved.end();
        // seen keeps the first entry of a name. Chapters "/a" and "/./a" both come to "a": the
        // second is not added, and is reported against the first.
        auto [at, added] = seen.emplace(file, &entry);
        // Reserved names are tested first: a chapter "/book.txt" also meets the index entry in
        // seen, and the chain reports it just once.
        if (reservedAs != reserved.end())
            out.push_back({CollisionText(reservedAs->second, entry.Origin), "", entry.ChapterId});
        else if (fromTheBook && file.rfind(kManifestFolder, 0) == 0)
            out.push_back({CollisionText(kManifestOrigin, entry.Origin),
                           "Files under META-INF/ belong to the archive itself", entry.ChapterId});
        else if (!added)
            out.push_back({CollisionText(at->second->Origin, entry.Origin), "", entry.ChapterId});
    }
    // A name that is a file and also a folder of another file.
    for (const PlanEntry& entry : plan.Entries) {
        const std::string name = FileNameOf(entry.Name);
        // Each folder part is looked up as a file: for "road/side/a" first "road", then
        // "road/side". This waits for the first loop to end because the clashing file may come
        // later in the plan. A chapter with the id "/META-INF" is caught here through the
        // manifest's own entry.
        for (size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            auto file = seen.find(name.substr(0, slash));
            if (file != seen.end())
                out.push_back({"A file of the package would also be a folder (" +
                                   file->second->Origin + ", " + entry.Origin + ")",
                               "", entry.ChapterId});
        }
    }
}

}  // namespace

std::optional<Refusal> ChapterIdRefusal(const TBook& book, const std::string& chapterId,
                                        int exceptIndex,
                                        const std::vector<std::string>& templateEntries) {
    // The path tests come first, which also ensures that the name compared below is not empty.
    if (std::optional<Refusal> refusal = IdPathRefusal(chapterId)) return refusal;
    const std::string name = FileNameOf(ArchiveEntryName(chapterId));
    const std::string id = Quoted("id", chapterId);
    if (name.rfind(kManifestFolder, 0) == 0)
        return Refusal{CollisionText(kManifestOrigin, id),
                       "Files under META-INF/ belong to the archive itself", chapterId};

    // Every name the package would hold besides this chapter, with what it is.
    std::vector<std::pair<std::string, std::string>> others;
    for (auto& [reservedName, origin] : ReservedNames(book, templateEntries))
        others.emplace_back(reservedName, origin);
    // An exceptIndex of 0 matches no chapter, as tags start at 1. The old id of a chapter being
    // renamed is left out so that it can't block the new one, but its picture stays in the package
    // and still counts.
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        if (i != exceptIndex)
            others.emplace_back(FileNameOf(ArchiveEntryName(tag.Id)), Quoted("id", tag.Id));
        if (std::string picture = FileNameOf(ArchiveEntryName(tag.Splash)); !picture.empty())
            others.emplace_back(std::move(picture), Quoted("splash", tag.Splash));
    }
    // "a" is a folder of "a/b" but not of "ab". The size test comes first so that the index stays
    // inside the text.
    auto isFolderOf = [](const std::string& folder, const std::string& file) {
        return file.size() > folder.size() && file[folder.size()] == '/' &&
               file.compare(0, folder.size(), folder) == 0;
    };
    // Both directions are tested: a new "/a" beside "/a/b", and a new "/a/b" beside "/a". Reserved
    // names stand before chapters and pictures in the list, and the first clash found is returned.
    for (const auto& [other, origin] : others) {
        if (other == name) return Refusal{CollisionText(origin, id), "", chapterId};
        if (isFolderOf(name, other) || isFolderOf(other, name))
            return Refusal{
                "A file of the package would also be a folder (" + origin + ", " + id + ")", "",
                chapterId};
    }
    return std::nullopt;
}

// Entries, names and their order are the same for both PlanContents values. Built files leave
// SourceFile empty; music and pictures carry a path there and no Bytes, which is how IsCopy tells
// the two apart.
PackagePlan BuildPackagePlan(const TBook& book, PlanContents contents) {
    const bool whole = contents == PlanContents::Whole;
    PackagePlan plan;
    plan.Entries.reserve(static_cast<size_t>(book.TagCount) * 2 + 3);
    plan.Entries.push_back(
        {EntryKind::Index, kIndexEntry, whole ? IndexFileBytes(book) : "", "", kIndexOrigin});
    if (HasOwnReaderWords(book))
        plan.Entries.push_back({EntryKind::Words, kWordsEntry, whole ? ReaderWordsFileBytes(book) : "",
                                "", kWordsOrigin});
    // The manifest's bytes are filled under NamesOnly too; they are built from the project name
    // alone.
    plan.Entries.push_back(
        {EntryKind::Manifest, kManifestEntry, ManifestText(book.ProjectName), "", kManifestOrigin});
    if (!book.BgMusic.empty())
        plan.Entries.push_back(
            {EntryKind::Music, MusicEntryName(book), "", MusicSource(book), kMusicOrigin});

    const std::string pictureFolder = PictureFolderPath(book);
    // Chapters often share a picture: it goes in once.
    std::unordered_set<std::string> pictures;
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        plan.Entries.push_back({EntryKind::Chapter, ArchiveEntryName(tag.Id),
                                whole ? ChapterFileBytes(tag) : "", "", Quoted("id", tag.Id),
                                tag.Id});
        // Sharing is judged by the exact entry name: "/a.png" and "a.png" give one entry, while
        // "/./a.png" stays a second one, which CheckNames reports as a clash. A shared picture
        // carries the id of the first chapter that names it.
        std::string picture = ArchiveEntryName(tag.Splash);
        if (picture.empty() || !pictures.insert(picture).second) continue;  // none, or in already
        plan.Entries.push_back({EntryKind::Picture, std::move(picture), "",
                                PictureSource(pictureFolder, tag.Splash),
                                Quoted("splash", tag.Splash), tag.Id});
    }
    return plan;
}

// The plan must come from the same book; one built with NamesOnly is enough, since no check reads
// Bytes or SourceFile. An empty result means that no check objected. One chapter may appear
// several times, for instance for its path and again for its name.
std::vector<Refusal> FindRefusals(const TBook& book, const PackagePlan& plan,
                                  const std::vector<std::string>& templateEntries) {
    std::vector<Refusal> refusals;
    CheckSettings(book, refusals);
    CheckChapterPaths(book, refusals);
    CheckNames(book, plan, templateEntries, refusals);
    return refusals;
}

}  // namespace xq
