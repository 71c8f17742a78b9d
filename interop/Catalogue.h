#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xq {

// A gettext catalogue (PO file, or a template: a POT file) as far as a
// book's translation needs it.  UTF-8 throughout.
struct CatalogueEntry {
    std::string Context;      // msgctxt
    std::string Source;       // msgid
    std::string Translation;  // msgstr; empty when untranslated
    bool Fuzzy = false;
    bool Plural = false;  // has a msgid_plural: a book has no plural forms
    // For writing: comments for the translator and the place of the text.
    std::string Comment;  // "#." line
    std::string Place;    // "#:" reference, "file:line"
};

struct Catalogue {
    std::string Language;  // the header's Language field, as written
    std::vector<CatalogueEntry> Entries;  // no header, no obsolete entries
};

// A catalogue no file read by this tool exceeds.
inline constexpr std::uint64_t kMaxCatalogueBytes = 256u << 20;

// Reads a PO file with gettext's own reader.  Throws FileError ("Can't
// read file") for a missing, oversized or unreadable file, for a file the
// reader finds broken (the reason names its line), and for a catalogue
// that is not in UTF-8 (its header names another charset, or its text is
// not UTF-8).
Catalogue ReadCatalogue(std::string_view path);

// The catalogue as a PO file: a header naming the project and the language
// (empty for a template) in UTF-8, then each entry.
std::string CatalogueText(const std::string& project, const Catalogue& catalogue);

// The language a Language header names ("en_GB", "ru-RU" and "EN" name
// "en"): its first part in lower case.
std::string LanguageCode(std::string_view header);

}  // namespace xq
