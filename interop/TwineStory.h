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

// Twee 3: headers scanned character by character, StoryTitle and StoryData
// taken out, script and stylesheet passages left out (and told).
RawStory ReadTwee(std::string_view text);

// Published HTML or a library archive; throws ImportError when there is
// no story, or none of that name.
RawStory ReadTwineHtml(std::string_view html, const std::string& storyName);

// The book made of a story read by either of the above.
ImportedStory MapStory(RawStory story);

// A passage name made a chapter id, in the project file's written form
// (UTF-8), with what was changed.  The rule:
//  - "/" and "\" separate folders, as in our project files; empty folder
//    names (a separator at either end or doubled) are dropped, and a
//    folder named "." or ".." has each dot replaced by "_";
//  - "?", control characters and characters without a Windows-1251 form
//    become "_" (the package holds none of them);
//  - a drive-like start ("C:") has its ":" replaced by "_";
//  - the names the package keeps for itself (book.txt, bg.mid, bg.wav, a
//    first folder META-INF) and the end marker $$$END$$$ get a "_" appended;
//  - an empty name becomes "_".
// Ids that are still shared are made unique by the importer with " (2)",
// " (3)", ... appended.
struct MappedName {
    std::string Written;
    std::vector<std::string> Changes;
};
MappedName PassageId(std::string_view name);

}  // namespace xq
