/*
 * Turns a loaded book into a catalogue for translators and puts a filled-in catalogue back into
 * the book's XML document. Both directions cut the book with BookPieces and TranslationUnits, so
 * an entry finds its piece again by context and source text. Translations first go into a copy of
 * the pieces, each checked by RefusalOf; then each touched chapter is rebuilt and its link targets
 * are compared with the source before its node is written. What happened to the pieces is gathered
 * in a TranslationReport, which TranslationReportLines turns into readable lines.
 */
#include "interop/TranslatedBook.h"

#include <unordered_map>
#include <unordered_set>

#include "interop/TranslationUnits.h"
#include "model/BookLanguage.h"
#include "model/ProjectRules.h"
#include "platform/Encoding.h"
#include "project/Saving.h"

namespace xq {
namespace {

// How many names a summary line lists before it stops with "…".
constexpr size_t kListedNames = 10;

// The source text is part of the key, so an entry made for an earlier wording of a piece does not
// match: the piece then counts as untranslated and the entry as stale.
std::string Key(std::string_view context, std::string_view source) {
    std::string key(context);
    key += '\x04';  // gettext's own separator: neither side holds it
    key += source;
    return key;
}

// Each piece of link markup a text holds, as written.
std::vector<std::string> MarkupOf(std::string_view text) {
    std::vector<std::string> markup;
    for (const LinkSpan& span : ScanLinkSpans(text))
        markup.emplace_back(text.substr(span.Start, span.End - span.Start));
    return markup;
}

// Targets in the order of the links, repeats included, so comparing two results also notices a
// link moved, added or lost.
std::vector<std::string> TargetsOf(std::string_view text) {
    std::vector<std::string> targets;
    for (const ChoiceLink& link : ScanChoiceLinks(text).Links) targets.push_back(link.Target);
    return targets;
}

// Why a translation cannot stand in for its source; empty when it can.
std::string RefusalOf(const TranslationUnit& unit, std::string_view translation) {
    // The converted text is thrown away; the call is made for its count of characters that do not
    // fit.
    std::size_t lost = 0;
    Utf8ToCp1251(translation, lost);
    if (lost > 0) return "the translation has characters Windows-1251 cannot hold";
    // A shown text may itself hold link markup, and the translation must repeat the same spans,
    // byte for byte and in the same order.
    if (unit.Choice == 0) {
        if (MarkupOf(translation) != MarkupOf(unit.Source))
            return "the translation would change the link markup";
        return {};
    }
    // A caption is put back inside [[caption->target]] on one line, so a line break or a bracket
    // pair in it would break the link apart.
    if (translation.find('\n') != std::string_view::npos)
        return "a caption is one line";
    if (translation.find("[[") != std::string_view::npos ||
        translation.find("]]") != std::string_view::npos)
        return "the translation would change the link markup";
    return {};
}

// Both lists share one limit: with 8 names in the first and 5 in the second, all 8 and then 2 are
// written, followed by ", …". Exactly ten names get no "…".
std::string ListedNames(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    std::string text;
    size_t listed = 0;
    for (const auto* names : {&first, &second})
        for (const std::string& name : *names) {
            if (listed == kListedNames) return text + ", …";
            text += (listed++ ? ", " : "") + name;
        }
    return text;
}

}  // namespace

// Entries follow the order of the units, and Translation is left for the translator to fill.
Catalogue TranslationTemplate(TBook& book) {
    const std::string file = BookFileName(book.ProjectFilePath);
    const std::vector<ChapterPieces> pieces = BookPieces(book);
    Catalogue catalogue;
    for (const TranslationUnit& unit : TranslationUnits(book, pieces)) {
        CatalogueEntry entry;
        entry.Context = unit.Context;
        entry.Source = unit.Source;
        entry.Comment = unit.Choice == 0 ? "The chapter's text."
                                         : "The caption of choice " + std::to_string(unit.Choice) + ".";
        // Without a positive line number the reference is the file name alone.
        const long line = TXMLDocument::LineOf(book.Tags[unit.Tag].Node);
        entry.Place = line > 0 ? file + ":" + std::to_string(line) : file;
        catalogue.Entries.push_back(std::move(entry));
    }
    return catalogue;
}

TranslationReport TranslateBook(TBook& book, const Catalogue& catalogue) {
    TranslationReport report;
    // The map points into catalogue.Entries, which must stay unchanged while it is in use. Of two
    // entries with the same key, emplace keeps the first; the later one is never looked up and
    // ends among the stale.
    std::unordered_map<std::string, const CatalogueEntry*> entries;
    for (const CatalogueEntry& entry : catalogue.Entries)
        entries.emplace(Key(entry.Context, entry.Source), &entry);

    // The source pieces stay untouched, since the units and the later comparison of links rest on
    // them; translations go into the copy.
    const std::vector<ChapterPieces> source = BookPieces(book);
    std::vector<ChapterPieces> translated = source;
    // Indexed like the chapter table, from 1; slot 0 stays empty.
    std::vector<std::vector<std::string>> translatedContexts(book.TagCount + 1);
    std::unordered_set<const CatalogueEntry*> used;
    const std::vector<TranslationUnit> units = TranslationUnits(book, source);
    report.Units = static_cast<int>(units.size());
    for (const TranslationUnit& unit : units) {
        const auto found = entries.find(Key(unit.Context, unit.Source));
        const CatalogueEntry* entry = found == entries.end() ? nullptr : found->second;
        // Marked before the checks below, so that a fuzzy or refused entry is not reported as
        // stale too.
        if (entry) used.insert(entry);
        // Tested ahead of the fuzzy flag: a fuzzy entry with no translation counts as
        // untranslated.
        if (!entry || entry->Translation.empty()) {
            report.Untranslated.push_back(unit.Context);
            continue;
        }
        if (entry->Fuzzy) {
            report.Fuzzy.push_back(unit.Context);
            continue;
        }
        if (entry->Plural) {
            report.Refused.push_back(unit.Context + ": a plural form; a book has none");
            continue;
        }
        // Trimmed and freed of carriage returns the way the source was; the chapter's own blanks
        // and line ends come back in ChapterTextOf.
        const std::string translation = TranslatorText(entry->Translation);
        const std::string refusal = RefusalOf(unit, translation);
        if (!refusal.empty()) {
            report.Refused.push_back(unit.Context + ": " + refusal);
            continue;
        }
        // Choice counts from 1 with 0 for the shown text, so choice 2 is Choices[1].
        ChapterPieces& chapter = translated[unit.Tag];
        if (unit.Choice == 0)
            chapter.Shown = translation;
        else
            chapter.Choices[unit.Choice - 1].Caption = translation;
        translatedContexts[unit.Tag].push_back(unit.Context);
    }

    // A second pass, because the links can be compared once all of a chapter's pieces are in
    // place. A chapter with no accepted translation is skipped and its node keeps the text exactly
    // as it was.
    for (int k = 1; k <= book.TagCount; ++k) {
        if (translatedContexts[k].empty()) continue;
        const bool question = book.Tags[k].IsQuestion;
        const std::string text = ChapterTextOf(translated[k], question);
        // The last word: the chapter leads where it led, whatever a
        // translation held.
        if (TargetsOf(text) != TargetsOf(ChapterTextOf(source[k], question))) {
            // The comparison cannot tell which piece did the harm, so all the chapter's accepted
            // pieces are refused together and its node is left alone.
            for (const std::string& context : translatedContexts[k])
                report.Refused.push_back(context + ": the translation would change the chapter's links");
            continue;
        }
        book.XMLDocument1.SetTextUtf8(book.Tags[k].Node, text);
        // Counted after the write, so pieces refused with their chapter are not included.
        report.Translated += static_cast<int>(translatedContexts[k].size());
    }

    // Compared by address, so each entry is judged by itself even when two have equal contents.
    for (const CatalogueEntry& entry : catalogue.Entries)
        if (!used.count(&entry)) report.Stale.push_back(entry.Context);

    // The check and the stored value use the code LanguageCode gives, while the note below quotes
    // the catalogue's own spelling.
    const std::string language = LanguageCode(catalogue.Language);
    XmlNode settings = SettingsElement(book.XMLDocument1);
    if (catalogue.Language.empty()) {
        report.Notes.push_back("the catalogue names no language: the book's language is kept");
    } else if (!IsBookLanguage(language)) {
        report.Notes.push_back("the catalogue's language '" + catalogue.Language +
                               "' is not one a book can have (ru, en): the book's language is kept");
    } else if (settings) {
        // The document's attribute and the loaded book's field are set together, so that the two
        // agree.
        book.XMLDocument1.SetAttribute(settings, "language", language);
        book.Language = language;
        report.Language = language;
    }
    return report;
}

// Refusals come first, then stale entries, the summary line and the notes.
std::vector<std::string> TranslationReportLines(const TranslationReport& report) {
    std::vector<std::string> lines;
    for (const std::string& refused : report.Refused)
        lines.push_back(refused + " (refused; the source text is kept)");
    for (const std::string& stale : report.Stale)
        lines.push_back(stale + ": the book has no such text any more (entry left out)");
    // With 3 untranslated and 2 fuzzy pieces the line starts "3 untranslated, 2 fuzzy: " and goes
    // on with the names in that order; a kind with no pieces is not mentioned.
    if (!report.Untranslated.empty() || !report.Fuzzy.empty()) {
        std::string line;
        if (!report.Untranslated.empty())
            line = std::to_string(report.Untranslated.size()) + " untranslated";
        if (!report.Fuzzy.empty())
            line += (line.empty() ? "" : ", ") + std::to_string(report.Fuzzy.size()) + " fuzzy";
        lines.push_back(line + ": " + ListedNames(report.Untranslated, report.Fuzzy) +
                        " (the source text is kept)");
    }
    lines.insert(lines.end(), report.Notes.begin(), report.Notes.end());
    return lines;
}

}  // namespace xq
