/*
 * Joins separately drawn PDF parts into one document and gives it links, named destinations and an
 * outline. JoinPdfParts appends the pages to the first part, shifts page indexes to match, and
 * sorts the section starts by number. Navigation then turns each start into one destination, which
 * its three Add methods share. The pages must all be in place before Navigation is built, and the
 * catalogue entries before the writer runs.
 */
#include "publish/PdfNavigation.h"

#include <algorithm>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

namespace xq {
namespace {

using Object = QPDFObjectHandle;

// Sections per outline entry of a large book: a reader opens "101–200"
// and then 137, never a list of ten thousand.
constexpr int kOutlineGroup = 100;

Object Real(double value) { return Object::newReal(value, 2); }

// Takes its page list once, at construction, so pages added later are unknown to it. Sections must
// arrive sorted by number, because the outline follows their order.
class Navigation {
public:
    Navigation(QPDF& pdf, const std::vector<PdfSectionStart>& sections)
        : pdf_(pdf), pages_(QPDFPageDocumentHelper(pdf).getAllPages()) {
        for (const PdfSectionStart& start : sections) {
            // A section start off the pages stops the whole job, while AddLinks merely skips a
            // link it cannot place.
            if (start.Page < 0 || static_cast<std::size_t>(start.Page) >= pages_.size())
                throw std::runtime_error("section " + std::to_string(start.Number) +
                                         " begins on no page");
            destinations_.emplace_back(start.Number, Destination(start.Page, start.Top));
        }
    }

    void AddLinks(const std::vector<PdfLink>& links) {
        // Indexed directly by section number, hence one slot more than the highest. With sections
        // 1, 2 and 5 there are six slots; 3 and 4 stay uninitialized, so a link to either is
        // skipped.
        std::vector<Object> byNumber(MaxNumber() + 1);
        for (auto& [number, destination] : destinations_)
            byNumber[static_cast<std::size_t>(number)] = destination;
        for (const PdfLink& link : links) {
            if (link.Page < 0 || static_cast<std::size_t>(link.Page) >= pages_.size() ||
                link.Section < 1 || link.Section > MaxNumber() ||
                !byNumber[static_cast<std::size_t>(link.Section)].isInitialized())
                continue;
            const double height = HeightOf(link.Page);
            Object annotation = Object::newDictionary();
            annotation.replaceKey("/Type", Object::newName("/Annot"));
            annotation.replaceKey("/Subtype", Object::newName("/Link"));
            // Links measure down from the top of the page, PDF measures up from the bottom. On a
            // page 800 high, a link from Top 100 to Bottom 120 spans 680 to 700.
            annotation.replaceKey("/Rect",
                                  Object::newArray({Real(link.Left), Real(height - link.Bottom),
                                                    Real(link.Right), Real(height - link.Top)}));
            // A zero width keeps viewers from drawing their default frame around the link.
            annotation.replaceKey("/Border",
                                  Object::newArray({Object::newInteger(0), Object::newInteger(0),
                                                    Object::newInteger(0)}));
            annotation.replaceKey("/Dest", byNumber[static_cast<std::size_t>(link.Section)]);
            Object page = pages_[static_cast<std::size_t>(link.Page)].getObjectHandle();
            // An existing array is kept and extended, so several links on one page add up.
            if (!page.getKey("/Annots").isArray()) page.replaceKey("/Annots", Object::newArray());
            page.getKey("/Annots").appendItem(pdf_.makeIndirectObject(annotation));
        }
    }

