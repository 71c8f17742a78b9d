/*
 * Lays out a book's chapters as numbered sections and prints them to a PDF held in memory, which
 * can then be written to disk. A plan is built first and only read afterwards: the chapters'
 * screens, where their links lead and the section numbers. From it one painter, or two at once for
 * a large book, turns chapters into blocks of rows, and the blocks are stacked on pages that are
 * drawn as they fill. Links and section starts are noted during drawing and handed with the PDF
 * bytes to JoinPdfParts. Problems with pictures and links come back with the result, while a cairo
 * failure is thrown.
 */
#include "publish/PrintBook.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

#include "model/ChapterIds.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "preview/PhoneScreen.h"
#include "publish/EpubBook.h"
#include "publish/PdfNavigation.h"

namespace xq {
namespace {

// Points in a millimetre, from 72 points and 25.4 mm to the inch: an A4 width of 210 mm comes to
// about 595.3 points.
constexpr double kMillimetre = 72.0 / 25.4;
// Serif faces Debian ships with Cyrillic; the first found is embedded.
constexpr const char* kFamilies = "DejaVu Serif,Liberation Serif,serif";
// Fixed, so that the same book gives the same file on every printing.
constexpr const char* kCreated = "2000-01-01T00:00:00Z";
// A picture larger than this is no phone picture; it is refused, not read.
constexpr std::uint64_t kMaxPictureBytes = 64u << 20;
constexpr const char* kDash = " \u2014 ";
constexpr const char* kEnDash = "\u2013";

// The two patterns go to snprintf with one int, so each must hold exactly one %d. The blank lines
// in the guide are what Paragraphs splits on.
const PrintWords kEnglish{
    "en",
    "turn to %d",
    "Turn to %d.",
    "The End",
    "How to read this book",
    "This book is not read from the first page to the last. It is made of numbered "
    "sections, and you choose the way through it.\n\n"
    "Begin at section 1. At the end of a section you are given a choice: each way says "
    "which section to turn to. Find that number in the page headers, where each page "
    "shows the sections it holds, and read on.\n\n"
    "Some ways end the story. When you reach \u201CThe End\u201D, you may begin again at "
    "section 1 and try another way."};

// Must keep the field order and the %d patterns of the English set. The text reaches Pango as
// UTF-8.
const PrintWords kRussian{
    "ru",
    "перейдите к %d",
    "Перейдите к %d.",
    "Конец",
    "Как читать эту книгу",
    "Эту книгу не читают подряд, от первой страницы до последней. Она состоит из "
    "пронумерованных разделов, и путь по ней выбираете вы.\n\n"
    "Начните с раздела 1. В конце раздела вам предложат выбор: у каждого пути указано, "
    "к какому разделу перейти. Найдите этот номер в колонтитулах (на каждой странице "
    "указаны её разделы) и читайте дальше.\n\n"
    "Некоторые пути заканчивают историю. Дойдя до слова \u00ABКонец\u00BB, можно начать "
    "снова с раздела 1 и попробовать другой путь."};

// The result is cut at 127 bytes. The longest pattern here, the Russian sentence, takes 23 bytes
// besides the number, so even a ten-digit number needs only 33.
std::string WithNumber(const char* pattern, int number) {
    char out[128];
    std::snprintf(out, sizeof out, pattern, number);
    return out;
}

// The words with no-break spaces: "turn to 12" stays on one line.
std::string NoBreak(const std::string& words) {
    // Going byte by byte is enough, since in UTF-8 the space byte never occurs inside a longer
    // character. Each space grows from one byte to two, so byte offsets must be taken from the
    // result and not from the input.
    std::string out;
    for (char c : words) out += c == ' ' ? std::string("\u00A0") : std::string(1, c);
    return out;
}

// The page: its size and the frame the text stands in, in points.
struct Paper {
    // PaperOf fills these by position, so their order here must match its braces.
    double Width, Height;
    double Side, Top, Bottom;  // margins
    double FontSize;
    // On A5 this is 148 - 2 * 15 = 118 mm, about 334.5 points.
    double TextWidth() const { return Width - 2 * Side; }
    // On A5 this is 210 - 17 - 15 = 178 mm, about 504.6 points.
    double BodyHeight() const { return Height - Top - Bottom; }
};

// A5 leaves the switch for the final return, which also gives a value outside the three cases a
// valid page.
Paper PaperOf(PaperSize size) {
    switch (size) {
        case PaperSize::A4:
            return {210 * kMillimetre, 297 * kMillimetre, 22 * kMillimetre,
                    22 * kMillimetre,  20 * kMillimetre,  12};
        case PaperSize::Letter:
            // 612 by 792 points is 8.5 by 11 inches.
            return {612, 792, 22 * kMillimetre, 22 * kMillimetre, 20 * kMillimetre, 12};
        case PaperSize::A5:
            break;
    }
    return {148 * kMillimetre, 210 * kMillimetre, 15 * kMillimetre,
            17 * kMillimetre,  15 * kMillimetre,  10.5};
}

// Lets a shared_ptr hold a GObject reference. The lines of a paragraph share one layout, which is
// released with the last row that uses it.
struct LayoutUnref {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::shared_ptr<PangoLayout>;

// Pango counts in 1024ths of a point here, because the context's resolution is set to 72 dpi.
double Points(int units) { return pango_units_to_double(units); }

// One piece of a page that is never split: a line of a paragraph, a whole
// choice, a section number, a picture.
struct Row {
    // Empty for a picture row; shared by the rows of one paragraph.
    Layout Text;
    int Line = -1;  // the one line of Text drawn; -1: all of it
    // Both are measured from the row's own top-left corner and are used only when a single line is
    // drawn.
    double LineX = 0, Baseline = 0;
    // Belongs to the painter's picture cache, so a row must be drawn before its painter is
    // destroyed.
    cairo_surface_t* Picture = nullptr;  // not owned
    // Scale turns picture pixels into points. Width is already scaled and serves to centre the
    // picture.
    double Scale = 1, Width = 0;
    double Height = 0;
    double Before = 0;  // space above it, dropped at the top of a page
    double Indent = 0;
    int Link = 0;          // the section it leads to
    double LinkWidth = 0;  // 0: the whole width of the text
    // Looks one row ahead only: a chain of such rows is not held together as a whole.
    bool KeepWithNext = false;
};

// What Pages places as a unit: kept on one page if it fits there, otherwise broken between rows.
struct Block {
    int Number = 0;  // 0: no section (the reading guide)
    std::vector<Row> Rows;
};

// A row with its top at y: a picture centred, text from the left margin.
void DrawRow(cairo_t* cr, const Paper& paper, const Row& row, double y) {
    const double x = paper.Side + row.Indent;
    if (row.Picture) {
        // Save and restore keep the picture's scale from reaching the rows drawn after it. The
        // move comes before the scaling so that its offsets count in points and not in picture
        // pixels.
        cairo_save(cr);
        cairo_translate(cr, paper.Side + (paper.TextWidth() - row.Width) / 2, y);
        cairo_scale(cr, row.Scale, row.Scale);
        cairo_set_source_surface(cr, row.Picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    } else if (row.Line >= 0) {
        // A single line is drawn from its baseline, while a whole layout, below, is drawn from its
        // top-left corner.
        cairo_move_to(cr, x + row.LineX, y + row.Baseline);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(row.Text.get(), row.Line));
    } else {
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, row.Text.get());
    }
}

// The whole book as a paged PDF: blocks are placed down the page, a page
// is drawn once it is full, and the links and section starts are noted
// for AddPdfNavigation.
class Pages {
public:
    // The context and header font must be set before a page holding a section is turned, since its
    // header is drawn with both.
    Pages(cairo_t* cr, const Paper& paper) : cr_(cr), paper_(paper), y_(paper.Top) {}

