// A stand-in for the layered layout: the chapters on a grid in table
// order, the links as the story graph has them.  Enough for the map window
// and its tests; the real layout replaces this file.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "check/StoryGraph.h"
#include "map/StoryLayout.h"

namespace xq {

namespace {

// Box and gap together make a cell of 200 by 108.
constexpr double kBoxWidth = 160, kBoxHeight = 48, kGapX = 40, kGapY = 60;

}  // namespace

StoryLayout LayOutStory(const TBook& book) {
    StoryLayout layout;
    const int n = book.TagCount;
    // The smallest square that holds all chapters: 10 chapters give 4 columns. At least 1, so that
    // an empty book does not divide by zero in the height.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(n)))));
    layout.Boxes.resize(size_t(n));
    for (int i = 1; i <= n; ++i) {
        MapBox& box = layout.Boxes[size_t(i - 1)];
        box.Chapter = i;
        // With 4 columns, chapter 6 gets layer 1 and order 1, so X = 20 + 200 = 220 and Y = 30 +
        // 108 = 138.
        box.Layer = (i - 1) / columns;
        box.Order = (i - 1) % columns;
        box.X = kGapX / 2 + box.Order * (kBoxWidth + kGapX);
        box.Y = kGapY / 2 + box.Layer * (kBoxHeight + kGapY);
        box.Width = kBoxWidth;
        box.Height = kBoxHeight;
    }
    const StoryGraph graph = BuildStoryGraph(book);
    layout.Ending = graph.Ending;
    for (int i = 1; i <= n; ++i) {
        // One kind serves all links of a chapter.
        const MapLinkKind kind =
            graph.PlaysChoices[size_t(i)] ? MapLinkKind::Choice : MapLinkKind::Next;
        for (int to : graph.Next[size_t(i)]) {
            MapLink link;
            link.From = i;
            link.To = to;
            link.Kind = kind;
            const int from = layout.Boxes[size_t(i - 1)].Layer;
            const int into = layout.Boxes[size_t(to - 1)].Layer;
            // Within a row, a link to the left or to the chapter itself also counts as back: 3 to
            // 2 does, 3 to 4 does not.
            link.Back = into < from || (into == from && to <= i);
            link.Span = std::abs(into - from);
            layout.Links.push_back(link);
        }
        bool broken = false;
        if (graph.PlaysChoices[size_t(i)]) {
            for (const ChoiceLink& choice : graph.Links[size_t(i)].Links)
                if (!graph.Find(TargetId(choice.Target))) broken = true;
        } else if (!graph.Ending[size_t(i)] && !graph.Find(book.Tags[size_t(i)].Next)) {
            broken = true;
        }
        // Listed once, however many of its targets are missing.
        if (broken) layout.BrokenFrom.push_back(i);
    }
    layout.Width = columns * (kBoxWidth + kGapX);
    // Rows are rounded up: 10 chapters in 4 columns make 3 rows, 324 high.
    layout.Height = ((n + columns - 1) / columns) * (kBoxHeight + kGapY);
    return layout;
}

}  // namespace xq
