#include "map/StoryLayout.h"

#include <algorithm>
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
    std::vector<std::vector<int>> out(n);  // link numbers by chapter
    for (int i = 1; i <= count; ++i) {
        layout.Ending[i] = graph.Ending[i];
        const bool choices = graph.PlaysChoices[i];
        size_t plays = choices ? 0 : graph.Ending[i] ? 0 : 1;
        if (choices)  // those that end the book lead to no chapter
            for (const ChoiceLink& link : graph.Links[i].Links)
                plays += graph.EndsBook(StoredId(link.Target)) ? 0 : 1;
        if (graph.Next[i].size() < plays) layout.BrokenFrom.push_back(i);
        for (int to : graph.Next[i]) {
            out[i].push_back(static_cast<int>(layout.Links.size()));
            layout.Links.push_back(
                {i, to, choices ? MapLinkKind::Choice : MapLinkKind::Next, false, 1});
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

    std::vector<bool> back(layout.Links.size(), false);
    MarkCycles(out, layout.Links, roots, back);
    std::vector<bool> ranks(layout.Links.size());
    for (size_t k = 0; k < layout.Links.size(); ++k)
        ranks[k] =
            !back[k] && layout.Reached[layout.Links[k].From] == layout.Reached[layout.Links[k].To];
    std::vector<int> layer = LongestPathRanks(out, layout.Links, ranks);

    int reachedLayers = 0;
    for (int i = 1; i <= count; ++i)
        if (layout.Reached[i]) reachedLayers = std::max(reachedLayers, layer[i] + 1);
    layout.FirstUnreachedLayer = reachedLayers;
    int layerCount = reachedLayers;
    for (int i = 1; i <= count; ++i)
        if (!layout.Reached[i]) {
            layer[i] += reachedLayers;
            layerCount = std::max(layerCount, layer[i] + 1);
        }

    // A link goes down the map or is drawn as a back link; for ordering, a
    // back link counts as its reverse, tying a loop's chapters together.
    std::vector<std::vector<int>> above(n), below(n);
    for (MapLink& link : layout.Links) {
        link.Back = layer[link.To] <= layer[link.From];
        link.Span = std::abs(layer[link.To] - layer[link.From]);
        if (link.From == link.To) continue;
        const auto [upper, lower] =
            link.Back ? std::pair(link.To, link.From) : std::pair(link.From, link.To);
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

    // The first order: by folder, then as the table has them.
    std::vector<std::vector<int>> layers(static_cast<size_t>(layerCount));
    for (int i = 1; i <= count; ++i) layers[layer[i]].push_back(i);
    for (auto& row : layers)
        std::stable_sort(row.begin(), row.end(),
                         [&](int a, int b) { return folder[a] < folder[b]; });
    OrderLayers(layers, above, below, folder);

    size_t widest = 0;
    for (const auto& row : layers) widest = std::max(widest, row.size());
    const double step = MapBoxWidth + MapBoxGap;
    layout.Width = 2 * MapMargin + static_cast<double>(widest) * step - MapBoxGap;
    layout.Height = 2 * MapMargin + layerCount * (MapBoxHeight + MapLayerGap) - MapLayerGap;
    layout.Boxes.resize(static_cast<size_t>(count));
    for (int l = 0; l < layerCount; ++l) {
        const auto& row = layers[l];
        const double left =
            MapMargin + static_cast<double>(widest - row.size()) * step / 2;  // centred
        for (size_t k = 0; k < row.size(); ++k) {
            MapBox& box = layout.Boxes[row[k] - 1];
            box.Chapter = row[k];
            box.Layer = l;
            box.Order = static_cast<int>(k);
            box.X = left + static_cast<double>(k) * step;
            box.Y = MapMargin + l * (MapBoxHeight + MapLayerGap);
            box.Width = MapBoxWidth;
            box.Height = MapBoxHeight;
        }
    }
    return layout;
}

}  // namespace xq
