#pragma once

#include <string>
#include <vector>

#include "check/StoryGraph.h"
#include "model/Book.h"

namespace xq {

// The book laid out as a layered map in reading order: the first chapter at
// the top, each chapter below the chapters that lead to it.  Pure: the
// chapter table in, positions out; no drawing.
struct MapBox {
    int Chapter = 0;                             // index into the table, 1..TagCount
    int Layer = 0;                               // 0 for the first chapter's layer
    int Order = 0;                               // place within the layer, from the left
    double X = 0, Y = 0, Width = 0, Height = 0;  // in map units
};

enum class MapLinkKind { Next, Choice };

struct MapLink {
    int From = 0, To = 0;  // chapter indices
    MapLinkKind Kind = MapLinkKind::Next;
    bool Back = false;  // goes up against the reading order (a cycle)
    int Span = 1;       // layers it crosses (|layer(To) - layer(From)|)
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
};

// The map's measures, in map units.
constexpr double MapBoxWidth = 160, MapBoxHeight = 48;
constexpr double MapBoxGap = 40;    // between boxes of a layer
constexpr double MapLayerGap = 64;  // between layers
constexpr double MapMargin = 24;    // around the whole map

// A full layout takes a few milliseconds at 10,000 chapters (bench_layout),
// so a window lays the book out again after any edit that moves a link.
StoryLayout LayOutStory(const TBook& book);
// The same over the book's story graph, for a caller that has built it.
StoryLayout LayOutStory(const TBook& book, const StoryGraph& graph);

// Whether replacing chapter `before` by `after` (same place in the table)
// can change the layout: its id, its kind or where it leads changed.  A
// new text, caption or picture that leaves its links alone does not.
bool ChangesLayout(const TMyTag& before, const TMyTag& after);

}  // namespace xq
