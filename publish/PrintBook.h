#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/BookCheck.h"
#include "model/Book.h"
#include "publish/SectionNumbers.h"

namespace xq {

// The book printed as a paper gamebook: every chapter a numbered section,
// every choice "turn to N", a PDF whose "turn to N" are links to section N
// and whose outline lists the sections.

enum class PaperSize { A5, A4, Letter };

// "a5", "a4" or "letter" in any ASCII letter case; nullopt for anything else.
std::optional<PaperSize> PaperSizeNamed(std::string_view name);

// The reader's words of a printed book, UTF-8, with "%d" for the section.
struct PrintWords {
    const char* Language;
    const char* TurnTo;     // after a choice's caption: "turn to %d"
    const char* TurnToEnd;  // ending a text chapter: "Turn to %d."
    const char* TheEnd;     // ending a chapter that ends the book
    const char* HowToReadTitle;
    const char* HowToRead;  // paragraphs parted by blank lines
};

// The words for "ru" or "en" (BookLanguage); English for any other.
const PrintWords& PrintWordsFor(std::string_view language);

struct PrintedBook {
    std::string Pdf;
    std::vector<int> Numbers;  // section number of each chapter (1-based)
    int Pages = 0;
    // What the paper cannot show as the reader does: a choice or a next
    // link to no chapter, a picture left out.
    std::vector<Problem> Problems;
};

// The book as the bytes of a PDF on paper of this size, its sections
// numbered with the numbers `kept` gives (NumberSections).  The same book
// and numbers give the same bytes.  Throws std::runtime_error when the PDF
// cannot be made.
PrintedBook BuildPrintBook(const TBook& book, PaperSize paper, const SectionNumbers& kept = {});

// Prints the book to a PDF at `path`: the numbers file beside the book
// (SectionNumbersPathFor) is read, the book built, the numbers file
// rewritten when a number was added or dropped, then the PDF written; each
// through WriteFileAtomic, whole or not at all.  A book with no file of its
// own keeps no numbers.  The book file itself is never written; a path
// that names it, the numbers file, or anything but a regular file the user
// may write is refused before anything is built (CheckOutputFile).  A
// numbers file with a broken line stops the printing, so that no number
// it holds is lost.  Throws FileError with the file and the reason.
PrintedBook WritePrintBook(const TBook& book, const std::string& path, PaperSize paper);

// The file a print export writes: the chosen name, with ".pdf" added when
// the name has no extension.
std::string PrintBookFileName(const std::string& chosen);

}  // namespace xq
