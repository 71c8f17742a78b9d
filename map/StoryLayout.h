#pragma once

#include <string>
#include <vector>

#include "model/Book.h"

namespace xq {

// The book laid out as a layered map in reading order: the first chapter at
// the top, each chapter below the chapters that lead to it.  Pure: the
// chapter table in, positions out; no drawing.
struct MapBox {
    int Chapter = 0;  // index into the table, 1..TagCount
    int Layer = 0;    // 0 for the first chapter's layer
    int Order = 0;    // place within the layer, from the left
    double X = 0, Y = 0, Width = 0, Height = 0;  // in map units
};

enum class MapLinkKind { Next, Choice };

struct MapLink {
    int From = 0, To = 0;  // chapter indices
    MapLinkKind Kind = MapLinkKind::Next;
    bool Back = false;     // goes up against the reading order (a cycle)
    int Span = 1;          // layers it crosses (|layer(To) - layer(From)|)
};

struct StoryLayout {
    std::vector<MapBox> Boxes;   // one per chapter, Boxes[i - 1] for chapter i
    std::vector<MapLink> Links;  // every next and choice link between chapters
    std::vector<int> BrokenFrom; // chapters with a link to no chapter
    std::vector<bool> Ending;    // by chapter index (0 unused): the book ends after it
    double Width = 0, Height = 0;
};

StoryLayout LayOutStory(const TBook& book);

}  // namespace xq
