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

// A PDF drawn apart, with its links and section starts (pages counted
// within it).
struct PdfPart {
    std::string Pdf;
    std::vector<PdfLink> Links;
    std::vector<PdfSectionStart> Starts;
};

// The parts' pages one after the other as one PDF, with a link annotation
// for each link, a named destination for each section (its number, so
// "book.pdf#nameddest=12" opens section 12), an outline listing the
// sections by number (in hundreds in a large book), the catalog's language
// and the outline shown on opening.  The file is written with an
// identifier drawn from its contents, so the same parts give the same
// bytes.  Throws std::runtime_error when a part cannot be read.
std::string JoinPdfParts(const std::vector<PdfPart>& parts, const std::string& language);

}  // namespace xq
