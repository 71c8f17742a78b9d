// Real stories as their tools write them (tests/data/twine): each imports,
// loads, and every passage its links reach is reached in the book.

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "ImportSupport.h"
#include "check/StoryGraph.h"
#include "interop/StoryCode.h"
#include "interop/TwineStory.h"
#include "model/ChapterIds.h"

namespace xq {
namespace {

// The passages a reader of the story can reach from its start along its
// links, as Twine draws them: links to web addresses lead nowhere inside.
std::set<std::string> ReachedPassages(const RawStory& story) {
    std::set<std::string> names;
    for (const RawPassage& p : story.Passages) names.insert(p.Name);
    const std::string start = story.Start.empty() ? "Start" : story.Start;
    std::set<std::string> reached{start};
    std::deque<std::string> pending{start};
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.pop_front();
        for (const RawPassage& p : story.Passages) {
            if (p.Name != name) continue;
            for (const FoundLink& link : ScanPassage(p.Text, StoryFormatOf(story.Data)).Links)
                if (link.Target.find("://") == std::string::npos && names.count(link.Target) &&
                    reached.insert(link.Target).second)
                    pending.push_back(link.Target);
        }
    }
    return reached;
}

TEST(RealStories, ImportLoadAndReachWhatTheStoryReaches) {
    const struct {
        const char* file;
        std::size_t passages;
    } stories[] = {
        {"snowman_branching.twee", 7},
        {"chapbook_cloak_of_darkness.twee", 14},
        {"sugarcube_harbour.html", 5},
    };
    for (const auto& s : stories) {
        SCOPED_TRACE(s.file);
        const std::string bytes = test::ReadBytes(std::string(XQ_TWINE_DATA) + "/" + s.file);
        const RawStory raw = ReadStory(bytes, "");
        ASSERT_EQ(raw.Passages.size(), s.passages);
        const ImportedStory story = ImportStory(bytes);
        test::RecordingView view;
        TBook book;
        ASSERT_EQ(LoadProjectFromBytes(book, view, story.ProjectXml, s.file).Outcome,
                  LoadOutcome::Loaded)
            << story.ProjectXml;
        ASSERT_EQ(book.TagCount, static_cast<int>(s.passages));

        const StoryGraph graph = BuildStoryGraph(book);
        const std::vector<int> steps = StepsFrom(graph, 1);
        const std::set<std::string> reached = ReachedPassages(raw);
        EXPECT_GT(reached.size(), 1u);
        for (const std::string& name : reached) {
            const int chapter = graph.Find(StoredId(Utf8ToCp1251(PassageId(name).Written)));
            ASSERT_NE(chapter, 0) << name;
            EXPECT_GE(steps[static_cast<std::size_t>(chapter)], 0) << name;
        }
    }
}

}  // namespace
}  // namespace xq
