#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace xq {

// The forms a book is exported to, chosen by the output file's extension;
// a translation template is a gettext catalogue for translators.
enum class ExportForm { Epub, WebBook, Pdf, Twee, TranslationTemplate };

// The form a file of this name is written in (extension in any letter
// case); nullopt for a name no form is written to.
std::optional<ExportForm> ExportFormOf(std::string_view out);

// The extensions export writes, for messages: ".epub, .html, .htm, ...".
std::string ExportExtensionsText();

// Refuses an output file before anything is built, throwing FileError
// ("Can't write file") with the reason: whatever CheckOutputFile refuses,
// a name of no export form, or a file that is a book's project file (an
// export never replaces a book).  Returns the form to write.
ExportForm CheckExportOutput(std::string_view out, std::string_view input);

// Throws FileError when out is a book's project file; the reason names
// the command that refuses.
void RefuseReplacingABook(std::string_view out, std::string_view command = "export");

// Whether the file is a book's project file: XML holding a settings element.
bool IsProjectFile(std::string_view path);

}  // namespace xq
