/*
 * Picks the form an export writes from the output name's extension and refuses unsuitable outputs
 * before a book is built. One table serves both the lookup and the list of extensions in the error
 * message, so a new row reaches both. CheckExportOutput runs the tests in order, leaving the one
 * that parses an existing file for last.
 */
#include "publish/ExportForms.h"

#include "model/ProjectRules.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "xml/XmlDocument.h"

namespace xq {
namespace {

struct FormRow {
    const char* Extension;  // with its dot
    ExportForm Form;
};

// Every form by its extensions.  Twee only where a Twee file is looked for:
// any other name may be a file of the author's that Twee text would replace.
constexpr FormRow kForms[] = {
    {".epub", ExportForm::Epub},  {".html", ExportForm::WebBook}, {".htm", ExportForm::WebBook},
    {".pdf", ExportForm::Pdf},    {".pot", ExportForm::TranslationTemplate},
    {".twee", ExportForm::Twee},  {".tw", ExportForm::Twee},      {".txt", ExportForm::Twee},
};

// The result is a view into path and starts at the last dot of the file name. "a.b/book" gives
// nothing because its dot lies before the slash, and "out/.epub" gives nothing because the dot
// opens the name.
std::string_view ExtensionOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
        dot == (slash == std::string_view::npos ? 0 : slash + 1))
        return {};
    return path.substr(dot);
}

}  // namespace

std::optional<ExportForm> ExportFormOf(std::string_view out) {
    // Both sides are upper-cased, so "Book.EPUB" matches ".epub"; an empty extension equals no
    // row.
    const std::string extension = AsciiUpper(ExtensionOf(out));
    for (const FormRow& row : kForms)
        if (extension == AsciiUpper(row.Extension)) return row.Form;
    return std::nullopt;
}

std::string ExportExtensionsText() {
    std::string text;
    for (const FormRow& row : kForms) {
        if (!text.empty()) text += ", ";
        text += row.Extension;
    }
    return text;
}

bool IsProjectFile(std::string_view path) {
    TXMLDocument document;
    try {
        document.Load(path);
    } catch (const std::exception&) {
        // A file that does not load as XML counts as no project.
        return false;
    }
    return SettingsElement(document) != nullptr;
}

ExportForm CheckExportOutput(std::string_view out, std::string_view input) {
    CheckOutputFile(out, input);
    const std::optional<ExportForm> form = ExportFormOf(out);
    if (!form)
        throw FileError("Can't write file", std::string(out),
                        "export writes only " + ExportExtensionsText() + " files");
    RefuseReplacingABook(out);
    return *form;
}

void RefuseReplacingABook(std::string_view out, std::string_view command) {
    // Existence is tested first, so a new output name is not parsed.
    if (FileExists(out) && IsProjectFile(out))
        throw FileError("Can't write file", std::string(out),
                        "a book's project file; " + std::string(command) + " never replaces a book");
}

}  // namespace xq
