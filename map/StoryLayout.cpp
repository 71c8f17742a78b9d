#include "map/StoryLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "check/ChoiceLinks.h"
#include "check/StoryGraph.h"
#include "model/ChapterIds.h"

namespace xq {
namespace {

// What a chapter plays, as the phone does: the targets of a question's
// choices, or else its next field.  Kind tags each entry so that turning a
// next link into a choice counts as a change.
std::vector<std::string> Plays(const TMyTag& tag) {
    std::vector<std::string> plays;
    if (tag.IsQuestion)
        for (const ChoiceLink& link : ScanChoiceLinks(tag.Text).Links)
            plays.push_back("c" + StoredId(link.Target));
    if (plays.empty()) plays.push_back("n" + tag.Next);
    return plays;
}

// Drops back links: a depth-first search from each root in turn marks
// every link to a chapter still on its path.  Iterative, as a book's
// chain can be 10,000 chapters deep.
void MarkCycles(const std::vector<std::vector<int>>& out, const std::vector<MapLink>& links,
                const std::vector<int>& roots, std::vector<bool>& back) {
    enum : char { Unseen, OnPath, Done };
    std::vector<char> state(out.size(), Unseen);
    std::vector<std::pair<int, size_t>> path;  // chapter, next of its links to follow
    for (int root : roots) {
        if (state[root] != Unseen) continue;
        state[root] = OnPath;
        path.emplace_back(root, 0);
        while (!path.empty()) {
            auto& [at, next] = path.back();
            if (next == out[at].size()) {
                state[at] = Done;
                path.pop_back();
                continue;
            }
            const int link = out[at][next++];
            const int to = links[link].To;
            if (state[to] == OnPath) {
                back[link] = true;
            } else if (state[to] == Unseen) {
                state[to] = OnPath;
                path.emplace_back(to, 0);  // invalidates at/next: the loop takes them afresh
            }
        }
    }
}

// Longest-path ranks over the links that are neither back links nor cross
// between reached and unreached chapters: each chapter one layer below
// the lowest chapter that leads to it.
std::vector<int> LongestPathRanks(const std::vector<std::vector<int>>& out,
                                  const std::vector<MapLink>& links,
                                  const std::vector<bool>& ranks) {
    const size_t n = out.size();
    std::vector<int> waiting(n, 0), rank(n, 0), ready;
    for (size_t i = 0; i < links.size(); ++i)
        if (ranks[i]) ++waiting[links[i].To];
    for (size_t i = 1; i < n; ++i)
        if (waiting[i] == 0) ready.push_back(static_cast<int>(i));
    while (!ready.empty()) {
        const int at = ready.back();
        ready.pop_back();
        for (int link : out[at]) {
            if (!ranks[link]) continue;
            const int to = links[link].To;
            rank[to] = std::max(rank[to], rank[at] + 1);
            if (--waiting[to] == 0) ready.push_back(to);
        }
    }
    return rank;
}

// The folder of an id: "/road/fork" -> "/road/".
std::string_view FolderOf(const std::string& id) {
    return std::string_view(id).substr(0, id.rfind('/') + 1);
}

// Orders each layer to keep links short and uncrossed: a few sweeps, down
// then up, each placing a chapter at the mean place of its neighbours in
// the layers before it.  Ties go by folder, so chapters of one folder led
// to from the same place sit side by side.
void OrderLayers(std::vector<std::vector<int>>& layers, const std::vector<std::vector<int>>& above,
                 const std::vector<std::vector<int>>& below, const std::vector<int>& folder) {
    const size_t n = above.size();
    // Place in the layer, measured from its middle: the layers are drawn
    // centred, so this is where a chapter shows.
    std::vector<double> place(n, 0);
    auto measure = [&](const std::vector<int>& layer) {
        const double middle = (static_cast<double>(layer.size()) - 1) / 2;
        for (size_t k = 0; k < layer.size(); ++k) place[layer[k]] = static_cast<double>(k) - middle;
    };
    for (const auto& layer : layers) measure(layer);

    struct Key {
        double Mean;
        int Folder;
        double Was;
        int Chapter;
    };
    std::vector<Key> keys;
    auto sweep = [&](std::vector<int>& layer, const std::vector<std::vector<int>>& neighbours) {
        keys.clear();
        for (int c : layer) {
            double mean = place[c];
            if (!neighbours[c].empty()) {
                double sum = 0;
                for (int other : neighbours[c]) sum += place[other];
                mean = sum / static_cast<double>(neighbours[c].size());
            }
            keys.push_back({mean, folder[c], place[c], c});
        }
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            if (a.Mean != b.Mean) return a.Mean < b.Mean;
            if (a.Folder != b.Folder) return a.Folder < b.Folder;
            return a.Was < b.Was;
        });
        for (size_t k = 0; k < layer.size(); ++k) layer[k] = keys[k].Chapter;
        measure(layer);
    };
    constexpr int Sweeps = 4;
    for (int s = 0; s < Sweeps; ++s) {
        if (s % 2 == 0) {
            for (size_t l = 1; l < layers.size(); ++l) sweep(layers[l], above);
        } else {
            for (size_t l = layers.size() - 1; l-- > 0;) sweep(layers[l], below);
        }
    }
}