    // Takes the block by value because its rows are moved into the page and kept until it is
    // drawn.
    void Place(Block block) {
        if (block.Rows.empty()) return;
        double total = 0;
        for (const Row& row : block.Rows) total += row.Before + row.Height;
        // The first row's space vanishes at the top of a page, so it is left out of the height
        // needed there. Rows of 10 + 20 and 5 + 30 need 65 - 10 = 55 points.
        total -= block.Rows.front().Before;
        // A section that fits on a page is never split.
        if (!placed_.empty() && total <= paper_.BodyHeight() &&
            y_ + block.Rows.front().Before + total > Bottom())
            Turn();
        // A block taller than a page is not moved to a fresh one first: it starts below the
        // previous block and breaks between rows wherever the page fills up.
        for (std::size_t i = 0; i < block.Rows.size(); ++i) {
            Row& row = block.Rows[i];
            double need = row.Before + row.Height;
            // Reserves room for the following row too, so that a section number is not left alone
            // at the foot of a page.
            if (row.KeepWithNext && i + 1 < block.Rows.size())
                need += block.Rows[i + 1].Before + block.Rows[i + 1].Height;
            // On an empty page the row is placed whatever its height, since turning again would
            // give it no more room.
            if (!placed_.empty() && y_ + need > Bottom()) Turn();
            // The page is tested again because the turn above may just have emptied it, and then
            // the space before the row is dropped.
            const double y = placed_.empty() ? paper_.Top : y_ + row.Before;
            // Noted after any turn, so the page and height are those where the heading really
            // stands.
            if (i == 0 && block.Number > 0) starts_.push_back({block.Number, page_, y});
            // Done for each row and not once per block, so a section that runs on is counted in
            // the header of each page it reaches. Zero means no section yet.
            if (block.Number > 0) {
                first_ = first_ == 0 ? block.Number : std::min(first_, block.Number);
                last_ = std::max(last_, block.Number);
            }
            y_ = y + row.Height;
            placed_.push_back({std::move(row), y});
        }
    }

