#pragma once

#include <string>
#include <vector>

#include "interop/Catalogue.h"
#include "model/Book.h"

namespace xq {

// The template a translator starts from: an entry for each piece of text
// the book's reader reads (TranslationUnits), with the chapter's place in
// the project file as its reference.  No id, target, picture or markup is
// offered for translation.
Catalogue TranslationTemplate(TBook& book);

// What a translation did, for the report.  Contexts name the pieces.
struct TranslationReport {
    int Units = 0;        // pieces of text in the book
    int Translated = 0;   // of them, now in the catalogue's language
    std::vector<std::string> Untranslated;  // missing or empty in the catalogue
    std::vector<std::string> Fuzzy;
    std::vector<std::string> Refused;  // "context: why"
    std::vector<std::string> Stale;    // entries for texts the book no longer has
    std::string Language;              // set on the book; empty when kept
    std::vector<std::string> Notes;    // about the book as a whole
};

// Puts the catalogue's translations into the loaded book's document (the
// chapter table is left as loaded): every id, link, picture and setting
// stays, and the book's language becomes the catalogue's.  A piece that is
// untranslated or fuzzy, or whose translation would change the chapter's
// links or cannot be written in Windows-1251, keeps its source text.
TranslationReport TranslateBook(TBook& book, const Catalogue& catalogue);

// The report as lines: one per refused piece and per stale entry, the
// untranslated and fuzzy pieces summed up on one line, and the notes.
std::vector<std::string> TranslationReportLines(const TranslationReport& report);

}  // namespace xq
