#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Book.h"

namespace xq {

enum class EntryKind { Index, Words, Manifest, Music, Chapter, Picture };

// One file of the phone package: the same name inside the package folder
// and inside the archive.
struct PlanEntry {
    EntryKind Kind;
    // Exact name: UTF-8, "/" between folders, no leading "/".
    std::string Name;
    // The bytes the run builds (index, manifest, chapter files)...
    std::string Bytes;
    // ...or the native path of a picture or the music, read when written.
    std::string SourceFile;
    // What put the entry there, for messages (Windows-1251): "id='/start'",
    // "splash='/a.png'", "the chapter index", ...
    std::string Origin;
    // The chapter whose file or picture it is (the first one naming the
    // picture); empty for the package's own files.
    std::string ChapterId = {};
    // A copy whose source could not be read: in neither the folder nor
    // the archive.
    bool LeftOut = false;

    bool IsCopy() const { return !SourceFile.empty(); }
};

// Everything the run writes into the package folder and the archive,
// built once from the book: the index, the reader's words when the book
// has its own, the manifest, the music, then each
// chapter's file followed by its picture (a picture shared by chapters
// comes once).  A pure function of the book: nothing is read or written.
struct PackagePlan {
    std::vector<PlanEntry> Entries;
};

inline constexpr const char* kIndexEntry = "book.txt";
// The reader's words and the book's title, only in the package of a book
// that names its title or its language (model/ReaderWords.h).
inline constexpr const char* kWordsEntry = "words.txt";
inline constexpr const char* kManifestEntry = "META-INF/manifest.mf";

// NamesOnly leaves the built bytes out, for callers that look at names.
enum class PlanContents { Whole, NamesOnly };
PackagePlan BuildPackagePlan(const TBook& book, PlanContents contents = PlanContents::Whole);

// A reason the run refuses a book before it writes anything: the box text
// (Windows-1251) and what lies behind it (UTF-8; may be empty).
struct Refusal {
    std::string Text;
    std::string Details;
    // The chapter it is about; empty for the book.
    std::string ChapterId = {};
};

// Every refusal, in the order the run meets them: the project name, the
// settings, each chapter's paths, then names that two files of the package
// would share (exact names, letter case counts; our manifest alone takes
// the place of the reader's META-INF/MANIFEST.MF) or that are a file and a
// folder at once.  templateEntries: the names inside the reader archive.
std::vector<Refusal> FindRefusals(const TBook& book, const PackagePlan& plan,
                                  const std::vector<std::string>& templateEntries);

// Why the run would refuse a chapter with this id (table form): its path,
// a name the package keeps for its own files or the reader archive's
// (templateEntries), a picture's name, or a name that would be a file and a
// folder at once beside the other chapters and pictures.  Tags[exceptIndex]
// (a chapter being renamed) counts with its picture only.  An id another
// chapter has is the caller's to find.
std::optional<Refusal> ChapterIdRefusal(const TBook& book, const std::string& chapterId,
                                        int exceptIndex = 0,
                                        const std::vector<std::string>& templateEntries = {});

}  // namespace xq
