/*
 * Checks how a book's chapters are laid out as a map of boxes, links, folds and folder regions,
 * and how the graph behind it is refreshed. Short chapter lists become a TBook, LayOutStory turns
 * that into a StoryLayout, and its fields are compared with tables written by hand.
 * ExpectSoundLayout and ExpectClearRoutes add rules that need no expected values, so they also run
 * on generated books of hundreds or thousands of chapters. Chapter numbers start at 1 while Boxes
 * starts at 0, hence the many "- 1" below. The other tests take one topic each: order within a
 * layer, folding, edits that change the layout, and a refreshed graph against a fresh one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BookSupport.h"
#include "map/StoryLayout.h"

namespace xq {
namespace {

// A chapter as a test writes it: by default a question when it has
// choice text.
enum class Kind { ByChoices, Text, Question };
// An aggregate, so a test may leave out the trailing fields: {"/a", "/b"} is a text chapter, and
// {"/q", "", "[[b]]"} a question because it has choices.
struct Chapter {
    std::string Id;
    std::string Next;
    std::string Choices = "";
    Kind Type = Kind::ByChoices;
};

// Fills the tags in list order, so the n-th chapter of the list is chapter n in the expected
// layers and links.
std::unique_ptr<TBook> MakeBook(const std::vector<Chapter>& chapters) {
    auto book = std::make_unique<TBook>();
    for (const Chapter& chapter : chapters) {
        // The count goes up before it is used as the index: the first chapter lands in Tags[1],
        // and entry 0 stays unused.
        TMyTag& tag = book->Tags[++book->TagCount];
        tag.Id = chapter.Id;
        tag.Next = chapter.Next;
        tag.Text = chapter.Choices;
        // An explicit Kind overrides the guess, which lets a test build a text chapter that has
        // choices or a question that has none.
        tag.IsQuestion = chapter.Type == Kind::ByChoices ? !chapter.Choices.empty()
                                                         : chapter.Type == Kind::Question;
    }
    return book;
}

// Links as "1>2" (down the map, "=" for a next link) or "3^1" (back).
std::vector<std::string> LinkText(const StoryLayout& layout) {
    std::vector<std::string> out;
    // Back is tested before the kind, so a next link that goes up prints "^" and not "=": /c
    // leading back to /a as its next reads "3^1".
    for (const MapLink& link : layout.Links)
        out.push_back(std::to_string(link.From) +
                      (link.Back                        ? "^"
                       : link.Kind == MapLinkKind::Next ? "="
                                                        : ">") +
                      std::to_string(link.To));
    return out;
}

// The layers in chapter order, since Boxes[i] belongs to chapter i + 1; ExpectSoundLayout checks
// that pairing.
std::vector<int> Layers(const StoryLayout& layout) {
    std::vector<int> out;
    for (const MapBox& box : layout.Boxes) out.push_back(box.Layer);
    return out;
}

// What holds for every layout, whatever the book.
void ExpectSoundLayout(const TBook& book, const StoryLayout& layout) {
    const int count = book.TagCount;
    // The sizes are asserted, not just expected, because the loops below index both vectors by
    // chapter. Reached has one entry more, as it is indexed by the chapter number itself.
    ASSERT_EQ(layout.Boxes.size(), static_cast<size_t>(count));
    ASSERT_EQ(layout.Reached.size(), static_cast<size_t>(count) + 1);
    if (count == 0) return;
    EXPECT_EQ(layout.Boxes[0].Layer, 0) << "the first chapter starts the map";
    std::set<std::pair<int, int>> places;
    for (int i = 1; i <= count; ++i) {
        const MapBox& box = layout.Boxes[i - 1];
        EXPECT_EQ(box.Chapter, i);
        // emplace reports false when the pair is already in the set, which is how a second chapter
        // at the same layer and order shows up.
        EXPECT_TRUE(places.emplace(box.Layer, box.Order).second) << "two chapters at one place";
        EXPECT_GE(box.X, 0);
        EXPECT_GE(box.Y, 0);
        EXPECT_LE(box.X + box.Width, layout.Width);
        EXPECT_LE(box.Y + box.Height, layout.Height);
        EXPECT_GT(box.Width, 0);
        EXPECT_GT(box.Height, 0);
        // One layer number divides the map: reached chapters lie above FirstUnreachedLayer, the
        // others on it or below.
        EXPECT_EQ(layout.Reached[i], box.Layer < layout.FirstUnreachedLayer);
    }
    // Orders within a layer run 0, 1, ... with no gap.
    for (const auto& [layer, order] : places)
        if (order > 0) {
            // Looking one place to the left is enough: order 2 needs 1, and 1 needs 0, so a row
            // holding 0 and 2 fails at 2.
            EXPECT_TRUE(places.count({layer, order - 1})) << layer << "/" << order;
        }
    // No two boxes overlap.
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b) {
            const MapBox& p = layout.Boxes[a];
            const MapBox& q = layout.Boxes[b];
            // Boxes that share an edge still count as apart. The pairs grow with the square of the
            // book, to 1,999,000 for 2,000 chapters, so this is the costly part on large books.
            const bool apart = p.X + p.Width <= q.X || q.X + q.Width <= p.X ||
                               p.Y + p.Height <= q.Y || q.Y + q.Height <= p.Y;
            EXPECT_TRUE(apart) << "chapters " << a + 1 << " and " << b + 1 << " overlap";
        }
    // A link runs down the map unless it is a back link, and each chapter
    // sits right below the lowest chapter on its side (reached or not) that leads to it
    // (a longer rank than needed would stretch the map).
    std::vector<int> lowestAbove(static_cast<size_t>(count) + 1, -1);
    // lowestAbove keeps, for each chapter, the greatest layer a counted link comes from; -1 means
    // that no such link was found.
    for (const MapLink& link : layout.Links) {
        const int from = layout.Boxes[link.From - 1].Layer;
        const int to = layout.Boxes[link.To - 1].Layer;
        EXPECT_EQ(link.Span, std::abs(to - from));
        const int fold = layout.Boxes[link.From - 1].Fold;
        // Inside a fold a link may run sideways on one layer, so "to <= from" would wrongly call
        // it a back link. The walk over the folds tests these links by position instead.
        if (fold >= 0 && fold == layout.Boxes[link.To - 1].Fold) continue;  // checked below
        // A chapter leading to itself has equal layers, so it is a back link with a span of 0.
        EXPECT_EQ(link.Back, to <= from) << link.From << "->" << link.To;
        // A link between the reached and the unreached side does not count for the layer of its
        // target, as each side is ranked on its own.
        if (!link.Back && layout.Reached[link.From] == layout.Reached[link.To])
            lowestAbove[link.To] = std::max(lowestAbove[link.To], from);
    }
    // Every box on the one grid of cells, whose gaps the links run along.
    for (const MapBox& box : layout.Boxes) {
        // The comparison with floor is exact, with no tolerance, so a box must stand at the margin
        // plus a whole number of cells.
        const double column = (box.X - MapMargin) / MapCellWidth;
        const double row = (box.Y - MapMargin) / MapCellHeight;
        EXPECT_EQ(column, std::floor(column)) << "chapter " << box.Chapter;
        EXPECT_EQ(row, std::floor(row)) << "chapter " << box.Chapter;
    }
    // A folded run reads row by row, back and forth: each chapter sits
    // beside the one before it or, at a row's end, right below it, and
    // its layers follow the rows.
    for (size_t f = 0; f < layout.Folds.size(); ++f) {
        const MapFold& fold = layout.Folds[f];
        EXPECT_GE(fold.Length, MapFoldFrom);
        // The walk starts at the fold's first chapter and goes on by links, not by chapter
        // numbers, since a run need not follow the table's order.
        int chapter = fold.First;
        const int firstLayer = layout.Boxes[chapter - 1].Layer;
        for (int k = 0; k < fold.Length; ++k) {
            const MapBox& box = layout.Boxes[chapter - 1];
            EXPECT_EQ(box.Fold, static_cast<int>(f));
            // Each row of a fold is one layer. With 4 columns, k = 0 to 3 share the first layer
            // and k = 4 starts the next.
            EXPECT_EQ(box.Layer, firstLayer + k / fold.Columns) << "chapter " << chapter;
            int next = 0;
            for (const MapLink& link : layout.Links)
                if (link.From == chapter && layout.Boxes[link.To - 1].Fold == static_cast<int>(f)) {
                    // 0 can stand for "none found yet" because chapter numbers start at 1. A
                    // second link that stays inside the fold fails here.
                    EXPECT_EQ(next, 0) << "a run has one way on";
                    next = link.To;
                    // Only the last chapter of the run may have a back link within the fold, and
                    // if it has a link there at all, it must be one.
                    EXPECT_EQ(link.Back, k + 1 == fold.Length) << "only the loop closing it";
                }
            // The last chapter needs no way on, so the walk stops before asking for one.
            if (k + 1 == fold.Length) break;
            ASSERT_NE(next, 0) << "the run breaks after chapter " << chapter;
            const MapBox& after = layout.Boxes[next - 1];
            // The distance is taken without its sign because rows alternate in direction; the step
            // down to the next row is signed, so a run can't climb.
            const bool beside = after.Y == box.Y && std::abs(after.X - box.X) == MapCellWidth;
            const bool below = after.X == box.X && after.Y - box.Y == MapCellHeight;
            // With 4 columns the step from k = 3 gives 4 % 4 = 0 and must go straight down, while
            // k = 0 to 2 give 1 to 3 and go sideways.
            EXPECT_TRUE((k + 1) % fold.Columns ? beside : below) << "chapter " << next;
            chapter = next;
        }
    }
    // Without folds each chapter sits right below the lowest chapter that
    // leads to it; a fold is a layer as high as its rows, so what follows
    // it may sit lower than that (strictly below is checked above).
    if (!layout.Folds.empty()) return;
    // This asks for the exact layer, not just one far enough down. In the case
    // UnreachedChainBelowTheStory, /x has nothing above it and sits on layer 1, the first
    // unreached one, so /y, which it leads to, must be on 2.
    for (int i = 1; i <= count; ++i) {
        const int layer = layout.Boxes[i - 1].Layer;
        if (lowestAbove[i] >= 0) {
            EXPECT_EQ(layer, lowestAbove[i] + 1) << "chapter " << i;
        } else {
            // With no link from above, a reached chapter must be at the top of the map and an
            // unreached one at the top of the unreached part.
            EXPECT_EQ(layer, layout.Reached[i] ? 0 : layout.FirstUnreachedLayer)
                << "chapter " << i << " leads nowhere from above";
        }
    }
}

// Layers are listed by chapter. Links are listed by source chapter and, within a question, in the
// order of its choices. BrokenFrom names a chapter once however many of its targets are missing,
// as ChoiceToNoChapter shows with two.
struct LayoutCase {
    const char* Name;
    std::vector<Chapter> Chapters;
    std::vector<int> Layers;
    std::vector<std::string> Links;
    std::vector<int> BrokenFrom;
    int FirstUnreachedLayer;
};

// FirstUnreachedLayer is also the height of the reached part, so a chain of three gives 3 even
// with nothing unreached. In LongestPathWins, /d is led to from layers 0 and 2 and so lands on 3,
// which leaves the shortcut "1>4" spanning three layers.
const std::vector<LayoutCase> Cases = {
    {"Chain", {{"/a", "/b"}, {"/b", "/c"}, {"/c", "$$$END$$$"}}, {0, 1, 2}, {"1=2", "2=3"}, {}, 3},
    {"LoopBackToTheStart",  // the link closing the loop is the one drawn back
     {{"/a", "/b"}, {"/b", "/c"}, {"/c", "/a"}},
     {0, 1, 2},
     {"1=2", "2=3", "3^1"},
     {},
     3},
    {"SelfLink", {{"/a", "/a"}}, {0}, {"1^1"}, {}, 1},
    {"SelfChoiceAmongOthers",  // "ask again" stays on its layer
     {{"/q", "", "[[q]] [[b]]"}, {"/b", "$$$END$$$"}},
     {0, 1},
     {"1^1", "1>2"},
     {},
     2},
    {"LongestPathWins",  // the shortcut to d does not pull d up beside b
     {{"/a", "", "[[b]] [[d]]"}, {"/b", "/c"}, {"/c", "/d"}, {"/d", "$$$END$$$"}},
     {0, 1, 2, 3},
     {"1>2", "1>4", "2=3", "3=4"},
     {},
     4},
    {"LoopInTheMiddle",
     {{"/a", "/b"}, {"/b", "", "[[c]] [[e]]"}, {"/c", "/d"}, {"/d", "/b"}, {"/e", "$$$END$$$"}},
     {0, 1, 2, 3, 2},
     {"1=2", "2>3", "2>5", "3=4", "4^2"},
     {},
     4},
    {"NextToNoChapter", {{"/a", "/nowhere"}}, {0}, {}, {1}, 1},
    {"EmptyNextIsBroken", {{"/a", "/b"}, {"/b", ""}}, {0, 1}, {"1=2"}, {2}, 2},
    {"ChoiceToNoChapter",  // the good choice is still drawn
     {{"/q", "", "[[ghost]] [[b]] [[ghost2]]"}, {"/b", "$$$END$$$"}},
     {0, 1},
     {"1>2"},
     {1},
     2},
    {"QuestionWithoutChoicesPlaysNext",
     {{"/q", "/b", "", Kind::Question}, {"/b", "$$$END$$$"}},
     {0, 1},
     {"1=2"},
     {},
     2},
    {"ChoicesOfATextChapterAreNotPlayed",  // the phone ignores them
     {{"/a", "/c", "[[b]]", Kind::Text}, {"/b", "$$$END$$$"}, {"/c", "$$$END$$$"}},
     {0, 2, 1},
     {"1=3"},
     {},
     2},
    {"FoldersInTargets",
     {{"/q", "", "[[road\\fork]]"}, {"/road/fork", "$$$END$$$"}},
     {0, 1},
     {"1>2"},
     {},
     2},
    {"UnreachedChainBelowTheStory",  // its link into the story goes up
     {{"/a", "$$$END$$$"}, {"/y", "/a"}, {"/x", "/y"}},
     {0, 2, 1},
     {"2^1", "3=2"},
     {},
     1},
    {"UnreachedLoop",  // no root: the table's first of it starts it
     {{"/a", "$$$END$$$"}, {"/x", "/y"}, {"/y", "/x"}},
     {0, 1, 2},
     {"2=3", "3^2"},
     {},
     1},
    {"LinksIntoTheFirstChapter",
     {{"/a", "/b"}, {"/b", "/a"}, {"/c", "/a"}},
     {0, 1, 2},
     {"1=2", "2^1", "3^1"},
     {},
     2},
    {"DuplicateChoicesKept",
     {{"/q", "", "[[b]] [[Again->b]]"}, {"/b", "$$$END$$$"}},
     {0, 1},
     {"1>2", "1>2"},
     {},
     2},
};

// GoogleTest finds this overload through the namespace of the argument and prints the name for a
// failing case; without it the report would show the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.Name; }

// Its cases run in a suite named Books/Layout, so the plain TEST(Layout, ...) tests below can
// share the name without using this fixture.
class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, RanksLinksAndBrokenChapters) {
    const LayoutCase& c = GetParam();
    const auto book = MakeBook(c.Chapters);
    const StoryLayout layout = LayOutStory(*book);
    EXPECT_EQ(Layers(layout), c.Layers);
    EXPECT_EQ(LinkText(layout), c.Links);
    EXPECT_EQ(layout.BrokenFrom, c.BrokenFrom);
    EXPECT_EQ(layout.FirstUnreachedLayer, c.FirstUnreachedLayer);
    ExpectSoundLayout(*book, layout);
}

// The last argument makes the name of each case part of the test's name, so names must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Books, Layout, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Layout, EndingsAndSpans) {
    const auto book =
        MakeBook({{"/a", "", "[[b]] [[d]]"}, {"/b", "/c"}, {"/c", "/a"}, {"/d", "/$$$end$$$"}});
    const StoryLayout layout = LayOutStory(*book);
    // Indexed by chapter number, so the first entry belongs to no chapter and only /d, chapter 4,
    // is an ending. Its target is written with a slash and in small letters and must still count
    // as the end.
    EXPECT_EQ(layout.Ending, (std::vector<bool>{false, false, false, false, true}));
    // The links are 1 to 2, 1 to 4, 2 to 3 and 3 back to 1. /c is on layer 2 and /a on 0, which
    // gives the span of 2 below.
    ASSERT_EQ(layout.Links.size(), 4u);
    EXPECT_EQ(layout.Links[1].Span, 1);  // a to d
    EXPECT_EQ(layout.Links[3].Span, 2);  // c back to a
    EXPECT_EQ(layout.Links[3].Kind, MapLinkKind::Next);
    EXPECT_EQ(layout.Links[0].Kind, MapLinkKind::Choice);
}

TEST(Layout, AnEmptyBook) {
    const auto book = MakeBook({});
    const StoryLayout layout = LayOutStory(*book);
    EXPECT_TRUE(layout.Boxes.empty());
    EXPECT_TRUE(layout.Links.empty());
}

// The chapters of one layer from left to right. Boxes come in chapter order, so they have to be
// sorted by Order first.
std::vector<int> LayerRow(const StoryLayout& layout, int layer) {
    std::vector<const MapBox*> row;
    for (const MapBox& box : layout.Boxes)
        if (box.Layer == layer) row.push_back(&box);
    std::sort(row.begin(), row.end(),
              [](const MapBox* a, const MapBox* b) { return a->Order < b->Order; });
    std::vector<int> out;
    for (const MapBox* box : row) out.push_back(box->Chapter);
    return out;
}

// Both chapters must be in the row: find gives the end for a missing one, and that is one place
// past the last entry. The callers assert the size of the row beforehand.
bool Adjacent(const std::vector<int>& row, int a, int b) {
    const auto pa = std::find(row.begin(), row.end(), a) - row.begin();
    const auto pb = std::find(row.begin(), row.end(), b) - row.begin();
    return std::abs(pa - pb) == 1;
}

TEST(Layout, ChoicesOfOneFolderSitSideBySide) {
    // The choices come mixed; the map groups each folder's chapters.
    const auto book = MakeBook({{"/start", "", "[[road\\x]] [[wood\\y]] [[road\\z]] [[wood\\w]]"},
                                {"/road/x", "$$$END$$$"},
                                {"/wood/y", "$$$END$$$"},
                                {"/road/z", "$$$END$$$"},
                                {"/wood/w", "$$$END$$$"}});
    const StoryLayout layout = LayOutStory(*book);
    // The start is alone on layer 0, so a row of four here can only be chapters 2 to 5. Left in
    // the order of the choices, 2 3 4 5, both checks would fail; 2 4 3 5 passes.
    const std::vector<int> row = LayerRow(layout, 1);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_TRUE(Adjacent(row, 2, 4)) << "road";
    EXPECT_TRUE(Adjacent(row, 3, 5)) << "wood";
}

TEST(Layout, UnreachedChaptersOfOneFolderSitSideBySide) {
    const auto book = MakeBook(
        {{"/a", "$$$END$$$"}, {"/p/1", "$$$END$$$"}, {"/q/1", "$$$END$$$"}, {"/p/2", "$$$END$$$"}});
    const StoryLayout layout = LayOutStory(*book);
    // The first chapter ends the story at once, so the other three are unreached and share layer
    // 1. In table order /q/1 would stand between the two chapters of p.
    const std::vector<int> row = LayerRow(layout, 1);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_TRUE(Adjacent(row, 2, 4));
}

TEST(Layout, OrderFollowsTheLayerAbove) {
    // Two branches: each one's continuation stays under it, so the two
    // links do not cross.
    const auto book = MakeBook({{"/s", "", "[[a]] [[b]]"},
                                {"/a", "/b2"},
                                {"/b", "/a2"},
                                {"/a2", "$$$END$$$"},
                                {"/b2", "$$$END$$$"}});
    const StoryLayout layout = LayOutStory(*book);
    const auto x = [&](int chapter) { return layout.Boxes[chapter - 1].X; };
    // /a leads to chapter 5 and /b to chapter 4, so the lower pair must stand in the reverse of
    // table order. Comparing the two answers accepts the mirrored map as well.
    EXPECT_EQ(x(2) < x(3), x(5) < x(4));
}

TEST(Layout, ADeepChainAndATangle) {
    // 10,000 chapters in one chain: as deep as a book gets, which a
    // recursive search would not survive; then every chapter leading to
    // three others, some missing, some itself.
    std::vector<Chapter> chain;
    for (int i = 0; i < MaxTags; ++i)
        chain.push_back({"/c" + std::to_string(i),
                         i + 1 < MaxTags ? "/c" + std::to_string(i + 1) : "$$$END$$$"});
    const auto deep = MakeBook(chain);
    const StoryLayout deepLayout = LayOutStory(*deep);
    ASSERT_EQ(deepLayout.Folds.size(), 1u);  // the whole book is one run, folded
    const MapFold& fold = deepLayout.Folds[0];
    EXPECT_EQ(fold.Length, MaxTags);
    // The rows of the fold are the only layers of this book, so they run from 0 to Rows - 1 and
    // the unreached part would start at Rows.
    EXPECT_EQ(deepLayout.Boxes.back().Layer, fold.Rows - 1);
    EXPECT_EQ(deepLayout.FirstUnreachedLayer, fold.Rows);
    EXPECT_LE(std::max(deepLayout.Width, deepLayout.Height) /
                  std::min(deepLayout.Width, deepLayout.Height),
              1.5);

    std::vector<Chapter> tangle;
    unsigned seed = 1251;
    // A fixed seed and wrapping unsigned arithmetic draw the same book on each run. The low 8 bits
    // are dropped since they repeat soonest in such a generator; the result runs from 0 to below -
    // 1.
    auto draw = [&](int below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(below));
    };
    const int count = 300;
    for (int i = 0; i < count; ++i) {
        std::string choices;
        for (int k = 0; k < 3; ++k)
            choices +=
                "[[f" + std::to_string(draw(5)) + "\\c" + std::to_string(draw(count + 20)) + "]]\n";
        // Numbers are drawn up to 319 while the chapters end at 299, and the drawn folder must
        // match too, so many targets name no chapter. Chapters with i = 0, 4, 8 and so on get no
        // choices and are plain endings.
        tangle.push_back({"/f" + std::to_string(draw(5)) + "/c" + std::to_string(i), "$$$END$$$",
                          i % 4 ? choices : ""});
    }
    const auto book = MakeBook(tangle);
    const StoryLayout layout = LayOutStory(*book);
    ExpectSoundLayout(*book, layout);
    EXPECT_FALSE(layout.BrokenFrom.empty());
}

// One chapter before and after an edit, and whether ChangesLayout has to report it. What counts is
// the id and where play goes from the chapter, so captions, the next of a question with choices
// and the choices of a text chapter make no difference.
struct EditCase {
    const char* Name;
    Chapter Before, After;
    bool Changes;
};

const std::vector<EditCase> Edits = {
    {"SameChapter", {"/a", "/b"}, {"/a", "/b"}, false},
    {"NewCaption", {"/q", "", "[[Go->b]]"}, {"/q", "", "Text\n[[Run->b]]"}, false},
    {"NewNext", {"/a", "/b"}, {"/a", "/c"}, true},
    {"NewTarget", {"/q", "", "[[b]]"}, {"/q", "", "[[c]]"}, true},
    {"ChoiceAdded", {"/q", "", "[[b]]"}, {"/q", "", "[[b]] [[c]]"}, true},
    {"NextOfAQuestionWithChoices", {"/q", "/x", "[[b]]"}, {"/q", "/y", "[[b]]"}, false},
    {"ChoicesOfATextChapter",
     {"/a", "/b", "[[x]]", Kind::Text},
     {"/a", "/b", "[[y]]", Kind::Text},
     false},
    {"BecomesAQuestion",
     {"/a", "/b", "[[c]]", Kind::Text},
     {"/a", "/b", "[[c]]", Kind::Question},
     true},
    {"NewId", {"/a", "/b"}, {"/z", "/b"}, true},
    {"NowAnEnding", {"/a", "/b"}, {"/a", "$$$END$$$"}, true},
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.Name; }

class Edit : public testing::TestWithParam<EditCase> {};

// Each book holds just this chapter, at Tags[1]: the answer comes from comparing two tags, without
// the rest of the book.
TEST_P(Edit, ChangesLayout) {
    const EditCase& c = GetParam();
    const auto before = MakeBook({c.Before});
    auto after = MakeBook({c.After});
    after->Tags[1].Splash = "/another.png";  // a picture never moves a box
    EXPECT_EQ(ChangesLayout(before->Tags[1], after->Tags[1]), c.Changes);
}

INSTANTIATE_TEST_SUITE_P(Chapters, Edit, testing::ValuesIn(Edits),
                         [](const auto& info) { return std::string(info.param.Name); });

// Books shaped as the benchmark's, in small.  A chain with a question
// every tenth chapter whose one choice goes on.
std::vector<Chapter> ChainBookChapters(int count, int branchEvery = 0) {
    // branchEvery of 0 leaves the branches out. The last chapter is always a text, since both
    // kinds of question need a chapter after them.
    std::vector<Chapter> book;
    for (int i = 0; i < count; ++i) {
        const std::string id = "/part" + std::to_string(i / 100) + "/c" + std::to_string(i);
        // The target is built in the form choices use, with a backslash and no leading slash, as
        // in "part1\c120"; the next of a text chapter is turned into "/part1/c120" further down.
        const std::string next = i + 1 < count ? "part" + std::to_string((i + 1) / 100) + "\\c" +
                                                     std::to_string(i + 1)
                                               : "$$$END$$$";
        std::string choices = i % 10 == 9 && i + 1 < count ? "[[On->" + next + "]]" : "";
        // A few branches: a shortcut ahead and a way back.
        if (branchEvery && i % branchEvery == branchEvery - 1 && i + 20 < count)
            choices = "[[On->" + next + "]] [[Skip->part" + std::to_string((i + 20) / 100) + "\\c" +
                      std::to_string(i + 20) + "]] [[Back->part" + std::to_string((i / 2) / 100) +
                      "\\c" + std::to_string(i / 2) + "]]";
        // The Next given here is only a first value. The lines below empty it for a question,
        // rewrite its backslash for a text chapter and set the plain end mark for the last one.
        book.push_back({id, choices.empty() ? "/" + next : "", choices});
        if (!choices.empty()) book.back().Next = "";
        if (choices.empty() && i + 1 < count) {
            std::string stored = next;
            std::replace(stored.begin(), stored.end(), '\\', '/');
            book.back().Next = "/" + stored;
        }
        if (i + 1 == count) book.back().Next = "$$$END$$$";
    }
    return book;
}

// Every third chapter a question: on, a few to tens of chapters ahead, and
// back up the story.
std::vector<Chapter> BranchingBookChapters(int count) {
    unsigned seed = 1251;
    // Unlike the generator in the tangle test, this one includes both ends: draw(2, 40) can give 2
    // as well as 40.
    auto draw = [&](int from, int to) {
        seed = seed * 1103515245u + 12345u;
        return from + static_cast<int>((seed >> 8) % static_cast<unsigned>(to - from + 1));
    };
    // Without the leading slash, so the same text serves as a choice target; ids and next links
    // put the slash in front.
    auto id = [](int i) { return "part" + std::to_string(i / 100) + "/c" + std::to_string(i); };
    std::vector<Chapter> book;
    for (int i = 0; i < count; ++i) {
        const std::string next = i + 1 < count ? "/" + id(i + 1) : "$$$END$$$";
        // The limit leaves at least two chapters ahead, so the last two chapters are plain text
        // and the way ahead has somewhere to go.
        if (i % 3 == 2 && i + 2 < count) {
            // At least i + 2, so it never repeats the choice that goes on, and held to the last
            // chapter. Since i is at least 2 here, the way back ends before i and never at the
            // chapter itself.
            const int ahead = std::min(count - 1, i + draw(2, 40));
            const int back = std::max(0, i - draw(1, 30));
            book.push_back({"/" + id(i), "",
                            "Where now?\n[[On->" + id(i + 1) + "]]\n[[Ahead->" + id(ahead) +
                                "]]\n[[Back->" + id(back) + "]]"});
        } else {
            book.push_back({"/" + id(i), next});
        }
    }
    return book;
}

// A hub: one question leading to many chapters, each on to the end.
std::vector<Chapter> HubBookChapters(int choices) {
    // Gives choices + 2 chapters, the hub first and the common end last. The text grows with each
    // room, so it is stored in the hub only after the loop.
    std::string text = "Where to?";
    std::vector<Chapter> book = {{"/hub", ""}};
    for (int i = 0; i < choices; ++i) {
        text += "\n[[Room " + std::to_string(i) + "->rooms\\r" + std::to_string(i) + "]]";
        book.push_back({"/rooms/r" + std::to_string(i), "/end"});
    }
    book[0].Choices = text;
    book.push_back({"/end", "$$$END$$$"});
    return book;
}

// The long side over the short one, so it is never below 1: 300 by 100 and 100 by 300 both give 3.
// Both sides must be above zero.
double Aspect(const StoryLayout& layout) {
    return std::max(layout.Width, layout.Height) / std::min(layout.Width, layout.Height);
}

struct ShapeCase {
    const char* Name;
    std::vector<Chapter> Chapters;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.Name; }

class Shape : public testing::TestWithParam<ShapeCase> {};

// However the book runs, the whole map fits a window at a readable
// aspect, and the layout keeps its rules.
TEST_P(Shape, WholeBookIsNearSquare) {
    const auto book = MakeBook(GetParam().Chapters);
    const StoryLayout layout = LayOutStory(*book);
    ExpectSoundLayout(*book, layout);
    EXPECT_LE(Aspect(layout), 4) << layout.Width << "x" << layout.Height;
    // The generated books name no missing chapter, so a broken one here means that an id and its
    // target, written with either slash, were not matched.
    EXPECT_TRUE(layout.BrokenFrom.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Books, Shape,
    testing::Values(ShapeCase{"OneLongChain", ChainBookChapters(2000)},
                    ShapeCase{"ChainWithAFewBranches", ChainBookChapters(500, 97)},
                    ShapeCase{"Branching", BranchingBookChapters(2000)},
                    ShapeCase{"BranchingSmall", BranchingBookChapters(60)},
                    ShapeCase{"OneQuestionWithManyChoices", HubBookChapters(150)}),
    [](const auto& info) { return std::string(info.param.Name); });

// Whether the segment passes through the inside of the box (touching its
// edge does not count): the segment clipped to the box, shrunk a little.
bool Crosses(const MapPoint& p, const MapPoint& q, const MapBox& box) {
    // The inset makes a segment along an edge miss: at the height of the box's top, the room to
    // that edge is -0.5, which is below 0.
    const double inset = 0.5;
    // The part of the segment inside the box, as fractions of the way from p to q. For a box 10
    // wide at X = 0 and a level segment at its middle from X = -10 to 30, the left edge gives 10.5
    // / 40 = 0.2625 and the right 19.5 / 40 = 0.4875, so it crosses.
    double t0 = 0, t1 = 1;
    const double dx = q.X - p.X, dy = q.Y - p.Y;
    const double edges[4][2] = {{-dx, p.X - (box.X + inset)},
                                {dx, (box.X + box.Width - inset) - p.X},
                                {-dy, p.Y - (box.Y + inset)},
                                {dy, (box.Y + box.Height - inset) - p.Y}};
    for (const auto& [d, room] : edges) {
        // A segment parallel to this edge never meets it and would divide by zero. It is either
        // outside for its whole length or not limited by this edge. A segment of no length takes
        // this way for all four edges.
        if (d == 0) {
            if (room < 0) return false;
            continue;
        }
        const double t = room / d;
        // A negative d means the segment comes in over this edge, so the latest entry counts; a
        // positive one means it goes out, and the earliest exit counts. Once entry lies after
        // exit, nothing is left inside.
        if (d < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// Compares exactly, so a route has to end on the very coordinates of the edge and not just near
// it. Corners count as on the edge.
bool OnEdge(const MapPoint& p, const MapBox& box) {
    const bool inX = p.X >= box.X && p.X <= box.X + box.Width;
    const bool inY = p.Y >= box.Y && p.Y <= box.Y + box.Height;
    return (inX && (p.Y == box.Y || p.Y == box.Y + box.Height)) ||
           (inY && (p.X == box.X || p.X == box.X + box.Width));
}

// A link leaves its box's edge, reaches the other's, and is never drawn
// under a third box.
void ExpectClearRoutes(const StoryLayout& layout) {
    const std::vector<std::vector<MapPoint>> routes = LinkRoutes(layout);
    // routes[k] belongs to Links[k], so the sizes must agree before the loop pairs them up.
    ASSERT_EQ(routes.size(), layout.Links.size());
    for (size_t k = 0; k < routes.size(); ++k) {
        const MapLink& link = layout.Links[k];
        const std::vector<MapPoint>& route = routes[k];
        ASSERT_GE(route.size(), 2u);
        EXPECT_TRUE(OnEdge(route.front(), layout.Boxes[link.From - 1])) << k;
        EXPECT_TRUE(OnEdge(route.back(), layout.Boxes[link.To - 1])) << k;
        for (size_t s = 0; s + 1 < route.size(); ++s)
            for (const MapBox& box : layout.Boxes) {
                // The two ends are left out because a route may touch or run along its own boxes;
                // for a chapter leading to itself that is one box.
                if (box.Chapter == link.From || box.Chapter == link.To) continue;
                EXPECT_FALSE(Crosses(route[s], route[s + 1], box))
                    << "link " << link.From << "->" << link.To << " under chapter " << box.Chapter;
            }
        // Checking the corner points is enough: a straight piece between two points inside the map
        // can't leave it.
        for (const MapPoint& point : route) {
            EXPECT_GE(point.X, 0);
            EXPECT_GE(point.Y, 0);
            EXPECT_LE(point.X, layout.Width);
            EXPECT_LE(point.Y, layout.Height);
        }
    }
}

class Routes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Routes, NoLinkRunsUnderAnotherBox) {
    const auto book = MakeBook(GetParam().Chapters);
    ExpectClearRoutes(LayOutStory(*book));
}

TEST(Routes, TheExampleBook) {
    const auto book = test::LoadedBook(test::ReadBytes(XQ_EXAMPLE_BOOK));
    // ExpectSoundLayout returns early for a book without chapters, so a book that came out empty
    // has to fail here.
    ASSERT_GT(book->TagCount, 3);
    const StoryLayout layout = LayOutStory(*book);
    ExpectSoundLayout(*book, layout);
    ExpectClearRoutes(layout);
    const std::vector<FolderRegion> regions = FolderRegions(*book, layout);
    // Asserted before regions[0] is read. Only the folder road has more than one chapter in it;
    // the other chapters make no region.
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].Folder, "road");
    EXPECT_EQ(regions[0].Chapters, 3);
}

// The example book's shape: a fork into a folder and back together.
const std::vector<Chapter> ExampleShaped = {
    {"/start", "/road/fork"},
    {"/road/fork", "", "Which way?\n[[By the river->road\\river]]\n[[Over the hills->road\\hills]]"},
    {"/road/river", "/end"},
    {"/road/hills", "", "[[Rest->end]] [[Back->road\\fork]] [[Again->road\\hills]]"},
    {"/end", "$$$END$$$"}};

// Smaller books than those for Shape, as each piece of a route is held against each box.
// ExampleShaped brings a choice that leads back up and one that leads to its own chapter.
INSTANTIATE_TEST_SUITE_P(
    Books, Routes,
    testing::Values(ShapeCase{"ExampleShaped", ExampleShaped},
                    ShapeCase{"Branching", BranchingBookChapters(400)},
                    ShapeCase{"ChainWithAFewBranches", ChainBookChapters(300, 47)},
                    ShapeCase{"OneQuestionWithManyChoices", HubBookChapters(40)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Layout, ChoicesKnowTheirPlaceAmongTheChoiceLinks) {
    // The missing target has no link; the others keep their places.
    const auto book =
        MakeBook({{"/q", "", "[[A->a]] [[Lost->ghost]] [[B->b]]"}, {"/a", "$$$END$$$"}, {"/b", "/a"}});
    const StoryLayout layout = LayOutStory(*book);
    // The links are /q to /a, /q to /b and /b to /a. The lost choice has place 1 in the text,
    // which is why B is numbered 2 and not 1.
    ASSERT_EQ(layout.Links.size(), 3u);
    EXPECT_EQ(layout.Links[0].Choice, 0);
    EXPECT_EQ(layout.Links[1].Choice, 2);
    EXPECT_EQ(layout.Links[2].Choice, -1);  // a next link
}

TEST(Layout, ShortRunsStayInAColumn) {
    // One chapter short of a fold. If MapFoldFrom were 8, this would make 7 chapters, c0 to c6,
    // with c6 the ending on layer 6.
    std::vector<Chapter> chain;
    for (int i = 0; i < MapFoldFrom - 1; ++i)
        chain.push_back({"/c" + std::to_string(i),
                         i + 2 < MapFoldFrom ? "/c" + std::to_string(i + 1) : "$$$END$$$"});
    const StoryLayout layout = LayOutStory(*MakeBook(chain));
    EXPECT_TRUE(layout.Folds.empty());
    EXPECT_EQ(layout.Boxes.back().Layer, MapFoldFrom - 2);
}

TEST(Layout, FolderRegionsCoverTheirChapters) {
    const auto book = MakeBook(BranchingBookChapters(450));
    // And a folder of one chapter, and chapters in no folder.
    book->Tags[1].Id = "/alone/start";
    // The ids change after the links were written, so links to the old ids now lead nowhere. Each
    // chapter keeps a box, reached or not, and the regions must cover it all the same.
    book->Tags[2].Id = "/top";
    const StoryLayout layout = LayOutStory(*book);
    const std::vector<FolderRegion> regions = FolderRegions(*book, layout);
    std::vector<std::string> names;
    for (const FolderRegion& region : regions) names.push_back(region.Folder);
    // Folder alone has one chapter and /top lies in no folder, so neither has a region. The
    // regions are also expected in this order.
    EXPECT_EQ(names, (std::vector<std::string>{"part0", "part1", "part2", "part3", "part4"}));
    int covered = 0;
    for (const FolderRegion& region : regions) {
        for (const MapBox& box : layout.Boxes) {
            const std::string& id = book->Tags[box.Chapter].Id;
            // A match at position 0 means that the id starts with the folder. The slash after the
            // name keeps a folder from matching a longer one that begins alike.
            if (id.rfind("/" + region.Folder + "/", 0) != 0) continue;
            ++covered;
            EXPECT_GE(box.X, region.X + MapRegionPad) << id;
            // The top side needs room for the folder's label as well as the padding; the other
            // three sides need the padding only.
            EXPECT_GE(box.Y, region.Y + MapRegionPad + MapRegionLabel) << id;
            EXPECT_LE(box.X + box.Width, region.X + region.Width - MapRegionPad) << id;
            EXPECT_LE(box.Y + box.Height, region.Y + region.Height - MapRegionPad) << id;
        }
        EXPECT_GE(region.Chapters, 2);
    }
    // 450 chapters less the two renamed ones: 98 in part0, 100 in each of the next three and 50 in
    // part4. The region names are distinct, so no chapter is counted twice.
    EXPECT_EQ(covered, 448);
}

// A graph brought up to date after an edit is the graph built afresh:
// unchanged chapters keep their links only while every id stays put.
TEST(StoryGraphRefresh, MatchesAFreshGraphAfterEachEdit) {
    const std::vector<Chapter> base = {{"/q", "", "[[b]] [[c]]"},
                                       {"/b", "/c"},
                                       {"/c", "/d"},
                                       {"/d", "$$$END$$$"}};
    // Hides the fixture of the same name inside this test only. Apply changes a copy of the base
    // chapters, so the edits do not build on one another.
    struct Edit {
        const char* Name;
        std::function<void(std::vector<Chapter>&)> Apply;
    };
    const std::vector<Edit> edits = {
        {"Nothing", [](std::vector<Chapter>&) {}},
        {"ChoiceAdded", [](std::vector<Chapter>& c) { c[0].Choices += " [[Go->d]]"; }},
        {"TextBecomesQuestion",
         [](std::vector<Chapter>& c) {
             // The chapter keeps its Next, but as a question with choices it plays these instead,
             // one of them straight to the end.
             c[1].Choices = "[[q]] [[$$$END$$$]]";
             c[1].Type = Kind::Question;
         }},
        {"NextToTheEnd", [](std::vector<Chapter>& c) { c[2].Next = "$$$END$$$"; }},
        {"NextToNoChapter", [](std::vector<Chapter>& c) { c[2].Next = "/nowhere"; }},
        // /b's next and /q's choice are unchanged but lead nowhere now.
        {"TargetRenamed", [](std::vector<Chapter>& c) { c[2].Id = "/c2"; }},
        {"ChapterAdded", [](std::vector<Chapter>& c) { c.push_back({"/e", "/q"}); }},
        {"ChaptersSwapped", [](std::vector<Chapter>& c) { std::swap(c[1], c[2]); }},
    };
    for (const Edit& edit : edits) {
        // Adds the name of the edit to each failure in this round. A failed ASSERT ends the whole
        // test, so the edits after it are not tried.
        SCOPED_TRACE(edit.Name);
        const std::unique_ptr<TBook> before = MakeBook(base);
        std::vector<Chapter> changed = base;
        edit.Apply(changed);
        const std::unique_ptr<TBook> after = MakeBook(changed);
        // Entry 0 is copied along, giving 5 entries for 4 chapters, so the copy is indexed by
        // chapter number just as the book is.
        const std::vector<TMyTag> beforeTags(before->Tags.begin(),
                                             before->Tags.begin() + before->TagCount + 1);
        const StoryGraph refreshed =
            RefreshStoryGraph(BuildStoryGraph(*before), beforeTags, *after);
        const StoryGraph fresh = BuildStoryGraph(*after);
        // IndexOf is what catches chapters that only moved: after the swap /c is chapter 2 and /b
        // is 3, so links kept by number would point at the wrong one.
        EXPECT_EQ(refreshed.IndexOf, fresh.IndexOf);
        EXPECT_EQ(refreshed.Next, fresh.Next);
        EXPECT_EQ(refreshed.Ending, fresh.Ending);
        EXPECT_EQ(refreshed.PlaysChoices, fresh.PlaysChoices);
        ASSERT_EQ(refreshed.Links.size(), fresh.Links.size());
        // Starts at 1 because entry 0 belongs to no chapter. The lengths are asserted before the
        // targets are compared one by one.
        for (size_t i = 1; i < fresh.Links.size(); ++i) {
            ASSERT_EQ(refreshed.Links[i].Links.size(), fresh.Links[i].Links.size()) << i;
            for (size_t k = 0; k < fresh.Links[i].Links.size(); ++k)
                EXPECT_EQ(refreshed.Links[i].Links[k].Target, fresh.Links[i].Links[k].Target);
        }
    }
}

}  // namespace
}  // namespace xq
