/*
 * Writes a translation template or a translated book to disk, checking the output path before
 * WriteFileAtomic gets the finished bytes.
 */
#include "interop/TranslationFiles.h"

#include "platform/Encoding.h"
#include "platform/Files.h"
#include "project/Saving.h"
#include "publish/ExportForms.h"

namespace xq {

void WriteTranslationTemplate(TBook& book, std::string_view out) {
    CheckOutputFile(out, book.ProjectFilePath);
    RefuseReplacingABook(out);
    WriteFileAtomic(out, CatalogueText(Cp1251ToUtf8(book.ProjectName), TranslationTemplate(book)));
}

void CheckTranslatedBookOutput(std::string_view out, std::string_view bookFile,
                               std::string_view catalogueFile) {
    CheckOutputFile(out, bookFile);
    CheckOutputFile(out, catalogueFile);
    RefuseReplacingABook(out, "translate");
}

void WriteTranslatedBook(TBook& translated, std::string_view out, std::string_view bookFile,
                         std::string_view catalogueFile) {
    // Set ahead of SaveToMemory, which produces the bytes to be written.
    translated.XMLDocument1.SetEncoding(kSavedEncoding);
    const std::string bytes = translated.XMLDocument1.SaveToMemory();
    // Checked here even if the caller did so earlier, since the files on disk may have changed
    // while the book was being translated.
    CheckTranslatedBookOutput(out, bookFile, catalogueFile);
    WriteFileAtomic(out, bytes);
}

}  // namespace xq
