// Links made by pointing from one chapter to another: a question's new
// choice, a text chapter's next, a new chapter with the link to it; each
// as the saved file keeps it, the story graph follows, and one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "BookSupport.h"
#include "TestSupport.h"
#include "check/StoryGraph.h"
#include "edit/EditHistory.h"
#include "edit/LinkEdits.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

using Rows = std::vector<std::string>;

// The fork's text holds a smiley Windows-1251 lacks and ends with a line
// break; "end\x" is written with a backslash; "side" has no text at all.
const char* const kBook =
    "<book>\n"
    "<project name=\"Book\" dir=\"out\" splashdir=\"\" bgmusic=\"\"/>\n"
    "<chapter id=\"start\" type=\"None\" splash=\"\" next=\"road\\fork\">Begin</chapter>\n"
    "<chapter id=\"road\\fork\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">\n"
    "Where? &#x263A;\n[[Left->start]]\n</chapter>\n"
    "<chapter id=\"end\\x\" type=\"None\" splash=\"\" next=\"$$$END$$$\">Fin</chapter>\n"
    "<chapter id=\"side\" type=\"Question\" splash=\"\" next=\"$$$END$$$\"></chapter>\n"
    "</book>\n";

// Gives one line for each chapter, read from index 1 because the table counts from there: id, Q or
// T, next, then the text after a colon. The fields are held in Windows-1251 and turned to UTF-8
// here so that they compare with the literals below.
Rows RowsOf(const TBook& book) {
    Rows rows;
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        rows.push_back(
            Cp1251ToUtf8(tag.Id + (tag.IsQuestion ? " Q " : " T ") + tag.Next + " :" + tag.Text));
    }
    return rows;
}

// The table now; a save and a load must give the same.
Rows Checked(const TBook& book) {
    // The rows are returned even when the reloaded book differs, so a mismatch is recorded here
    // and the caller still compares the live table with what it expects.
    Rows live = RowsOf(book);
    EXPECT_EQ(RowsOf(*test::Reloaded(book)), live) << "the table and the document differ";
    return live;
}

// Builds the graph anew on each call, so it shows the edit just made. Both arguments are table
// indexes and go into Next without an offset.
bool GraphLeads(const TBook& book, int from, int to) {
    const StoryGraph graph = BuildStoryGraph(book);
    const std::vector<int>& next = graph.Next[size_t(from)];
    return std::find(next.begin(), next.end(), to) != next.end();
}

std::unique_ptr<TBook> Book() { return test::LoadedBook(test::Cp1251Xml(kBook)); }