    // Ends the page when anything stands on it.
    void Turn() {
        // Makes a needless call harmless: no blank page comes out when the last block has already
        // been drawn or there was none.
        if (placed_.empty()) return;
        DrawHeader();
        // Drawing also records links under the current page index, so it must come before the
        // index moves on.
        for (const Placed& placed : placed_) Draw(placed.Item, placed.Y);
        cairo_show_page(cr_);
        placed_.clear();
        first_ = last_ = 0;
        y_ = paper_.Top;
        ++page_;
    }

    // A page drawn apart (the title page).
    void Skip() { ++page_; }

    // The font and the context are borrowed: the painter frees them, and they must last until the
    // final turn.
    void SetHeaderFont(PangoFontDescription* font) { headerFont_ = font; }
    void SetContext(PangoContext* context) { context_ = context; }

    // Counts finished pages only, so it is the full total only after the last turn.
    int Count() const { return page_; }
    const std::vector<PdfLink>& Links() const { return links_; }
    const std::vector<PdfSectionStart>& Starts() const { return starts_; }

private:
    struct Placed {
        Row Item;
        double Y;
    };

    double Bottom() const { return paper_.Height - paper_.Bottom; }

    // The sections of the page in its header, as gamebooks do: "12–15".
    void DrawHeader() {
        // The reading guide has no section number, so its pages get neither a range nor a rule.
        if (first_ == 0) return;
        std::string range = std::to_string(first_);
        if (last_ != first_) range += kEnDash + std::to_string(last_);
        PangoLayout* layout = pango_layout_new(context_);
        pango_layout_set_font_description(layout, headerFont_);
        pango_layout_set_text(layout, range.c_str(), -1);
        // Centring works within this width, so without it the range would not stand in the middle
        // of the page.
        pango_layout_set_width(layout, pango_units_from_double(paper_.TextWidth()));
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        int height = 0;
        pango_layout_get_size(layout, nullptr, &height);
        // Centres the range's height in the top margin. The rule below sits at 78% of that margin,
        // above the text.
        cairo_move_to(cr_, paper_.Side, (paper_.Top - Points(height)) / 2);
        pango_cairo_show_layout(cr_, layout);
        g_object_unref(layout);
        const double rule = paper_.Top * 0.78;
        cairo_set_line_width(cr_, 0.4);
        cairo_move_to(cr_, paper_.Side, rule);
        cairo_line_to(cr_, paper_.Width - paper_.Side, rule);
        cairo_stroke(cr_);
    }

    // Draws the row and, if it leads somewhere, notes its rectangle in the page's top-left
    // coordinates.
    void Draw(const Row& row, double y) {
        DrawRow(cr_, paper_, row, y);
        const double x = paper_.Side + row.Indent;
        if (row.Link > 0) {
            const double width =
                row.LinkWidth > 0 ? row.LinkWidth : paper_.TextWidth() - row.Indent;
            // The target is kept as a section number, not a page, so a link may lead to a section
            // not yet drawn or drawn in the other part.
            links_.push_back({page_, x, y, x + width, y + row.Height, row.Link});
        }
    }

