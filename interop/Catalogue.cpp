/*
 * Reads translation catalogues in gettext's PO format through the gettext-po library, and writes
 * them as text without it. Reading checks the file, parses it, refuses it if an error was
 * reported, then checks the charset in the header and the bytes of the entries before a catalogue
 * is returned. Parse errors arrive through callbacks that leave their message in a record reached
 * through a per-thread pointer, and the FileError thrown takes its reason from there. Writing puts
 * the header first, then the entries in the order given.
 */
#include "interop/Catalogue.h"

#include <gettext-po.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "interop/ImportReport.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {
namespace {

constexpr const char* kReadAction = "Can't read file";

// gettext's reader reports through callbacks and must not return from a
// fatal one (it gives one at the end of a broken file): the callback jumps
// back to the read, which then fails with the first error reported.
struct ReadFailure {
    std::jmp_buf Jump;
    std::string FirstError;
};
// The callbacks are handed no pointer of the caller's, so they find the current read here.
// ParseCatalogue must set it before the parser runs; being per thread, it keeps reads on two
// threads apart.
thread_local ReadFailure* tReading = nullptr;

void Report(int severity, size_t line, const char* text) {
    if (severity == PO_SEVERITY_WARNING || !tReading->FirstError.empty()) return;
    std::string reason = text ? text : "broken catalogue";
    reason = reason.substr(0, reason.find('\n'));
    if (line != static_cast<size_t>(-1)) reason = "line " + std::to_string(line) + ": " + reason;
    tReading->FirstError = reason;
}

void OnError(int severity, po_message_t, const char*, size_t line, size_t, int, const char* text) {
    Report(severity, line, text);
    // The jump is made here and not inside Report: Report's strings are destroyed when it returns,
    // while jumping out of it would skip their destructors.
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(tReading->Jump, 1);
}

void OnError2(int severity, po_message_t, const char*, size_t line, size_t, int, const char* text,
              po_message_t, const char*, size_t, size_t, int, const char*) {
    Report(severity, line, text);
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(tReading->Jump, 1);
}

const po_xerror_handler kHandler = {OnError, OnError2};

// Kept free of objects with destructors: a fatal error jumps back here.
po_file_t ParseCatalogue(const char* path, ReadFailure& failure) {
    tReading = &failure;
    // setjmp gives 0 on the direct call and 1 when a callback jumps back, which ends the read with
    // a null file.
    if (setjmp(failure.Jump) != 0) return nullptr;
    return po_file_read(path, &kHandler);
}

struct PoFileFree {
    void operator()(po_file_t file) const { po_file_free(file); }
};
struct IteratorFree {
    void operator()(po_message_iterator_t iterator) const { po_message_iterator_free(iterator); }
};

std::string Text(const char* text) { return text ? text : ""; }

bool IsUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string HeaderField(const char* header, const char* field) {
    if (!header) return {};
    char* value = po_header_field(header, field);
    const std::string text = Text(value);
    // The library allocates the value and leaves freeing it to the caller; for a missing field it
    // is null, which free accepts.
    std::free(value);
    return text;
}

// The charset a Content-Type header names ("text/plain; charset=UTF-8").
std::string CharsetOf(std::string_view contentType) {
    const std::string upper = AsciiUpper(contentType);
    const size_t at = upper.find("CHARSET=");
    if (at == std::string::npos) return {};
    // Searched in upper case but cut from the original, so a message shows the charset as written.
    // In "text/plain; charset=UTF-8" the match is at 12 and the name starts 8 characters on, at
    // 20.
    std::string charset(contentType.substr(at + 8));
    return charset.substr(0, charset.find_first_of("; \t"));
}

bool IsUtf8Name(std::string_view charset) {
    const std::string upper = AsciiUpper(charset);
    return upper == "UTF-8" || upper == "UTF8";
}

// One string in PO syntax; a text of several lines starts on a line of its
// own, one quoted line per line of the text, as gettext's tools write it.
std::string Quoted(std::string_view keyword, std::string_view text) {
    std::string out(keyword);
    out += ' ';
    const size_t lineBreak = text.find('\n');
    // Only a line break with text after it asks for the layout of several lines: "a\n" stays on
    // the keyword's line, while "a\nb" gives an empty string there, then "a\n" and "b" on lines of
    // their own.
    const bool lines = lineBreak != std::string_view::npos && lineBreak + 1 < text.size();
    if (lines) out += "\"\"\n";
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n':
                out += "\\n";
                // Closes this quoted line and opens the next; a break at the very end is left out,
                // as it would add an empty string.
                if (lines && i + 1 < text.size()) out += "\"\n\"";
                break;
            default: out += c;
        }
    }
    out += "\"\n";
    return out;
}

