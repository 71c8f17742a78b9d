/*
 * Builds the graph of where each chapter leads and answers questions of distance and reachability
 * on it. BuildStoryGraph indexes the ids first and then links each chapter through LinkChapter;
 * RefreshStoryGraph relinks only edited chapters. StepsFrom walks the links forwards,
 * CanReachEnding walks them backwards from the endings. Both rely on slot 0 being unused, as 0
 * also means "no such chapter".
 */
#include "check/StoryGraph.h"

#include <deque>

#include "model/ChapterIds.h"
#include "platform/Encoding.h"

namespace xq {

namespace {

// Chapter i's links, choices and ending, from its text and next link;
// its entries in Next and Ending start empty.
void LinkChapter(StoryGraph& graph, const TMyTag& tag, size_t i) {
    // The scan is kept for text chapters too, although their links are not followed.
    graph.Links[i] = ScanChoiceLinks(tag.Text);
    graph.PlaysChoices[i] = tag.IsQuestion && !graph.Links[i].Links.empty();
    if (graph.PlaysChoices[i]) {
        for (const ChoiceLink& link : graph.Links[i].Links) {
            const std::string target = StoredId(link.Target);
            // A target that is neither a chapter nor the end marker leaves no trace in Next or
            // Ending; it remains visible only in Links.
            if (int to = graph.Find(target))
                graph.Next[i].push_back(to);
            else if (graph.EndsBook(target))
                graph.Ending[i] = true;
        }
    } else if (IsEndMarker(tag.Next)) {
        graph.Ending[i] = true;
    } else if (int to = graph.Find(tag.Next)) {
        graph.Next[i].push_back(to);
    }
}

}  // namespace

StoryGraph BuildStoryGraph(const TBook& book) {
    StoryGraph graph;
    const size_t n = static_cast<size_t>(book.TagCount);
    graph.IndexOf.reserve(n);
    // All ids must be indexed before any chapter is linked, or links to later chapters would not
    // resolve. With a repeated id, emplace keeps the first chapter.
    for (int i = 1; i <= book.TagCount; ++i) graph.IndexOf.emplace(book.Tags[i].Id, i);
    graph.Next.resize(n + 1);
    graph.Ending.resize(n + 1);
    graph.Links.resize(n + 1);
    graph.PlaysChoices.resize(n + 1);
    for (int i = 1; i <= book.TagCount; ++i) LinkChapter(graph, book.Tags[i], size_t(i));
    return graph;
}

StoryGraph RefreshStoryGraph(StoryGraph before, const std::vector<TMyTag>& beforeTags,
                             const TBook& book) {
    const size_t n = static_cast<size_t>(book.TagCount);
    if (beforeTags.size() != n + 1 || before.Next.size() != n + 1) return BuildStoryGraph(book);
    // Every link is found by id: a chapter renamed or moved changes where
    // links of chapters that did not change lead.
    for (size_t i = 1; i <= n; ++i)
        if (beforeTags[i].Id != book.Tags[i].Id) return BuildStoryGraph(book);
    for (size_t i = 1; i <= n; ++i) {
        const TMyTag& was = beforeTags[i];
        const TMyTag& tag = book.Tags[i];
        if (was.IsQuestion == tag.IsQuestion && was.Next == tag.Next && was.Text == tag.Text)
            continue;
        // LinkChapter appends to Next and only ever sets Ending to true, so old results must be
        // cleared first. It overwrites Links and PlaysChoices itself.
        before.Next[i].clear();
        before.Ending[i] = false;
        LinkChapter(before, tag, i);
    }
    return before;
}

// Breadth-first, so the first visit to a chapter is by a shortest way. With links 1 to 2 and 3,
// and both to 4, the steps are 0, 1, 1, 2. A value of 0 or more doubles as the visited mark, which
// ends loops.
std::vector<int> StepsFrom(const StoryGraph& graph, int from) {
    std::vector<int> steps(graph.Next.size(), -1);
    if (from <= 0 || static_cast<size_t>(from) >= graph.Next.size()) return steps;
    std::deque<int> pending{from};
    steps[from] = 0;
    while (!pending.empty()) {
        const int at = pending.front();
        pending.pop_front();
        for (int to : graph.Next[at]) {
            if (steps[to] >= 0) continue;
            steps[to] = steps[at] + 1;
            pending.push_back(to);
        }
    }
    return steps;
}

std::vector<bool> CanReachEnding(const StoryGraph& graph) {
    const size_t n = graph.Next.size();
    // The links reversed: one walk from all endings at once then replaces a forward search from
    // each chapter.
    std::vector<std::vector<int>> cameFrom(n);
    for (size_t i = 1; i < n; ++i)
        for (int to : graph.Next[i]) cameFrom[to].push_back(static_cast<int>(i));
    std::vector<bool> reaches(n, false);
    std::deque<int> pending;
    for (size_t i = 1; i < n; ++i)
        if (graph.Ending[i]) {
            reaches[i] = true;
            pending.push_back(static_cast<int>(i));
        }
    while (!pending.empty()) {
        const int at = pending.front();
        pending.pop_front();
        for (int from : cameFrom[at]) {
            if (reaches[from]) continue;
            reaches[from] = true;
            pending.push_back(from);
        }
    }
    return reaches;
}

}  // namespace xq