// Runs of chapters read one after the other: a link from a chapter with
// no other way on to one with no other way in (never into the first
// chapter, which starts the map).  A run closed into a loop starts at its
// first chapter in the table.
struct Runs {
    std::vector<int> After;                 // by chapter: the next in its run, 0 at its end
    std::vector<int> RunOf;                 // by chapter: its run, -1 for none
    std::vector<std::vector<int>> Members;  // by run, in reading order
};

Runs FindRuns(const std::vector<MapLink>& links, int count) {
    const size_t n = static_cast<size_t>(count) + 1;
    std::vector<int> ways(n, 0), waysIn(n, 0);
    for (const MapLink& link : links) {
        ++ways[link.From];
        ++waysIn[link.To];
    }
    Runs runs;
    runs.After.assign(n, 0);
    runs.RunOf.assign(n, -1);
    std::vector<bool> joined(n, false);  // some chapter runs into it
    for (const MapLink& link : links)
        if (link.From != link.To && link.To != 1 && ways[link.From] == 1 && waysIn[link.To] == 1) {
            runs.After[link.From] = link.To;
            joined[link.To] = true;
        }
    auto follow = [&](int start) {
        const int run = static_cast<int>(runs.Members.size());
        runs.Members.emplace_back();
        for (int c = start; c && runs.RunOf[c] < 0; c = runs.After[c]) {
            runs.RunOf[c] = run;
            runs.Members.back().push_back(c);
        }
        runs.After[runs.Members.back().back()] = 0;  // a loop is cut at its start
    };
    for (int i = 1; i <= count; ++i)
        if (!joined[i] && runs.After[i]) follow(i);
    for (int i = 1; i <= count; ++i)
        if (runs.RunOf[i] < 0 && runs.After[i]) follow(i);
    return runs;
}

// A map far taller than wide (a long story with little branching) is cut
// into bands of whole layers set side by side, about as many rows high as
// the bands are wide.  By layer, the band it is in.
std::vector<int> WrapIntoBands(const std::vector<int>& firstRow, int widest) {
    const int layers = static_cast<int>(firstRow.size()) - 1;
    std::vector<int> bandOf(static_cast<size_t>(layers), 0);
    const int rows = firstRow.back();
    if (rows * MapCellHeight <= 2 * widest * MapCellWidth) return bandOf;
    int highest = 1;
    for (int l = 0; l < layers; ++l) highest = std::max(highest, firstRow[l + 1] - firstRow[l]);
    // bands * (widest + 1) columns as wide as limit rows are high.
    const int limit = std::max(
        highest, static_cast<int>(std::ceil(
                     std::sqrt(rows * (widest + 1) * MapCellWidth / MapCellHeight))));
    int band = 0, top = 0;
    for (int l = 0; l < layers; ++l) {
        if (firstRow[l + 1] - top > limit && firstRow[l] > top) {
            ++band;
            top = firstRow[l];
        }
        bandOf[l] = band;
    }
    return bandOf;
}

}  // namespace

