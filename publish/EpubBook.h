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

// The files of the loaded book's EPUB 3, in the order the container holds
// them: mimetype (stored), META-INF/container.xml, OEBPS/content.opf,
// OEBPS/nav.xhtml, one content document per chapter (OEBPS/c<K>.xhtml),
// OEBPS/end.xhtml when a link ends the book, OEBPS/book.css and the
// pictures.  Each chapter is its own document, so that readers that lay
// pages out in columns show one chapter to a screen; it reads as the phone
// reader shows it, under the book's title.  A choice or a next link is a
// link to its chapter's whole document (a link to a place inside one reads
// as a note reference to some readers), one naming no chapter plain text.
// The first chapter alone is in the reading order; a chapter that ends the
// book carries the end screen after it, so that paging on reaches it.  The
// same book gives the same bytes on every export.  Throws FileError when a
// picture cannot be read.
std::vector<EpubEntry> EpubEntries(const TBook& book);

// The book's language: "ru" when its text holds more Cyrillic letters than
// Latin ones, else "en".
std::string BookLanguage(const TBook& book);

// The book's identifier: "urn:uuid:" and the IFID a Twee export names the
// story with, so the same book keeps it on every export.
std::string EpubIdentifier(const TBook& book);

// The content document of chapter `index` (1-based): "c<index>.xhtml".
std::string ChapterDocumentName(int index);

}  // namespace xq
