// Twee 3 and published HTML read into a book: small stories of our own,
// one row per way a story can be written.

#include <gtest/gtest.h>

#include <random>

#include "ImportSupport.h"
#include "check/BookCheck.h"
#include "interop/ImportReport.h"
#include "interop/TwineStory.h"
#include "packager/PackagePlan.h"

namespace xq {
namespace {

using test::Chapter;

// Joins passage and loss as "Start: code dropped ...", so one search can check both the words and
// the passage they are told for.
std::vector<std::string> LossLines(const ImportedStory& story) {
    std::vector<std::string> lines;
    for (const auto& loss : story.Losses) lines.push_back(loss.Passage + ": " + loss.What);
    return lines;
}

// Looks for part anywhere within a line, which lets a row give just the telling piece of a long
// message. With no lines at all the answer is false.
bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// One story with the chapters it must load as and the losses it must report. An empty losses list
// is a claim too: the test then fails on a loss that is not about the story's title.
struct ImportCase {
    const char* label;
    std::string story;
    // Given in the order of the loaded book, where the start passage comes first even if the story
    // puts it later, as in the row whose start is "Two".
    std::vector<Chapter> chapters;
    std::vector<std::string> losses;  // each must be part of some loss line
};

// Gives a row its title, so that the project is named Cave_Story. The row with the passage
// Cave_Story.jar depends on this name, because it clashes with a file the package makes for the
// project.
const char* kData = ":: StoryTitle\nCave Story\n\n";
// Built by length, because a "\0" literal would end at once and add nothing to the string it is
// joined to.
const std::string kNul(1, '\0');

// Names inside a template reader, as the packaging run would meet them.
const std::vector<std::string> kTemplate = {"META-INF/MANIFEST.MF", "icon.png",
                                            "hello/Reader.class"};

// Reads the story and maps its names against kTemplate, so passages that clash with files of the
// reader are renamed. The tests that look for refusals must pass the same list to FindRefusals, or
// the two sides would judge different packages.
ImportedStory Imported(const std::string& story) {
    return MapStory(ReadStory(story, ""), kTemplate);
}

// Wraps passage elements into a published page. start is the pid of the first chapter and not its
// position, so it must match a pid given to Passage.
std::string Html(const std::string& passages, const std::string& start = "1") {
    return "<html><body><tw-storydata name=\"Web\" startnode=\"" + start + "\">" + passages +
           "</tw-storydata></body></html>";
}

// Name and text go in as they are, without escaping. This lets rows nest one passage element
// inside another or put a NUL byte in a name, but a caller who wants a plain "<" or "&" must write
// the entity.
std::string Passage(const std::string& pid, const std::string& name, const std::string& text) {
    return "<tw-passagedata pid=\"" + pid + "\" name=\"" + name + "\">" + text +
           "</tw-passagedata>";
}

// Chapters list id, type, next, splash and text. Loaded ids begin with "/", and a chapter without
// a picture has the splash "/". A passage whose only link is its last line becomes a Text chapter
// and the link its next: "Dark.\n[[Cave]]" gives next "/Cave" and the text "Dark.\n". Other links
// make a Question, whose next is "/$$$END$$$". With Who? and Who_ in one story, Who_ keeps its id
// as it needs no change, and Who? becomes "Who_ (2)" together with the links to it.
std::vector<ImportCase> Cases() {
    return {
        {"a passage ending in its only link goes on by next; one without links ends the book",
         std::string(kData) + ":: Start\nDark.\n[[Cave]]\n\n:: Cave\nThe end.\n\n\n",
         {{"/Start", "Text", "/Cave", "/", "Dark.\n"},
          {"/Cave", "Text", "$$$END$$$", "/", "The end.\n"}},
         {}},
        {"every link form is rewritten into the reader's, plain links stay",
         std::string(kData) +
             ":: Start\n[[Go->Cave]]\n[[Cave<-Back]]\n[[Out|Cave]]\n[[Cave]]\n:: Cave\nEnd.\n",
         {{"/Start", "Question", "/$$$END$$$", "/",
           "[[Go->Cave]]\n[[Back->Cave]]\n[[Out->Cave]]\n[[Cave]]\n"},
          {"/Cave", "Text", "$$$END$$$", "/", "End.\n"}},
         {}},
        {"the rightmost arrow splits, and an arrow wins over a bar",
         std::string(kData) + ":: Start\n[[a->b->Cave]] and [[x|y->Cave]]\n:: Cave\nEnd.\n",
         {{"/Start", "Question", "/$$$END$$$", "/", "[[a->b->Cave]] and [[x|y->Cave]]\n"},
          {"/Cave", "Text", "$$$END$$$", "/", "End.\n"}},
         {}},
        {"one link inside the text makes a question of one choice",
         std::string(kData) + ":: Start\nGo [[in->Cave]] now.\n:: Cave\nEnd.\n",
         {{"/Start", "Question", "/$$$END$$$", "/", "Go [[in->Cave]] now.\n"},
          {"/Cave", "Text", "$$$END$$$", "/", "End.\n"}},
         {}},
        {"setters, macros and hooks: the link stays, the code goes and is told",
         std::string(kData) + ":: Start\n<<set $x to 1>>Hi (if: $x is 1)[there] "
                              "|n>[you]\n[[Go->Cave][$x to 2]]\n:: Cave\nEnd.\n",
         {{"/Start", "Text", "/Cave", "/", "Hi there you\n"},
          {"/Cave", "Text", "$$$END$$$", "/", "End.\n"}},
         {"Start: code dropped (3 places), first: <<set $x to 1>>",
          "Start: hook brackets dropped, their text kept",
          "Start: setter dropped from the link: [$x to 2]",
          "Start: the caption \"Go\" of the final link was dropped"}},
        {"setter links in every form become choices to their passages",
         std::string(kData) + ":: Start\n[[What question?|The Question][$choice to 1]]\n"
                              "[[t->P][$x to 1]]\n[[P][$x]]\n[[F|P][$l to [1]]]\n"
                              ":: The Question\nQ.\n:: P\nP.\n",
         {{"/Start", "Question", "/$$$END$$$", "/",
           "[[What question?->The Question]]\n[[t->P]]\n[[P]]\n[[F->P]]\n"},
          {"/The Question", "Text", "$$$END$$$", "/", "Q.\n"},
          {"/P", "Text", "$$$END$$$", "/", "P.\n"}},
         {"Start: setter dropped from the link (4 places), first: [$choice to 1]"}},
        {"escaped headers: brackets and braces belong to the name; tags and metadata follow",
         std::string(kData) + ":: Start\n[[Door [red] {old}]]\n:: Door \\[red\\] \\{old\\} [t1 "
                              "t2] {\"position\":\"1,2\"}\nIn.\n",
         {{"/Start", "Text", "/Door [red] {old}", "/", ""},
          {"/Door [red] {old}", "Text", "$$$END$$$", "/", "In.\n"}},
         {"Door [red] {old}: tags dropped: t1 t2"}},
        {"the start passage need not come first; a line escaped as \\:: is text",
         std::string(kData) +
             ":: StoryData\n{\"ifid\":\"X\",\"start\":\"Two\",\"tag-colors\":{\"a\":\"red\"}}\n"
             ":: One\nOne.\n:: Two\n\\:: not a header\n",
         {{"/Two", "Text", "$$$END$$$", "/", ":: not a header\n"},
          {"/One", "Text", "$$$END$$$", "/", "One.\n"}},
         {}},
        {"script and stylesheet passages are no chapters, and are told",
         std::string(kData) +
             ":: Code [script]\nalert(1)\n:: Look [stylesheet]\nbody{}\n:: Start\nHi.\n",
         {{"/Start", "Text", "$$$END$$$", "/", "Hi.\n"}},
         {"Code: skipped: a script passage", "Look: skipped: a stylesheet passage"}},
        {"names that meet after conversion: the unchanged one keeps its id, links follow the other",
         std::string(kData) + ":: Start\n[[Who?]]\n[[Who_]]\n:: Who?\nA.\n:: Who_\nB.\n",
         {{"/Start", "Question", "/$$$END$$$", "/", "[[Who_ (2)]]\n[[Who_]]\n"},
          {"/Who_ (2)", "Text", "$$$END$$$", "/", "A.\n"},
          {"/Who_", "Text", "$$$END$$$", "/", "B.\n"}},
         {"Who?: \"?\" became \"_\"", "Who?: the id \"Who_\" was taken; it became \"Who_ (2)\"",
          "Start: the link target \"Who?\" became \"Who_ (2)\""}},
        {"characters without a Windows-1251 form: \"_\" in ids, \"?\" in text, both told",
         std::string(kData) + ":: Start\nSnow ☃.\n[[☃ man]]\n:: ☃ man\nEnd.\n",
         {{"/Start", "Text", "/_ man", "/", "Snow ?.\n"},
          {"/_ man", "Text", "$$$END$$$", "/", "End.\n"}},
         {"☃ man: \"☃\" has no Windows-1251 form", "Start: 1 character(s) of the text"}},
        {"names the package keeps for itself and folder tricks are renamed",
         std::string(kData) + ":: Start\n[[book.txt]]\n[[../up]]\n:: book.txt\nA.\n:: ../up\nB.\n",
         {{"/Start", "Question", "/$$$END$$$", "/", "[[book.txt (2)]]\n[[__/up]]\n"},
          {"/book.txt (2)", "Text", "$$$END$$$", "/", "A.\n"},
          {"/__/up", "Text", "$$$END$$$", "/", "B.\n"}},
         {"book.txt: the id \"book.txt\" would be refused by the package (Two files of the "
          "package have the same name (the chapter index, id='/book.txt')); it became "
          "\"book.txt (2)\""}},
        {"ids the package refuses: the template's files, its own, a file that is a folder",
         std::string(kData) +
             ":: Start\n[[hello/Reader.class]]\n[[hello]]\n[[a]]\n[[a/b]]\n[[META-INF/x]]\n"
             "[[Cave_Story.jar]]\n"
             ":: hello/Reader.class\nR.\n:: hello\nH.\n:: a\nA.\n:: a/b\nB.\n:: META-INF/x\nM.\n"
             ":: Cave_Story.jar\nJ.\n",
         {{"/Start", "Question", "/$$$END$$$", "/",
           "[[hello/Reader.class (2)]]\n[[hello (2)]]\n[[a (2)]]\n[[a/b]]\n[[META-INF_x]]\n"
           "[[Cave_Story.jar (2)]]\n"},
          {"/hello/Reader.class (2)", "Text", "$$$END$$$", "/", "R.\n"},
          {"/hello (2)", "Text", "$$$END$$$", "/", "H.\n"},
          {"/a (2)", "Text", "$$$END$$$", "/", "A.\n"},
          {"/a/b", "Text", "$$$END$$$", "/", "B.\n"},
          {"/META-INF_x", "Text", "$$$END$$$", "/", "M.\n"},
          {"/Cave_Story.jar (2)", "Text", "$$$END$$$", "/", "J.\n"}},
         {"hello/Reader.class: the id \"hello/Reader.class\" would be refused by the package "
          "(Two files of the package have the same name (the reader's hello/Reader.class",
          "hello: the id \"hello\" would be refused by the package (A file of the package would "
          "also be a folder (the reader's hello/Reader.class, id='/hello'))",
          "a: the id \"a\" would be refused by the package (A file of the package would also be "
          "a folder (",
          "META-INF/x: the id \"META-INF/x\" would be refused by the package",
          "it became \"META-INF_x\"", "it became \"Cave_Story.jar (2)\""}},
        {"a chapter's id may not be another's picture",
         std::string(kData) + ":: Start {\"splash\":\"sky.png\"}\nUp.\n[[sky.png]]\n"
                              ":: sky.png\nBlue.\n",
         {{"/Start", "Text", "/sky.png (2)", "/sky.png", "Up.\n"},
          {"/sky.png (2)", "Text", "$$$END$$$", "/", "Blue.\n"}},
         {"sky.png: the id \"sky.png\" would be refused by the package"}},
        {"a link to the end marker stays one",
         std::string(kData) + ":: Start\n[[Stop->$$$END$$$]]\n[[Start]]\n",
         {{"/Start", "Question", "/$$$END$$$", "/", "[[Stop->$$$END$$$]]\n[[Start]]\n"}},
         {}},
        {"a published file: startnode picks the first chapter, entities decoded",
         "<html><body><tw-storydata name=\"Web Tale\" startnode=\"2\" ifid=\"A\">"
         "<style>x</style><script>y</script>"
         "<tw-passagedata pid=\"1\" name=\"End\" tags=\"\">Bye &amp; &lt;3</tw-passagedata>"
         "<tw-passagedata pid=\"2\" name=\"Go &quot;now&quot;\" "
         "tags=\"\">Hi.\n[[Leave|End]]</tw-passagedata>"
         "</tw-storydata></body></html>",
         {{"/Go \"now\"", "Text", "/End", "/", "Hi.\n"},
          {"/End", "Text", "$$$END$$$", "/", "Bye & <3\n"}},
         {"the story's name \"Web Tale\" became the project name \"Web_Tale\"",
          "the caption \"Leave\" of the final link was dropped",
          "Web Tale: skipped: the story's script (code the phone cannot run)",
          "Web Tale: skipped: the story's stylesheet (code the phone cannot run)"}},
        {"a story without a name gets one, and says so",
         ":: Start\nHi.\n",
         {{"/Start", "Text", "$$$END$$$", "/", "Hi.\n"}},
         {"StoryTitle: the story has no name; the project is named \"Story\""}},
        {"an unfinished draft: a final link to no passage stays a choice the check finds",
         std::string(kData) + ":: Start\nOn the road.\n[[Onward->Next part]]\n",
         {{"/Start", "Question", "/$$$END$$$", "/", "On the road.\n[[Onward->Next part]]\n"}},
         {"Start: link to a passage that does not exist: Next part"}},
        {"a next hint naming no passage becomes a choice; broken choices are told once",
         std::string(kData) + ":: Start {\"type\":\"Text\",\"next\":\"Gone\"}\nHi.\n"
                              ":: Fork\n[[x->Lost]] or [[y->Lost]] or [[Start]]\n",
         {{"/Start", "Question", "/$$$END$$$", "/", "Hi.\n[[Gone]]\n"},
          {"/Fork", "Question", "/$$$END$$$", "/", "[[x->Lost]] or [[y->Lost]] or [[Start]]\n"}},
         {"Start: link to a passage that does not exist: Gone",
          "Fork: link to a passage that does not exist: Lost"}},
        {"a byte-order mark before the first header keeps the first passage",
         "\xEF\xBB\xBF:: Start\nHi.\n[[Two]]\n:: Two\nEnd.\n",
         {{"/Start", "Text", "/Two", "/", "Hi.\n"}, {"/Two", "Text", "$$$END$$$", "/", "End.\n"}},
         {}},
        {"a Twee file that mentions the published form is still Twee",
         "\n\n:: StoryTitle\nWeb\n:: Start\nPublished as <tw-storydata in a file.\n",
         {{"/Start", "Text", "$$$END$$$", "/", "Published as <tw-storydata in a file.\n"}},
         {}},
        {"published HTML after a byte-order mark",
         "\xEF\xBB\xBF" + Html(Passage("1", "Start", "Hi.")),
         {{"/Start", "Text", "$$$END$$$", "/", "Hi.\n"}},
         {}},
        {"a passage element inside another is a passage of its own, and told",
         Html(Passage("1", "Start", "Go.\n[[Inner]]" + Passage("2", "Inner", "In.") + " Out.")),
         {{"/Start", "Question", "/$$$END$$$", "/", "Go.\n[[Inner]] Out.\n"},
          {"/Inner", "Text", "$$$END$$$", "/", "In.\n"}},
         {"Inner: its element lay inside the passage \"Start\"; read as a passage of its own"}},
        {"names with outer spaces: ids drop them, links as Twine writes them meet",
         Html(Passage("1", "Start", "[[Go->Trail ]] or [[ Cave]]") + Passage("2", "Trail ", "T.") +
              Passage("3", " Cave", "C.")),
         {{"/Start", "Question", "/$$$END$$$", "/", "[[Go->Trail ]] or [[ Cave]]\n"},
          {"/Trail", "Text", "$$$END$$$", "/", "T.\n"},
          {"/Cave", "Text", "$$$END$$$", "/", "C.\n"}},
         {"Trail : blanks around the name dropped"}},
        {"a name with and one without outer spaces stay two chapters",
         Html(Passage("1", "Start", "[[Trail ]] or [[Trail]]") + Passage("2", "Trail ", "A.") +
              Passage("3", "Trail", "B.")),
         {{"/Start", "Question", "/$$$END$$$", "/", "[[Trail (2)]] or [[Trail]]\n"},
          {"/Trail (2)", "Text", "$$$END$$$", "/", "A.\n"},
          {"/Trail", "Text", "$$$END$$$", "/", "B.\n"}},
         {"Trail : the id \"Trail\" was taken; it became \"Trail (2)\""}},
        {"a NUL byte in a passage's name: every passage still read, the NUL told",
         Html(Passage("1", "Start", "[[Two]]") + Passage("2", "Tw" + kNul + "o", "2.[[Three]]") +
              Passage("3", "Three", "3.[[Four]]") + Passage("4", "Four", "4.")),
         {{"/Start", "Question", "/$$$END$$$", "/", "[[Two]]\n"},
          {"/Tw_o", "Text", "/Three", "/", "2.\n"},
          {"/Three", "Text", "/Four", "/", "3.\n"},
          {"/Four", "Text", "$$$END$$$", "/", "4.\n"}},
         {"1 NUL byte(s) of the file were read as"}},
        {"a NUL byte in a passage's tags or in the story's name loses no passage",
         "<html><body><tw-storydata name=\"W" + kNul + "eb\" startnode=\"1\">" +
             Passage("1", "Start", "[[Two]]") +
             "<tw-passagedata pid=\"2\" name=\"Two\" tags=\"a" + kNul +
             "b\">2.[[Three]]</tw-passagedata>" + Passage("3", "Three", "3.") +
             "</tw-storydata></body></html>",
         {{"/Start", "Text", "/Two", "/", ""},
          {"/Two", "Text", "/Three", "/", "2.\n"},
          {"/Three", "Text", "$$$END$$$", "/", "3.\n"}},
         {"2 NUL byte(s) of the file were read as"}},
        {"Twee keeps a name's escaped outer spaces as Twine writes them",
         std::string(kData) + ":: Start\n[[Go->Trail ]]\n:: Trail\\  {\"position\":\"1,1\"}\nT.\n",
         {{"/Start", "Text", "/Trail", "/", ""}, {"/Trail", "Text", "$$$END$$$", "/", "T.\n"}},
         {"Trail : blanks around the name dropped"}},
    };
}

// Every imported story loads, and the packaging run takes every id of it.
TEST(StoryImport, CasesAsLoadedChapters) {
    for (const ImportCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        const ImportedStory story = Imported(c.story);
        test::RecordingView view;
        TBook loaded;
        // Checked by its outcome first, since the refusals and the chapters below mean something
        // only for a book that loaded.
        ASSERT_EQ(LoadProjectFromBytes(loaded, view, story.ProjectXml, "imported.xml").Outcome,
                  LoadOutcome::Loaded)
            << story.ProjectXml;
        // The plan is built with names only, which is enough here: the refusals of interest are
        // about file names that clash or are not allowed. kTemplate is the list the names were
        // mapped against.
        for (const Refusal& refusal :
             FindRefusals(loaded, BuildPackagePlan(loaded, PlanContents::NamesOnly), kTemplate))
            ADD_FAILURE() << "refused: " << refusal.Text;
        // Loads the same file a second time through the helper the other tests use, and the
        // chapters are compared on that book.
        const auto book = test::LoadImported(story, view);
        ASSERT_FALSE(book->ErrorFlag) << story.ProjectXml;
        EXPECT_EQ(test::ChaptersOf(*book), c.chapters) << story.ProjectXml;
        const auto lines = LossLines(story);
        // Each expected loss must be part of some line, but further lines are allowed, so a row
        // need not list all that its story loses.
        for (const std::string& loss : c.losses) EXPECT_TRUE(AnyContains(lines, loss)) << loss;
        // A row that names no loss must have none, apart from lines about StoryTitle. Those come
        // with kData itself, whose title "Cave Story" cannot be a project name and is reported as
        // "Cave_Story".
        if (c.losses.empty())
            for (const std::string& line : lines)
                if (line.find("StoryTitle") != 0) ADD_FAILURE() << "unexpected: " << line;
    }
}

// Stories made of names that meet after mapping, names the package keeps,
// files that are folders, and links and next hints to passages that exist
// or not: each loads, and the packaging run takes every id.
// The story's name stays the book's title in its own script, and the
// book's language is guessed from the passages.
TEST(StoryImport, TitleAndLanguageOfTheStory) {
    // Title and text are in different languages in both rows, so a guess made from the title would
    // give the wrong answer in each. The first title also has a character that Windows-1251 lacks,
    // and it must still arrive unchanged in book.Title.
    const struct {
        const char* story;
        const char* title;
        const char* language;
    } cases[] = {
        {":: StoryTitle\nБашня 塔\n\n:: Start\nYou climb the tower.\n", "Башня 塔", "en"},
        {":: StoryTitle\nTower\n\n:: Start\nВы у башни.\n", "Tower", "ru"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.story);
        test::RecordingView view;
        TBook book;
        // Asserted, because title and language would otherwise be read from a book that did not
        // load.
        ASSERT_EQ(LoadProjectFromBytes(book, view, Imported(c.story).ProjectXml, "imported.xml")
                      .Outcome,
                  LoadOutcome::Loaded);
        EXPECT_EQ(book.Title, c.title);
        EXPECT_EQ(book.Language, c.language);
    }
}

TEST(StoryImport, GeneratedStoriesLoadAndPackage) {
    // Chosen to collide in pairs: "a" is a file where "a/b" needs a folder, "a" and "A" differ in
    // case only, " x " and "x" meet once blanks are dropped, "a\b" turns into "a/b", and "Who?"
    // into "Who_". Others are names of the package or the template, the end marker, and an empty
    // name.
    const std::vector<std::string> names = {
        "a",    "a/b",  "a/b/c",  "A",          "book.txt",  "hello", "hello/Reader.class",
        " x ",  "x",    "x/y",    "META-INF/m", "./y",       "y",     "Cave_Story.jar",
        "Who?", "Who_", "bg.mid", "icon.png",   "$$$END$$$", "",      "a\\b"};
    // The seed is fixed and the standard defines this generator's sequence, so a failing round
    // comes back on the next run. Adding or reordering calls of pick changes all the stories after
    // that point.
    std::mt19937 random(20261215);
    // Gives a number from 0 to n - 1. n must not be 0, since it is the divisor; the lists it is
    // used on hold at least one name.
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 200; ++round) {
        // The header of Start is written here, which is why the loop below writes headers only
        // from index 1 on.
        std::string story = std::string(kData) + ":: Start\n";
        std::vector<std::string> used = {"Start"};
        // Adds one to eight names. The same name may be drawn twice, which gives stories with two
        // passages of one name.
        for (std::size_t k = 0, n = 1 + pick(8); k < n; ++k)
            used.push_back(names[pick(names.size())]);
        // One pass per passage: its header with optional hints, a line of text with its number,
        // then its links.
        for (std::size_t i = 0; i < used.size(); ++i) {
            if (i > 0) {
                story += ":: " + used[i];
                // About one passage in three gets a next hint, and it names a passage from the
                // same story, itself included. Names are put in without escaping, so what is read
                // back may differ from the name in the list.
                if (pick(3) == 0) story += " {\"next\":\"" + used[pick(used.size())] + "\"}";
                // A splash taken from the passages' names makes a picture and a chapter compete
                // for one file of the package.
                if (pick(4) == 0) story += " {\"splash\":\"" + used[pick(used.size())] + "\"}";
                story += "\n";
            }
            story += "Text " + std::to_string(i) + ".\n";
            // No links, one or two. A quarter of them go to "Missing", which no passage is called,
            // so broken links appear at the end of passages as well as among others.
            for (std::size_t l = 0, n = pick(3); l < n; ++l)
                story += "[[" + (pick(4) == 0 ? std::string("Missing") : used[pick(used.size())]) +
                         "]]\n";
        }
        // Puts the story's full text into the message, which is all that is needed to repeat a
        // failing round by itself.
        SCOPED_TRACE(story);
        const ImportedStory imported = Imported(story);
        test::RecordingView view;
        TBook loaded;
        ASSERT_EQ(LoadProjectFromBytes(loaded, view, imported.ProjectXml, "g.xml").Outcome,
                  LoadOutcome::Loaded)
            << imported.ProjectXml;
        // Only refusals that quote a chapter's id count against the import, as ids are what it is
        // free to rename. Those that begin with "Chapter picture" are passed over even when they
        // quote one.
        for (const Refusal& refusal :
             FindRefusals(loaded, BuildPackagePlan(loaded, PlanContents::NamesOnly), kTemplate))
            if (refusal.Text.find("id='") != std::string::npos &&
                refusal.Text.rfind("Chapter picture", 0) != 0)  // a picture's path is the check's
                ADD_FAILURE() << "refused: " << refusal.Text << "\n" << imported.ProjectXml;
    }
}

// A story whose links were whole has no broken link after import; a
// broken one is found by the whole-book check, not hidden.
TEST(StoryImport, WholeBookCheckSeesOnlyTheBrokenLink) {
    // Both links have their passages, so the check must find no error at all.
    const std::string whole =
        std::string(kData) + ":: Start\n[[a|Cave]]\n[[b->Pit]]\n:: Cave\nC.\n:: Pit\nP.\n";
    const std::string broken =
        std::string(kData) + ":: Start\n[[a|Cave]]\n[[b->Nowhere]]\n:: Cave\nC.\n";
    // The broken link is the passage's last line, the place from which a good link would become
    // the chapter's next. It has to stay a choice here: the book then loads, and the check can
    // report it.
    const std::string draft = std::string(kData) + ":: Start\nOn.\n[[Nowhere]]\n";
    // Pairs each story with the number of errors the whole-book check must find in it.
    for (const auto& [story, errors] :
         {std::pair{whole, 0}, std::pair{broken, 1}, std::pair{draft, 1}}) {
        test::RecordingView view;
        const auto book = test::LoadImported(ImportTwee(story), view);
        ASSERT_FALSE(book->ErrorFlag);
        const std::vector<Problem> problems = CheckBook(*book);
        EXPECT_EQ(CountOf(problems, Severity::Error), errors);
        if (errors) {
            // The first problem listed must be the broken link, named by its target as the story
            // writes it, without a leading slash. front needs a problem in the list, hence the
            // condition above.
            EXPECT_EQ(problems.front().Target, "Nowhere");
        }
    }
}

TEST(StoryImport, RefusalsCarryTheirReason) {
    std::string huge = ":: Start\n";
    // Start and the numbers from 0 to MaxTags make MaxTags + 2 passages, which is the 10002 of the
    // first row against the limit of 10000.
    for (int i = 0; i <= MaxTags; ++i) huge += ":: p" + std::to_string(i) + "\nx\n";
    const std::string archive =
        "<tw-storydata name=\"One\" startnode=\"1\"><tw-passagedata pid=\"1\" "
        "name=\"A\">a</tw-passagedata>"
        "</tw-storydata><tw-storydata name=\"Two\" startnode=\"1\"><tw-passagedata pid=\"1\" "
        "name=\"B\">b"
        "</tw-passagedata></tw-storydata>";
    // Each row gives a story, the story name asked for and a part of the message expected. A name
    // can be asked for only in HTML, as a Twee file holds one story, and a name that is not found
    // is answered with the names there are.
    const struct {
        std::string story, storyName, reason;
    } rows[] = {
        {huge, "", "the story has 10002 passages; a book holds at most 10000"},
        {":: StoryTitle\nEmpty\n", "", "the story has no passages"},
        {"<html><body>no story</body></html>", "", "no Twine story in the file"},
        {"\n<!DOCTYPE html><p>a page</p>", "", "no Twine story in the file"},
        {":: Start\nHi.\n", "Two", "--story picks a story of an HTML archive"},
        {archive, "Three", "no story named 'Three' in the file; it holds 'One', 'Two'"},
    };
    for (const auto& row : rows) {
        try {
            // Text that begins with "<html" goes straight to the HTML reader. The rest goes
            // through ImportStory, which must tell the form by itself, as with the page that has a
            // blank line before its doctype.
            row.story.find("<html") == 0 ? ImportTwineHtml(row.story, row.storyName)
                                         : ImportStory(row.story, row.storyName);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test too.
            ADD_FAILURE() << "imported: " << row.reason;
        } catch (const ImportError& e) {
            EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos) << e.what();
        }
    }
}

