/*
 * Runs the editor's commands on chapters against a loaded book and checks the outcome in two
 * places: the table of chapters in memory and the XML document that a save writes. A command that
 * succeeds changes the book at once and returns the chapter's place and an edit that can take the
 * change back; a refused one returns only a reason. The edit is then handed to UndoHistory or
 * EditSession, which step back and forth on the same book. Undo is compared on saved bytes as well
 * as on rows, so the XML comment, the spacing and characters the table cannot hold count too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "BookSupport.h"
#include "TestSupport.h"
#include "edit/ChapterApply.h"
#include "edit/ChapterOps.h"
#include "platform/Encoding.h"
#include "project/Loader.h"

namespace xq {
namespace {

using test::Cp1251Xml;
using Rows = std::vector<std::string>;

// Chapter 2 holds a character Windows-1251 has no form for (a smiley); its links
// name chapter 3 with both separators and with blanks around the target.
const char* const kBook =
    "<book>\n"
    "<project name=\"Book\" dir=\"out\" splashdir=\"pics\" bgmusic=\"\"/>\n"
    "<chapter id=\"start\" type=\"None\" splash=\"a.png\" next=\"road\\fork\">Begin</chapter>\n"
    "<!-- the fork -->\n"
    "<chapter id=\"road\\fork\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">Where? &#x263A;\n"
    "[[Left->end\\x]] [[ Right -> end/x ]]\n"
    "[[end\\x]] [[Back->start]]</chapter>\n"
    "<chapter id=\"end\\x\" type=\"None\" splash=\"\" next=\"$$$END$$$\">Fin</chapter>\n"
    "<chapter id=\"side\" type=\"None\" splash=\"b\\c.png\" next=\"end/x\">Side</chapter>\n"
    "</book>\n";

// The rows show how loading changes the fields: ids, nexts and pictures get a "/" in front and "\"
// becomes "/", while the text keeps the links as typed. The end marker loses its "/" in a text
// chapter only; a question keeps "/$$$END$$$". A chapter without a picture has "/".
const Rows kBookRows = {
    "/start T /road/fork /a.png :Begin",
    "/road/fork Q /$$$END$$$ / :Where? ?\n[[Left->end\\x]] [[ Right -> end/x ]]\n"
    "[[end\\x]] [[Back->start]]",
    "/end/x T $$$END$$$ / :Fin",
    "/side T /end/x /b/c.png :Side",
};

// The table as rows "id type next splash :text" (UTF-8; the smiley is "?"
// there, as loading gives it).
Rows RowsOf(const TBook& book) {
    Rows rows;
    // Tags is counted from 1, the returned rows from 0: chapter i is row i - 1.
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        rows.push_back(Cp1251ToUtf8(tag.Id + (tag.IsQuestion ? " Q " : " T ") + tag.Next + " " +
                                    tag.Splash + " :" + tag.Text));
    }
    return rows;
}

// What the author sees now, and what a save would keep: both must agree.
Rows Checked(const TBook& book) {
    Rows live = RowsOf(book);
    // A command has to change the table and the document alike. Reloading the saved bytes builds a
    // second table from the document alone, so a change made to only one of the two shows up here.
    EXPECT_EQ(RowsOf(*test::Reloaded(book)), live) << "the table and the document differ";
    return live;
}

// Characters without a Windows-1251 form are "?" in the table, so they
// are looked for in the document itself.
bool DocumentKeepsSmiley(const TBook& book) {
    auto saved = test::Reloaded(book);
    // All chapters are searched because a command may have moved the one with the smiley to
    // another place.
    for (int i = 1; i <= saved->TagCount; ++i)
        if (saved->XMLDocument1.GetTextUtf8(saved->Tags[i].Node).find("☺") != std::string::npos)
            return true;
    return false;
}

// One command and what it must leave behind: `selected` is the place, counted from 1, that the
// result names for the editor to select, and `after` is the whole table in the form of RowsOf.
struct OpCase {
    const char* name;
    std::function<ChapterOpResult(TBook&)> op;
    int selected;
    Rows after;
};

TEST(ChapterOps, EachCommandThroughTheSavedFileWithUndoAndRedo) {
    const Rows& b = kBookRows;
    // In AddChapter the number is the chapter to insert after, and 0 means at the end of the book:
    // 1 puts the new chapter at place 2. In MoveChapter the last number is the distance, so 4 with
    // -3 lands at 4 - 3 = 1. After a removal the selection stays at the same place, or goes to the
    // new last chapter when the last one was removed: 4 gives 3.
    const OpCase cases[] = {
        {"new text chapter at the end",
         [](TBook& book) { return AddChapter(book, 0, "tail", false); },
         5,
         {b[0], b[1], b[2], b[3], "/tail T $$$END$$$ / :"}},
        {"new question after the first, typed with \\",
         [](TBook& book) { return AddChapter(book, 1, "new\\one", true); },
         2,
         {b[0], "/new/one Q /$$$END$$$ / :", b[1], b[2], b[3]}},
        {"new chapter after the last",
         [](TBook& book) { return AddChapter(book, 4, "/z", false); },
         5,
         {b[0], b[1], b[2], b[3], "/z T $$$END$$$ / :"}},
        {"duplicate keeps type, next, picture and text",
         [](TBook& book) { return DuplicateChapter(book, 2, "road/fork2"); },
         3,
         {b[0], b[1],
          "/road/fork2 Q /$$$END$$$ / :Where? ?\n[[Left->end\\x]] [[ Right -> end/x ]]\n"
          "[[end\\x]] [[Back->start]]",
          b[2], b[3]}},
        {"remove the first chapter",
         [](TBook& book) { return RemoveChapter(book, 1); },
         1,
         {b[1], b[2], b[3]}},
        {"remove the last chapter",
         [](TBook& book) { return RemoveChapter(book, 4); },
         3,
         {b[0], b[1], b[2]}},
        {"move down",
         [](TBook& book) { return MoveChapter(book, 1, 1); },
         2,
         {b[1], b[0], b[2], b[3]}},
        {"move the last up to where the book starts",
         [](TBook& book) { return MoveChapter(book, 4, -3); },
         1,
         {b[3], b[0], b[1], b[2]}},
        {"rename typed with /: each reference keeps its separator",
         [](TBook& book) { return RenameChapter(book, 3, "fin/y"); },
         3,
         {b[0],
          "/road/fork Q /$$$END$$$ / :Where? ?\n[[Left->fin\\y]] [[ Right -> fin/y ]]\n"
          "[[fin\\y]] [[Back->start]]",
          "/fin/y T $$$END$$$ / :Fin", "/side T /fin/y /b/c.png :Side"}},
        {"rename typed with \\ and a leading /",
         [](TBook& book) { return RenameChapter(book, 3, "/fin\\y"); },
         3,
         {b[0],
          "/road/fork Q /$$$END$$$ / :Where? ?\n[[Left->fin\\y]] [[ Right -> fin/y ]]\n"
          "[[fin\\y]] [[Back->start]]",
          "/fin/y T $$$END$$$ / :Fin", "/side T /fin/y /b/c.png :Side"}},
        {"rename the first chapter: a next and a link",
         [](TBook& book) { return RenameChapter(book, 1, "begin"); },
         1,
         {"/begin T /road/fork /a.png :Begin",
          "/road/fork Q /$$$END$$$ / :Where? ?\n[[Left->end\\x]] [[ Right -> end/x ]]\n"
          "[[end\\x]] [[Back->begin]]",
          b[2], b[3]}},
        {"the editor's Apply: every field of a chapter",
         [](TBook& book) {
             // The fields come as the editor holds them: id, picture, next, type caption, text.
             // The text has CR LF line ends, which are stored as plain LF.
             return ApplyChapterEdit(book, 4,
                                     {"/side", "/pics/c.png", "/start", QuestionCaption(),
                                      Utf8ToCp1251("Новый\r\nтекст\r\n")});
         },
         4,
         {b[0], b[1], b[2], "/side Q /start /pics/c.png :Новый\nтекст\n"}},
        {"rename a chapter nothing links to",
         [](TBook& book) { return RenameChapter(book, 4, "other"); },
         4,
         {b[0], b[1], b[2], "/other T /end/x /b/c.png :Side"}},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto book = test::LoadedBook(Cp1251Xml(kBook));
        // If loading already gave other rows, the failures after the command would mislead, so the
        // case stops here.
        ASSERT_EQ(Checked(*book), kBookRows);
        const std::string savedBefore = book->XMLDocument1.SaveToMemory();

        ChapterOpResult result = c.op(*book);
        // Stops before the edit is used, since a refused command has none.
        ASSERT_TRUE(result.Done()) << result.Refusal;
        EXPECT_EQ(result.Index, c.selected);
        EXPECT_EQ(Checked(*book), c.after);
        // No case removes the chapter with the smiley, so it must survive each of them. A command
        // that wrote the text back from the table would put "?" in its place; rename is the
        // critical one, as it rewrites links inside that very text.
        EXPECT_TRUE(DocumentKeepsSmiley(*book));
        const std::string savedAfter = book->XMLDocument1.SaveToMemory();

        UndoHistory history;
        // The command has already changed the book, and Do is given no book: it only takes over
        // the edit. From here on result.Edit is moved from.
        history.Do(std::move(result.Edit));
        ASSERT_TRUE(history.CanUndo());
        history.Undo(*book);
        EXPECT_EQ(Checked(*book), kBookRows);
        // Equal rows are not enough: the XML comment and the blanks between chapters are seen only
        // in the bytes.
        EXPECT_EQ(book->XMLDocument1.SaveToMemory(), savedBefore);
        EXPECT_FALSE(history.CanUndo());
        ASSERT_TRUE(history.CanRedo());
        history.Redo(*book);
        EXPECT_EQ(Checked(*book), c.after);
        // Redo must give the same document as the first run, byte for byte, not just one that
        // loads alike.
        EXPECT_EQ(book->XMLDocument1.SaveToMemory(), savedAfter);
    }
}

TEST(ChapterOps, RenameWritesEachReferenceInItsAuthorsForm) {
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    ASSERT_TRUE(RenameChapter(*book, 3, "fin\\y").Done());
    auto saved = test::Reloaded(*book);
    // Reads the attribute as it stands in the file. The table would hide the difference, since it
    // turns both separators into "/". A missing attribute reads as "?", which equals none of the
    // expected values.
    auto attribute = [&](int index, const char* name) {
        return TXMLDocument::GetAttribute(saved->Tags[index].Node, name).value_or("?");
    };
    EXPECT_EQ(attribute(3, "id"), "fin/y");         // in the book's one form of an id
    EXPECT_EQ(attribute(4, "next"), "fin/y");       // written with "/" before
    EXPECT_EQ(attribute(1, "next"), "road\\fork");  // untouched
}

// An id with a character Windows-1251 has no form for is one the packager
// refuses; renaming it is the way out, and the links to it follow while
// the rest of their text keeps every character.
TEST(ChapterOps, RenameMendsAnIdWithALostCharacter) {
    // The smiley is written as a character reference, so the source passes through Windows-1251
    // unharmed and the document holds the real character.
    auto book = test::LoadedBook(Cp1251Xml(
        "<book><project name=\"B\" dir=\"o\" splashdir=\"p\" bgmusic=\"\"/>"
        "<chapter id=\"a&#x263A;b\" type=\"None\" splash=\"\" next=\"$$$END$$$\">A</chapter>"
        "<chapter id=\"q\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">"
        "[[Go &#x263A;->a&#x263A;b]]</chapter></book>"));
    // The table has "?" for the smiley, and this is the id the rename has to match the link
    // against.
    ASSERT_EQ(book->Tags[1].Id, "/a?b");
    ChapterOpResult result = RenameChapter(*book, 1, "ab");
    ASSERT_TRUE(result.Done()) << result.Refusal;
    auto saved = test::Reloaded(*book);
    EXPECT_EQ(saved->Tags[1].Id, "/ab");
    // Only the target after "->" is replaced; the smiley in the caption shows that the rest of the
    // text was not taken from the table.
    EXPECT_EQ(saved->XMLDocument1.GetTextUtf8(saved->Tags[2].Node), "[[Go ☺->ab]]");
    // The old target cannot be rebuilt from the table, where it is "a?b"; the undo has to bring
    // back the smiley in the document itself.
    result.Edit->Undo(*book);
    auto undone = test::Reloaded(*book);
    EXPECT_EQ(undone->Tags[1].Id, "/a?b");
    EXPECT_EQ(undone->XMLDocument1.GetTextUtf8(undone->Tags[2].Node), "[[Go ☺->a☺b]]");
}

TEST(ChapterOps, RefusalsChangeNothing) {
    // The set in braces names the reader's own files, which share the package with the chapters.
    // Several ids clash as file against folder: "road" would be a file while /road/fork needs a
    // folder of that name, "b" does the same to the picture b/c.png, and "start/x" would turn the
    // file of /start into a folder.
    const std::pair<const char*, std::function<ChapterOpResult(TBook&)>> cases[] = {
        {"new: an id that exists", [](TBook& b) { return AddChapter(b, 0, "start", false); }},
        {"new: the same id with the other separator",
         [](TBook& b) { return AddChapter(b, 0, "road/fork", false); }},
        {"new: leads outside", [](TBook& b) { return AddChapter(b, 0, "a/../b", false); }},
        {"new: a lost character", [](TBook& b) { return AddChapter(b, 0, "what?", false); }},
        {"new: a control character", [](TBook& b) { return AddChapter(b, 0, "a\tb", false); }},
        {"new: the package's index", [](TBook& b) { return AddChapter(b, 0, "book.txt", false); }},
        {"new: the package's own name",
         [](TBook& b) { return AddChapter(b, 0, "Book.jar", false); }},
        {"new: under META-INF", [](TBook& b) { return AddChapter(b, 0, "META-INF/x", false); }},
        {"new: no name", [](TBook& b) { return AddChapter(b, 0, "", false); }},
        {"new: a chapter's folder", [](TBook& b) { return AddChapter(b, 0, "road", false); }},
        {"new: inside a chapter's file",
         [](TBook& b) { return AddChapter(b, 0, "start/x", false); }},
        {"new: a picture's name", [](TBook& b) { return AddChapter(b, 0, "a.png", false); }},
        {"new: a picture's folder", [](TBook& b) { return AddChapter(b, 0, "b", false); }},
        {"new: a file of the reader",
         [](TBook& b) { return AddChapter(b, 0, "icon.png", false, {"icon.png"}); }},
        {"duplicate: the reader's folder",
         [](TBook& b) { return DuplicateChapter(b, 1, "hello", {"hello/Book.class"}); }},
        {"rename: into the reader's classes",
         [](TBook& b) { return RenameChapter(b, 4, "hello/Book.class", {"hello/Book.class"}); }},
        {"rename: over another chapter's folder",
         [](TBook& b) { return RenameChapter(b, 4, "end", {}); }},
        {"new: a folder", [](TBook& b) { return AddChapter(b, 0, "dir/", false); }},
        {"new: after no chapter", [](TBook& b) { return AddChapter(b, 5, "x", false); }},
        {"new: before the first", [](TBook& b) { return AddChapter(b, -1, "x", false); }},
        {"duplicate: an id that exists", [](TBook& b) { return DuplicateChapter(b, 1, "side"); }},
        {"duplicate: no chapter", [](TBook& b) { return DuplicateChapter(b, 0, "x"); }},
        {"remove: no chapter", [](TBook& b) { return RemoveChapter(b, 5); }},
        {"move: the first up", [](TBook& b) { return MoveChapter(b, 1, -1); }},
        {"move: the last down", [](TBook& b) { return MoveChapter(b, 4, 1); }},
        {"move: past the end", [](TBook& b) { return MoveChapter(b, 2, 3); }},
        {"move: nowhere", [](TBook& b) { return MoveChapter(b, 2, 0); }},
        {"move: no chapter", [](TBook& b) { return MoveChapter(b, 9, -1); }},
        {"rename: an id that exists", [](TBook& b) { return RenameChapter(b, 1, "side"); }},
        {"rename: its own id", [](TBook& b) { return RenameChapter(b, 1, "/start"); }},
        {"rename: refused by the packager", [](TBook& b) { return RenameChapter(b, 3, "../up"); }},
        {"rename: no chapter", [](TBook& b) { return RenameChapter(b, 0, "x"); }},
    };
    for (const auto& [name, op] : cases) {
        SCOPED_TRACE(name);
        // Each case gets a new book, so a refusal that did change something cannot affect the next
        // case.
        auto book = test::LoadedBook(Cp1251Xml(kBook));
        const std::string saved = book->XMLDocument1.SaveToMemory();
        ChapterOpResult result = op(*book);
        EXPECT_FALSE(result.Done());
        EXPECT_FALSE(result.Refusal.empty());
        // Without an edit there is nothing a caller could put into the undo history for a command
        // that did not happen.
        EXPECT_EQ(result.Edit, nullptr);
        EXPECT_EQ(RowsOf(*book), kBookRows);
        // The rows alone would miss a command that touched the document before it refused.
        EXPECT_EQ(book->XMLDocument1.SaveToMemory(), saved);
    }
}

TEST(ChapterOps, RefusalTextsSayWhy) {
    // One book serves all the checks because refusals leave it as it was; only the last command
    // succeeds.
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    EXPECT_NE(AddChapter(*book, 0, "start", false).Refusal.find("exists"), std::string::npos);
    EXPECT_NE(RenameChapter(*book, 1, "side").Refusal.find("exists"), std::string::npos);
    EXPECT_NE(AddChapter(*book, 0, "a/../b", false).Refusal.find("outside"), std::string::npos);
    EXPECT_EQ(AddChapter(*book, 0, "road", false).Refusal,
              "A file of the package would also be a folder (id='/road/fork', id='/road')");
    EXPECT_EQ(AddChapter(*book, 0, "icon.png", false, {"icon.png"}).Refusal,
              "Two files of the package have the same name (the reader's icon.png, "
              "id='/icon.png')");
    // A chapter's own file goes with its old id: "end/x" may become "end".
    EXPECT_TRUE(RenameChapter(*book, 3, "end").Done());
}

TEST(ChapterOps, ReferencesToListsNextsAndChoiceLinks) {
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    // Chapter 2 links to chapter 3 three times, in differing spellings, and is still listed once.
    // Nothing leads to chapter 4, and 0 is no chapter; both give an empty list.
    const std::pair<int, std::vector<int>> cases[] = {
        {1, {2}},     // a choice link
        {2, {1}},     // a next
        {3, {2, 4}},  // links and a next, each chapter once
        {4, {}},     {0, {}},
    };
    for (const auto& [index, from] : cases) EXPECT_EQ(ReferencesTo(*book, index), from) << index;
}

TEST(ChapterOps, NewChapterIdsFollowTheSeparatorsAndCopyIdsAreFree) {
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    EXPECT_EQ(CopyIdFor(*book, 1), "/start_copy");
    // The copy takes the first free id, so the next question for the same chapter has to move on
    // to "_copy2".
    ASSERT_TRUE(DuplicateChapter(*book, 1, CopyIdFor(*book, 1)).Done());
    EXPECT_EQ(CopyIdFor(*book, 1), "/start_copy2");
    // The copy stands right after its original, at place 2, which is row 1 here.
    EXPECT_EQ(Checked(*book)[1], "/start_copy T /road/fork /a.png :Begin");
}

// Builds a book of the given size with ids c1, c2 and so on. The same number gives the same bytes,
// so a second load can serve as the expected state.
std::string BookOf(int chapters) {
    std::string xml = "<book><project name=\"Big\" dir=\"o\" splashdir=\"p\" bgmusic=\"\"/>";
    for (int i = 1; i <= chapters; ++i)
        xml += "<chapter id=\"c" + std::to_string(i) +
               "\" type=\"None\" splash=\"\" next=\"$$$END$$$\">t</chapter>";
    return Cp1251Xml(xml + "</book>");
}

TEST(ChapterOps, TheBookHoldsAtMostTenThousandChapters) {
    auto book = test::LoadedBook(BookOf(MaxTags));
    ASSERT_EQ(book->TagCount, MaxTags);
    // Inserting at the end, inserting in the middle and duplicating each have to check the limit.
    EXPECT_EQ(AddChapter(*book, 0, "one more", false).Refusal, kTooManyChapters);
    EXPECT_EQ(AddChapter(*book, 5, "one more", false).Refusal, kTooManyChapters);
    EXPECT_EQ(DuplicateChapter(*book, 1, "one more").Refusal, kTooManyChapters);
    EXPECT_EQ(book->TagCount, MaxTags);

    UndoHistory history;
    // Removing one chapter makes room for exactly one, so the add below succeeds and ends at place
    // MaxTags again.
    ChapterOpResult removed = RemoveChapter(*book, 1);
    history.Do(std::move(removed.Edit));
    ChapterOpResult added = AddChapter(*book, 0, "last", false);
    ASSERT_TRUE(added.Done()) << added.Refusal;
    EXPECT_EQ(added.Index, MaxTags);
    history.Do(std::move(added.Edit));
    auto saved = test::Reloaded(*book);
    EXPECT_EQ(saved->TagCount, MaxTags);
    // c1 is gone, so c2 has moved up to the first place.
    EXPECT_EQ(saved->Tags[1].Id, "/c2");
    EXPECT_EQ(saved->Tags[MaxTags].Id, "/last");
    // Newest first: the added chapter goes, then c1 comes back. The other way round the book would
    // have to hold MaxTags + 1 chapters for a moment.
    history.Undo(*book);
    history.Undo(*book);
    EXPECT_EQ(book->XMLDocument1.SaveToMemory(),
              test::LoadedBook(BookOf(MaxTags))->XMLDocument1.SaveToMemory());
}

// Apply with the fields as the chapter has them records nothing, and a
// session counts as modified exactly when its state is not the saved one.
TEST(EditSession, ModifiedUntilUndoneOrSavedBackToTheFile) {
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    EditSession session;
    // The id and the picture are those chapter 4 already has; the next changes from /end/x to
    // /start, so the first Apply has something to record.
    const ChapterFields fields{"/side", "/b/c.png", "/start", TypeCaption(false), "Side\r\n"};
    session.Record(ApplyChapterEdit(*book, 4, fields).Edit);
    EXPECT_TRUE(session.Modified());
    session.Undo(*book);
    EXPECT_FALSE(session.Modified());
    session.Redo(*book);
    session.MarkSaved();
    // The fields are already in the book, so this Apply succeeds without an edit: Done is true and
    // Edit is null. Callers must not take a null edit for a refusal.
    ChapterOpResult same = ApplyChapterEdit(*book, 4, fields);
    ASSERT_TRUE(same.Done());
    EXPECT_EQ(same.Edit, nullptr);
    // Recording a null edit has to be harmless: it adds no step and leaves the session unmodified.
    session.Record(std::move(same.Edit));
    EXPECT_FALSE(session.Modified());

    // The save was made one change in. This rename is the second change, so one undo returns to
    // the saved state and another goes back past it.
    session.Record(RenameChapter(*book, 4, "n2").Edit);
    session.Undo(*book);
    EXPECT_FALSE(session.Modified());
    session.Undo(*book);  // back before the save
    EXPECT_TRUE(session.Modified());
    // A new change drops the saved state from the redo list: nothing leads
    // back to it any more.
    session.Record(RenameChapter(*book, 4, "n3").Edit);
    // The session is back at no changes, but the saved state was one change in, on a branch that
    // the new rename dropped. Comparing the number of steps alone is not enough to tell whether
    // the book matches the file.
    session.Undo(*book);
    EXPECT_TRUE(session.Modified());

    const unsigned long changes = session.Changes();
    session.Reset();
    EXPECT_FALSE(session.Modified());
    EXPECT_FALSE(session.CanUndo());
    // Reset empties the history, yet the count must not look unchanged to someone who compares it
    // with a value taken earlier.
    EXPECT_NE(session.Changes(), changes);
    // This starts with an empty history too, but as a book that still has to be saved.
    session.ResetUnsaved();
    EXPECT_TRUE(session.Modified());
    session.MarkSaved();
    EXPECT_FALSE(session.Modified());
    // A change kept out of the history counts until the next save.
    session.MarkChanged();
    EXPECT_TRUE(session.Modified());
    // There is nothing to undo, so being modified cannot be worked out from the history alone.
    EXPECT_FALSE(session.CanUndo());
    session.MarkSaved();
    EXPECT_FALSE(session.Modified());
}

// A session of commands: undoing them one by one goes back through every
// saved state, redoing them forward again; a new command drops the redo.
TEST(UndoHistory, StepsBackAndForthThroughEverySavedState) {
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    // The places depend on the commands before them, so the order matters. After the first three
    // the book is start, fin/y, road/fork, a, side; "dup" then goes in at 2, which pushes "a" to
    // 5, where it is removed. The last three rename start to x/y, move it from 1 to 1 + 4 = 5, and
    // remove "dup", now first.
    const std::function<ChapterOpResult(TBook&)> session[] = {
        [](TBook& b) { return AddChapter(b, 2, "a", true); },
        [](TBook& b) { return RenameChapter(b, 4, "fin/y"); },
        [](TBook& b) { return MoveChapter(b, 4, -2); },
        [](TBook& b) { return DuplicateChapter(b, 1, "dup"); },
        [](TBook& b) { return RemoveChapter(b, 5); },
        [](TBook& b) { return RenameChapter(b, 1, "/x\\y"); },
        [](TBook& b) { return MoveChapter(b, 1, 4); },
        [](TBook& b) { return RemoveChapter(b, 1); },
    };
    UndoHistory history;
    // Entry 0 is the book before any command and entry n the state after n commands: eight
    // commands give nine entries.
    std::vector<std::string> saves{book->XMLDocument1.SaveToMemory()};
    std::vector<Rows> rows{RowsOf(*book)};
    for (const auto& op : session) {
        ChapterOpResult result = op(*book);
        ASSERT_TRUE(result.Done()) << result.Refusal;
        history.Do(std::move(result.Edit));
        saves.push_back(book->XMLDocument1.SaveToMemory());
        rows.push_back(Checked(*book));
    }
    // Undoing command `step` must lead to entry step - 1, so the walk goes from 8 down to 1 and
    // ends at the original book.
    for (size_t step = saves.size() - 1; step > 0; --step) {
        ASSERT_TRUE(history.CanUndo());
        history.Undo(*book);
        EXPECT_EQ(RowsOf(*book), rows[step - 1]) << step;
        EXPECT_EQ(book->XMLDocument1.SaveToMemory(), saves[step - 1]) << step;
    }
    EXPECT_FALSE(history.CanUndo());
    // Redo applies the same edits again, oldest first, and must pass through the same entries on
    // the way up.
    for (size_t step = 1; step < saves.size(); ++step) {
        ASSERT_TRUE(history.CanRedo());
        history.Redo(*book);
        EXPECT_EQ(RowsOf(*book), rows[step]) << step;
        EXPECT_EQ(book->XMLDocument1.SaveToMemory(), saves[step]) << step;
    }
    EXPECT_FALSE(history.CanRedo());

    // Two steps back from entry 8 leave the book at entry 6, with two edits waiting to be redone.
    history.Undo(*book);
    history.Undo(*book);
    ASSERT_TRUE(history.CanRedo());
    ChapterOpResult result = AddChapter(*book, 0, "fresh", false);
    ASSERT_TRUE(result.Done()) << result.Refusal;
    // Those two edits were made for a book without "fresh", so they no longer fit; recording the
    // new command has to drop them.
    history.Do(std::move(result.Edit));
    EXPECT_FALSE(history.CanRedo());
    history.Undo(*book);
    // The undo takes back only "fresh", so the book is at entry 9 - 3 = 6 again.
    EXPECT_EQ(book->XMLDocument1.SaveToMemory(), saves[saves.size() - 3]);
}

}  // namespace
}  // namespace xq

namespace xq {
namespace {

// What Apply settles before it writes: the next field read as it will be
// stored, so that no typed form of an existing id is taken for a typo.
TEST(ChapterApply, NextFieldAsItWillBeStored) {
    // One book serves all the cases, as the check only judges the fields and applies nothing.
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    const struct {
        const char* next;
        const char* type;  // the combo box text, UTF-8
        const char* id;
        NextField verdict;
    } cases[] = {
        {"side", "Текст", "/start", NextField::Leads},
        {"end\\x", "Текст", "/start", NextField::Leads},
        {" /end/x ", "Текст", "/start", NextField::Leads},
        {"$$$end$$$", "Текст", "/start", NextField::Leads},
        {"towr", "Текст", "/start", NextField::Unknown},
        {"Side", "Текст", "/start", NextField::Unknown},  // letter case counts
        {"", "Текст", "/start", NextField::Empty},
        {"towr", "Вопрос", "/start", NextField::Leads},  // a question's next is not read
        {"new", "Текст", "new", NextField::Leads},       // its own new id
    };
    for (const auto& c : cases) {
        // The fields are id, picture, next, type caption and text; "/" is the stored form of no
        // picture. Only the id, the next and the type vary.
        ChapterFields fields{c.id, "/", c.next, Utf8ToCp1251(c.type), ""};
        EXPECT_EQ(CheckNextField(*book, fields).Verdict, c.verdict) << c.next << " " << c.type;
    }
}

TEST(ChapterApply, ANewIdRenamesWithTheLinksAsOneEdit) {
    auto book = test::LoadedBook(Cp1251Xml(kBook));
    const std::string before = book->XMLDocument1.SaveToMemory();
    ChapterFields fields{"fin", "/", "$$$END$$$", Utf8ToCp1251("Текст"), "Fin\r\n"};
    // Unlike the commands above, this takes a new id and the other fields together. The id changes
    // from /end/x to /fin, so chapter 2's links and chapter 4's next have to follow.
    ChapterOpResult applied = ApplyChapterFields(*book, 3, fields);
    ASSERT_TRUE(applied.Done());
    auto saved = test::Reloaded(*book);
    EXPECT_EQ(saved->Tags[3].Id, "/fin");
    EXPECT_EQ(saved->Tags[4].Next, "/fin");
    // Had the references kept the old id, chapter 4 would be listed here, since its next led to
    // end/x.
    EXPECT_EQ(BrokenNextLinks(*saved), std::vector<int>{});
    EXPECT_NE(saved->Tags[2].Text.find("[[Left->fin]]"), std::string::npos);

    // A single undo has to take back the rename, the links and the fields; the author pressed
    // Apply once.
    applied.Edit->Undo(*book);
    EXPECT_EQ(book->XMLDocument1.SaveToMemory(), before);

    fields.Id = "side";  // another chapter's
    // The id /side belongs to chapter 4. The refusal has to come before anything is written, or
    // the bytes below would differ.
    EXPECT_FALSE(ApplyChapterFields(*book, 3, fields).Done());
    EXPECT_EQ(book->XMLDocument1.SaveToMemory(), before);
}

}  // namespace
}  // namespace xq
