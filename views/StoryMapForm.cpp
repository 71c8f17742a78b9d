/*
 * Turns a book into a map of chapter boxes and links, draws it, and runs the window around it.
 * MapBook() gathers layout, texts, captions and marks into a StoryMapData; Rebuild() hands it to
 * the map item, whose SetData() prepares the lines and the grid that painting uses. At small zooms
 * the item shows pictures that a background thread draws from a copied MapOverview. The view keeps
 * zoom, scroll range and minimap in step, and the form carries position, selection and marks
 * across edits. Chapters count from 1, 0 means none, and a chapter's box lies at its number minus
 * one.
 */
#include "views/StoryMapForm.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHash>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionGraphicsItem>
#include <QSvgGenerator>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "check/ChoiceLinks.h"
#include "check/StoryGraph.h"
#include "model/ChapterIds.h"
#include "ui/FormStyle.h"
#include "ui/Text.h"
#include "views/ProblemsForm.h"
#include "views/SharedCheck.h"
#include "views/StoryMapEditing.h"

namespace xq::ui {

namespace {

// Links crossing more layers than this are long: stubs unless selected.
constexpr int kShortSpan = 2;
// The length of the piece kept at each end of a long link.
constexpr double kStub = 22;        // map units
constexpr double kMapMargin = 40;   // around the boxes
constexpr double kFontSize = 12;    // map units
constexpr double kMinZoom = 0.002;  // a book of any size fits
constexpr double kMaxZoom = 4;

// Levels of detail (device pixels per map unit).
constexpr double kOutlineLod = 0.08;  // boxes get outlines
// The largest overview picture: just below outlines.
constexpr double kOverviewLod = kOutlineLod * 0.999;
constexpr double kArrowLod = 0.25;    // arrowheads (8 units) are 2 pixels long
constexpr double kIdLod = 0.5;        // ids are readable (6 pixels high)
constexpr double kTextLod = 0.9;      // the first line and the picture too
constexpr double kCaptionLod = 0.8;   // choice captions along their arrows

// A link whose route is longer than this is long too (one that wraps
// from the foot of a band to the head of the next).
constexpr double kLongRoute = 8 * MapCellHeight;
constexpr int kCaptionChars = 32;      // longer captions are cut with an ellipsis
constexpr double kCaptionSize = 10;    // map units
constexpr double kRegionNameSize = 13; // map units, at a close zoom
constexpr double kOpeningZoom = 0.6;   // ids readable, a good part of the book in view

// Exported pictures stay within what image viewers open.
constexpr double kMaxPngSide = 8192;
// At four bytes a pixel this is about 160 MB of image. It is the tighter bound for squarish maps,
// as 8192 by 8192 would already be 67 million pixels.
constexpr double kMaxPngPixels = 40e6;

const QColor kBoxFill(0xff, 0xff, 0xff);
const QColor kQuestionFill(0xdb, 0xea, 0xfe);
const QColor kUnreachableFill(0xe5, 0xe7, 0xeb);
const QColor kNeighbourFill(0xfe, 0xf9, 0xc3);
const QColor kBoxLine(0x6b, 0x72, 0x80);
const QColor kQuestionLine(0x25, 0x63, 0xeb);
const QColor kGrey(0x9c, 0xa3, 0xaf);
const QColor kText(0x11, 0x18, 0x27);
const QColor kErrorColor(0xdc, 0x26, 0x26);
const QColor kWarningColor(0xf5, 0x9e, 0x0b);
const QColor kLinkColor(0x9c, 0xa3, 0xaf);
const QColor kBackLinkColor(0xa7, 0x8b, 0xfa);
const QColor kSelectedColor(0x1d, 0x4e, 0xd8);
const QColor kEndColor(0x11, 0x18, 0x27);
const QColor kCaptionColor(0x4b, 0x55, 0x63);
const QColor kMapBackground(0xf9, 0xfa, 0xfb);

// Soft fills for folder regions, one after the other: pale tints over
// the map's background, opaque, as blending a window-wide region costs
// more than the whole book's boxes.
QColor RegionFill(size_t k) {
    // Eight tints, so the ninth region starts over with the first. A region's place in the list
    // picks its colour, which is why the map, the overview and the minimap agree on it.
    static const QColor tints[] = {{0xdb, 0xea, 0xfe}, {0xdc, 0xfc, 0xe7}, {0xfe, 0xf3, 0xc7},
                                   {0xfc, 0xe7, 0xf3}, {0xe0, 0xe7, 0xff}, {0xcc, 0xfb, 0xf1},
                                   {0xff, 0xed, 0xd5}, {0xf3, 0xe8, 0xff}};
    const QColor tint = tints[k % (sizeof tints / sizeof tints[0])];
    // Three fifths tint and two fifths background, in whole numbers: a red of 219 over 249 gives
    // 249 - 30 * 3 / 5 = 231.
    const auto mix = [](int over, int under) { return under + (over - under) * 3 / 5; };
    return QColor(mix(tint.red(), 0xf9), mix(tint.green(), 0xfa), mix(tint.blue(), 0xfb));
}

// Never shown, then pale to deep red as more runs show the chapter.
const QColor kHeatColors[kHeatLevels] = {QColor(0xd1, 0xd5, 0xdb), QColor(0xfe, 0xf3, 0xc7),
                                         QColor(0xfd, 0xe6, 0x8a), QColor(0xfb, 0xbf, 0x24),
                                         QColor(0xf9, 0x73, 0x16), QColor(0xdc, 0x26, 0x26)};
// Upper bounds of the levels, in percent of the runs.
constexpr int kHeatPercents[kHeatLevels] = {0, 5, 25, 50, 75, 100};

// The overview's boxes by colour, in the order PaintBoxes draws them.
constexpr int kPlainKind = 0, kQuestionKind = 1, kUnreachableKind = 2, kHeatKind = 3,
              kErrorKind = kHeatKind + kHeatLevels, kWarningKind = kErrorKind + 1,
              kOverviewKinds = kWarningKind + 1;

QColor OverviewFill(int kind) {
    // Kinds without a case of their own are taken as heat levels: kind 5 less kHeatKind, which is
    // 3, is level 2. A new kind needs a case here, or it would pick an entry of the heat colours.
    switch (kind) {
        case kPlainKind: return kBoxLine;
        case kQuestionKind: return kQuestionLine;
        case kUnreachableKind: return kGrey;
        case kErrorKind: return kErrorColor;
        case kWarningKind: return kWarningColor;
        default: return kHeatColors[kind - kHeatKind];
    }
}

QPen Cosmetic(const QColor& color, double width = 1) {
    // The width is in device pixels: a cosmetic pen does not scale with the map, so lines stay
    // visible at the smallest zoom.
    QPen pen(color, width);
    pen.setCosmetic(true);
    return pen;
}

QString FirstLineOf(const std::string& text) {
    // Skips leading blanks and empty lines, then stops at the next line end: a text of an empty
    // line, "  Hello " and "World" gives "Hello". Cutting before the conversion spares converting
    // the whole chapter. A text of blanks alone gives an empty string.
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_first_of("\r\n", begin);
    return ToQString(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin))
        .trimmed();
}

QString FileNameOf(const std::string& path) {
    // Takes both kinds of slash as separators; a path without one is returned whole.
    const size_t slash = path.find_last_of("/\\");
    return ToQString(slash == std::string::npos ? path : path.substr(slash + 1));
}

QPointF Centre(const MapBox& box) { return {box.X + box.Width / 2, box.Y + box.Height / 2}; }

QPointF ToQt(const MapPoint& point) { return {point.X, point.Y}; }

QLineF Part(const QLineF& line, bool atStart) {
    const double length = line.length();
    // Up to 44 units the two stubs would meet, so the line is kept whole. A line of 100 units
    // gives its first or its last 22.
    if (length <= 2 * kStub) return line;
    const QPointF step = (line.p2() - line.p1()) * (kStub / length);
    return atStart ? QLineF(line.p1(), line.p1() + step) : QLineF(line.p2() - step, line.p2());
}

// Links may run up or to the left, which would give a negative width or height; normalizing turns
// that round. A vertical line still has no width, and Qt's intersects() is false for such a
// rectangle, so callers widen the result before they test it.
QRectF Bounds(const QLineF& line) { return QRectF(line.p1(), line.p2()).normalized(); }

void AddArrowhead(std::vector<QLineF>& lines, const QLineF& line) {
    const double length = line.length();
    // Too short to have a usable direction, and a length of zero would be a division by zero
    // below.
    if (length < 1) return;
    // Two strokes from the tip, 8 units back and 4 to either side. For a line from (0, 0) down to
    // (0, 10) they end at (-4, 2) and (4, 2).
    const QPointF dir = (line.p2() - line.p1()) / length;
    const QPointF side(-dir.y(), dir.x());
    const QPointF tip = line.p2();
    lines.emplace_back(tip, tip - dir * 8 + side * 4);
    lines.emplace_back(tip, tip - dir * 8 - side * 4);
}

void DrawLines(QPainter* painter, const std::vector<QLineF>& lines, const QPen& pen) {
    // Sets the painter's pen and leaves it set: callers that go on to fill shapes have to choose
    // their pen again.
    if (lines.empty()) return;
    painter->setPen(pen);
    painter->drawLines(lines.data(), int(lines.size()));
}

void DrawRects(QPainter* painter, const std::vector<QRectF>& rects, const QPen& pen,
               const QBrush& brush) {
    if (rects.empty()) return;
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->drawRects(rects.data(), int(rects.size()));
}

// Whether two states of a chapter have the same id and lead to the same
// chapters, field for field.
bool SameLinks(const TMyTag& before, const TMyTag& after) {
    return before.Id == after.Id && before.IsQuestion == after.IsQuestion &&
           before.Next == after.Next && before.Text == after.Text;
}

// Whether a chapter's id, text and picture, all the map converts of it,
// are the same in both states.
bool SameWords(const TMyTag& before, const TMyTag& after) {
    return before.Id == after.Id && before.Text == after.Text && before.Splash == after.Splash;
}

// Each chapter of the new map with the mark it had on the old one, by id.
void KeepMarks(const std::vector<MapChapter>& before, std::vector<MapChapter>& after) {
    // Matched by id because numbers shift when a chapter is inserted or deleted. A new or renamed
    // chapter has no entry and stays unmarked until the next check.
    QHash<QString, ChapterMark> marks;
    for (size_t i = 1; i < before.size(); ++i)
        if (before[i].Mark != ChapterMark::None) marks.insert(before[i].Id, before[i].Mark);
    if (marks.isEmpty()) return;
    for (size_t i = 1; i < after.size(); ++i)
        after[i].Mark = marks.value(after[i].Id, ChapterMark::None);
}

void Commit(QSaveFile& file, const QString& fileName) {
    // QSaveFile writes to a temporary file and puts it in place here. If that fails, an existing
    // file of this name is left as it was, and the caller gets the reason as an exception.
    if (!file.commit())
        throw std::runtime_error(ToNativeFileName(fileName) + ": " +
                                 file.errorString().toStdString());
}

}  // namespace