// Turns a refusal into its message, so tests can compare strings. A story that was taken gives
// "imported", which matches no refusal and reads well in a failed comparison.
std::string ImportFailure(const std::string& story) {
    try {
        Imported(story);
    } catch (const ImportError& e) {
        return e.what();
    }
    return "imported";
}

// Nothing is cut: a text the project file holds loads whole, a longer one
// is refused by its passage's name, in either form of story.
TEST(StoryImport, LongPassagesLoadWholeOrAreRefusedByName) {
    // The longest text that still fits, once the two line breaks are counted. One byte more must
    // be refused.
    const std::size_t most = MaxChapterTextBytes() - 2;  // the file adds a line break each side
    std::string text(most, 'a');
    // Breaks at 99, 199 and so on give lines of 99 letters, so the text is long as a whole without
    // being a single huge line.
    for (std::size_t i = 99; i < most; i += 100) text[i] = '\n';
    // A second passage follows the long one, so that a reader which lost its place in the long
    // text would be noticed.
    const ImportedStory whole = Imported(":: Start\n" + text + "\n:: After\nA.\n");
    test::RecordingView view;
    TBook book;
    ASSERT_EQ(LoadProjectFromBytes(book, view, whole.ProjectXml, "big.xml").Outcome,
              LoadOutcome::Loaded);
    // Asserted before the chapter is read, and it also shows that the passage after the long one
    // arrived.
    ASSERT_EQ(book.TagCount, 2);
    EXPECT_EQ(book.Tags[1].Text.size(), most + 1);  // and the closing line break

    // Taken from the same function the import uses, so the test fixes which passage is named and
    // leaves the wording free.
    const std::string refused = TooLongForAChapter("Big");
    // One byte over the limit, in a passage that is not the first, so the message has to name the
    // passage at fault and not the start.
    EXPECT_EQ(ImportFailure(":: Start\nHi.\n:: Big\n" + text + "b\n"), refused);
    // The same refusal for HTML, just over the limit and far beyond it. The far larger size must
    // give the message about the chapter too, not some other failure on the way.
    for (std::size_t size : {MaxChapterTextBytes() + 1, std::size_t{12000000}})
        EXPECT_EQ(ImportFailure(Html(Passage("1", "Big", std::string(size, 'a')) +
                                     Passage("2", "After", "A."))),
                  refused)
            << size;
}

