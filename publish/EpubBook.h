#pragma once

#include <string>
#include <vector>

#include "model/Book.h"

namespace xq {

// One file of an EPUB container: its name inside the archive, its bytes
// and whether it is stored uncompressed.
struct EpubEntry {
    std::string Name;
    std::string Bytes;
    bool Stored = false;
};

// Chapters per content document: a reader opens a 10,000-chapter book as
// about a hundred files of well under 300 KB each.
inline constexpr int kSectionsPerDocument = 100;

// The files of the loaded book's EPUB 3, in the order the container holds
// them: mimetype (stored), META-INF/container.xml, OEBPS/content.opf,
// OEBPS/nav.xhtml, the content documents, OEBPS/end.xhtml when a link ends
// the book, OEBPS/book.css and the pictures.  Each chapter is a section
// that reads as the phone reader shows it; a choice or a next link is a
// link to its chapter's section, one naming no chapter plain text.  The
// same book gives the same bytes on every export.  Throws FileError when a
// picture cannot be read.
std::vector<EpubEntry> EpubEntries(const TBook& book);

// The book's language: "ru" when its text holds more Cyrillic letters than
// Latin ones, else "en".
std::string BookLanguage(const TBook& book);

// The book's identifier: "urn:uuid:" and the IFID a Twee export names the
// story with, so the same book keeps it on every export.
std::string EpubIdentifier(const TBook& book);

// Where chapter `index` (1-based) stands: "doc<K>.xhtml#c<index>".
std::string SectionHref(int index);

}  // namespace xq