int HeatLevel(std::uint64_t visits, std::uint64_t runs) {
    // Level 0 is kept for chapters no run showed; one visit in a thousand runs is already level 1.
    // For 30 visits in 100 runs the bounds 5 and 25 are too low and 50 holds, so the level is 3.
    // More visits than runs end in the highest level.
    if (visits == 0 || runs == 0) return 0;
    const double percent = 100.0 * double(visits) / double(runs);
    for (int level = 1; level < kHeatLevels; ++level)
        if (percent <= kHeatPercents[level]) return level;
    return kHeatLevels - 1;
}

QColor HeatColor(int level) { return kHeatColors[std::clamp(level, 0, kHeatLevels - 1)]; }

QString HeatLevelText(int level) {
    if (level <= 0) return QStringLiteral("never");
    return QStringLiteral("≤%1%").arg(kHeatPercents[std::min(level, kHeatLevels - 1)]);
}

StoryMapData MapBook(const TBook& book, const std::vector<Problem>& problems,
                     const StoryLayout* keep) {
    // Tested before the graph is built, so that the tags of a failed or empty load are not
    // scanned.
    if (book.ErrorFlag || !book.XMLDocument1.HasDocument() || book.TagCount == 0) return {};
    return MapBook(book, BuildStoryGraph(book), problems, keep);
}

StoryMapData MapBook(const TBook& book, const StoryGraph& graph,
                     const std::vector<Problem>& problems, const StoryLayout* keep,
                     const std::vector<MapChapter>* before,
                     const std::vector<TMyTag>* beforeTags) {
    StoryMapData data;
    if (book.ErrorFlag || !book.XMLDocument1.HasDocument() || book.TagCount == 0) return data;
    // The earlier chapters and tags are compared place by place, which needs equal counts all
    // round. After an insertion or a deletion everything is converted again. Chapters that merely
    // changed places are caught by SameWords() below.
    const bool reuse = before && beforeTags && before->size() == size_t(book.TagCount) + 1 &&
                       beforeTags->size() == before->size();
    data.Layout = keep ? *keep : LayOutStory(book, graph);
    data.Chapters.resize(size_t(book.TagCount) + 1);
    // Steps from chapter 1, where the book starts; a negative number marks a chapter that cannot
    // be reached from there.
    const std::vector<int> steps = StepsFrom(graph, 1);
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[size_t(i)];
        MapChapter& chapter = data.Chapters[size_t(i)];
        if (reuse && SameWords((*beforeTags)[size_t(i)], tag)) {
            // Shared, not converted again: 10,000 texts take longer.
            const MapChapter& was = (*before)[size_t(i)];
            chapter.Id = was.Id;
            chapter.FirstLine = was.FirstLine;
            chapter.Picture = was.Picture;
        } else {
            chapter.Id = ToQString(tag.Id);
            chapter.FirstLine = FirstLineOf(tag.Text);
            chapter.Picture = FileNameOf(tag.Splash);
        }
        chapter.Question = tag.IsQuestion;
        chapter.Unreachable = steps[size_t(i)] < 0;
    }
    // Captions and folder names are converted here, once per book.
    data.Captions.resize(data.Layout.Links.size());
    for (size_t k = 0; k < data.Layout.Links.size(); ++k) {
        const MapLink& link = data.Layout.Links[k];
        const std::vector<ChoiceLink>& choices = graph.Links[size_t(link.From)].Links;
        // Such a link has no choice to take words from; its caption stays empty and
        // PaintCaptions() passes over it.
        if (link.Choice < 0 || size_t(link.Choice) >= choices.size()) continue;
        QString caption = ToQString(choices[size_t(link.Choice)].Caption).simplified();
        // The ellipsis counts towards the limit: a caption of 40 characters keeps its first 31 and
        // gets one more character, 32 in all.
        if (caption.size() > kCaptionChars) caption = caption.left(kCaptionChars - 1) + QChar(0x2026);
        data.Captions[k] = caption;
    }
    for (const FolderRegion& region : FolderRegions(book, data.Layout))
        data.Regions.push_back(
            {ToQString(region.Folder), QRectF(region.X, region.Y, region.Width, region.Height)});
    const std::vector<ChapterMark> marks =
        ChapterMarks(size_t(book.TagCount), problems, graph.IndexOf);
    for (int i = 1; i <= book.TagCount; ++i) data.Chapters[size_t(i)].Mark = marks[size_t(i)];
    return data;
}

std::vector<ChapterMark> ChapterMarks(size_t chapters, const std::vector<Problem>& problems,
                                      const std::unordered_map<std::string, int>& indexOf) {
    // One entry per chapter number, with slot 0 unused. An error wins whatever the order: a
    // warning, an error and another warning leave Error. Problems without a chapter, with an
    // unknown id or with a number outside the map mark nothing.
    std::vector<ChapterMark> marks(chapters + 1, ChapterMark::None);
    for (const Problem& problem : problems) {
        if (problem.ChapterId.empty()) continue;
        const auto found = indexOf.find(problem.ChapterId);
        if (found == indexOf.end() || found->second < 1 || size_t(found->second) > chapters)
            continue;
        ChapterMark& mark = marks[size_t(found->second)];
        if (problem.Level == Severity::Error)
            mark = ChapterMark::Error;
        else if (mark == ChapterMark::None)
            mark = ChapterMark::Warning;
    }
    return marks;
}

bool LayoutStillHolds(const std::vector<TMyTag>& laidOut, const TBook& book) {
    // Covers insertions and deletions, and the first map too, when nothing has been laid out yet
    // and the list is empty.
    if (laidOut.size() != size_t(book.TagCount) + 1) return false;
    for (int i = 1; i <= book.TagCount; ++i) {
        // Comparing the fields is far cheaper than scanning the texts for
        // links, and leaves every chapter but the edited one alone.
        if (SameLinks(laidOut[size_t(i)], book.Tags[size_t(i)])) continue;
        // Asked only about chapters whose fields differ. An edit of wording that leaves the links
        // as they were can pass here, and the boxes then stay where they are.
        if (ChangesLayout(laidOut[size_t(i)], book.Tags[size_t(i)])) return false;
    }
    return true;
}

// ---------------------------------------------------------------- grid

void TMapGrid::Build(const StoryLayout& layout) {
    // Keeps the address, not a copy: the layout must stay in place until the next Build().
    // SetData() passes the item's own member, which does.
    layout_ = &layout;
    // Starting at 1 keeps the cell size above zero when there are no boxes, as it is divided by
    // below.
    double widest = 1, highest = 1;
    for (const MapBox& box : layout.Boxes) {
        widest = std::max(widest, box.Width);
        highest = std::max(highest, box.Height);
    }
    // Half the largest box is the furthest a box can extend from its centre; Query() widens its
    // search by this much.
    reachX_ = widest / 2;
    reachY_ = highest / 2;
    // About four boxes across a cell: a frame of one chapter touches a few
    // cells, a frame of the whole book a few thousand.
    cell_ = 4 * std::max(widest, highest);
    // The extra column and row take centres that lie on the far edge. A layout 1000 units wide
    // with cells of 480 has 3 cells rounded up and so 4 columns.
    columns_ = std::max(1, int(std::ceil(layout.Width / cell_)) + 1);
    rows_ = std::max(1, int(std::ceil(layout.Height / cell_)) + 1);
    cells_.assign(size_t(columns_) * size_t(rows_), {});
    for (const MapBox& box : layout.Boxes) {
        const QPointF c = Centre(box);
        // Each box is filed once, under the cell of its centre, so that Query() cannot return it
        // twice. Clamping puts a centre outside the layout into the nearest cell.
        const int col = std::clamp(int(c.x() / cell_), 0, columns_ - 1);
        const int row = std::clamp(int(c.y() / cell_), 0, rows_ - 1);
        cells_[size_t(row) * size_t(columns_) + size_t(col)].push_back(box.Chapter);
    }
}

std::vector<int> TMapGrid::Query(const QRectF& area) const {
    std::vector<int> found;
    if (!layout_ || cells_.empty()) return found;
    // A box whose centre lies in a neighbouring cell may still reach in.
    const QRectF reach = area.adjusted(-reachX_, -reachY_, reachX_, reachY_);
    // Rounded down rather than cut towards zero, then held inside the grid, so an area that starts
    // left of or above the map begins at cell 0.
    const int col0 = std::clamp(int(std::floor(reach.left() / cell_)), 0, columns_ - 1);
    const int col1 = std::clamp(int(std::floor(reach.right() / cell_)), 0, columns_ - 1);
    const int row0 = std::clamp(int(std::floor(reach.top() / cell_)), 0, rows_ - 1);
    const int row1 = std::clamp(int(std::floor(reach.bottom() / cell_)), 0, rows_ - 1);
    for (int row = row0; row <= row1; ++row)
        for (int col = col0; col <= col1; ++col)
            for (int chapter : cells_[size_t(row) * size_t(columns_) + size_t(col)]) {
                // The cells give candidates only; the box itself has to touch the area that was
                // asked for. The result follows the cells, not the chapter numbers.
                const MapBox& box = layout_->Boxes[size_t(chapter - 1)];
                if (QRectF(box.X, box.Y, box.Width, box.Height).intersects(area))
                    found.push_back(chapter);
            }
    return found;
}

int TMapGrid::At(const QPointF& point) const {
    if (!layout_) return 0;
    // A rectangle without size intersects nothing, hence the tiny square. It may touch a box that
    // lies just beside the point, which is why contains() has the last word.
    for (int chapter : Query(QRectF(point, QSizeF(0.01, 0.01)))) {
        const MapBox& box = layout_->Boxes[size_t(chapter - 1)];
        if (QRectF(box.X, box.Y, box.Width, box.Height).contains(point)) return chapter;
    }
    return 0;
}

// ---------------------------------------------------------------- item

TStoryMapItem::TStoryMapItem() {
    setFlag(ItemUsesExtendedStyleOption);  // the exposed rectangle is painted, no more
}

