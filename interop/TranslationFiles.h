#pragma once

#include <string_view>

#include "interop/TranslatedBook.h"

namespace xq {

// The files of a translation, written as every output is: the checks of
// CheckOutputFile and RefuseReplacingABook first, then whole or not at
// all.  Each throws FileError naming the file and the reason.

// The book's template (TranslationTemplate) to out; the book's own file is
// refused.
void WriteTranslationTemplate(TBook& book, std::string_view out);

// Refuses out before anything is built: the book's file, the catalogue,
// anything CheckOutputFile refuses, or a book's project file.
void CheckTranslatedBookOutput(std::string_view out, std::string_view bookFile,
                               std::string_view catalogueFile);

// The book translated by TranslateBook (its document) to out, in the
// encoding a save writes.
void WriteTranslatedBook(TBook& translated, std::string_view out, std::string_view bookFile,
                         std::string_view catalogueFile);

}  // namespace xq