    cairo_t* cr_;
    Paper paper_;
    PangoContext* context_ = nullptr;
    PangoFontDescription* headerFont_ = nullptr;
    // The foot of the last row placed; the next row's space is added below it.
    double y_;
    int page_ = 0;
    int first_ = 0, last_ = 0;
    std::vector<Placed> placed_;
    std::vector<PdfLink> links_;
    std::vector<PdfSectionStart> starts_;
};

// Cairo's write callback, called with one chunk after another. The closure is the output string,
// which must stay in place until the surface is finished.
cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Holds the bytes by reference, so they must outlive the reading.
struct PngReading {
    const std::string& Bytes;
    std::size_t At = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
    auto* reading = static_cast<PngReading*>(closure);
    // Compares with what is left, which cannot wrap because At never passes the size. A file cut
    // short thus becomes a cairo read error, which PictureOf reports.
    if (reading->Bytes.size() - reading->At < length) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(reading->Bytes.data() + reading->At, length, data);
    reading->At += length;
    return CAIRO_STATUS_SUCCESS;
}

// The shown text as paragraphs: blank lines part them, a single line
// break stays one.
std::vector<std::string> Paragraphs(const std::string& text) {
    // For example, "a\nb\n\nc" gives two paragraphs, "a\nb" and "c". The loop runs while start is
    // not past the size, so a text without a final line break still gets its last line.
    std::vector<std::string> out;
    std::string current;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Spaces, tabs and carriage returns count as blank, so empty lines of a text with CRLF
        // endings part paragraphs as well. Blank lines in a row, or at the start, add no empty
        // paragraph.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            if (!current.empty()) out.push_back(std::move(current));
            current.clear();
        } else {
            if (!current.empty()) current += '\n';
            current += line;
        }
        start = end + 1;
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

// What every part of the printing shares, fixed before drawing starts:
// the chapters' screens, where their links lead and their numbers.
struct PrintPlan {
    // The order matters: the links must be read before numbering, which takes them as input.
    // Per-chapter vectors have one extra slot because chapters count from 1 and slot 0 stays
    // unused.
    PrintPlan(const TBook& book, PaperSize size, const SectionNumbers& kept)
        : Book(book),
          Reader(book),
          Frame(PaperOf(size)),
          Words(PrintWordsFor(BookLanguage(book))),
          Title(Cp1251ToUtf8(book.ProjectName)) {
        // A blank project name would leave the title page and the PDF's title empty.
        if (Title.find_first_not_of(" \t") == std::string::npos) Title = "Untitled";
        Reader.IndexIds();
        ReadLinks();
        std::vector<std::string> ids(static_cast<std::size_t>(book.TagCount) + 1);
        for (int k = 1; k <= book.TagCount; ++k) ids[static_cast<std::size_t>(k)] = book.Tags[k].Id;
        Numbers = NumberSections(ids, Links, kept);
    }

    // Chapter indexes sorted by section number. If chapters 1, 2 and 3 have the numbers 3, 1 and
    // 2, the order is 2, 3, 1, and the printed numbers rise through the book.
    std::vector<int> ChaptersInNumberOrder() const {
        std::vector<int> order;
        for (int k = 1; k <= Book.TagCount; ++k) order.push_back(k);
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            return Numbers[static_cast<std::size_t>(a)] < Numbers[static_cast<std::size_t>(b)];
        });
        return order;
    }

    // A reference, so the book must outlive the plan and stay unchanged while it is drawn.
    const TBook& Book;
    PhoneReader Reader;
    Paper Frame;  // the page and its margins
    const PrintWords& Words;
    std::string Title;
    std::vector<PhoneScreen> Screens;     // each chapter's, as the reader shows it
    std::vector<std::vector<int>> Links;  // chapters each one leads to; 0: the end or nowhere
    // Section numbers by chapter index; slot 0 stands for no chapter.
    std::vector<int> Numbers;

private:
    // Keeps a promise Section relies on: a chapter without choices gets exactly one link, and one
    // with choices gets a link for each target, in the same order.
    void ReadLinks() {
        Links.assign(static_cast<std::size_t>(Book.TagCount) + 1, {});
        Screens.resize(Links.size());
        for (int k = 1; k <= Book.TagCount; ++k) {
            std::vector<int>& to = Links[static_cast<std::size_t>(k)];
            const PhoneScreen& screen = Screens[static_cast<std::size_t>(k)] = Reader.Show(k);
            if (screen.Choices.empty()) {
                to.push_back(Reader.Find(screen.Next));
            } else {
                for (const std::string& target : screen.Targets)
                    to.push_back(Reader.Find(StoredId(target)));
            }
        }
    }
};

// One part of the book drawn as a PDF of its own.
struct DrawnPart {
    PdfPart Drawn;
    int Pages = 0;
    std::vector<Problem> Problems;
};

// Draws a run of sections with its own surface, fonts and pictures, so
// that two painters may work at once (Pango's font maps are per thread).
class PartPainter {
public:
    // Keeps references into the plan, which must outlive the painter. A painter serves for one
    // Draw, as each call makes a new set of fonts.
    explicit PartPainter(const PrintPlan& plan)
        : plan_(plan), paper_(plan.Frame), words_(plan.Words) {}

    ~PartPainter() {
        // A null entry marks a picture that could not be read, so there is nothing to release.
        for (auto& [path, picture] : pictures_)
            if (picture) cairo_surface_destroy(picture);
        for (PangoFontDescription* font : {body_, bold_, number_, title_font_, header_})
            if (font) pango_font_description_free(font);
    }