void TStoryMapItem::SetHeat(std::vector<std::uint64_t> visits, std::uint64_t runs) {
    if (visits.empty() && heat_.empty()) return;  // no heat before or after: nothing to redraw
    // Stored before the overview is redrawn, which reads both values. An empty list switches the
    // heat off; otherwise it is indexed by chapter number and needs an entry for each chapter of
    // the map.
    heat_ = std::move(visits);
    heatRuns_ = runs;
    RedrawOverview();  // its boxes have the old colours
    update();
}

void TStoryMapItem::SetData(StoryMapData data) {
    // Qt wants this call before the bounding rectangle changes, or the scene would keep working
    // with the old one.
    prepareGeometryChange();
    // The map before is freed once the window is idle, after the new one
    // is on screen: its 16,000 captions take a while to free.
    auto before = std::make_shared<StoryMapData>(std::exchange(data_, std::move(data)));
    // The lambda holds the last reference to the old map once this function returns, and drops it
    // when the timer has fired.
    QTimer::singleShot(0, [before] {});
    const StoryLayout& layout = data_.Layout;
    grid_.Build(layout);
    const size_t count = data_.Chapters.size();
    shapes_.clear();
    shapes_.reserve(layout.Links.size());
    for (int back = 0; back < 2; ++back) {
        allLines_[back].clear();
        allStubs_[back].clear();
        allHeads_[back].clear();
    }
    // The links of each chapter, in link order, as runs of one array.
    linkStarts_.assign(count + 1, 0);
    // Counts first, then adds up, so that the links of chapter c lie from linkStarts_[c] to just
    // before linkStarts_[c + 1]. With three chapters and the links 1 to 2 and 2 to 3 the starts
    // become 0, 0, 1, 3, 4: chapter 2 has places 1 and 2, chapter 1 place 0 and chapter 3 place 3.
    // A link from a chapter to itself is entered once.
    for (const MapLink& link : layout.Links) {
        ++linkStarts_[size_t(link.From) + 1];
        if (link.To != link.From) ++linkStarts_[size_t(link.To) + 1];
    }
    for (size_t i = 1; i < linkStarts_.size(); ++i) linkStarts_[i] += linkStarts_[i - 1];
    linkIndices_.resize(size_t(linkStarts_.back()));
    // The next free place of each chapter's run. The last start is the total and has no run, so it
    // is left out.
    std::vector<int> filled(linkStarts_.begin(), linkStarts_.end() - 1);
    const std::vector<std::vector<MapPoint>> routes = LinkRoutes(layout);
    // Every link's lines in one array, held to its exact size so that the
    // shapes may point into it: 16,000 small arrays take long to make and
    // to free.
    size_t lineCount = 0;
    // A route of n points makes n - 1 lines, and one with fewer than two points still takes one
    // place. Routes of 4 and 0 points reserve 3 + 1 = 4. Counting too few would let the array move
    // while shapes already point into it.
    for (const std::vector<MapPoint>& route : routes)
        lineCount += std::max<size_t>(route.size(), 2) - 1;
    linkLines_.clear();
    linkLines_.reserve(lineCount);
    for (size_t k = 0; k < layout.Links.size(); ++k) {
        const MapLink& link = layout.Links[k];
        LinkShape shape;
        double length = 0;
        const size_t first = linkLines_.size();
        for (size_t p = 0; p + 1 < routes[k].size(); ++p) {
            linkLines_.emplace_back(ToQt(routes[k][p]), ToQt(routes[k][p + 1]));
            shape.Bounds |= Bounds(linkLines_.back());
            length += linkLines_.back().length();
        }
        // A route without a stretch gets one null line, so that Whole has a front and a back for
        // the code below and for painting.
        if (linkLines_.size() == first) linkLines_.emplace_back();
        shape.Whole = {linkLines_.data() + first, linkLines_.data() + linkLines_.size()};
        // Two separate reasons: the link crosses many layers, or its path is long although the
        // layers are close.
        shape.Long = link.Span > kShortSpan || length > kLongRoute;
        shape.Tail = Part(shape.Whole.front(), true);
        shape.Head = Part(shape.Whole.back(), false);
        // Wide enough for an arrowhead, which reaches 4 units to the side and 8 back, and it gives
        // a straight line the area that intersects() needs.
        shape.Bounds = shape.Bounds.adjusted(-8, -8, 8, 8);
        // No arrowhead at this end, but a straight stub still needs some width and height to be
        // found by the exposure test.
        shape.TailBounds = Bounds(shape.Tail).adjusted(-1, -1, 1, 1);
        shape.HeadBounds = Bounds(shape.Head).adjusted(-8, -8, 8, 8);
        std::vector<QLineF>& lines = allLines_[link.Back ? 1 : 0];
        std::vector<QLineF>& heads = allHeads_[link.Back ? 1 : 0];
        // A long link goes into the lists as its two ends only. The middle is drawn when one of
        // its chapters is selected, from Whole.
        if (shape.Long) {
            allStubs_[link.Back ? 1 : 0].push_back(shape.Tail);
            allStubs_[link.Back ? 1 : 0].push_back(shape.Head);
            AddArrowhead(heads, shape.Head);
        } else {
            lines.insert(lines.end(), shape.Whole.begin(), shape.Whole.end());
            AddArrowhead(heads, shape.Whole.back());
        }
        shapes_.push_back(std::move(shape));
        linkIndices_[size_t(filled[size_t(link.From)]++)] = int(k);
        if (link.To != link.From) linkIndices_[size_t(filled[size_t(link.To)]++)] = int(k);
    }
    // A null string means not worked out yet; PaintBoxes() fills an entry the first time its box
    // is drawn with text.
    elidedIds_.assign(count, QString());
    bounds_ = QRectF(0, 0, layout.Width, layout.Height);
    // A region can extend past the layout's own rectangle, and what lies outside the bounds would
    // not be repainted.
    for (const MapRegion& region : data_.Regions) bounds_ |= region.Area;
    // Chapter numbers may mean other chapters now, so the selection is dropped. Rebuild() selects
    // the chapter again by its id.
    selected_ = 0;
    neighbour_.assign(count, 0);
    // Has to follow everything above, since it copies the bounds, regions, lines and boxes for the
    // background thread.
    RedrawOverview();
    update();
}

void TStoryMapItem::SetMarks(const std::vector<ChapterMark>& marks) {
    if (marks.size() != data_.Chapters.size()) return;  // made for another book
    bool changed = false;
    for (size_t i = 1; i < marks.size(); ++i) {
        // Compared one by one because a check that finds the same problems as before is common
        // after an edit, and then neither the overview nor the window needs redrawing.
        changed |= data_.Chapters[i].Mark != marks[i];
        data_.Chapters[i].Mark = marks[i];
    }
    if (!changed) return;
    RedrawOverview();  // its boxes have the old marks' colours
    update();
}

QRectF TStoryMapItem::boundingRect() const { return bounds_; }

QRectF TStoryMapItem::BoxRect(int chapter) const {
    // Chapter 0 or a number past the last box gives an empty rectangle, so callers may pass the
    // selection without testing it first.
    if (chapter <= 0 || size_t(chapter) > data_.Layout.Boxes.size()) return {};
    const MapBox& box = data_.Layout.Boxes[size_t(chapter - 1)];
    return {box.X, box.Y, box.Width, box.Height};
}

void TStoryMapItem::Select(int chapter) {
    // Numbers outside the map count as no selection.
    if (chapter < 0 || size_t(chapter) >= data_.Chapters.size()) chapter = 0;
    if (chapter == selected_) return;
    // Taken while the old chapter is still selected; the area after the change is joined to it at
    // the end.
    const QRectF before = SelectionArea();
    if (selected_)
        for (int k : LinksOf(selected_)) {
            // Undone link by link, so a selection costs as much as its links rather than a pass
            // over all chapters.
            neighbour_[size_t(data_.Layout.Links[size_t(k)].From)] = 0;
            neighbour_[size_t(data_.Layout.Links[size_t(k)].To)] = 0;
        }
    selected_ = chapter;
    if (selected_)
        for (int k : LinksOf(selected_)) {
            // Both ends are flagged, so the selected chapter carries the flag as well.
            // IsNeighbour() leaves it out, and PaintBoxes() tests for the selection first.
            neighbour_[size_t(data_.Layout.Links[size_t(k)].From)] = 1;
            neighbour_[size_t(data_.Layout.Links[size_t(k)].To)] = 1;
        }
    // Only the old and the new selection's neighbourhoods change.
    update(before | SelectionArea());
}

QRectF TStoryMapItem::SelectionArea() const {
    if (!selected_) return {};
    QRectF area = BoxRect(selected_);
    for (int k : LinksOf(selected_)) {
        const MapLink& link = data_.Layout.Links[size_t(k)];
        // A selected chapter shows its long links whole, so the full bounds are needed here and
        // not just those of the stubs.
        area |= shapes_[size_t(k)].Bounds | BoxRect(link.From) | BoxRect(link.To);
    }
    // The selection's pens are a few pixels wide at any zoom.
    double zoom = 1;
    if (scene() && !scene()->views().isEmpty()) zoom = scene()->views().first()->transform().m11();
    // Pixels turned into map units: at zoom 0.01 four pixels are 400 units. Without this margin
    // the outer edge of the old outline could stay on screen.
    const double reach = 4 / std::max(zoom, kMinZoom);
    return area.adjusted(-reach, -reach, reach, reach);
}

bool TStoryMapItem::IsNeighbour(int chapter) const {
    return chapter > 0 && size_t(chapter) < neighbour_.size() && neighbour_[size_t(chapter)] &&
           chapter != selected_;
}

bool TStoryMapItem::IsDrawnWhole(size_t link) const {
    if (link >= shapes_.size()) return false;
    const MapLink& l = data_.Layout.Links[link];
    // Follows the choice PaintLinks() makes, so that a caption is not set along a line that is
    // missing.
    return !shapes_[link].Long || (selected_ && (l.From == selected_ || l.To == selected_));
}

void TStoryMapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    ++Paints;
    const double lod =
        QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    QRectF exposed = option->exposedRect;
    // An option without an exposed rectangle means that the whole item is wanted.
    if (exposed.isEmpty()) exposed = boundingRect();
    // Rendering into a picture exposes the whole item: only what lands on
    // the picture is painted.
    if (const QPaintDevice* device = painter->device()) {
        bool invertible = false;
        // The painter maps map units to device pixels; the inverse brings the device's rectangle
        // back into map units, where it can trim the exposed part. A transform without an inverse
        // leaves that part as it is.
        const QTransform toItem = painter->worldTransform().inverted(&invertible);
        if (invertible) exposed &= toItem.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    // Below this zoom smooth edges would cost time on thousands of lines without making anything
    // readable.
    painter->setRenderHint(QPainter::Antialiasing, lod >= kIdLod);
    // Vector files get every box drawn; screens and pictures, the overview.
    const bool raster = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
    // PaintOverview() returns false at closer zooms and while its picture is not finished; the map
    // is then drawn piece by piece, from the back to the front. Region names come afterwards in
    // both cases, as the overview pictures contain none.
    if (!raster || !PaintOverview(painter, exposed, lod)) {
        PaintRegions(painter, exposed, lod);
        PaintLinks(painter, exposed, lod);
        PaintBoxes(painter, exposed, lod);
        if (lod >= kCaptionLod) PaintCaptions(painter, exposed);
    }
    PaintRegionNames(painter, exposed, lod);
}

// What the overview pictures are drawn from, copied so that the book may
// change while they are drawn; the pictures, as each is done.
struct MapOverview {
    // Everything but Cancelled and Pictures is filled in before the background job starts and only
    // read from then on, so it needs no lock. Pictures is given its size before the start too, and
    // its entries are stored and read under Lock.
    QRectF Bounds;
    std::vector<std::pair<QRectF, QColor>> Regions;
    std::vector<QLineF> Lines[2];  // by Back
    std::vector<QRectF> Boxes[kOverviewKinds];
    std::vector<double> Scales;    // picture pixels per map unit, largest first
    std::atomic<bool> Cancelled{false};
    std::mutex Lock;
    std::vector<QImage> Pictures;  // by scale; null until drawn
};

