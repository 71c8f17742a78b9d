#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xq {

struct TBook;
struct TMyTag;

// The forms of a chapter id (and of a next link, a choice target or a
// picture path) and the one place that turns one into another.  Every
// string is Windows-1251.
//
//  written: what the project file holds ("road\fork"), and a choice
//           target in a question's text;
//  stored:  what the chapter table holds and every window shows
//           ("/road/fork"): a "/" in front, each "\" turned into "/";
//  typed:   what an author types into a field or a prompt.

// The stored form of a written value.  Nothing else changes: "a\b" and
// "a/b" are the same id, "/a" in the file is "//a".
std::string StoredId(std::string_view written);

// The written form that loads back as this stored value: its one leading
// "/" left out.
std::string WrittenId(std::string_view stored);

// The path without its "." segments ("./a", "a/./b" name what "a", "a/b" do);
// nothing else changes.
std::string WithoutDotSegments(std::string_view path);

// The stored form of what an author typed: blanks around it dropped, "\"
// read as "/", the leading "/" the fields show optional, "." segments
// dropped.  "cave", "/cave", "\cave", " cave " and "./cave" all name
// "/cave".
std::string TypedId(std::string_view typed);

// Whether a next link is the end marker in any form the reader takes:
// $$$END$$$ in any ASCII letter case, with or without the leading "/".
bool IsEndMarker(std::string_view storedNext);

// The table's form of a chapter's next link: a text chapter's end marker
// in its fixed form "$$$END$$$"; anything else as it is.
std::string StoredNext(std::string_view storedNext, bool isQuestion);

// The chapter Go to means by what the author typed: the chapter with that
// id (TypedId), else the chapter with that 1-based number; 0 when there is none.
int ChapterByIdOrNumber(const TBook& book, const std::string& typed);

// The text chapters (1-based, in book order) whose next link names no
// chapter of the table and is no end marker.
std::vector<int> BrokenNextLinks(const TBook& book);

// The error that reports such a link: "Link to unknown tag!!!(id='<Id>',next='<Next>')".
std::string UnknownLinkMessage(const TMyTag& tag);

}  // namespace xq