// A header field's value: control characters would end the field.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    return out;
}

// A comment's text on one line each.
std::string CommentLines(std::string_view mark, std::string_view text) {
    std::string out;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        out += std::string(mark) + " " + std::string(text.substr(start, end - start)) + "\n";
        // Steps over the line break. A line without the mark would be read as catalogue syntax, so
        // empty lines inside the text get it too; a break at the end adds no line.
        start = end + 1;
    }
    return out;
}

}  // namespace

Catalogue ReadCatalogue(std::string_view path) {
    const std::string file(path);
    ReadRegularFile(file, kMaxCatalogueBytes);  // a missing, special or oversized file stops here
    // gettext's reader takes "-" for standard input: a file of that name is
    // named by its folder.
    const std::string readerPath = file == "-" ? "./-" : file;
    ReadFailure failure;
    std::unique_ptr<std::remove_pointer_t<po_file_t>, PoFileFree> po(ParseCatalogue(readerPath.c_str(), failure));
    // The parser can return a file although it reported errors; such a file is refused too, not
    // taken in part.
    if (!po || !failure.FirstError.empty())
        throw FileError(kReadAction, file,
                        failure.FirstError.empty() ? "not a catalogue" : failure.FirstError);

    Catalogue catalogue;
    const char* header = po_file_domain_header(po.get(), nullptr);
    const std::string charset = CharsetOf(HeaderField(header, "Content-Type"));
    // A header that names no charset passes here; the bytes of the entries are still checked
    // below.
    if (!charset.empty() && !IsUtf8Name(charset))
        throw FileError(kReadAction, file,
                        "the catalogue is in " + charset +
                            ", not UTF-8 (msgconv --to-code=UTF-8 converts it)");
    catalogue.Language = HeaderField(header, "Language");

    // Declared after po, so the iterator is freed before the file it walks, also when an entry
    // makes the loop throw.
    std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, IteratorFree> messages(
        po_message_iterator(po.get(), nullptr));
    while (po_message_t message = po_next_message(messages.get())) {
        if (po_message_is_obsolete(message)) continue;
        CatalogueEntry entry;
        entry.Context = Text(po_message_msgctxt(message));
        entry.Source = Text(po_message_msgid(message));
        if (entry.Source.empty() && entry.Context.empty()) continue;  // the header
        entry.Plural = po_message_msgid_plural(message) != nullptr;
        // Of a plural entry's translations, form 0 alone is taken.
        entry.Translation = Text(entry.Plural ? po_message_msgstr_plural(message, 0)
                                              : po_message_msgstr(message));
        entry.Fuzzy = po_message_is_fuzzy(message) != 0;
        if (!IsUtf8(entry.Context) || !IsUtf8(entry.Source) || !IsUtf8(entry.Translation))
            throw FileError(kReadAction, file,
                            "the catalogue's text is not UTF-8 (entry '" +
                                PrintableText(entry.Context, 80) + "')");
        catalogue.Entries.push_back(std::move(entry));
    }
    return catalogue;
}

std::string CatalogueText(const std::string& project, const Catalogue& catalogue) {
    std::string out;
    out.reserve(catalogue.Entries.size() * 160);
    const std::string header = "Project-Id-Version: " + OneLine(project) +
                               "\nPO-Revision-Date: \nLast-Translator: \nLanguage-Team: "
                               "\nLanguage: " + OneLine(catalogue.Language) +
                               "\nMIME-Version: 1.0"
                               "\nContent-Type: text/plain; charset=UTF-8"
                               "\nContent-Transfer-Encoding: 8bit\n";
    out += "# Translation of the book " + OneLine(project) + ".\n";
    out += Quoted("msgid", "");
    // In PO files the header is the translation of the empty msgid, which is why ReadCatalogue
    // skips that entry.
    out += Quoted("msgstr", header);
    for (const CatalogueEntry& entry : catalogue.Entries) {
        out += '\n';
        out += CommentLines("#.", entry.Comment);
        out += CommentLines("#:", entry.Place);
        if (entry.Fuzzy) out += "#, fuzzy\n";
        out += Quoted("msgctxt", entry.Context);
        out += Quoted("msgid", entry.Source);
        out += Quoted("msgstr", entry.Translation);
    }
    return out;
}

std::string LanguageCode(std::string_view header) {
    std::string code;
    for (char c : header) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) break;
        // Setting bit 0x20 turns an ASCII capital into its small letter. "pt_BR" stops at the
        // underscore and gives "pt"; text that starts with no ASCII letter gives an empty code.
        code += static_cast<char>(c | 0x20);
    }
    return code;
}

}  // namespace xq