TEST(LinkEdits, LinksAsTheFileKeepsThemWithUndoAndRedo) {
    struct Case {
        const char* name;
        int from, to;
        Rows after;
    };
    // Row 0 is chapter 1. The smiley shows as "?", and the end marker differs by type: bare in a
    // text chapter, with a slash in front in a question.
    const Rows before = {
        "/start T /road/fork :Begin",
        "/road/fork Q /$$$END$$$ :Where? ?\n[[Left->start]]\n",
        "/end/x T $$$END$$$ :Fin",
        "/side Q /$$$END$$$ :",
    };
    // from and to count from 1 while before[] counts from 0, so from 2 changes before[1]. Where
    // the text already ends in a line break, the choice follows with no second break, and it names
    // the target as the file writes it, end\x, not the table's /end/x. A text chapter has its next
    // replaced instead and its text stays.
    const Case cases[] = {
        {"a question's text ending in a line break, target written with \\",
         2,
         3,
         {before[0], "/road/fork Q /$$$END$$$ :Where? ?\n[[Left->start]]\n[[end\\x]]", before[2],
          before[3]}},
        {"a question without text",
         4,
         1,
         {before[0], before[1], before[2], "/side Q /$$$END$$$ :[[start]]"}},
        {"a question to itself",
         4,
         4,
         {before[0], before[1], before[2], "/side Q /$$$END$$$ :[[side]]"}},
        {"a text chapter at the end",
         3,
         4,
         {before[0], before[1], "/end/x T /side :Fin", before[3]}},
        {"a text chapter leading elsewhere",
         1,
         3,
         {"/start T /end/x :Begin", before[1], before[2], before[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto book = Book();
        ASSERT_EQ(Checked(*book), before);
        UndoHistory history;
        ChapterOpResult linked = AddChoiceLink(*book, c.from, c.to);
        ASSERT_TRUE(linked.Done()) << linked.Refusal;
        EXPECT_EQ(linked.Index, c.from);
        EXPECT_EQ(Checked(*book), c.after);
        EXPECT_TRUE(GraphLeads(*book, c.from, c.to));
        // The change is already in the table when its edit is handed over, so one Undo must take
        // back what AddChoiceLink did. Undo returns the chapter the link starts from.
        history.Do(std::move(linked.Edit));
        EXPECT_EQ(history.Undo(*book), c.from);
        EXPECT_EQ(Checked(*book), before);
        history.Redo(*book);
        EXPECT_EQ(Checked(*book), c.after);
    }
}

TEST(LinkEdits, TheTextKeepsWhatTheTableCannotHold) {
    auto book = Book();
    ASSERT_TRUE(AddChoiceLink(*book, 2, 3).Done());
    auto saved = test::Reloaded(*book);
    // Reads the document node, not the table, where the smiley is already a "?". Writing the
    // table's text back into the node would lose the smiley and the line break at the start.
    EXPECT_EQ(saved->XMLDocument1.GetTextUtf8(saved->Tags[2].Node),
              "\nWhere? ☺\n[[Left->start]]\n[[end\\x]]");
}

TEST(LinkEdits, Refusals) {
    auto book = Book();
    const Rows before = RowsOf(*book);
    // 1 to 2 is a link the book already has; 0 and 5 lie just outside the table's 1 to 4.
    for (auto [from, to] : {std::pair{1, 2}, {0, 1}, {1, 5}, {5, 1}}) {
        ChapterOpResult result = AddChoiceLink(*book, from, to);
        EXPECT_FALSE(result.Done()) << from << " -> " << to;
        EXPECT_EQ(result.Edit, nullptr);
    }
    EXPECT_EQ(AddChoiceLink(*book, 1, 2).Refusal, "Chapter /start already leads to /road/fork!");
    EXPECT_EQ(RowsOf(*book), before);
}

TEST(LinkEdits, ReplacingANextIsAskedFirst) {
    auto book = Book();
    EXPECT_TRUE(LinkReplacesNext(*book, 1));
    EXPECT_FALSE(LinkReplacesNext(*book, 2));  // a question gets a choice
    EXPECT_FALSE(LinkReplacesNext(*book, 3));  // it ends the book
    EXPECT_EQ(ReplaceNextQuestion(*book, 1, "/side"),
              "Chapter /start already leads to /road/fork. Lead to /side instead?");
}

TEST(LinkEdits, NewLinkedChapterIsOneUndoStep) {
    for (bool question : {false, true}) {
        SCOPED_TRACE(question ? "from a question" : "from a text chapter");
        auto book = Book();
        const int from = question ? 2 : 3;
        const Rows before = Checked(*book);
        // Taken as bytes, so that the undo below is held to the whole document and not just to the
        // fields RowsOf shows.
        const std::string saved = book->XMLDocument1.SaveToMemory();
        EditSession session;
        ChapterOpResult made = AddChapterLinkedFrom(*book, from, "cave/deep", true);
        ASSERT_TRUE(made.Done()) << made.Refusal;
        // The new chapter goes right after its source, and those behind it move up by one: from 2,
        // it becomes 3 and /end/x becomes 4.
        EXPECT_EQ(made.Index, from + 1);
        EXPECT_EQ(book->TagCount, 5);
        EXPECT_EQ(book->Tags[from + 1].Id, "/cave/deep");
        EXPECT_TRUE(GraphLeads(*book, from, from + 1));
        const Rows after = Checked(*book);
        session.Record(std::move(made.Edit));
        session.Undo(*book);
        EXPECT_EQ(Checked(*book), before);
        EXPECT_EQ(book->XMLDocument1.SaveToMemory(), saved);
        // Nothing is left after one Undo, so the chapter and the link to it went in as a single
        // step.
        EXPECT_FALSE(session.CanUndo());
        session.Redo(*book);
        EXPECT_EQ(Checked(*book), after);
    }
}

TEST(LinkEdits, NewLinkedChapterRefusedChangesNothing) {
    auto book = Book();
    const std::string saved = book->XMLDocument1.SaveToMemory();
    // An id the book has, and a chapter the book lacks.
    ChapterOpResult taken = AddChapterLinkedFrom(*book, 1, "side", false);
    EXPECT_FALSE(taken.Done());
    // Index 9 is past the four chapters. The checks below cover both calls: no chapter may be left
    // behind when the link to it cannot be made.
    EXPECT_FALSE(AddChapterLinkedFrom(*book, 9, "new", false).Done());
    EXPECT_EQ(book->TagCount, 4);
    EXPECT_EQ(book->XMLDocument1.SaveToMemory(), saved);
}

}  // namespace
}  // namespace xq