    // The chapters' sections in this order, after the title page and the
    // reading guide when `front`.
    DrawnPart Draw(const std::vector<int>& chapters, bool front) {
        // The PDF is streamed into this result's string, so cairo holds a pointer to it until the
        // surface is finished.
        DrawnPart out;
        std::string& pdf = out.Drawn.Pdf;
        cairo_surface_t* surface =
            cairo_pdf_surface_create_for_stream(AppendTo, &pdf, paper_.Width, paper_.Height);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, plan_.Title.c_str());
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, kCreated);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, kCreated);
        cairo_t* cr = cairo_create(surface);
        PangoContext* context = pango_cairo_create_context(cr);
        cairo_font_options_t* options = cairo_font_options_create();
        // Without hinting, glyph widths are not rounded to a pixel grid, so lines are measured at
        // their true size in points.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        // Sizes in points: the PDF's unit, not a screen's 96 dpi.
        pango_cairo_context_set_resolution(context, 72);
        pango_context_set_language(context, pango_language_from_string(words_.Language));
        // NewLayout draws on this context, so it must be set before any block is built, and no
        // layout may be made after its release below.
        context_ = context;
        MakeFonts();

        Pages pages(cr, paper_);
        pages.SetContext(context);
        pages.SetHeaderFont(header_);
        // The title page is drawn past Pages, so Skip keeps the page index in step with the PDF.
        // Turning after the guide starts the sections on a fresh page.
        if (front) {
            DrawTitlePage(cr);
            pages.Skip();
            pages.Place(ReadingGuide());
            pages.Turn();
        }
        // Each section is built only when its turn comes, and its layouts are let go once the last
        // page holding them is drawn.
        for (int k : chapters) pages.Place(Section(k));
        pages.Turn();

        g_object_unref(context);
        cairo_destroy(cr);
        // Finishing writes the end of the PDF, so the status is read only afterwards to catch late
        // errors too. The surface is destroyed before the throw so that a failure does not leak
        // it.
        cairo_surface_finish(surface);
        const cairo_status_t status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(std::string("Can't draw the PDF: ") +
                                     cairo_status_to_string(status));
        out.Drawn.Links = pages.Links();
        out.Drawn.Starts = pages.Starts();
        out.Pages = pages.Count();
        out.Problems = std::move(problems_);
        return out;
    }

