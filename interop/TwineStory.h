#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "interop/StoryImport.h"

namespace xq {

// A story as Twee or published HTML hold it, before it becomes a book.
// Everything UTF-8.
struct RawPassage {
    std::string Name;
    std::vector<std::string> Tags;
    std::map<std::string, std::string> Metadata;  // string members only
    std::string Text;
};

struct RawStory {
    std::string Title;
    std::string Start;                        // the first passage's name; empty when not given
    std::map<std::string, std::string> Data;  // StoryData's string members
    std::vector<RawPassage> Passages;         // story passages only, in file order
    std::vector<ImportedStory::Loss> Losses;  // what the reading dropped
};

// The text without a UTF-8 byte-order mark in front.
std::string_view WithoutBom(std::string_view text);

// Twee 3: headers scanned character by character, StoryTitle and StoryData
// taken out, script and stylesheet passages left out (and told).
RawStory ReadTwee(std::string_view text);

// Published HTML or a library archive; throws ImportError when there is
// no story, or none of that name, or the file cannot be read whole.  A
// passage element nested in another is read as a passage of its own (and
// told); the outer one keeps only its own text.
RawStory ReadTwineHtml(std::string_view html, const std::string& storyName);

// By the file's structure, not by what its text mentions: HTML when,
// after a byte-order mark and blanks, it starts with markup ("<"), Twee
// otherwise (a Twee file starts with a "::" header; text before the first
// one is told as dropped).  Throws ImportError as the readers do.
RawStory ReadStory(std::string_view bytes, const std::string& storyName);

// The book made of a story read by any of the above.  Ids the packaging
// run would refuse beside the template reader's templateEntries are
// renamed (and told); a text the book cannot hold is refused by name.
ImportedStory MapStory(RawStory story, const std::vector<std::string>& templateEntries = {});

// The refusal of a passage too long for a chapter: the project file holds
// a text of at most this many bytes (UTF-8), its parser's limit.
std::size_t MaxChapterTextBytes();
std::string TooLongForAChapter(const std::string& passage);

// A passage name made a chapter id, in the project file's written form
// (UTF-8), with what was changed.  The rule:
//  - blanks around the name are dropped (the reader trims a choice's
//    target, so an id with them could never be reached);
//  - "/" and "\" separate folders, as in our project files; empty folder
//    names (a separator at either end or doubled) are dropped, and a
//    folder named "." or ".." has each dot replaced by "_";
//  - "?", control characters and characters without a Windows-1251 form
//    become "_" (the package holds none of them);
//  - a drive-like start ("C:") has its ":" replaced by "_";
//  - the end marker $$$END$$$ gets a "_" appended;
//  - an empty name becomes "_".
// Ids that are still shared, or that the packaging run would refuse (a
// name of its own or the template reader's, a file that is another's
// folder), are made unique by the importer with " (2)", " (3)", ...
// appended; where that cannot help (a folder the package keeps), the
// folders are flattened into the name ("a/b" becomes "a_b").
struct MappedName {
    std::string Written;
    std::vector<std::string> Changes;
};
MappedName PassageId(std::string_view name);

}  // namespace xq