namespace {

// Drawn in the picture's pixels, as the minimap is, with the colours
// PaintBoxes gives boxes without outlines: whole pixels fill fast, and
// every box keeps at least one.
QImage DrawOverview(const MapOverview& overview, double scale) {
    const QRectF& bounds = overview.Bounds;
    QImage picture(std::max(1, int(std::ceil(bounds.width() * scale))),
                   std::max(1, int(std::ceil(bounds.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    picture.fill(kMapBackground);
    const QPointF origin = bounds.topLeft();
    const auto toPicture = [&](const QRectF& area) {
        // Positions are cut to whole pixels and sizes rounded. A box 100 units wide at a scale of
        // 0.002 would measure 0.2 pixels and is given 1.
        return QRect(int((area.left() - origin.x()) * scale), int((area.top() - origin.y()) * scale),
                     std::max(1, int(std::lround(area.width() * scale))),
                     std::max(1, int(std::lround(area.height() * scale))));
    };
    // A QImage, unlike a widget, may be painted on outside the GUI thread.
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    for (const auto& [area, fill] : overview.Regions) {
        painter.setBrush(fill);
        painter.drawRect(toPicture(area));
    }
    for (int back = 0; back < 2; ++back) {
        std::vector<QLineF> lines;
        lines.reserve(overview.Lines[back].size());
        // The lines are scaled here rather than by the painter, so that they share the pixel
        // coordinates of the rectangles.
        for (const QLineF& line : overview.Lines[back])
            lines.emplace_back((line.p1() - origin) * scale, (line.p2() - origin) * scale);
        DrawLines(&painter, lines, Cosmetic(back ? kBackLinkColor : kLinkColor));
    }
    // DrawLines() left its own pen on the painter, which would otherwise outline the boxes.
    painter.setPen(Qt::NoPen);
    std::vector<QRect> rects;
    // Kinds are drawn in rising order, so where boxes share a pixel the problem colours, which
    // come last, stay on top.
    for (int kind = 0; kind < kOverviewKinds; ++kind) {
        if (overview.Boxes[kind].empty()) continue;
        rects.clear();
        for (const QRectF& box : overview.Boxes[kind]) rects.push_back(toPicture(box));
        painter.setBrush(OverviewFill(kind));
        painter.drawRects(rects.data(), int(rects.size()));
    }
    return picture;
}

// One thread that runs only when the processor would idle: the window's
// frames never wait for an overview.
QThreadPool& OverviewPainters() {
    static QThreadPool pool;
    static const bool ready = [] {
        // With one thread the jobs run in the order they were started. A cancelled job stops
        // before its next picture, so the one behind it does not wait for the whole set.
        pool.setMaxThreadCount(1);
        pool.setThreadPriority(QThread::IdlePriority);
        return true;
    }();
    (void)ready;
    return pool;
}

}  // namespace

TStoryMapItem::~TStoryMapItem() {
    // The job shares ownership of the copied data and does not touch the item, so it may finish
    // its current picture after the item is gone.
    if (overview_) overview_->Cancelled = true;
}

void TStoryMapItem::RedrawOverview() {
    if (overview_) overview_->Cancelled = true;  // its pictures show the map as it was
    // A new object instead of the old one emptied, because a job may still be reading and filling
    // that one.
    overview_ = std::make_shared<MapOverview>();
    MapOverview& overview = *overview_;
    overview.Bounds = bounds_;
    if (bounds_.isEmpty()) return;
    // Levels a factor of the square root of two apart, so that a picture
    // is never shrunk by more than that; the smallest is a few hundred
    // pixels across.
    for (double scale = kOverviewLod; scale * std::max(bounds_.width(), bounds_.height()) >= 256;
         scale /= M_SQRT2)
        overview.Scales.push_back(scale);
    // A map of 20,000 units on its longer side gets pictures of about 1598, 1130, 799, 565, 400
    // and 283 pixels. Below roughly 3200 units even the largest would be under 256 pixels and
    // there are none.
    if (overview.Scales.empty()) return;  // a small book: every box drawn at any zoom
    overview.Pictures.resize(overview.Scales.size());
    for (size_t k = 0; k < data_.Regions.size(); ++k)
        overview.Regions.emplace_back(data_.Regions[k].Area, RegionFill(k));
    overview.Lines[0] = allLines_[0];
    overview.Lines[1] = allLines_[1];
    const bool heat = ShowsHeat();
    for (const MapBox& box : data_.Layout.Boxes) {
        const MapChapter& c = data_.Chapters[size_t(box.Chapter)];
        // The same order of precedence as in PaintBoxes() without outlines. Selection and
        // neighbours are left out, as PaintSelectionOver() adds them while painting, and a click
        // therefore needs no new pictures.
        int kind = kPlainKind;
        if (c.Mark == ChapterMark::Error)
            kind = kErrorKind;
        else if (c.Mark == ChapterMark::Warning)
            kind = kWarningKind;
        else if (heat)
            kind = kHeatKind + HeatLevel(heat_[size_t(box.Chapter)], heatRuns_);
        else if (c.Unreachable)
            kind = kUnreachableKind;
        else if (c.Question)
            kind = kQuestionKind;
        overview.Boxes[kind].emplace_back(box.X, box.Y, box.Width, box.Height);
    }
    // The level of the whole book in the window first, then those on the
    // way in from it, then the rest.
    size_t first = overview.Scales.size() - 1;
    if (scene() && !scene()->views().isEmpty()) {
        const QSize room = scene()->views().first()->viewport()->size();
        // The zoom at which the whole map fits the window. The search starts at the smallest
        // picture and stops at the first one that would not have to be enlarged for it.
        const double whole = std::min(room.width() / bounds_.width(), room.height() / bounds_.height());
        while (first > 0 && overview.Scales[first] < whole) --first;
    }
    std::vector<size_t> order;
    // With six levels and first at 3 the order is 3, 2, 1, 0 and then 4, 5. The decrement sits in
    // the test because an unsigned k cannot go below zero.
    for (size_t k = first + 1; k-- > 0;) order.push_back(k);
    for (size_t k = first + 1; k < overview.Scales.size(); ++k) order.push_back(k);
    // Captures the shared data and the order, not the item. Finished pictures do not ask for a
    // repaint; the next paint that needs one finds it, and until then the boxes are drawn
    // directly.
    OverviewPainters().start([job = overview_, order] {
        for (size_t k : order) {
            if (job->Cancelled) return;
            QImage picture = DrawOverview(*job, job->Scales[k]);
            // Locked just to store the finished picture, so that painting the window does not wait
            // while one is being drawn.
            const std::lock_guard<std::mutex> hold(job->Lock);
            job->Pictures[k] = std::move(picture);
        }
    });
}

QImage TStoryMapItem::OverviewPicture(double lod, double* scale) const {
    if (lod >= kOverviewLod || !overview_ || overview_->Scales.empty()) return {};
    // The smallest picture that is not enlarged.
    const std::vector<double>& scales = overview_->Scales;
    // Scales fall with k, so this walks towards smaller pictures while the next one is still at
    // least as large as needed. With 0.080, 0.057 and 0.040 and a zoom of 0.050 it stops at 0.057.
    size_t k = 0;
    while (k + 1 < scales.size() && scales[k + 1] >= lod) ++k;
    // Set even when the picture turns out to be unfinished; callers have to test the returned
    // image for null.
    if (scale) *scale = scales[k];
    const std::lock_guard<std::mutex> hold(overview_->Lock);
    return overview_->Pictures[k];
}

bool TStoryMapItem::PaintOverview(QPainter* painter, const QRectF& exposed, double lod) {
    double scale = 1;
    const QImage picture = OverviewPicture(lod, &scale);
    if (picture.isNull()) return false;  // not drawn yet, or none at this zoom
    const QRectF area = exposed & bounds_;
    if (!area.isEmpty()) {
        // The same part of the map in picture pixels: the distance from the map's corner times the
        // picture's scale.
        const QRectF source((area.left() - bounds_.left()) * scale,
                            (area.top() - bounds_.top()) * scale, area.width() * scale,
                            area.height() * scale);
        painter->save();
        // Smoothing pays off when the picture is shrunk; at its own scale the pixels are copied as
        // they are.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, lod < scale);
        painter->drawImage(area, picture, source);
        painter->restore();
    }
    // Drawn over the picture at each paint, since the pictures know nothing of the selection.
    PaintSelectionOver(painter);
    return true;
}

// The selected chapter, its links and its neighbours as PaintLinks and
// PaintBoxes draw them when boxes have no outlines.
void TStoryMapItem::PaintSelectionOver(QPainter* painter) const {
    if (!selected_) return;
    std::vector<QLineF> chosen;
    std::vector<QRectF> neighbours;
    for (int k : LinksOf(selected_)) {
        const LinkShape& shape = shapes_[size_t(k)];
        // Whole routes even for long links, as a selected chapter shows where it leads.
        chosen.insert(chosen.end(), shape.Whole.begin(), shape.Whole.end());
        const MapLink& link = data_.Layout.Links[size_t(k)];
        for (int end : {link.From, link.To})
            if (end != selected_) neighbours.push_back(BoxRect(end));
    }
    // Lines first, then neighbours, then the selected box, so that its outline is not covered.
    DrawLines(painter, chosen, Cosmetic(kSelectedColor, 2));
    DrawRects(painter, neighbours, QPen(Qt::NoPen), kNeighbourFill);
    DrawRects(painter, {BoxRect(selected_)}, Cosmetic(kSelectedColor, 3), kNeighbourFill);
}

void TStoryMapItem::PaintRegions(QPainter* painter, const QRectF& exposed, double) const {
    painter->setPen(Qt::NoPen);
    for (size_t k = 0; k < data_.Regions.size(); ++k) {
        const QRectF& area = data_.Regions[k].Area;
        if (!area.intersects(exposed)) continue;
        // The index runs over all regions, hidden ones included, so that a region keeps its colour
        // while the map is scrolled.
        painter->setBrush(RegionFill(k));
        painter->drawRect(area);
    }
}

// The folder's name at the region's top left: in the room above its
// boxes when close, larger and over them when the map is small.
void TStoryMapItem::PaintRegionNames(QPainter* painter, const QRectF& exposed, double lod) const {
    if (data_.Regions.empty()) return;
    // Sizes are map units, so 12 / lod means at least 12 pixels on screen: at a zoom of 0.1 the
    // name is 120 units high. At a zoom of 1 the ordinary 13 units are larger and are used.
    const double size = std::max(kRegionNameSize, 12 / lod);
    QFont font = painter->font();
    font.setPixelSize(std::max(1, int(size)));
    font.setBold(true);
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    for (const MapRegion& region : data_.Regions) {
        const QRectF& area = region.Area;
        if (!area.intersects(exposed)) continue;
        const double width = metrics.horizontalAdvance(region.Folder);
        if (width > area.width() - 2 * MapRegionPad) continue;  // no room to read it
        const QRectF label(area.left() + MapRegionPad, area.top() + 2, width, metrics.height());
        // At small zooms the name lies over the boxes, and a pale, partly transparent patch keeps
        // it readable.
        if (lod < kIdLod) painter->fillRect(label, QColor(255, 255, 255, 200));
        painter->setPen(kCaptionColor);
        painter->drawText(label, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, region.Folder);
    }
}

// Each choice's caption along the longest stretch of its arrow, cut to
// fit it, on a patch of the background so it reads over crossing lines.
void TStoryMapItem::PaintCaptions(QPainter* painter, const QRectF& exposed) const {
    QFont font = painter->font();
    font.setPixelSize(int(kCaptionSize));
    font.setBold(false);
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    for (size_t k = 0; k < shapes_.size(); ++k) {
        if (k >= data_.Captions.size() || data_.Captions[k].isEmpty()) continue;
        const LinkShape& shape = shapes_[k];
        // Captions go only with links drawn whole; a stub has no stretch to set the words along.
        if (!shape.Bounds.intersects(exposed) || !IsDrawnWhole(k)) continue;
        const QLineF* longest = &shape.Whole.front();
        for (const QLineF& line : shape.Whole)
            if (line.length() > longest->length()) longest = &line;
        // Leaves 16 units free for the arrowhead and the boxes at the ends. A stretch shorter than
        // 32 units therefore carries no caption.
        const double room = longest->length() - 16;
        if (room < 16) continue;
        const QString text = metrics.elidedText(data_.Captions[k], Qt::ElideRight, room);
        double angle = std::atan2(longest->dy(), longest->dx()) * 180 / M_PI;
        // Turns text that would stand on its head by half a circle: 135 degrees becomes -45, and
        // -120 becomes 60. Straight up, -90, becomes 90, so all upright captions read the same
        // way.
        if (angle > 90) angle -= 180;
        if (angle <= -90) angle += 180;
        const double width = metrics.horizontalAdvance(text);
        painter->save();
        painter->translate(longest->center());
        painter->rotate(angle);
        // Centred on the origin, which the two calls above moved to the middle of the stretch and
        // turned along it.
        const QRectF where(-width / 2, -metrics.height() / 2, width, metrics.height());
        painter->fillRect(where.adjusted(-2, 0, 2, 0), kMapBackground);
        painter->setPen(kCaptionColor);
        painter->drawText(where, Qt::AlignCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
}

void TStoryMapItem::PaintLinks(QPainter* painter, const QRectF& exposed, double lod) const {
    const bool heads = lod >= kArrowLod;
    std::vector<QLineF> forward, back, chosen;
    // From half of the map's area on, testing each link would save little, and the lists made in
    // SetData() are drawn as they are.
    if (exposed.width() * exposed.height() >= 0.5 * bounds_.width() * bounds_.height()) {
        // Most of the book in view: every link at once, the selection's
        // drawn whole over them; stubs show once boxes have outlines.
        for (int back = 0; back < 2; ++back) {
            const QPen pen = Cosmetic(back ? kBackLinkColor : kLinkColor);
            DrawLines(painter, allLines_[back], pen);
            if (lod >= kOutlineLod) DrawLines(painter, allStubs_[back], pen);
            if (heads) DrawLines(painter, allHeads_[back], pen);
        }
        if (selected_)
            for (int k : LinksOf(selected_)) {
                const LinkShape& shape = shapes_[size_t(k)];
                chosen.insert(chosen.end(), shape.Whole.begin(), shape.Whole.end());
                // Long links in the prepared lists have their arrowheads on the stubs; the
                // selection's links get theirs here together with the full line.
                if (heads) AddArrowhead(chosen, shape.Whole.back());
            }
        DrawLines(painter, chosen, Cosmetic(kSelectedColor, 2));
        return;
    }
    for (size_t k = 0; k < shapes_.size(); ++k) {
        const LinkShape& shape = shapes_[k];
        const MapLink& link = data_.Layout.Links[k];
        const bool ofSelection = selected_ && (link.From == selected_ || link.To == selected_);
        // Kept apart from the rest and drawn last, so that grey lines do not cross over the
        // selection's. They are not tested against the exposed part.
        if (ofSelection) {
            chosen.insert(chosen.end(), shape.Whole.begin(), shape.Whole.end());
            if (heads) AddArrowhead(chosen, shape.Whole.back());
            continue;
        }
        std::vector<QLineF>& into = link.Back ? back : forward;
        if (!shape.Long) {
            if (!shape.Bounds.intersects(exposed)) continue;
            into.insert(into.end(), shape.Whole.begin(), shape.Whole.end());
            if (heads) AddArrowhead(into, shape.Whole.back());
            continue;
        }
        // Each end of a long link is tested by itself. One that merely passes through the view
        // with both ends outside draws nothing.
        if (shape.TailBounds.intersects(exposed)) into.push_back(shape.Tail);
        if (shape.HeadBounds.intersects(exposed)) {
            into.push_back(shape.Head);
            if (heads) AddArrowhead(into, shape.Head);
        }
    }
    DrawLines(painter, forward, Cosmetic(kLinkColor));
    DrawLines(painter, back, Cosmetic(kBackLinkColor));
    DrawLines(painter, chosen, Cosmetic(kSelectedColor, 2));
}

void TStoryMapItem::PaintBoxes(QPainter* painter, const QRectF& exposed, double lod) {
    // The grid limits the work to boxes that touch the exposed part, so a close view costs the
    // same in a large book as in a small one.
    const std::vector<int> visible = grid_.Query(exposed);
    const StoryLayout& layout = data_.Layout;
    const bool outlines = lod >= kOutlineLod;
    // One batch per look; a box with a problem shows it by its fill when
    // the map is too small for the mark.
    std::vector<QRectF> plain, questions, unreachable, neighbours, errors, warnings, selected;
    std::vector<QRectF> errorMarks, warningMarks, endings;
    std::vector<QLineF> broken;
    std::vector<QRectF> heated[kHeatLevels];
    const bool heat = ShowsHeat();
    for (int chapter : visible) {
        const MapBox& box = layout.Boxes[size_t(chapter - 1)];
        const MapChapter& c = data_.Chapters[size_t(chapter)];
        const QRectF rect(box.X, box.Y, box.Width, box.Height);
        // The first test that fits decides the fill, and each box goes into one batch. With
        // outlines on, problems do not take part here: they get a small square in the corner
        // instead, and the fill can show heat or kind.
        if (chapter == selected_)
            selected.push_back(rect);
        else if (neighbour_[size_t(chapter)])
            neighbours.push_back(rect);
        else if (!outlines && c.Mark == ChapterMark::Error)
            errors.push_back(rect);
        else if (!outlines && c.Mark == ChapterMark::Warning)
            warnings.push_back(rect);
        else if (heat)
            heated[HeatLevel(heat_[size_t(chapter)], heatRuns_)].push_back(rect);
        else if (c.Unreachable)
            unreachable.push_back(rect);
        else if (c.Question)
            questions.push_back(rect);
        else
            plain.push_back(rect);
        if (!outlines) continue;
        // The corner square for a problem: 12 units wide, ending 2 units short of the box's right
        // edge.
        const QRectF mark(box.X + box.Width - 14, box.Y + 2, 12, 12);
        if (c.Mark == ChapterMark::Error) errorMarks.push_back(mark);
        if (c.Mark == ChapterMark::Warning) warningMarks.push_back(mark);
        // The size is tested first, as the layout need not have an entry for each chapter.
        if (size_t(chapter) < layout.Ending.size() && layout.Ending[size_t(chapter)])
            endings.push_back(QRectF(box.X + box.Width - 34, box.Y + box.Height - 13, 32, 11));
    }
    if (outlines)
        for (int chapter : layout.BrokenFrom) {
            const QRectF rect = BoxRect(chapter);
            // A broken link leaves the foot of the box three quarters of the way along, runs 18
            // units down and ends in a cross. It hangs below the box, so it is tested by its own
            // rectangle: it may be in view when the box is not.
            const QPointF foot(rect.center().x() + rect.width() / 4, rect.bottom());
            const QPointF end = foot + QPointF(0, 18);
            if (!QRectF(foot, end).adjusted(-6, -6, 6, 6).intersects(exposed)) continue;
            broken.emplace_back(foot, end);
            broken.emplace_back(end + QPointF(-5, -5), end + QPointF(5, 5));
            broken.emplace_back(end + QPointF(-5, 5), end + QPointF(5, -5));
        }

    const QPen none(Qt::NoPen);
    // Without outlines there is no pen at all; at that zoom a line one pixel wide could cover the
    // box.
    const QPen line = outlines ? Cosmetic(kBoxLine) : none;
    // Too small for outlines, white boxes would vanish into the background:
    // their fills darken so that the whole book shows its shape.
    DrawRects(painter, plain, line, outlines ? kBoxFill : kBoxLine);
    DrawRects(painter, questions, outlines ? Cosmetic(kQuestionLine) : none,
              outlines ? kQuestionFill : kQuestionLine);
    DrawRects(painter, unreachable, outlines ? Cosmetic(kGrey) : none,
              outlines ? kUnreachableFill : kGrey);
    if (heat) {
        // Never shown: dashed, so that it stands out from the pale levels.
        QPen dashed = Cosmetic(kBoxLine, 1.5);
        dashed.setStyle(Qt::DashLine);
        DrawRects(painter, heated[0], outlines ? dashed : none, HeatColor(0));
        for (int level = 1; level < kHeatLevels; ++level)
            DrawRects(painter, heated[level], line, HeatColor(level));
    }
    DrawRects(painter, errors, none, kErrorColor);
    DrawRects(painter, warnings, none, kWarningColor);
    // Painted after the ordinary boxes, and the selected box after its neighbours, so that their
    // thicker outlines stay whole.
    DrawRects(painter, neighbours, outlines ? Cosmetic(kSelectedColor, 2) : none, kNeighbourFill);
    DrawRects(painter, selected, Cosmetic(kSelectedColor, 3), kNeighbourFill);
    // Marks and end labels lie inside boxes and so have to follow all the fills.
    DrawRects(painter, errorMarks, none, kErrorColor);
    DrawRects(painter, warningMarks, none, kWarningColor);
    DrawRects(painter, endings, none, kEndColor);
    DrawLines(painter, broken, Cosmetic(kErrorColor, 2));
    if (lod < kIdLod) return;

    // Text only when it can be read, so only for the few boxes in view.
    QFont font = painter->font();
    // A pixel size under a scaled painter counts in map units. Measured widths therefore compare
    // directly with box widths, whatever the zoom.
    font.setPixelSize(int(kFontSize));
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    QFont small = font;
    small.setPixelSize(8);
    for (int chapter : visible) {
        const MapBox& box = layout.Boxes[size_t(chapter - 1)];
        const MapChapter& c = data_.Chapters[size_t(chapter)];
        QString& id = elidedIds_[size_t(chapter)];
        const QString shown = (c.Question ? QStringLiteral("? ") : QString()) + c.Id;
        // Worked out once per chapter until the next SetData(), and valid at any zoom because both
        // text and box are measured in map units. The 22 units left free keep the id clear of the
        // problem mark. Cutting in the middle keeps both the start and the end of a path-like id.
        if (id.isNull()) id = metrics.elidedText(shown, Qt::ElideMiddle, box.Width - 22);
        painter->setPen(c.Unreachable ? kGrey : kText);
        painter->drawText(QRectF(box.X + 4, box.Y + 2, box.Width - 20, 15),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, id);
        if (lod >= kTextLod) {
            painter->setPen(kGrey);
            painter->drawText(QRectF(box.X + 4, box.Y + 17, box.Width - 8, 14),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, c.FirstLine);
            // Ends 36 units before the right edge of the box, short of the END label that begins
            // at 34.
            if (!c.Picture.isEmpty())
                painter->drawText(QRectF(box.X + 4, box.Y + 31, box.Width - 40, 14),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                  QStringLiteral("▣ ") + c.Picture);
        }
        if (size_t(chapter) < layout.Ending.size() && layout.Ending[size_t(chapter)]) {
            painter->setFont(small);
            painter->setPen(Qt::white);
            painter->drawText(QRectF(box.X + box.Width - 34, box.Y + box.Height - 13, 32, 11),
                              Qt::AlignCenter, QStringLiteral("END"));
            // The loop goes on with the next box's id, which needs the normal size again.
            painter->setFont(font);
        }
    }
}

// ---------------------------------------------------------------- minimap

TStoryMinimap::TStoryMinimap(TStoryMapView* view, QWidget* parent) : QWidget(parent), view_(view) {
    setFixedSize(180, 130);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("The whole map: click or drag to move the view"));
}

// Drawn from the layout rather than rendered from the scene: at this
// scale a box is a fraction of a pixel and would vanish.
void TStoryMinimap::Redraw() {
    // A box one unit or many units wide ends up at least a pixel wide, as in the overview
    // pictures. An empty map leaves just the background.
    picture_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    picture_.fill(kMapBackground);
    const QRectF source = view_->MapArea();
    const StoryMapData& data = view_->MapItem()->Data();
    if (!source.isEmpty() && !data.Layout.Boxes.empty()) {
        const QRectF picture = PictureRect();
        // One scale serves both directions, because PictureRect() keeps the proportions of the
        // map.
        const double scale = picture.width() / source.width();
        auto toPicture = [&](const QRectF& area) {
            const double left = (area.left() - source.left()) * scale + picture.left();
            const double top = (area.top() - source.top()) * scale + picture.top();
            return QRect(int(left), int(top), std::max(1, int(std::lround(area.width() * scale))),
                         std::max(1, int(std::lround(area.height() * scale))));
        };
        QPainter painter(&picture_);
        painter.setPen(Qt::NoPen);
        for (size_t k = 0; k < data.Regions.size(); ++k) {
            painter.setBrush(RegionFill(k));
            painter.drawRect(toPicture(data.Regions[k].Area));
        }
        std::vector<QRect> plain, questions, unreachable;
        for (const MapBox& box : data.Layout.Boxes) {
            // Chapters are indexed by number and boxes by place, so the box's own Chapter field
            // connects the two.
            const MapChapter& chapter = data.Chapters[size_t(box.Chapter)];
            const QRect rect = toPicture(QRectF(box.X, box.Y, box.Width, box.Height));
            (chapter.Unreachable ? unreachable : chapter.Question ? questions : plain).push_back(rect);
        }
        for (const auto& [rects, color] : {std::pair(&plain, kBoxLine),
                                           std::pair(&questions, kQuestionLine),
                                           std::pair(&unreachable, kGrey)}) {
            // Unreachable chapters come last and lie on top where boxes share a pixel.
            painter.setBrush(color);
            if (!rects->empty()) painter.drawRects(rects->data(), int(rects->size()));
        }
    }
    update();
}

QRectF TStoryMinimap::PictureRect() const {
    const QRectF source = view_->MapArea();
    if (source.isEmpty()) return rect();
    // The smaller scale makes the whole map fit, and the rest is split evenly on both sides. An
    // area of 3600 by 1300 in 180 by 130 pixels takes 0.05 rather than 0.1, giving 180 by 65 with
    // 32.5 free above and below.
    const double scale = std::min(width() / source.width(), height() / source.height());
    const QSizeF size(source.width() * scale, source.height() * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void TStoryMinimap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Also covers the first paint, when the picture is still null and has no size.
    if (picture_.size() != size()) Redraw();
    painter.drawImage(0, 0, picture_);
    const QRectF source = view_->MapArea();
    if (!source.isEmpty()) {
        const QRectF picture = PictureRect();
        const double scale = picture.width() / source.width();
        const QRectF seen = view_->mapToScene(view_->viewport()->rect()).boundingRect();
        const QRectF frame((seen.left() - source.left()) * scale + picture.left(),
                           (seen.top() - source.top()) * scale + picture.top(),
                           seen.width() * scale, seen.height() * scale);
        painter.setPen(QPen(kSelectedColor, 1));
        painter.setBrush(QColor(0x25, 0x63, 0xeb, 40));
        // The view can look past the map's edge, so the frame is cut to the widget. The last
        // column and row are taken off because an outline is drawn one pixel beyond its rectangle.
        painter.drawRect(frame.intersected(QRectF(rect())).adjusted(0, 0, -1, -1));
    }
    painter.setPen(kBoxLine);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TStoryMinimap::CentreAt(const QPointF& at) {
    const QRectF source = view_->MapArea();
    const QRectF picture = PictureRect();
    if (source.isEmpty() || picture.isEmpty()) return;
    const double scale = picture.width() / source.width();
    // The way back from the minimap to the map: at a scale of 0.05 a click 90 pixels from the
    // picture's left edge centres the view 1800 units into the map.
    view_->centerOn(source.left() + (at.x() - picture.left()) / scale,
                    source.top() + (at.y() - picture.top()) / scale);
}

void TStoryMinimap::mousePressEvent(QMouseEvent* event) { CentreAt(event->position()); }

void TStoryMinimap::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) CentreAt(event->position());
}

// ---------------------------------------------------------------- view

TStoryMapView::TStoryMapView(QGraphicsScene* scene, TStoryMapItem* map, QWidget* parent)
    : QGraphicsView(scene, parent), map_(map) {
    setDragMode(QGraphicsView::ScrollHandDrag);
    setBackgroundBrush(QColor(0xf9, 0xfa, 0xfb));
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    // Qt then does not restore the painter after an item, so the paint code sets the pen, brush
    // and font it needs before it draws.
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    // FollowView() uses the minimap without a test, so it has to exist before the first resize,
    // scroll or zoom.
    Minimap = new TStoryMinimap(this, this);
}

void TStoryMapView::SetMapArea(const QRectF& area) {
    mapArea_ = area;
    ReachBeyondTheMap();
}

void TStoryMapView::ReachBeyondTheMap() {
    const double zoom = Zoom();
    // Half a window on each side lets any point of the map be brought to the centre. At zoom 0.5 a
    // viewport 800 pixels wide adds 800 units left and right. The margin depends on zoom and
    // window size, so it is set again when either changes.
    const double dx = viewport()->width() / 2.0 / zoom, dy = viewport()->height() / 2.0 / zoom;
    setSceneRect(mapArea_.adjusted(-dx, -dy, dx, dy));
}

QPointF TStoryMapView::Centre() const {
    // Worked out in fractions, as a centre rounded to whole pixels would drift a little with each
    // zoom step.
    return viewportTransform().inverted().map(
        QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void TStoryMapView::SetZoom(double zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Read before the transform changes it. The scene rectangle must then be widened for the new
    // zoom before centerOn(), which cannot go beyond it.
    const QPointF centre = Centre();
    setTransform(QTransform::fromScale(zoom, zoom));
    ReachBeyondTheMap();
    centerOn(centre);
    FollowView();
}

void TStoryMapView::FollowView() {
    const QRectF seen = mapToScene(viewport()->rect()).boundingRect();
    const double slack = 4 / Zoom();  // a few pixels of rounding
    // The minimap shows up only while part of the map lies outside the window.
    Minimap->setVisible(!mapArea_.isEmpty() &&
                        !seen.adjusted(-slack, -slack, slack, slack).contains(mapArea_));
    Minimap->update();
}

void TStoryMapView::ZoomBy(double factor) { SetZoom(Zoom() * factor); }

void TStoryMapView::ShowOpening() {
    const QRectF whole = mapArea_;
    const QSize room = viewport()->size();
    if (whole.isEmpty() || room.isEmpty()) return;
    // When the whole book fits at a readable zoom there is no need to start at the first chapter.
    if (std::min(room.width() / whole.width(), room.height() / whole.height()) >= kOpeningZoom)
        return Fit();
    SetZoom(kOpeningZoom);
    // The first chapter in view, the map's edge at the window's where it
    // is near: no blank space beyond the map.
    const QPointF first = map_->BoxRect(1).center();
    const double halfWidth = room.width() / 2.0 / Zoom(), halfHeight = room.height() / 2.0 / Zoom();
    const auto clampInto = [](double at, double low, double high) {
        // When the map is smaller than the window in this direction, low exceeds high, where
        // std::clamp is undefined, and the middle is used. At zoom 0.6 a window of 900 pixels
        // covers 1500 units; a map from 0 to 1000 gives 750 and 250 and is centred at 500.
        return low > high ? (low + high) / 2 : std::clamp(at, low, high);
    };
    centerOn(clampInto(first.x(), whole.left() + halfWidth, whole.right() - halfWidth),
             clampInto(first.y(), whole.top() + halfHeight, whole.bottom() - halfHeight));
    Minimap->update();
}

void TStoryMapView::Fit() {
    const QRectF whole = mapArea_;
    if (whole.isEmpty()) return;
    const QSize room = viewport()->size();
    // SetZoom() keeps the current centre and holds the zoom within its limits, so the map is
    // centred afterwards.
    SetZoom(std::min(room.width() / whole.width(), room.height() / whole.height()));
    centerOn(whole.center());
    FollowView();
}

void TStoryMapView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    // A purely sideways wheel movement is left to Qt, which scrolls.
    if (steps == 0) return QGraphicsView::wheelEvent(event);
    // The point under the mouse stays under it.
    const QPointF before = mapToScene(event->position().toPoint());
    // One notch of an ordinary wheel is 120 steps and enlarges by about 1.2; a fine touchpad
    // movement gives a factor close to 1.
    ZoomBy(std::pow(1.0015, steps));
    const QPointF after = mapToScene(event->position().toPoint());
    // The zoom keeps the centre, so the point under the mouse has moved; shifting the centre by
    // the same distance brings it back.
    const QPointF centre = Centre() + (before - after);
    centerOn(centre);
    event->accept();
}

void TStoryMapView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomBy(1.25);
            return;
        case Qt::Key_Minus:
            ZoomBy(0.8);
            return;
        default:
            QGraphicsView::keyPressEvent(event);  // the arrows scroll
    }
}

void TStoryMapView::mousePressEvent(QMouseEvent* event) {
    // Remembered so that the release can tell a click from a drag.
    pressedAt_ = event->position().toPoint();
    QGraphicsView::mousePressEvent(event);
}

void TStoryMapView::mouseReleaseEvent(QMouseEvent* event) {
    // Qt ends its hand drag first, so the selection that follows does not happen in the middle of
    // one. A click beside the boxes sends 0, which clears the selection.
    QGraphicsView::mouseReleaseEvent(event);
    // A click, not the end of a drag: it selects.
    if (event->button() == Qt::LeftButton &&
        (event->position().toPoint() - pressedAt_).manhattanLength() < 4)
        emit chapterClicked(map_->ChapterAt(mapToScene(event->position().toPoint())));
}

void TStoryMapView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int chapter = map_->ChapterAt(mapToScene(event->position().toPoint()));
    if (event->button() == Qt::LeftButton && chapter > 0)
        emit chapterDoubleClicked(chapter);
    else
        QGraphicsView::mouseDoubleClickEvent(event);
}

void TStoryMapView::scrollContentsBy(int dx, int dy) {
    // Scroll bars, panning and centerOn() come through here, which makes it the place to keep the
    // minimap's frame up to date.
    QGraphicsView::scrollContentsBy(dx, dy);
    FollowView();
    emit viewMoved();
}

void TStoryMapView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // The margin around the map is half a window wide and so changes with the window's size.
    ReachBeyondTheMap();
    const QRect inner = viewport()->geometry();
    // Kept 8 pixels from the lower right corner of the viewport, clear of the scroll bars, and on
    // top of it.
    Minimap->move(inner.right() - Minimap->width() - 8, inner.bottom() - Minimap->height() - 8);
    Minimap->raise();
    FollowView();
}

// ---------------------------------------------------------------- window

TStoryMapForm::TStoryMapForm(const TBook& book, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      PngDialog(TFileDialog::Kind::Save, QStringLiteral("PNG pictures|*.png|All files|*.*")),
      SvgDialog(TFileDialog::Kind::Save, QStringLiteral("SVG pictures|*.svg|All files|*.*")),
      book_(book) {
    setWindowTitle(QStringLiteral("Story map"));
    setFont(FormFont());
    // An open map does not keep the application running once the other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    scene_ = new QGraphicsScene(this);
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);  // one item: the map has its own grid
    Map = new TStoryMapItem;
    scene_->addItem(Map);
    View = new TStoryMapView(scene_, Map, this);
    setCentralWidget(View);
    // Made after the view, as its constructor puts event filters on the view and its viewport.
    Editing = new TStoryMapEditing(this);
    // The window's own check, used until SetCheck() brings a shared one.
    check_ = new TSharedCheck(book_, this);
    connect(check_, &TSharedCheck::checked, this, [this] { ShowMarks(); });
    // Zero interval and single shot: several changes in one turn of the event loop lead to one
    // redraw of the minimap.
    minimapTimer_ = new QTimer(this);
    minimapTimer_->setSingleShot(true);
    minimapTimer_->setInterval(0);
    connect(minimapTimer_, &QTimer::timeout, View->Minimap, &TStoryMinimap::Redraw);

    File1 = menuBar()->addMenu(QStringLiteral("File"));
    ExportPng1 = File1->addAction(QStringLiteral("Export as PNG..."));
    ExportSvg1 = File1->addAction(QStringLiteral("Export as SVG..."));
    File1->addSeparator();
    Close1 = File1->addAction(QStringLiteral("Close"));
    Close1->setShortcut(QKeySequence(Qt::Key_Escape));
    View1 = menuBar()->addMenu(QStringLiteral("View"));
    ZoomIn1 = View1->addAction(QStringLiteral("Zoom in"));
    ZoomIn1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    ZoomOut1 = View1->addAction(QStringLiteral("Zoom out"));
    ZoomOut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    Fit1 = View1->addAction(QStringLiteral("Whole book"));
    Fit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    View1->addSeparator();
    GoTo1 = View1->addAction(QStringLiteral("Go to chapter..."));
    GoTo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));