bool ChangesLayout(const TMyTag& before, const TMyTag& after) {
    return before.Id != after.Id || Plays(before) != Plays(after);
}

StoryLayout LayOutStory(const TBook& book) { return LayOutStory(book, BuildStoryGraph(book)); }

StoryLayout LayOutStory(const TBook& book, const StoryGraph& graph) {
    StoryLayout layout;
    const int count = book.TagCount;
    const size_t n = static_cast<size_t>(count) + 1;
    layout.Ending.assign(n, false);
    layout.Reached.assign(n, false);
    if (count <= 0) return layout;

    // The links as the phone plays them.  The graph leaves out targets
    // that name no chapter, so a chapter that lost some has a broken link.
    for (int i = 1; i <= count; ++i) {
        layout.Ending[i] = graph.Ending[i];
        const bool choices = graph.PlaysChoices[i];
        size_t plays = choices ? 0 : graph.Ending[i] ? 0 : 1;
        if (choices)  // those that end the book lead to no chapter
            for (const ChoiceLink& link : graph.Links[i].Links)
                plays += graph.EndsBook(StoredId(link.Target)) ? 0 : 1;
        if (graph.Next[i].size() < plays) layout.BrokenFrom.push_back(i);
        // A question's links follow its choice links that name a chapter.
        int choice = 0;
        for (int to : graph.Next[i]) {
            if (choices)
                while (!graph.Find(StoredId(graph.Links[i].Links[choice].Target))) ++choice;
            layout.Links.push_back({i, to, choices ? MapLinkKind::Choice : MapLinkKind::Next,
                                    false, 1, choices ? choice++ : -1});
        }
    }

    // Reading order starts at the first chapter; what it never reaches is
    // searched from its own roots: chapters nothing else leads to, in table
    // order, then whatever is left (closed loops).
    std::vector<int> steps = StepsFrom(graph, 1);
    std::vector<bool> ledTo(n, false);
    for (const MapLink& link : layout.Links)
        if (link.From != link.To) ledTo[link.To] = true;
    std::vector<int> roots{1};
    for (int i = 1; i <= count; ++i) {
        layout.Reached[i] = steps[i] >= 0;
        if (!layout.Reached[i] && !ledTo[i]) roots.push_back(i);
    }
    for (int i = 1; i <= count; ++i)
        if (!layout.Reached[i]) roots.push_back(i);

    // Long runs become single nodes of the layered layout; every other
    // chapter is a node of its own.  Nodes are numbered from 1 in table
    // order of their first chapter.
    const Runs runs = FindRuns(layout.Links, count);
    std::vector<int> nodeOf(n, 0);
    std::vector<int> foldOfNode(1, -1);
    std::vector<int> firstOfNode(1, 0);
    for (int i = 1; i <= count; ++i) {
        if (nodeOf[i]) continue;
        const int node = static_cast<int>(firstOfNode.size());
        const int run = runs.RunOf[i];
        if (run >= 0 && runs.Members[run].size() >= static_cast<size_t>(MapFoldFrom)) {
            const std::vector<int>& members = runs.Members[run];
            for (int c : members) nodeOf[c] = node;
            const int length = static_cast<int>(members.size());
            // Near square on the map: cells are wider than high.
            const int columns = std::clamp(
                static_cast<int>(std::lround(std::sqrt(length * MapCellHeight / MapCellWidth))), 2,
                length);
            foldOfNode.push_back(static_cast<int>(layout.Folds.size()));
            layout.Folds.push_back({members.front(), length, columns, (length + columns - 1) / columns});
            firstOfNode.push_back(members.front());
        } else {
            nodeOf[i] = node;
            foldOfNode.push_back(-1);
            firstOfNode.push_back(i);
        }
    }
    const size_t nodes = firstOfNode.size();
    auto columnsOf = [&](int node) {
        return foldOfNode[node] < 0 ? 1 : layout.Folds[foldOfNode[node]].Columns;
    };
    auto rowsOf = [&](int node) {
        return foldOfNode[node] < 0 ? 1 : layout.Folds[foldOfNode[node]].Rows;
    };

    // The links between nodes; a fold's own links join a node to itself.
    std::vector<MapLink> nodeLinks;
    nodeLinks.reserve(layout.Links.size());
    std::vector<std::vector<int>> out(nodes);  // link numbers by node
    for (const MapLink& link : layout.Links) {
        out[nodeOf[link.From]].push_back(static_cast<int>(nodeLinks.size()));
        nodeLinks.push_back({nodeOf[link.From], nodeOf[link.To], link.Kind, false, 1, -1});
    }
    std::vector<int> nodeRoots;
    for (int root : roots) nodeRoots.push_back(nodeOf[root]);
    std::vector<bool> nodeReached(nodes, false);
    for (size_t v = 1; v < nodes; ++v) nodeReached[v] = layout.Reached[firstOfNode[v]];

    std::vector<bool> back(nodeLinks.size(), false);
    MarkCycles(out, nodeLinks, nodeRoots, back);
    std::vector<bool> ranks(nodeLinks.size());
    for (size_t k = 0; k < nodeLinks.size(); ++k)
        ranks[k] = !back[k] && nodeReached[nodeLinks[k].From] == nodeReached[nodeLinks[k].To];
    std::vector<int> layer = LongestPathRanks(out, nodeLinks, ranks);

    int reachedLayers = 0;
    for (size_t v = 1; v < nodes; ++v)
        if (nodeReached[v]) reachedLayers = std::max(reachedLayers, layer[v] + 1);
    int layerCount = reachedLayers;
    for (size_t v = 1; v < nodes; ++v)
        if (!nodeReached[v]) {
            layer[v] += reachedLayers;
            layerCount = std::max(layerCount, layer[v] + 1);
        }

    // A link goes down the map or is drawn as a back link; for ordering, a
    // back link counts as its reverse, tying a loop's nodes together.
    std::vector<std::vector<int>> above(nodes), below(nodes);
    for (const MapLink& link : nodeLinks) {
        if (link.From == link.To) continue;
        const bool up = layer[link.To] <= layer[link.From];
        const auto [upper, lower] = up ? std::pair(link.To, link.From) : std::pair(link.From, link.To);
        above[lower].push_back(upper);
        below[upper].push_back(lower);
    }

    // Folders by rank of their name, so that ties compare numbers.
    std::vector<std::pair<std::string_view, int>> byFolder;
    byFolder.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) byFolder.emplace_back(FolderOf(book.Tags[i].Id), i);
    std::sort(byFolder.begin(), byFolder.end());
    std::vector<int> folder(n, 0);
    for (size_t k = 1; k < byFolder.size(); ++k)
        folder[byFolder[k].second] =
            folder[byFolder[k - 1].second] + (byFolder[k].first != byFolder[k - 1].first);
    std::vector<int> nodeFolder(nodes, 0);
    for (size_t v = 1; v < nodes; ++v) nodeFolder[v] = folder[firstOfNode[v]];

    // The first order: by folder, then as the table has them.
    std::vector<std::vector<int>> layers(static_cast<size_t>(layerCount));
    for (size_t v = 1; v < nodes; ++v) layers[layer[v]].push_back(static_cast<int>(v));
    for (auto& row : layers)
        std::stable_sort(row.begin(), row.end(),
                         [&](int a, int b) { return nodeFolder[a] < nodeFolder[b]; });
    OrderLayers(layers, above, below, nodeFolder);

    // A layer is as many rows high as its highest fold; the first row of
    // each layer in reading order.
    std::vector<int> firstRow(static_cast<size_t>(layerCount) + 1, 0), cells(layerCount, 0);
    int widest = 1, broadest = 1;  // layer, node
    double area = 0;               // in cells
    for (int l = 0; l < layerCount; ++l) {
        int rows = 1;
        for (int v : layers[l]) {
            rows = std::max(rows, rowsOf(v));
            cells[l] += columnsOf(v);
            broadest = std::max(broadest, columnsOf(v));
        }
        firstRow[l + 1] = firstRow[l] + rows;
        widest = std::max(widest, cells[l]);
        area += static_cast<double>(cells[l]) * rows;
    }
    layout.FirstUnreachedLayer = firstRow[reachedLayers];

    // A map far wider than high (a chapter of many choices) wraps its wide
    // layers into lines, each line as high as its highest fold.  Where the
    // lines of each layer start on the map, by row.
    int lineLimit = widest;
    if (widest * MapCellWidth > 2 * firstRow[layerCount] * MapCellHeight)
        lineLimit = std::max(
            broadest, static_cast<int>(std::ceil(std::sqrt(area * MapCellHeight / MapCellWidth))));
    struct Line {
        size_t Begin = 0, End = 0;  // into the layer's nodes
        int Columns = 0, Rows = 1;
    };
    std::vector<std::vector<Line>> lines(static_cast<size_t>(layerCount));
    std::vector<int> lineRow(static_cast<size_t>(layerCount) + 1, 0);
    int widestLine = 1;
    for (int l = 0; l < layerCount; ++l) {
        std::vector<Line>& of = lines[l];
        of.push_back({});
        for (size_t k = 0; k < layers[l].size(); ++k) {
            const int v = layers[l][k];
            if (of.back().Columns > 0 && of.back().Columns + columnsOf(v) > lineLimit)
                of.push_back({k, k, 0, 1});
            Line& line = of.back();
            line.End = k + 1;
            line.Columns += columnsOf(v);
            line.Rows = std::max(line.Rows, rowsOf(v));
        }
        lineRow[l + 1] = lineRow[l];
        for (const Line& line : of) {
            lineRow[l + 1] += line.Rows;
            widestLine = std::max(widestLine, line.Columns);
        }
    }

    const std::vector<int> bandOf = WrapIntoBands(lineRow, widestLine);
    const int bands = bandOf.empty() ? 1 : bandOf.back() + 1;
    std::vector<int> bandTop(static_cast<size_t>(bands), -1);  // first row of each band
    int bandRows = 0;
    for (int l = 0; l < layerCount; ++l) {
        if (bandTop[bandOf[l]] < 0) bandTop[bandOf[l]] = lineRow[l];
        bandRows = std::max(bandRows, lineRow[l + 1] - bandTop[bandOf[l]]);
    }
    const int bandColumns = widestLine + (bands > 1 ? 1 : 0);  // an empty column between bands

    layout.Boxes.resize(static_cast<size_t>(count));
    auto place = [&](int chapter, int row, int column, int logicalRow, int fold) {
        MapBox& box = layout.Boxes[chapter - 1];
        box.Chapter = chapter;
        box.Layer = logicalRow;
        box.Fold = fold;
        box.X = MapMargin + column * MapCellWidth;
        box.Y = MapMargin + row * MapCellHeight;
        box.Width = MapBoxWidth;
        box.Height = MapBoxHeight;
    };
    for (int l = 0; l < layerCount; ++l) {
        int top = lineRow[l] - bandTop[bandOf[l]];
        for (const Line& line : lines[l]) {
            int column = bandOf[l] * bandColumns + (widestLine - line.Columns) / 2;  // centred
            for (size_t k = line.Begin; k < line.End; ++k) {
                const int v = layers[l][k];
                const int fold = foldOfNode[v];
                if (fold < 0) {
                    place(firstOfNode[v], top, column, firstRow[l], -1);
                } else {
                    // Back and forth, so that each row's last chapter sits
                    // right above the next row's first.
                    const MapFold& f = layout.Folds[fold];
                    int chapter = f.First;
                    for (int n = 0; n < f.Length; ++n) {
                        const int row = n / f.Columns, across = n % f.Columns;
                        const int at = row % 2 == 0 ? across : f.Columns - 1 - across;
                        place(chapter, top + row, column + at, firstRow[l] + row, fold);
                        chapter = runs.After[chapter];
                    }
                }
                column += columnsOf(v);
            }
            top += line.Rows;
        }
    }

    // Orders by layer, line by line from the left.
    std::vector<std::vector<int>> byLayer(static_cast<size_t>(firstRow[layerCount]));
    for (const MapBox& box : layout.Boxes) byLayer[box.Layer].push_back(box.Chapter);
    for (auto& row : byLayer) {
        std::sort(row.begin(), row.end(), [&](int a, int b) {
            const MapBox& p = layout.Boxes[a - 1];
            const MapBox& q = layout.Boxes[b - 1];
            return p.Y != q.Y ? p.Y < q.Y : p.X < q.X;
        });
        for (size_t k = 0; k < row.size(); ++k) layout.Boxes[row[k] - 1].Order = static_cast<int>(k);
    }

    // Within a fold a link follows the run; elsewhere one that does not go
    // down the layers goes back.
    std::vector<int> placeInRun(n, 0);
    for (const MapFold& f : layout.Folds)
        for (int k = 0, c = f.First; k < f.Length; ++k, c = runs.After[c]) placeInRun[c] = k;
    for (MapLink& link : layout.Links) {
        const MapBox& from = layout.Boxes[link.From - 1];
        const MapBox& to = layout.Boxes[link.To - 1];
        link.Span = std::abs(to.Layer - from.Layer);
        link.Back = from.Fold >= 0 && from.Fold == to.Fold
                        ? placeInRun[link.To] <= placeInRun[link.From]
                        : to.Layer <= from.Layer;
    }

    layout.Width = 2 * MapMargin + (bands * bandColumns - (bands > 1 ? 1 : 0)) * MapCellWidth -
                   MapBoxGap;
    layout.Height = 2 * MapMargin + bandRows * MapCellHeight - MapLayerGap;
    return layout;
}

