#pragma once

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QImage>
#include <QLineF>
#include <QMainWindow>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "check/BookCheck.h"
#include "map/StoryLayout.h"
#include "model/Book.h"
#include "ui/Prompts.h"

class QAction;
class QGraphicsScene;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;

namespace xq::ui {

enum class ChapterMark { None, Warning, Error };

// What the map shows of one chapter, converted for the screen once per
// book so that painting never converts.
struct MapChapter {
    QString Id;
    QString FirstLine;  // of its text
    QString Picture;    // the file name alone
    bool Question = false;
    bool Unreachable = false;  // from the first chapter
    ChapterMark Mark = ChapterMark::None;
};

// A folder of ids drawn behind its chapters' boxes.
struct MapRegion {
    QString Folder;
    QRectF Area;
};

// Everything the map draws, computed from the book without a window.
struct StoryMapData {
    StoryLayout Layout;
    std::vector<MapChapter> Chapters;  // index 0 unused, as in the table
    std::vector<QString> Captions;     // by link: a choice's caption, shortened; else empty
    std::vector<MapRegion> Regions;
};

// The mark of each chapter (index 0 unused) by the worst of its problems;
// indexOf: chapter numbers by id (the table's form).
std::vector<ChapterMark> ChapterMarks(size_t chapters, const std::vector<Problem>& problems,
                                      const std::unordered_map<std::string, int>& indexOf);

// keep: a layout of the same chapters and links to use instead of laying
// the book out again.
StoryMapData MapBook(const TBook& book, const std::vector<Problem>& problems,
                     const StoryLayout* keep = nullptr);
// The same over the book's story graph; `before`: an earlier map's
// chapters, made from the chapters `beforeTags` (both index 0 unused),
// whose converted words are shared where a chapter's id, text and picture
// did not change.
StoryMapData MapBook(const TBook& book, const StoryGraph& graph,
                     const std::vector<Problem>& problems, const StoryLayout* keep,
                     const std::vector<MapChapter>* before = nullptr,
                     const std::vector<TMyTag>* beforeTags = nullptr);

// Whether a layout made for the chapters `laidOut` (index 0 unused) still
// holds for the book: the same chapters, with the same ids and links.
bool LayoutStillHolds(const std::vector<TMyTag>& laidOut, const TBook& book);

// The heat view: a chapter's colour by the share of playtest runs that
// showed it; level 0 is never shown, then up to kHeatLevels - 1 for the
// chapters nearly every run shows.
constexpr int kHeatLevels = 6;
int HeatLevel(std::uint64_t visits, std::uint64_t runs);
QColor HeatColor(int level);
// "never", "up to 5%" ... for the legend.
QString HeatLevelText(int level);

// The boxes by the cell of a coarse grid their centre falls in: what a
// frame or a click touches is looked up in a few cells, never in all
// 10,000 boxes.
class TMapGrid {
public:
    void Build(const StoryLayout& layout);
    // Chapters whose boxes meet the rectangle.
    std::vector<int> Query(const QRectF& area) const;
    // The chapter whose box holds the point, 0 for none.
    int At(const QPointF& point) const;

private:
    const StoryLayout* layout_ = nullptr;
    double cell_ = 1;
    int columns_ = 0, rows_ = 0;
    double reachX_ = 0, reachY_ = 0;  // half the widest and highest box
    std::vector<std::vector<int>> cells_;
};

struct MapOverview;

// The whole book as one item: boxes and links are painted in batches
// (drawRects, drawLines) with as much detail as the zoom lets the author
// read.  Long links are drawn whole only for the selected chapter; other
// chapters show short stubs at both ends.
class TStoryMapItem : public QGraphicsItem {
public:
    TStoryMapItem();
    ~TStoryMapItem() override;