TEST(StoryImport, ArchivePicksTheNamedStoryOrTheFirst) {
    const std::string archive =
        "<tw-storydata name=\"One\" startnode=\"1\"><tw-passagedata pid=\"1\" "
        "name=\"A\">a</tw-passagedata>"
        "</tw-storydata><tw-storydata name=\"Two\" startnode=\"1\"><tw-passagedata pid=\"1\" "
        "name=\"B\">b"
        "</tw-passagedata></tw-storydata>";
    // With no name given, the first story of the archive is taken.
    EXPECT_EQ(ImportStory(archive).Name, "One");
    const ImportedStory two = ImportStory(archive, "Two");
    EXPECT_EQ(two.Name, "Two");
    // The passage B exists only in the second story, so its id shows that the content was chosen
    // along with the name. In the file the id stands without the slash it has once loaded.
    EXPECT_NE(two.ProjectXml.find("id=\"B\""), std::string::npos);
}

// Counts the bytes that begin a character by skipping those of the form 10xxxxxx. The ellipsis is
// three bytes in UTF-8 and counts as one, so lengths compare with limits given in characters.
std::size_t Characters(const std::string& utf8) {
    std::size_t n = 0;
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A long loss keeps what the system says to its end; what it quotes of the
// story or the package is cut in the middle instead.
TEST(ImportReport, LongLossesShortenTheirQuotesNeverTheirEnd) {
    // A passage named after a file of the reader, with the package's
    // reason in parentheses and the new id at the end.
    const std::string name = "hello/Reader.class";
    // The passage is named like a file in kTemplate, so the import renames it and reports a loss
    // with a long reason in parentheses.
    const ImportedStory imported = Imported(":: Start\n[[" + name + "]]\n:: " + name + "\nx\n");
    std::string refused;
    // The line is picked by how it begins, since the story gives other lines as well, among them
    // one about the link that was renamed.
    for (const std::string& line : ImportReportLines(imported))
        if (line.rfind(name + ": the id", 0) == 0) refused = line;
    ASSERT_FALSE(refused.empty());
    // The limit covers the loss alone, so the passage's name and the colon before it are allowed
    // on top.
    EXPECT_LE(Characters(refused), Characters(name + ": ") + kReportWhatChars);
    EXPECT_NE(refused.find(" would be refused by the package ("), std::string::npos) << refused;
    const std::string end = "; it became \"" + name + " (2)\"";
    // Without this the subtraction below would wrap round for a short line, and substr would
    // throw.
    ASSERT_GE(refused.size(), end.size());
    EXPECT_EQ(end, refused.substr(refused.size() - end.size())) << refused;

    // Two lengths, so that one row can cut quotes of different size side by side.
    const std::string longName(300, 'n'), longCode(100, 'c');
    // In the second row the words take 28 characters and each quote is cut to 66 (44, the ellipsis
    // and 21), which makes 160. In the third the words with "Go" take 38 and the two long quotes
    // 61 each (40, the ellipsis and 20), again 160. The shorter quote is thus not favoured: long
    // ones are cut to one length, while one below that length stays whole.
    const struct {
        std::string what, shown;
    } rows[] = {
        {"the id \"a\" was taken; it became \"a (2)\"",
         "the id \"a\" was taken; it became \"a (2)\""},
        // Both quotes cut to one length, start and end kept; the words whole.
        {"the link target \"" + longName + "\" became \"" + longName + "x\"",
         "the link target \"" + std::string(44, 'n') + "…" + std::string(21, 'n') + "\" became \"" +
             std::string(44, 'n') + "…" + std::string(20, 'n') + "x\""},
        // A short quote stays whole while a long one is cut.
        {"the caption \"Go\" of (" + longCode + ") was dropped: \"" + longName + "\"",
         "the caption \"Go\" of (" + std::string(40, 'c') + "…" + std::string(20, 'c') +
             ") was dropped: \"" + std::string(40, 'n') + "…" + std::string(20, 'n') + "\""},
        // Nothing quoted to cut: the end goes after all.
        {std::string(500, 'w'), std::string(160, 'w') + "…"},
    };
    for (const auto& row : rows) {
        // Built by hand with a single loss, so the shortening is tested without an import.
        ImportedStory story;
        story.Losses.push_back({"P", row.what});
        const std::vector<std::string> lines = ImportReportLines(story);
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ("P: " + row.shown, lines[0]);
    }
}

TEST(PassageId, TheNameRule) {
    // The rule looks at one name by itself. META-INF/x and book.txt therefore pass unchanged here,
    // though a whole import renames them, as clashes are settled when the story is mapped. Empty
    // parts go, so "/lead//trail/" becomes "lead/trail", while "." parts become "_". A passage
    // called $$$END$$$ gets a "_" added, or links to it would mean the end of the book.
    const struct {
        const char* name;
        const char* written;
    } rows[] = {
        {"Forest path", "Forest path"},
        {"road/fork", "road/fork"},
        {"road\\fork", "road/fork"},
        {"/lead//trail/", "lead/trail"},
        {"C:drive", "C_drive"},
        {"a/./b", "a/_/b"},
        {"META-INF/x", "META-INF/x"},
        {"$$$END$$$", "$$$END$$$_"},
        {"", "_"},
        {"tab\there", "tab_here"},
        {"Глава 1", "Глава 1"},
        {" Trail ", "Trail"},
        {"book.txt", "book.txt"},
        {"./x", "_/x"},
    };
    for (const auto& row : rows) {
        const MappedName mapped = PassageId(row.name);
        EXPECT_EQ(mapped.Written, row.written) << row.name;
        // Holds in both directions: a name that came through unchanged reports no change, and one
        // that differs reports at least one, so no rewriting goes untold.
        EXPECT_EQ(mapped.Changes.empty(), std::string(row.name) == row.written) << row.name;
    }
}

}  // namespace
}  // namespace xq