    GoToBar = addToolBar(QStringLiteral("Go to chapter"));
    GoToBar->setMovable(false);
    GoToBar->addWidget(new QLabel(QStringLiteral(" Go to chapter: ")));
    GoToEdit = new QLineEdit;
    GoToEdit->setPlaceholderText(QStringLiteral("/road/fork"));
    GoToEdit->setMinimumWidth(220);
    GoToBar->addWidget(GoToEdit);
    GoToBar->hide();

    // The heat view of a playtest: off until one has run.
    HeatBar = addToolBar(QStringLiteral("Heat"));
    HeatBar->setMovable(false);
    Heat1 = HeatBar->addAction(QStringLiteral("Heat"));
    Heat1->setCheckable(true);
    Heat1->setEnabled(false);
    Heat1->setToolTip(QStringLiteral("Colour the chapters by the playtest runs that showed them"));
    View1->addSeparator();
    View1->addAction(Heat1);
    HeatLegend = new QWidget;
    auto* legend = new QHBoxLayout(HeatLegend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(3);
    legend->addWidget(new QLabel(QStringLiteral("Runs that showed it:")));
    for (int level = 0; level < kHeatLevels; ++level) {
        auto* swatch = new QLabel;
        swatch->setFixedSize(14, 12);
        swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px %2 #6b7280;")
                                  .arg(HeatColor(level).name(),
                                       level == 0 ? QStringLiteral("dashed") : QStringLiteral("solid")));
        legend->addWidget(swatch);
        legend->addWidget(new QLabel(HeatLevelText(level)));
    }
    HeatLegend->hide();