    void SetData(StoryMapData data);
    // The problem marks, by chapter (index 0 unused), when the check of
    // the book the map shows comes after the map.
    void SetMarks(const std::vector<ChapterMark>& marks);
    const StoryMapData& Data() const { return data_; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    int ChapterAt(const QPointF& point) const { return grid_.At(point); }
    QRectF BoxRect(int chapter) const;

    // 0 clears the selection.
    void Select(int chapter);
    int Selected() const { return selected_; }
    // A chapter at the other end of one of the selected chapter's links.
    bool IsNeighbour(int chapter) const;
    // Whether the link with this index is drawn end to end now.
    bool IsDrawnWhole(size_t link) const;

    int Paints = 0;  // frames painted, for the benchmark and the tests

    // Boxes coloured by visits (by chapter, index 0 unused) out of `runs`;
    // empty visits: the usual colours.
    void SetHeat(std::vector<std::uint64_t> visits, std::uint64_t runs);
    bool ShowsHeat() const { return !heat_.empty() && heat_.size() == data_.Chapters.size(); }

    // The picture of the whole book a frame at this zoom is drawn from
    // (a null picture while it is still being drawn); null when such a
    // frame draws every box.
    QImage OverviewPicture(double lod, double* scale = nullptr) const;

private:
    // A link's lines, a run of linkLines_.
    struct LineRun {
        const QLineF* First = nullptr;
        const QLineF* Last = nullptr;  // one past the run
        const QLineF* begin() const { return First; }
        const QLineF* end() const { return Last; }
        const QLineF& front() const { return *First; }
        const QLineF& back() const { return Last[-1]; }
    };
    struct LinkShape {
        LineRun Whole;  // along the gaps between boxes; never empty
        QLineF Tail, Head;          // the stubs of a long link
        QRectF Bounds, TailBounds, HeadBounds;
        bool Long = false;
    };
    void PaintRegions(QPainter* painter, const QRectF& exposed, double lod) const;
    void PaintRegionNames(QPainter* painter, const QRectF& exposed, double lod) const;
    void PaintLinks(QPainter* painter, const QRectF& exposed, double lod) const;
    void PaintCaptions(QPainter* painter, const QRectF& exposed) const;
    void PaintBoxes(QPainter* painter, const QRectF& exposed, double lod);
    // Below the zoom where boxes get outlines the map is drawn from
    // pictures of the whole book (none selected), one per zoom level, and
    // the selection over them: a frame costs one scaled picture, not
    // thousands of boxes and links.  The pictures are drawn away from the
    // window's thread after the book or the heat changes; until a level is
    // ready, frames draw every box as before.
    bool PaintOverview(QPainter* painter, const QRectF& exposed, double lod);
    void PaintSelectionOver(QPainter* painter) const;
    // What the selection changes on screen: its box, its links and its
    // neighbours.
    QRectF SelectionArea() const;
    void RedrawOverview();

    StoryMapData data_;
    TMapGrid grid_;
    std::vector<LinkShape> shapes_;
    std::vector<QLineF> linkLines_;  // what the shapes' lines point into
    // What every link shows when none is selected (whole, or its stubs),
    // and its arrowheads, by Back: a view of most of the book draws these
    // as they stand rather than gathering them each frame.
    std::vector<QLineF> allLines_[2], allStubs_[2], allHeads_[2];
    // Link indices by chapter: chapter c's are linkIndices_ from
    // linkStarts_[c] up to linkStarts_[c + 1].
    std::vector<int> linkStarts_, linkIndices_;
    struct IndexRun {
        const int* First = nullptr;
        const int* Last = nullptr;  // one past the run
        const int* begin() const { return First; }
        const int* end() const { return Last; }
    };
    IndexRun LinksOf(int chapter) const {
        const int* at = linkIndices_.data();
        return {at + linkStarts_[size_t(chapter)], at + linkStarts_[size_t(chapter) + 1]};
    }
    std::vector<QString> elidedIds_;         // filled as boxes come into view
    QRectF bounds_;                          // the layout and the folder regions
    int selected_ = 0;
    std::shared_ptr<MapOverview> overview_;
    std::vector<char> neighbour_;
    std::vector<std::uint64_t> heat_;
    std::uint64_t heatRuns_ = 0;
};

class TStoryMapView;
class TStoryMapEditing;
class TSharedCheck;

// A small picture of the whole map with the part in view framed; a click
// or a drag there moves the view.
class TStoryMinimap : public QWidget {
    Q_OBJECT
public:
    TStoryMinimap(TStoryMapView* view, QWidget* parent);
    // Draws the picture of the map again (after the book changed).
    void Redraw();
    // The whole book scaled to fit, every box at least a pixel.
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF PictureRect() const;
    void CentreAt(const QPointF& at);

    TStoryMapView* view_;
    QImage picture_;
};

class TStoryMapView : public QGraphicsView {
    Q_OBJECT
public:
    TStoryMapView(QGraphicsScene* scene, TStoryMapItem* map, QWidget* parent);