std::vector<std::vector<MapPoint>> LinkRoutes(const StoryLayout& layout) {
    std::vector<std::vector<MapPoint>> routes;
    routes.reserve(layout.Links.size());
    double lowest = 0, rightmost = 0;  // the last row's and the last column's box
    for (const MapBox& box : layout.Boxes) {
        lowest = std::max(lowest, box.Y);
        rightmost = std::max(rightmost, box.X);
    }
    const auto rowOf = [](const MapBox& box) {
        return static_cast<int>(std::lround((box.Y - MapMargin) / MapCellHeight));
    };
    const auto columnOf = [](const MapBox& box) {
        return static_cast<int>(std::lround((box.X - MapMargin) / MapCellWidth));
    };
    // Where each link leaves and enters: the links of a box spread along
    // its edge, in the order they come, so that no two share a line.
    std::vector<int> ways(layout.Boxes.size() + 1, 0), waysIn(ways.size(), 0);
    std::vector<int> wayOut(layout.Links.size()), wayIn(layout.Links.size());
    for (size_t k = 0; k < layout.Links.size(); ++k) {
        wayOut[k] = ways[layout.Links[k].From]++;
        wayIn[k] = waysIn[layout.Links[k].To]++;
    }
    const auto port = [](const MapBox& box, int way, int of) {
        return box.X + box.Width * (way + 1) / (of + 1);
    };
    for (size_t k = 0; k < layout.Links.size(); ++k) {
        const MapLink& link = layout.Links[k];
        const MapBox& a = layout.Boxes[link.From - 1];
        const MapBox& b = layout.Boxes[link.To - 1];
        const double ax = port(a, wayOut[k], ways[link.From]), ay = a.Y + a.Height / 2;
        const double bx = port(b, wayIn[k], waysIn[link.To]), by = b.Y + b.Height / 2;
        const int rows = rowOf(b) - rowOf(a), columns = columnOf(b) - columnOf(a);
        std::vector<MapPoint> route;
        if (link.From == link.To) {  // a loop on the box's right side
            const double right = a.X + a.Width, out = right + MapBoxGap / 3;
            route = {{right, ay - 8}, {out, ay - 8}, {out, ay + 8}, {right, ay + 8}};
        } else if (rows == 0 && std::abs(columns) == 1) {  // side by side
            route = {{columns > 0 ? a.X + a.Width : a.X, ay}, {columns > 0 ? b.X : b.X + b.Width, by}};
        } else if (rows == 1) {  // the row right below: across the gap between
            route = {{ax, a.Y + a.Height}, {bx, b.Y}};
        } else {
            // Links sharing a gap are spread a little across it.
            const double spread = static_cast<double>(static_cast<int>(k % 5) - 2) / 5;
            const double gapBelow = a.Y >= lowest ? MapMargin : MapLayerGap;
            const double gapAbove = b.Y - MapMargin < MapCellHeight / 2 ? MapMargin : MapLayerGap;
            const double down = a.Y + a.Height + gapBelow / 2 + spread * gapBelow / 2;
            const double up = b.Y - gapAbove / 2 + spread * gapAbove / 2;
            // The gap column on the side the link comes from; straight
            // down on the right, back up on the left.
            const bool right = columns < 0 || (columns == 0 && !link.Back);
            const double side = right ? (b.X >= rightmost ? MapMargin : MapBoxGap)
                                      : (b.X - MapMargin < MapCellWidth / 2 ? MapMargin : MapBoxGap);
            const double lane = right ? b.X + b.Width + side / 2 + spread * side / 2
                                      : b.X - side / 2 + spread * side / 2;
            route = {{ax, a.Y + a.Height}, {ax, down}, {lane, down},
                     {lane, up},           {bx, up},   {bx, b.Y}};
        }
        routes.push_back(std::move(route));
    }
    return routes;
}