    StatusPanel = new QLabel;
    statusBar()->addWidget(StatusPanel, 1);
    statusBar()->addPermanentWidget(HeatLegend);
    statusBar()->setSizeGripEnabled(true);
    resize(900, 640);

    connect(ExportPng1, &QAction::triggered, this, [this] { ExportPng1Click(); });
    connect(ExportSvg1, &QAction::triggered, this, [this] { ExportSvg1Click(); });
    connect(Close1, &QAction::triggered, this, &QWidget::close);
    connect(ZoomIn1, &QAction::triggered, View, [this] { View->ZoomBy(1.25); });
    connect(ZoomOut1, &QAction::triggered, View, [this] { View->ZoomBy(0.8); });
    connect(Fit1, &QAction::triggered, View, [this] { View->Fit(); });
    connect(GoTo1, &QAction::triggered, this, [this] { GoTo1Click(); });
    connect(GoToEdit, &QLineEdit::returnPressed, this, [this] {
        if (GoToChapter(GoToEdit->text())) View->setFocus();
    });
    connect(Heat1, &QAction::toggled, this, [this](bool on) {
        // Switching off hands the map an empty list, while heat_ keeps the counts for switching on
        // again.
        Map->SetHeat(on ? heat_ : std::vector<std::uint64_t>{}, heatRuns_);
        HeatLegend->setVisible(on);
    });
    connect(View, &TStoryMapView::chapterClicked, this, [this](int c) { SelectChapter(c); });
    connect(View, &TStoryMapView::chapterDoubleClicked, this, [this](int chapter) {
        SelectChapter(chapter);
        emit chapterChosen(chapter);
    });
}

void TStoryMapForm::SetCheck(TSharedCheck* check) {
    // Deleting the old check also removes its connection. A check passed in belongs to the caller
    // and is not deleted here.
    if (ownCheck_) delete check_;
    ownCheck_ = false;
    check_ = check;
    connect(check_, &TSharedCheck::checked, this, [this] { ShowMarks(); });
}

