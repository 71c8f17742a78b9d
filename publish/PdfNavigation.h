#pragma once

#include <string>
#include <vector>

namespace xq {

// The ways around a finished PDF, added after it is drawn (the drawing
// library's own link tags break the file's cross-reference table).
// Places are in points from the page's top-left corner, as drawn.

// A region of a page that leads to a section.
struct PdfLink {
    int Page = 0;  // 0-based
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Section = 0;
};

// Where a section begins.
struct PdfSectionStart {
    int Number = 0;
    int Page = 0;  // 0-based
    double Top = 0;
};

// The PDF with a link annotation for each link, a named destination for
// each section (its number, so "book.pdf#nameddest=12" opens section 12),
// an outline listing the sections by number in hundreds, the catalog's
// language and the outline shown on opening.  The file is rewritten with
// an identifier drawn from its contents, so the same input gives the same
// bytes.  Throws std::runtime_error when the PDF cannot be read.
std::string AddPdfNavigation(const std::string& pdf, const std::vector<PdfLink>& links,
                             std::vector<PdfSectionStart> sections, const std::string& language);

}  // namespace xq