std::vector<FolderRegion> FolderRegions(const TBook& book, const StoryLayout& layout) {
    // The first folder of a stored id: "/road/fork" -> "road"; none for "/fork".
    std::vector<std::pair<std::string_view, int>> byFolder;
    for (const MapBox& box : layout.Boxes) {
        const std::string& id = book.Tags[box.Chapter].Id;
        const size_t from = id.empty() || id[0] != '/' ? 0 : 1;
        const size_t slash = id.find('/', from);
        if (slash == std::string::npos || slash == from) continue;
        byFolder.emplace_back(std::string_view(id).substr(from, slash - from), box.Chapter);
    }
    std::sort(byFolder.begin(), byFolder.end());
    std::vector<FolderRegion> regions;
    for (size_t k = 0; k < byFolder.size();) {
        size_t end = k;
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        for (; end < byFolder.size() && byFolder[end].first == byFolder[k].first; ++end) {
            const MapBox& box = layout.Boxes[byFolder[end].second - 1];
            left = std::min(left, box.X);
            top = std::min(top, box.Y);
            right = std::max(right, box.X + box.Width);
            bottom = std::max(bottom, box.Y + box.Height);
        }
        if (end - k >= 2)
            regions.push_back({std::string(byFolder[k].first), static_cast<int>(end - k),
                               left - MapRegionPad, top - MapRegionPad - MapRegionLabel,
                               right - left + 2 * MapRegionPad,
                               bottom - top + 2 * MapRegionPad + MapRegionLabel});
        k = end;
    }
    return regions;
}

}  // namespace xq