    TStoryMinimap* Minimap;

    // The map with its margin; the scene reaches half a window beyond it,
    // so that any chapter, even one in a corner, can be centred.
    void SetMapArea(const QRectF& area);
    const QRectF& MapArea() const { return mapArea_; }

    double Zoom() const { return transform().m11(); }
    TStoryMapItem* MapItem() const { return map_; }
    // The point of the map in the middle of the window, unrounded: an edit
    // that keeps the view must not move it a pixel each time.
    QPointF Centre() const;
    void SetZoom(double zoom);
    void ZoomBy(double factor);
    // The whole book in view.
    void Fit();
    // How a map first opens: the whole book when it can be read so, else
    // the first chapter's corner of the map at a zoom that shows ids.
    void ShowOpening();

signals:
    void chapterClicked(int chapter);  // 0: a click beside every box
    void chapterDoubleClicked(int chapter);
    void viewMoved();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReachBeyondTheMap();
    // The minimap follows the view; with the whole map in view it would
    // only hide the chapters under it, and steps aside.
    void FollowView();

    TStoryMapItem* map_;
    QRectF mapArea_;
    QPoint pressedAt_;
};

// The story map window: the book as a graph of chapters and links.
class TStoryMapForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TStoryMapForm(const TBook& book, QWidget* parent = nullptr);

    QMenu* File1;
    QAction* ExportPng1;
    QAction* ExportSvg1;
    QAction* Close1;
    QMenu* View1;
    QAction* ZoomIn1;
    QAction* ZoomOut1;
    QAction* Fit1;
    QAction* GoTo1;
    QToolBar* GoToBar;
    QLineEdit* GoToEdit;
    QLabel* StatusPanel;
    QToolBar* HeatBar;
    QAction* Heat1;        // checkable: the heat view on or off
    QWidget* HeatLegend;   // in the status bar while the heat shows
    TStoryMapItem* Map;
    TStoryMapView* View;
    // Making chapters and links on the map (views/StoryMapEditing.h).
    TStoryMapEditing* Editing;
    TFileDialog PngDialog;
    TFileDialog SvgDialog;

    // The book changed: the map follows it now when shown, or when next
    // shown; the centre and the zoom stay where the author left them.
    void BookChanged();
    // Shows the book as it is now: laid out again unless every id and
    // every chapter's links stayed as they were (an edit of a text or a
    // picture keeps every box where it is).
    void Rebuild();
    // Shows the map, laid out afresh if the book changed while hidden.
    void ShowMap();
    // The check whose problems the map marks, shared with the other
    // windows; the map has its own until it is given one.
    void SetCheck(TSharedCheck* check);

    // Centres the chapter with this id (as written in the book or in the
    // table's form) and selects it; false when the book has no such chapter.
    bool GoToChapter(const QString& id);
    void SelectChapter(int chapter);

    // The playtest's visits by chapter (index 0 unused) out of `runs`,
    // shown as a heat view until the author turns it off or the chapters
    // change; ClearHeat forgets them.
    void ShowHeat(std::vector<std::uint64_t> visitsByChapter, std::uint64_t runs);
    void ClearHeat();

    // The map as a picture file; throws std::runtime_error naming the file.
    void WritePng(const QString& fileName) const;
    void WriteSvg(const QString& fileName) const;

    void ExportPng1Click();
    void ExportSvg1Click();
    void GoTo1Click();

signals:
    // The chapter Tags[tagIndex] is to be opened in the chapter editor.
    void chapterChosen(int tagIndex);
    // The map's selection is now Tags[tagIndex] (0: none).
    void chapterSelected(int tagIndex);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QRectF MapRect() const;
    void ShowCounts();
    // The marks of the shared check, once it holds for the book shown.
    void ShowMarks();

    TSharedCheck* check_;
    bool ownCheck_ = true;
    QTimer* minimapTimer_;  // the minimap follows an edit once idle

    const TBook& book_;
    // The chapters as they stood at the last layout (their ids and links).
    std::vector<TMyTag> laidOut_;
    StoryGraph graph_;  // of laidOut_
    QGraphicsScene* scene_;
    bool stale_ = true;
    bool fitPending_ = true;  // the first book shown is fitted to the window
    std::vector<std::uint64_t> heat_;
    std::uint64_t heatRuns_ = 0;
};

}  // namespace xq::ui