private:
    int NumberOf(int chapter) const { return plan_.Numbers[static_cast<std::size_t>(chapter)]; }

    // Everything scales from the body size: with 10.5 points on A5, section numbers are 19.95 and
    // the title 25.2.
    void MakeFonts() {
        const double size = paper_.FontSize;
        body_ = Font("", size);
        bold_ = Font("Bold", size);
        header_ = Font("Bold", size * 1.05);
        number_ = Font("Bold", size * 1.9);
        title_font_ = Font("Bold", size * 2.4);
    }

    static PangoFontDescription* Font(const std::string& style, double size) {
        PangoFontDescription* font =
            pango_font_description_from_string((std::string(kFamilies) + " " + style).c_str());
        // The size is set apart from the family string in Pango units, so a fraction is kept: 10.5
        // points is 10752 units.
        pango_font_description_set_size(font, pango_units_from_double(size));
        return font;
    }

    Layout NewLayout(const std::string& text, PangoFontDescription* font, double width,
                     PangoAlignment alignment = PANGO_ALIGN_LEFT) {
        Layout layout(pango_layout_new(context_), LayoutUnref());
        pango_layout_set_font_description(layout.get(), font);
        pango_layout_set_width(layout.get(), pango_units_from_double(width));
        // Breaks between words, but inside a word too long for the line, so that it does not run
        // into the margin.
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout.get(), alignment);
        pango_layout_set_text(layout.get(), text.c_str(), -1);
        return layout;
    }

    // Measures the layout as a single unsplittable row; Line stays -1, so all of it is drawn at
    // once.
    static Row Whole(Layout layout, double before) {
        Row row;
        int width = 0, height = 0;
        pango_layout_get_size(layout.get(), &width, &height);
        row.Height = Points(height);
        row.Before = before;
        row.Text = std::move(layout);
        return row;
    }

    // A paragraph as one row per line, so that a long one may run on to
    // the next page.
    void AddLines(std::vector<Row>& rows, const std::string& text, double before) {
        // Ragged right: with no hyphenation, justified lines of a narrow page
        // gape, and readers that take text out of the PDF lose its order.
        Layout layout = NewLayout(text, body_, paper_.TextWidth());
        // Even an empty layout has one line, so the body can run before the first step to a next
        // line.
        PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
        int line = 0;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            Row row;
            row.Text = layout;
            row.Line = line;
            row.LineX = Points(logical.x);
            // The iterator gives the baseline from the top of the whole paragraph. Taking off the
            // line's top makes it relative to the row: a baseline at 52 in a line starting at 40
            // gives 12.
            row.Baseline = Points(pango_layout_iter_get_baseline(iter) - logical.y);
            row.Height = Points(logical.height);
            row.Before = line == 0 ? before : 0;
            rows.push_back(std::move(row));
            ++line;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }

    // The picture file as a drawable surface; nullptr (and a problem) for
    // one that is no readable PNG file.
    cairo_surface_t* PictureOf(const std::string& path, const std::string& chapterId) {
        // Failures are cached as null too, so one painter reads a file once and reports it once,
        // under the first chapter that shows it.
        const auto known = pictures_.find(path);
        if (known != pictures_.end()) return known->second;
        cairo_surface_t* surface = nullptr;
        std::string why;
        try {
            const std::string bytes = ReadRegularFile(path, kMaxPictureBytes);
            PngReading reading{bytes};
            // Cairo hands back a surface object even when reading fails, so its status has to be
            // checked, and the failed object still has to be destroyed.
            surface = cairo_image_surface_create_from_png_stream(ReadPng, &reading);
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(surface);
                surface = nullptr;
                why = "The picture is no PNG file: it is left out of the printed book";
            }
        } catch (const FileError& e) {
            why = "Can't read the picture (" + Utf8ToCp1251(e.Reason()) +
                  "): it is left out of the printed book";
        }
        if (!surface) problems_.push_back({Severity::Warning, chapterId, why, path, true});
        pictures_.emplace(path, surface);
        return surface;
    }

    // False means nothing was added. Callers go on without the picture, the reason having been
    // noted by PictureOf if the file was unreadable.
    bool AddPicture(std::vector<Row>& rows, const std::string& path, const std::string& chapterId,
                    double maxHeight, double before) {
        cairo_surface_t* picture = PictureOf(path, chapterId);
        if (!picture) return false;
        const double width = cairo_image_surface_get_width(picture);
        const double height = cairo_image_surface_get_height(picture);
        if (width <= 0 || height <= 0) return false;
        Row row;
        row.Picture = picture;
        // The smaller ratio fits both limits and keeps the proportions; small pictures are
        // enlarged. In an A5 section, a picture of 240 by 320 pixels has ratios of about 1.39 and
        // 0.63, so it prints about 151 by 202 points.
        row.Scale = std::min(paper_.TextWidth() / width, maxHeight / height);
        row.Width = width * row.Scale;
        row.Height = height * row.Scale;
        row.Before = before;
        rows.push_back(std::move(row));
        return true;
    }

    void DrawTitlePage(cairo_t* cr) {
        std::vector<Row> rows;
        rows.push_back(
            Whole(NewLayout(plan_.Title, title_font_, paper_.TextWidth(), PANGO_ALIGN_CENTER), 0));
        // Chapter 1's screen exists only in a book that has chapters.
        if (plan_.Book.TagCount > 0) {
            const PhoneScreen& first = plan_.Screens[1];
            if (!first.Picture.empty())
                AddPicture(rows, first.Picture, plan_.Book.Tags[1].Id, paper_.BodyHeight() * 0.45,
                           paper_.FontSize * 3);
        }
        // The title starts 22% of the way down the body. Unlike in Pages, each row's space is kept
        // here, though the title's own is 0.
        double y = paper_.Top + paper_.BodyHeight() * 0.22;
        for (const Row& row : rows) {
            y += row.Before;
            DrawRow(cr, paper_, row, y);
            y += row.Height;
        }
        cairo_show_page(cr);
    }

    // The block's number stays 0, so the guide gets no page header and no section start.
    Block ReadingGuide() {
        Block block;
        block.Rows.push_back(Whole(
            NewLayout(words_.HowToReadTitle, number_, paper_.TextWidth(), PANGO_ALIGN_CENTER), 0));
        for (const std::string& paragraph : Paragraphs(words_.HowToRead))
            AddLines(block.Rows, paragraph, paper_.FontSize * 0.8);
        return block;
    }

    // Takes a chapter index, while the heading shows its section number. The rows are the number,
    // the picture if any, the text line by line, then the ways on.
    Block Section(int k) {
        const PhoneScreen& screen = plan_.Screens[static_cast<std::size_t>(k)];
        const TMyTag& tag = plan_.Book.Tags[k];
        const double gap = paper_.FontSize * 0.6;
        Block block;
        block.Number = NumberOf(k);
        Row heading = Whole(NewLayout(std::to_string(block.Number), number_, paper_.TextWidth(),
                                      PANGO_ALIGN_CENTER),
                            paper_.FontSize * 1.6);
        heading.KeepWithNext = true;
        block.Rows.push_back(std::move(heading));
        if (!screen.Picture.empty())
            AddPicture(block.Rows, screen.Picture, tag.Id, paper_.BodyHeight() * 0.4, gap);
        for (const std::string& paragraph : Paragraphs(screen.Text))
            AddLines(block.Rows, paragraph, gap);

        const std::vector<int>& to = plan_.Links[static_cast<std::size_t>(k)];
        if (screen.Choices.empty()) {
            // ReadLinks always leaves one entry for a chapter without choices, so front() is valid
            // here.
            AddWayOn(block.Rows, tag, to.front());
        } else {
            // Choices, targets and links run in parallel, so one index serves all three.
            for (std::size_t c = 0; c < screen.Choices.size(); ++c)
                block.Rows.push_back(
                    Choice(CaptionOnOneLine(screen.Choices[c]), screen.Targets[c], to[c], tag.Id));
        }
        return block;
    }

    Row Choice(const std::string& caption, const std::string& target, int chapter,
               const std::string& chapterId) {
        std::string text = caption;
        // Stays npos when the caption has nothing after it to embolden.
        std::size_t bold = std::string::npos;
        int link = 0;
        if (chapter > 0) {
            link = NumberOf(chapter);
            text += kDash;
            bold = text.size();
            text += NoBreak(WithNumber(words_.TurnTo, link));
        } else if (IsEndMarker(StoredId(target))) {
            text += kDash;
            bold = text.size();
            text += words_.TheEnd;
        } else {
            problems_.push_back({Severity::Warning, chapterId,
                                 "The choice leads to no chapter: it is printed without a section "
                                 "to turn to",
                                 target});
        }
        // Narrowing the layout by the indent keeps its right edge on the margin.
        const double indent = paper_.FontSize;
        Layout layout = NewLayout(text, body_, paper_.TextWidth() - indent);
        if (bold != std::string::npos) Embolden(layout.get(), bold, text.size());
        Row row = Whole(std::move(layout), paper_.FontSize * 0.45);
        row.Indent = indent;
        // Zero for an ending or a target not found, which makes no link. LinkWidth stays 0, so
        // otherwise the whole width right of the indent can be clicked.
        row.Link = link;
        return row;
    }

    // A text chapter's way on: "Turn to N.", "The End", or nothing where
    // its next link leads to no chapter.
    void AddWayOn(std::vector<Row>& rows, const TMyTag& tag, int chapter) {
        const double before = paper_.FontSize * 0.7;
        if (chapter > 0) {
            const int number = NumberOf(chapter);
            Row row = Whole(
                NewLayout(WithNumber(words_.TurnToEnd, number), bold_, paper_.TextWidth()), before);
            // The row is left-aligned, so its measured width limits the link to the words
            // themselves and leaves the rest of the line free.
            PangoRectangle logical;
            pango_layout_get_extents(row.Text.get(), nullptr, &logical);
            row.LinkWidth = Points(logical.width);
            row.Link = number;
            rows.push_back(std::move(row));
        } else if (IsEndMarker(tag.Next)) {
            rows.push_back(Whole(
                NewLayout(words_.TheEnd, bold_, paper_.TextWidth(), PANGO_ALIGN_CENTER), before));
        } else {
            problems_.push_back({Severity::Warning, tag.Id,
                                 "The next chapter is not in the book: the section ends without "
                                 "a way on",
                                 WrittenId(tag.Next)});
        }
    }

    // Takes byte offsets, with the end not included. It must run before the layout is measured,
    // since bold letters can change the widths and line breaks. The list owns the attribute and
    // the layout keeps its own reference to the list, so only the list is released here.
    static void Embolden(PangoLayout* layout, std::size_t from, std::size_t to) {
        PangoAttrList* attributes = pango_attr_list_new();
        PangoAttribute* weight = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
        weight->start_index = static_cast<guint>(from);
        weight->end_index = static_cast<guint>(to);
        pango_attr_list_insert(attributes, weight);
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }

    const PrintPlan& plan_;
    const Paper& paper_;
    const PrintWords& words_;
    std::vector<Problem> problems_;
    // By path; null for a picture that failed. Each painter has its own, so no surface is shared
    // between threads.
    std::map<std::string, cairo_surface_t*> pictures_;
    PangoContext* context_ = nullptr;
    PangoFontDescription* body_ = nullptr;
    PangoFontDescription* bold_ = nullptr;
    PangoFontDescription* number_ = nullptr;
    PangoFontDescription* title_font_ = nullptr;
    PangoFontDescription* header_ = nullptr;
};