    // Names sort as bytes in a name tree: "10" before "2".
    void AddNamedDestinations() {
        std::vector<std::pair<std::string, Object>> named;
        for (auto& [number, destination] : destinations_)
            named.emplace_back(std::to_string(number), destination);
        // Readers search a name tree by order, so an unsorted array would make some names
        // impossible to find.
        std::sort(named.begin(), named.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        Object names = Object::newArray();
        for (auto& [name, destination] : named) {
            names.appendItem(Object::newString(name));
            names.appendItem(destination);
        }
        Object tree = Object::newDictionary();
        tree.replaceKey("/Names", names);
        Object dictionary = Object::newDictionary();
        dictionary.replaceKey("/Dests", pdf_.makeIndirectObject(tree));
        // This sets the whole /Names entry, so any other name tree has to go into the same
        // dictionary.
        pdf_.getRoot().replaceKey("/Names", dictionary);
    }

    void AddOutline() {
        if (destinations_.empty()) return;
        Object outlines = pdf_.makeIndirectObject(Object::newDictionary());
        outlines.replaceKey("/Type", Object::newName("/Outlines"));
        std::vector<Object> top;
        if (static_cast<int>(destinations_.size()) <= kOutlineGroup) {
            for (auto& [number, destination] : destinations_)
                top.push_back(Item(std::to_string(number), destination));
        } else {
            // With 250 sections the groups cover positions 0 to 99, 100 to 199 and 200 to 249;
            // last is inclusive. Titles use the section numbers at both ends, and a group's own
            // destination is its first section.
            for (std::size_t first = 0; first < destinations_.size(); first += kOutlineGroup) {
                const std::size_t last = std::min(destinations_.size(), first + kOutlineGroup) - 1;
                Object group = Item(std::to_string(destinations_[first].first) + "\u2013" +
                                        std::to_string(destinations_[last].first),
                                    destinations_[first].second);
                std::vector<Object> children;
                for (std::size_t i = first; i <= last; ++i)
                    children.push_back(
                        Item(std::to_string(destinations_[i].first), destinations_[i].second));
                Chain(group, children, false);
                top.push_back(group);
            }
        }
        Chain(outlines, top, true);
        pdf_.getRoot().replaceKey("/Outlines", outlines);
        // Asks the viewer to show the outline panel when the book opens.
        pdf_.getRoot().replaceKey("/PageMode", Object::newName("/UseOutlines"));
    }

private:
    int MaxNumber() const {
        // With no destinations this stays 0, and AddLinks then skips every link.
        int most = 0;
        for (const auto& entry : destinations_) most = std::max(most, entry.first);
        return most;
    }

    double HeightOf(int page) {
        const QPDFObjectHandle::Rectangle box =
            pages_[static_cast<std::size_t>(page)].getMediaBox().getArrayAsRectangle();
        return box.ury - box.lly;
    }

    // The nulls leave the reader's horizontal position and zoom as they are; only the height is
    // set, flipped as for link rectangles.
    Object Destination(int page, double top) {
        return Object::newArray({pages_[static_cast<std::size_t>(page)].getObjectHandle(),
                                 Object::newName("/XYZ"), Object::newNull(),
                                 Real(HeightOf(page) - top), Object::newNull()});
    }

    Object Item(const std::string& title, const Object& destination) {
        // Items point at their parent and neighbours in both directions, so they must be indirect
        // objects; direct ones cannot form such loops.
        Object item = pdf_.makeIndirectObject(Object::newDictionary());
        // Group titles hold an en dash, so the UTF-8 text is converted to a PDF text string.
        item.replaceKey("/Title", Object::newUnicodeString(title));
        item.replaceKey("/Dest", destination);
        return item;
    }

    // Links the children under the parent; an open parent shows them.
    static void Chain(Object& parent, std::vector<Object>& children, bool open) {
        if (children.empty()) return;
        for (std::size_t i = 0; i < children.size(); ++i) {
            children[i].replaceKey("/Parent", parent);
            if (i > 0) children[i].replaceKey("/Prev", children[i - 1]);
            if (i + 1 < children.size()) children[i].replaceKey("/Next", children[i + 1]);
        }
        parent.replaceKey("/First", children.front());
        parent.replaceKey("/Last", children.back());
        const auto count = static_cast<long long>(children.size());
        // The sign carries the state: a closed group of 100 gets -100. The root counts only what
        // is visible, so three closed groups give it 3.
        parent.replaceKey("/Count", Object::newInteger(open ? count : -count));
    }

    QPDF& pdf_;
    std::vector<QPDFPageObjectHelper> pages_;
    std::vector<std::pair<int, Object>> destinations_;  // in number order
};

}  // namespace

std::string JoinPdfParts(const std::vector<PdfPart>& parts, const std::string& language) {
    try {
        // The other parts are read while the whole is written.
        std::vector<std::unique_ptr<QPDF>> documents;
        std::vector<PdfLink> links;
        std::vector<PdfSectionStart> sections;
        int offset = 0;
        for (const PdfPart& part : parts) {
            auto document = std::make_unique<QPDF>();
            document->setSuppressWarnings(true);
            // qpdf reads from these bytes without copying them, so parts must stay unchanged until
            // the writer has finished.
            document->processMemoryFile("printed book", part.Pdf.data(), part.Pdf.size());
            const std::vector<QPDFPageObjectHelper> pages =
                QPDFPageDocumentHelper(*document).getAllPages();
            // The first part becomes the whole and has nothing to append to. For later parts,
            // false adds each page at the end.
            if (!documents.empty()) {
                QPDFPageDocumentHelper whole(*documents.front());
                for (const QPDFPageObjectHelper& page : pages) whole.addPage(page, false);
            }
            for (PdfLink link : part.Links) {
                // Page indexes are local to their part: if the first part has 12 pages, page 0 of
                // the second becomes 12. The offset therefore grows only after this part's links
                // and starts are shifted.
                link.Page += offset;
                links.push_back(link);
            }
            for (PdfSectionStart start : part.Starts) {
                start.Page += offset;
                sections.push_back(start);
            }
            offset += static_cast<int>(pages.size());
            documents.push_back(std::move(document));
        }
        if (documents.empty()) throw std::runtime_error("nothing was drawn");
        // Parts may bring sections in any order; the outline and its group ranges need them by
        // number.
        std::sort(
            sections.begin(), sections.end(),
            [](const PdfSectionStart& a, const PdfSectionStart& b) { return a.Number < b.Number; });
        QPDF& whole = *documents.front();
        Navigation navigation(whole, sections);
        navigation.AddLinks(links);
        navigation.AddNamedDestinations();
        navigation.AddOutline();
        whole.getRoot().replaceKey("/Lang", Object::newString(language));

        QPDFWriter writer(whole);
        writer.setOutputMemory();
        // The file ID is computed from the content instead of the time, so equal input can give
        // equal bytes.
        writer.setDeterministicID(true);
        // The drawing's streams are compressed already: copied, not redone.
        writer.setDecodeLevel(qpdf_dl_none);
        // Packs the many small link and outline objects into compressed streams.
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        // The size is passed explicitly because PDF bytes may include zeros.
        return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception& e) {
        // Failures from qpdf and from the checks above leave with one prefix, as in "Can't finish
        // the PDF: nothing was drawn".
        throw std::runtime_error(std::string("Can't finish the PDF: ") + e.what());
    }
}

}  // namespace xq
