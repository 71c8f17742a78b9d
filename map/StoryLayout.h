#pragma once

#include <string>
#include <vector>

#include "check/StoryGraph.h"
#include "model/Book.h"

namespace xq {

// The book laid out as a layered map in reading order: the first chapter at
// the top, each chapter below the chapters that lead to it.  Pure: the
// chapter table in, positions out; no drawing.
//
// A long run of chapters read one after the other (each has one way on,
// the next one way in) is folded into rows that wrap, back and forth, in
// a near-square block: the block takes a rectangle of consecutive layers,
// and its chapters share layers with their row neighbours.  A map still
// far taller than wide is wrapped into bands of consecutive layers side by
// side.  Layer is the place in reading order, X and Y where it is drawn.
//
// Every box sits on one grid of cells (MapCellWidth x MapCellHeight), so
// the gaps between cell rows and cell columns are free of boxes across the
// whole map: LinkRoutes draws links along them.
struct MapBox {
    int Chapter = 0;                             // index into the table, 1..TagCount
    int Layer = 0;                               // 0 for the first chapter's layer
    int Order = 0;                               // place within the layer, from the left
    int Fold = -1;                               // the folded run it is in, index into Folds
    double X = 0, Y = 0, Width = 0, Height = 0;  // in map units
};

// A folded run: its chapters First, next of First, ... in rows of Columns.
struct MapFold {
    int First = 0, Length = 0;
    int Columns = 0, Rows = 0;
};

enum class MapLinkKind { Next, Choice };

struct MapLink {
    int From = 0, To = 0;  // chapter indices
    MapLinkKind Kind = MapLinkKind::Next;
    bool Back = false;  // goes up against the reading order (a cycle)
    int Span = 1;       // layers it crosses (|layer(To) - layer(From)|)
    int Choice = -1;    // a question's choice: its place among the chapter's choice links
};

struct StoryLayout {
    std::vector<MapBox> Boxes;    // one per chapter, Boxes[i - 1] for chapter i
    std::vector<MapLink> Links;   // every next and choice link between chapters
    std::vector<int> BrokenFrom;  // chapters with a link to no chapter
    std::vector<bool> Ending;     // by chapter index (0 unused): the book ends after it
    double Width = 0, Height = 0;
    // By chapter index (0 unused): the story reaches it from the first
    // chapter.  The chapters it never reaches sit in the layers from
    // FirstUnreachedLayer down, ranked from their own roots; their links
    // into the reached chapters go up and are Back links.
    std::vector<bool> Reached;
    int FirstUnreachedLayer = 0;  // the layer count when every chapter is reached
    std::vector<MapFold> Folds;
};

// The map's measures, in map units.
constexpr double MapBoxWidth = 160, MapBoxHeight = 48;
constexpr double MapBoxGap = 40;    // between boxes of a layer
constexpr double MapLayerGap = 64;  // between layers
constexpr double MapMargin = 24;    // around the whole map
constexpr double MapCellWidth = MapBoxWidth + MapBoxGap;
constexpr double MapCellHeight = MapBoxHeight + MapLayerGap;
// Runs of chapters this long or longer are folded into rows.
constexpr int MapFoldFrom = 8;

// A full layout takes a few milliseconds at 10,000 chapters (bench_layout),
// so a window lays the book out again after any edit that moves a link.
StoryLayout LayOutStory(const TBook& book);
// The same over the book's story graph, for a caller that has built it.
StoryLayout LayOutStory(const TBook& book, const StoryGraph& graph);

struct MapPoint {
    double X = 0, Y = 0;
    bool operator==(const MapPoint& other) const { return X == other.X && Y == other.Y; }
};

// The line each link is drawn along, by link index: from the edge of its
// box to the edge of the other's, through no other box.  A link between
// neighbours is one straight segment; any other runs down into the gap
// below its box, along it to the gap column beside the box it leads to,
// along that to the gap above that box, and into it.
std::vector<std::vector<MapPoint>> LinkRoutes(const StoryLayout& layout);

// A folder of ids ("/road/fork" is in "road") drawn as a region behind
// its chapters' boxes: the rectangle around them all, with room above for
// its name.  Only folders of two chapters or more, by name.
struct FolderRegion {
    std::string Folder;  // the first part of the ids, Windows-1251
    int Chapters = 0;
    double X = 0, Y = 0, Width = 0, Height = 0;
};
constexpr double MapRegionPad = 10, MapRegionLabel = 18;  // around the boxes, above them
std::vector<FolderRegion> FolderRegions(const TBook& book, const StoryLayout& layout);

// Whether replacing chapter `before` by `after` (same place in the table)
// can change the layout: its id, its kind or where it leads changed.  A
// new text, caption or picture that leaves its links alone does not.
bool ChangesLayout(const TMyTag& before, const TMyTag& after);

}  // namespace xq