void TStoryMapForm::BookChanged() {
    if (ownCheck_) check_->BookChanged();  // a shared one is told by its owner
    // A hidden window is only marked; ShowMap() does the work when it is wanted, so several edits
    // cost one rebuild.
    stale_ = true;
    if (isVisible()) Rebuild();
}

void TStoryMapForm::Rebuild() {
    // Position, zoom and selection are taken before the map is replaced. The selection is
    // remembered by id, since its number may belong to another chapter afterwards.
    const QPointF centre = View->Centre();
    const double zoom = View->Zoom();
    const QString selectedId =
        Map->Selected() ? Map->Data().Chapters[size_t(Map->Selected())].Id : QString();

    // laidOut_ still describes the chapters as the present map shows them. This test, the graph
    // and MapBook() all compare the book with it, so it is brought up to date only after them.
    const bool keep = !Map->Data().Chapters.empty() && LayoutStillHolds(laidOut_, book_);
    // The marks of the check when it holds already; otherwise the map shows
    // the edit at once, each chapter keeping its mark, and the marks follow
    // the check once idle.
    const bool checked = check_->IsCurrent();
    // The chapters scanned, and converted for the screen, are those that
    // changed since the last map: a link made scans one text, not 10,000.
    graph_ = RefreshStoryGraph(std::move(graph_), laidOut_, book_);
    StoryMapData data = MapBook(book_, graph_, checked ? check_->Problems() : std::vector<Problem>(),
                                keep ? &Map->Data().Layout : nullptr, &Map->Data().Chapters,
                                &laidOut_);
    // Without a current check MapBook() was given no problems and set no marks, so the old ones
    // are carried over before the new map replaces them.
    if (!checked) {
        KeepMarks(Map->Data().Chapters, data.Chapters);
        check_->CheckWhenIdle();
    }
    // Only the chapters that changed are copied: 10,000 texts take longer.
    laidOut_.resize(size_t(book_.TagCount) + 1);
    for (int i = 1; i <= book_.TagCount; ++i)
        if (!SameLinks(laidOut_[size_t(i)], book_.Tags[size_t(i)]) ||
            laidOut_[size_t(i)].Splash != book_.Tags[size_t(i)].Splash)
            laidOut_[size_t(i)] = book_.Tags[size_t(i)];
    // Must come before SetData(), which colours the overview by looking up the heat of each
    // chapter number.
    if (!keep) ClearHeat();  // the visits were counted for other chapters
    Map->SetData(std::move(data));
    // After SetData(), as the area comes from the item's new bounds.
    View->SetMapArea(MapRect());
    stale_ = false;
    // The author stays where they were: same centre, same zoom, the same
    // chapter selected if it is still there.
    if (!selectedId.isEmpty()) {
        // Select() is used rather than SelectChapter(), so no chapterSelected signal goes out for
        // a selection the user did not change.
        const std::vector<MapChapter>& chapters = Map->Data().Chapters;
        for (size_t i = 1; i < chapters.size(); ++i)
            if (chapters[i].Id == selectedId) Map->Select(int(i));
    }
    // The opening view is chosen once, and it needs a visible view for its size. From then on a
    // rebuild restores zoom first and centre second.
    if (fitPending_ && View->isVisible() && !Map->Data().Chapters.empty()) {
        fitPending_ = false;
        View->ShowOpening();
    } else {
        View->SetZoom(zoom);
        View->centerOn(centre);
    }
    minimapTimer_->start();
    ShowCounts();
}

void TStoryMapForm::ShowMarks() {
    // A stale map may number its chapters differently; Rebuild() takes the marks itself. The check
    // may also be outdated again by the time its signal arrives.
    if (stale_ || !check_->IsCurrent()) return;
    std::unordered_map<std::string, int> indexOf;
    indexOf.reserve(size_t(book_.TagCount));
    // emplace() keeps the first entry, so of two chapters with the same id the earlier one gets
    // the mark.
    for (int i = 1; i <= book_.TagCount; ++i) indexOf.emplace(book_.Tags[size_t(i)].Id, i);
    Map->SetMarks(ChapterMarks(size_t(book_.TagCount), check_->Problems(), indexOf));
    minimapTimer_->start();
}

void TStoryMapForm::ShowMap() {
    // Shown first, so that Rebuild() finds a visible view with its real size when it chooses the
    // opening zoom.
    show();
    raise();
    activateWindow();
    if (stale_) Rebuild();
}

void TStoryMapForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // For a map that already had its chapters when the window appears for the first time.
    if (fitPending_ && !Map->Data().Chapters.empty()) {
        fitPending_ = false;
        View->ShowOpening();
    }
}

QRectF TStoryMapForm::MapRect() const {
    return Map->boundingRect().adjusted(-kMapMargin, -kMapMargin, kMapMargin, kMapMargin);
}

void TStoryMapForm::ShowCounts() {
    const StoryMapData& data = Map->Data();
    const size_t chapters = data.Layout.Boxes.size();
    QString text =
        QStringLiteral("%1 chapters, %2 links").arg(chapters).arg(data.Layout.Links.size());
    if (!data.Layout.BrokenFrom.empty())
        text += QStringLiteral(", %1 with broken links").arg(data.Layout.BrokenFrom.size());
    if (Map->Selected())
        text += QStringLiteral("  |  ") + data.Chapters[size_t(Map->Selected())].Id;
    StatusPanel->setText(text);
}

void TStoryMapForm::ShowHeat(std::vector<std::uint64_t> visitsByChapter, std::uint64_t runs) {
    heat_ = std::move(visitsByChapter);
    heatRuns_ = runs;
    // When the action is not yet checked, checking it runs the toggled slot, which passes the
    // counts on and shows the legend. When it is checked already that slot would not run, so the
    // map gets the new counts directly.
    Heat1->setEnabled(!heat_.empty());
    if (Heat1->isChecked())
        Map->SetHeat(heat_, heatRuns_);
    else
        Heat1->setChecked(!heat_.empty());
}

void TStoryMapForm::ClearHeat() {
    heat_.clear();
    heatRuns_ = 0;
    // Unchecking runs the toggled slot, which hides the legend and empties the map's heat. The
    // last call returns at once if that has happened.
    Heat1->setChecked(false);
    Heat1->setEnabled(false);
    Map->SetHeat({}, 0);
}

void TStoryMapForm::SelectChapter(int chapter) {
    Map->Select(chapter);
    ShowCounts();
    // Sends what the map made of the number: one outside the map was turned into 0.
    emit chapterSelected(Map->Selected());
}

bool TStoryMapForm::GoToChapter(const QString& id) {
    const int chapter = ChapterByIdOrNumber(book_, ToCp1251(id));
    // Held against the map as well as the book, because the map may not have been rebuilt since
    // the last change.
    if (chapter < 1 || size_t(chapter) >= Map->Data().Chapters.size()) {
        StatusPanel->setText(QStringLiteral("No chapter %1").arg(id.trimmed()));
        return false;
    }
    SelectChapter(chapter);
    // Close enough to read the chapter's box.
    if (View->Zoom() < 1) View->SetZoom(1);
    // After the zoom, which keeps the old centre. A view already closer than 1 stays as close as
    // it is.
    View->centerOn(Map->BoxRect(chapter).center());
    return true;
}

void TStoryMapForm::GoTo1Click() {
    GoToBar->show();
    GoToEdit->setFocus();
    GoToEdit->selectAll();
}

void TStoryMapForm::WritePng(const QString& fileName) const {
    const QRectF source = MapRect();
    // The smallest of the limits holds, and 1 means that a map is not enlarged. A map of 10,000 by
    // 10,000 units would allow 0.819 by its sides but 0.632 by its pixels, and comes out at 6325
    // by 6325.
    const double scale = std::min({1.0, kMaxPngSide / source.width(), kMaxPngSide / source.height(),
                                   std::sqrt(kMaxPngPixels / (source.width() * source.height()))});
    QImage image(std::max(1, int(std::ceil(source.width() * scale))),
                 std::max(1, int(std::ceil(source.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is read for writing.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        scene_->render(&painter, QRectF(image.rect()), source);
    }
    QSaveFile file(fileName);
    QImageWriter writer(&file, "png");
    // Opened before the writer uses it. When either step fails, the exception leaves without a
    // commit and an earlier file of this name stays untouched.
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image))
        throw std::runtime_error(
            ToNativeFileName(fileName) + ": " +
            (file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString())
                .toStdString());
    Commit(file, fileName);
}

void TStoryMapForm::WriteSvg(const QString& fileName) const {
    const QRectF source = MapRect();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(ToNativeFileName(fileName) + ": " +
                                 file.errorString().toStdString());
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(source.size().toSize());
    // The drawing starts at 0, 0 in the file, whereas the map's area with its margin starts at
    // negative coordinates.
    svg.setViewBox(QRectF(QPointF(0, 0), source.size()));
    svg.setTitle(windowTitle());
    {
        // The generator completes the document when the painter ends, so this block has to close
        // before the commit. Its paint engine is not a raster one, which makes the map draw each
        // box rather than an overview picture.
        QPainter painter(&svg);
        scene_->render(&painter, QRectF(QPointF(0, 0), source.size()), source);
    }
    Commit(file, fileName);
}

namespace {

// A picture name without an extension gets the one its format has.
QString WithSuffix(const QString& fileName, const QString& suffix) {
    // "map" becomes "map.png", while "map.v2" counts as having a suffix and stays as it is.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QLatin1Char('.') + suffix : fileName;
}

}  // namespace

void TStoryMapForm::ExportPng1Click() {
    if (!PngDialog.Execute(this)) return;
    // WritePng() reports failures by throwing; they end here in a message, as an exception must
    // not pass through Qt's event handling.
    try {
        WritePng(WithSuffix(PngDialog.FileName, QStringLiteral("png")));
    } catch (const std::exception& e) {
        ShowMessageBox(this, MessageKind::Error, QStringLiteral("Cannot export the map"),
                       QString::fromStdString(e.what()));
    }
}

void TStoryMapForm::ExportSvg1Click() {
    if (!SvgDialog.Execute(this)) return;
    try {
        WriteSvg(WithSuffix(SvgDialog.FileName, QStringLiteral("svg")));
    } catch (const std::exception& e) {
        ShowMessageBox(this, MessageKind::Error, QStringLiteral("Cannot export the map"),
                       QString::fromStdString(e.what()));
    }
}

}  // namespace xq::ui