// A book this large is drawn in two halves at once, each from a fresh page.
constexpr std::size_t kHalvesFrom = 400;

PrintedBook Print(const TBook& book, PaperSize paper, const SectionNumbers& kept) {
    const PrintPlan plan(book, paper, kept);
    const std::vector<int> order = plan.ChaptersInNumberOrder();
    // With 401 chapters the parts hold 200 and 201 sections; with 399 the split is at the end and
    // no second part is drawn.
    const std::size_t split = order.size() >= kHalvesFrom ? order.size() / 2 : order.size();
    DrawnPart first, second;
    // An exception leaving a thread's function would end the program, so it is carried over and
    // rethrown after the join.
    std::exception_ptr secondFailure;
    std::thread helper;
    if (split < order.size())
        helper = std::thread([&] {
            try {
                second = PartPainter(plan).Draw(
                    {order.begin() + static_cast<std::ptrdiff_t>(split), order.end()}, false);
            } catch (...) {
                secondFailure = std::current_exception();
            }
        });
    // Caught here as well, because the helper uses this function's locals and must be joined
    // before they go out of scope.
    std::exception_ptr firstFailure;
    try {
        first = PartPainter(plan).Draw(
            {order.begin(), order.begin() + static_cast<std::ptrdiff_t>(split)}, true);
    } catch (...) {
        firstFailure = std::current_exception();
    }
    // The helper's results and failure may be read only from here on. If both parts failed, the
    // first one's error is thrown.
    if (helper.joinable()) helper.join();
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (secondFailure) std::rethrow_exception(secondFailure);

    PrintedBook out;
    // The parts must stay in this order, since the second continues the section numbers of the
    // first.
    std::vector<PdfPart> parts{std::move(first.Drawn)};
    if (split < order.size()) parts.push_back(std::move(second.Drawn));
    out.Pdf = JoinPdfParts(parts, plan.Words.Language);
    // The second count is 0 when the book was drawn in one part.
    out.Pages = first.Pages + second.Pages;
    out.Numbers = plan.Numbers;
    out.Problems = std::move(first.Problems);
    out.Problems.insert(out.Problems.end(), second.Problems.begin(), second.Problems.end());
    return out;
}

