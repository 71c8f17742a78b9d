#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace xq {

// The numbers of a printed book's sections, kept beside the book so that
// a section keeps its number from one printing to the next: chapter id
// (stored form, Windows-1251) to section number.
using SectionNumbers = std::map<std::string, int>;

// The numbers file of a project file: "dir/book.xml" -> "dir/book.sections.txt".
std::string SectionNumbersPathFor(const std::string& projectFilePath);

// The file's text read back.  One "NUMBER ID" per line (the id written as
// the project file writes it, UTF-8); blank lines and lines starting with
// "#" say nothing.  A line that is not of that form, a number below 1 or
// above MaxTags, a number or an id given twice is refused: FileError
// "Can't read file '<path>': line N: <what>", so that no number is lost by
// a rewrite of a file the author mended by hand.
SectionNumbers ParseSectionNumbers(std::string_view text, const std::string& path);

// The file at path as ParseSectionNumbers reads it; empty when there is
// none.  Throws FileError.
SectionNumbers ReadSectionNumbers(const std::string& path);

// The text of a numbers file, in the order of the numbers.
std::string FormatSectionNumbers(const SectionNumbers& numbers);

// The section number of each chapter of a book of `count` chapters
// (1-based; element 0 unused).  ids[k] is chapter k's id and links[k] the
// chapters its choices and next link lead to.  The first chapter is 1;
// every other chapter keeps the number `kept` gives its id when no other
// chapter holds it; the rest take the lowest free numbers in a shuffled
// order, the same on every run, where a chapter and the chapters it leads
// to never stand side by side when a swap can part them.
std::vector<int> NumberSections(const std::vector<std::string>& ids,
                                const std::vector<std::vector<int>>& links,
                                const SectionNumbers& kept);

// The numbers a book of these ids holds: what the file is rewritten to.
SectionNumbers NumbersOfChapters(const std::vector<std::string>& ids,
                                 const std::vector<int>& numbers);

// After a chapter was renamed from oldId to newId (stored forms): the
// number oldId holds in the numbers file beside the project file moves to
// newId, so the next printing keeps it.  Nothing is done when there is no
// such file or it gives oldId no number; the file is rewritten through
// WriteFileAtomic.  Throws FileError.
void CarrySectionNumber(const std::string& projectFilePath, const std::string& oldId,
                        const std::string& newId);

}  // namespace xq