// Compares byte by byte, which suits the plain ASCII names used here. The casts matter because
// tolower is undefined for negative char values.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Takes the whole name in upper or lower case, so "A4" and "a4" match but " a4" does not; the
// caller decides what an unknown name means.
std::optional<PaperSize> PaperSizeNamed(std::string_view name) {
    if (SameText(name, "a5")) return PaperSize::A5;
    if (SameText(name, "a4")) return PaperSize::A4;
    if (SameText(name, "letter")) return PaperSize::Letter;
    return std::nullopt;
}

const PrintWords& PrintWordsFor(std::string_view language) {
    // An exact match: "RU" or "ru-RU" gives English. The reference is to a constant that lives as
    // long as the program.
    return language == "ru" ? kRussian : kEnglish;
}

PrintedBook BuildPrintBook(const TBook& book, PaperSize paper, const SectionNumbers& kept) {
    return Print(book, paper, kept);
}

PrintedBook WritePrintBook(const TBook& book, const std::string& path, PaperSize paper) {
    // Section numbers are carried from one printing to the next only for a book that has a project
    // file; otherwise they are worked out afresh each time.
    const bool keepsNumbers = !book.ProjectFilePath.empty();
    const std::string numbersPath =
        keepsNumbers ? SectionNumbersPathFor(book.ProjectFilePath) : std::string();
    // Run before the long work and again just before the PDF is written, since the files may have
    // changed in between; the numbers file may even have been created by this very call.
    auto refuse = [&] {
        CheckOutputFile(path, book.ProjectFilePath);
        if (keepsNumbers) CheckOutputFile(path, numbersPath);
    };
    refuse();
    const SectionNumbers kept = keepsNumbers ? ReadSectionNumbers(numbersPath) : SectionNumbers();
    PrintedBook printed = BuildPrintBook(book, paper, kept);
    if (keepsNumbers) {
        // Built with an unused slot 0, as in the plan, so that ids and numbers line up by chapter
        // index.
        std::vector<std::string> ids(static_cast<std::size_t>(book.TagCount) + 1);
        for (int k = 1; k <= book.TagCount; ++k) ids[static_cast<std::size_t>(k)] = book.Tags[k].Id;
        // The file is left alone when nothing changed, yet is still written when it does not
        // exist, even if the numbers equal the empty set read before.
        const SectionNumbers now = NumbersOfChapters(ids, printed.Numbers);
        // Written before the PDF: a printed number is always kept.
        if (now != kept || !RegularFileSize(numbersPath))
            WriteFileAtomic(LinkTarget(numbersPath), FormatSectionNumbers(now),
                            book.ProjectFilePath);
    }
    refuse();
    WriteFileAtomic(path, printed.Pdf);
    return printed;
}

std::string PrintBookFileName(const std::string& chosen) {
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t dot = chosen.find_last_of('.');
    // A dot counts only within the last path part and not as its first character after a slash:
    // "my.dir/book" and "dir/.book" both gain ".pdf", while "dir/book.txt" stays as chosen.
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return hasExtension ? chosen : chosen + ".pdf";
}

}  // namespace xq
