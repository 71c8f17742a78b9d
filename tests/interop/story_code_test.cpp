// The scan of a passage's text: small passages of each story format, the
// text, links and kinds of change they give, and whole stories whose
// chapters are reached only through code.

#include <gtest/gtest.h>

#include "ImportSupport.h"
#include "check/StoryGraph.h"
#include "interop/StoryCode.h"

namespace xq {
namespace {

// What a row expects of a found link: the caption, empty when the link has none, the target, and
// whether it stood under a condition. The offsets of FoundLink are left out and checked on their
// own in the test. Conditional defaults to false, so a row names it only for links inside an if.
struct Link {
    std::string Caption, Target;
    bool Conditional = false;
    bool operator==(const Link& o) const {
        return Caption == o.Caption && Target == o.Target && Conditional == o.Conditional;
    }
};

// Lets a failed comparison of link lists print readable links; it stands in the same namespace as
// Link so that the test library finds it.
std::ostream& operator<<(std::ostream& os, const Link& l) {
    return os << "{\"" << l.Caption << "\" -> \"" << l.Target << "\""
              << (l.Conditional ? ", conditional" : "") << "}";
}

// The kind of a change line: what comes before its count or its example.
std::string KindOf(const std::string& line) {
    // Takes the nearer of the two marks. "code dropped (14 places), first: ..." ends at " (" and
    // "image dropped: ..." ends at ": ", which leaves "code dropped" and "image dropped". With
    // neither mark both searches give npos, and the whole line is the kind.
    return line.substr(0, std::min(line.find(" ("), line.find(": ")));
}

// One passage with the format it is scanned as and the exact result expected. The passage and the
// text differ wherever something was dropped or rewritten, and label names the row when it fails.
struct ScanCase {
    const char* label;
    StoryFormat format;
    std::string passage;
    // Compared to the last blank: code dropped from the middle of a line leaves the blanks round
    // it, as in "HP . Strong", while a line of nothing but code goes with its line break.
    std::string text;
    // In the order the links stand in the text, since the lists are compared element by element.
    std::vector<Link> links;
    std::vector<std::string> kinds;  // in the order first met
};

// Short names that keep the format column of the table narrow.
constexpr auto H = StoryFormat::Harlowe;
constexpr auto S = StoryFormat::SugarCube;
constexpr auto C = StoryFormat::Chapbook;
constexpr auto W = StoryFormat::Snowman;
// With this value links, HTML and plainly written vars are still handled, but Chapbook's braces
// and bracketed modifiers stay as words, since ordinary prose may contain them.
constexpr auto U = StoryFormat::Unknown;

// These strings must match the beginnings of the scanner's change lines word for word, because
// KindOf cuts the real lines down to them.
const char* kCode = "code dropped";
// Code that the reader follows by choosing: (link-goto: "Enter", "Cave") becomes [[Enter->Cave]],
// and a go-to inside a link's hook or body takes that link's words as its caption.
const char* kNav = "navigation code became a choice";
// Told in addition to the kind that made the link, so a macro link under an if gives both. A book
// has no conditions, so the choice is offered whether or not the condition would have held.
const char* kCond = "conditional link kept as a choice";
// In the key and axe row "It opens." stays while "You break it." and "Locked." go, yet
// [[Break->In]] and [[Back]] are kept. Dropping them with their words could leave chapters that
// nothing leads to.
const char* kBranch = "text of another branch dropped, its links kept";
// For a go-to outside any link: the story would have moved on by itself, here the reader gets a
// choice without a caption, so (goto: "Next") becomes [[Next]].
const char* kRedirect = "redirect kept as a choice";
const char* kHook = "hook brackets dropped, their text kept";
// The content goes along with the tags, so [[X]] inside a script gives no link. This is the
// difference from kHtml, where the words between the tags stay.
const char* kScript = "script or style dropped";
const char* kHtml = "HTML tags dropped, their text kept";
// Words that the story would show only after the click, such as "You run." before the go-to in the
// Flee button, have no place in a choice and are dropped.
const char* kBody = "text of a link's code dropped";

// Rows are grouped by format. Watch the brackets in (if: $x)[[[Go->B]]]: the first opens the hook
// and the next two the link, so [[Go->B]] is left with no stray bracket. In the row with the two
// go-tos, the set line vanishes with its line break, (goto: "Next") becomes [[Next]], and the
// computed one leaves nothing, which gives "[[Next]]" and one line break. A target held in a
// variable cannot be known at import, so it is dropped and told.
std::vector<ScanCase> Cases() {
    return {
        // Links as Twine writes them, in any format.
        {"links of every written form stay where they are", U,
         "A [[Go->Cave]] [[Cave<-Back]] [[Out|Cave]] [[Cave]].",
         "A [[Go->Cave]] [[Cave<-Back]] [[Out|Cave]] [[Cave]].",
         {{"Go", "Cave"}, {"Back", "Cave"}, {"Out", "Cave"}, {"", "Cave"}},
         {}},
        {"an external link leaves its caption as words", U,
         "See [[Twine|https://twinery.org/]], [[mail->mailto:a@b.c]] or [[//x.org]]. [[In]]",
         "See Twine, mail or //x.org. [[In]]",
         {{"", "In"}},
         {"external link dropped, its caption kept"}},
        {"setter links in each form are choices to their passage, the setter told", S,
         "[[What question?|The Question][$choice to 1]] [[t->P][$x to 1]] [[P][$x]] "
         "[[F|P][$list to [\"a\", \"b\"]]]",
         "[[What question?|The Question][$choice to 1]] [[t->P][$x to 1]] [[P][$x]] "
         "[[F|P][$list to [\"a\", \"b\"]]]",
         {{"What question?", "The Question"}, {"t", "P"}, {"", "P"}, {"F", "P"}},
         {"setter dropped from the link"}},
        {"a link over two lines is no link; \"[[\" alone stays text", U, "[[a\nb]] [[ and [x]",
         "[[a\nb]] [[ and [x]", {}, {}},

        // Harlowe.
        {"Harlowe: link-goto with and without a caption, click-goto", H,
         "(link-goto: \"Enter\", \"Cave\") (link-goto: \"Pit\") (click-goto: ?door, \"Hall\")",
         "[[Enter->Cave]] [[Pit]] [[Hall]]",
         {{"Enter", "Cave"}, {"", "Pit"}, {"", "Hall"}},
         {kNav}},
        {"Harlowe: go-to inside a link hook is a choice with the link's words", H,
         "(link: \"Open the door\")[(set: $o to true)(goto: \"Hall\")]\n"
         "(link-reveal-goto: \"Run\", \"Out\")[Gone.]",
         "[[Open the door->Hall]]\n[[Run->Out]]",
         {{"Open the door", "Hall"}, {"Run", "Out"}},
         {kCode, kNav, kBody}},
        {"Harlowe: a link in a hook, no stray bracket; the if's link is conditional", H,
         "(if: $x)[[[Go->B]]]", "[[Go->B]]", {{"Go", "B", true}}, {kCode, kCond}},
        {"Harlowe: if/else keeps the first branch's words and every link", H,
         "Door. (if: $key)[It opens. [[In]]](else-if: $axe)[You break it. [[Break->In]]]"
         "(else:)[Locked. [[Back]]] End.",
         "Door. It opens. [[In]][[Break->In]][[Back]] End.",
         {{"", "In", true}, {"Break", "In", true}, {"", "Back", true}},
         {kCode, kCond, kBranch}},
        {"Harlowe: strings span lines; click-goto on a named hook takes its words", H,
         "(link: \"Climb the\nladder\")[(goto: \"Roof\")]\n"
         "(click-goto: ?door, \"Hall\") |door>[Open the door]\n"
         "(click-goto: ?Gate, \"Yard\") [the gate]<gate| (click-goto: ?x, \"Z\") |x>[(b:)[y]]",
         "[[Climb the ladder->Roof]]\n[[Open the door->Hall]] Open the door\n"
         "[[the gate->Yard]] the gate [[Z]] y",
         {{"Climb the ladder", "Roof"}, {"Open the door", "Hall"}, {"the gate", "Yard"}, {"", "Z"}},
         {kCode, kNav, kHook}},
        {"Harlowe: a bare go-to redirects, told; a computed one goes, told", H,
         "(set: $n to 2)\n(goto: \"Next\")\n(goto: $where)",
         "[[Next]]\n",
         {{"", "Next"}},
         {kCode, kRedirect, "navigation to a computed passage dropped"}},
        {"Harlowe: named hooks and joined changers lose their marks", H,
         "|a>[one] [two]<b| (if: $x)+(text-style: \"bold\")[three] (print: \"a)\") four",
         "one two three  four",
         {},
         {kCode, kHook}},
        {"Harlowe: braces that collapse whitespace go, lines of code only go whole", H,
         "{\n(set: $a to 1)\nWords {a} b\n}", "Words a b\n", {},
         {"whitespace-collapsing braces dropped, their text kept", kCode}},

        // SugarCube.
        {"SugarCube: link and button macros in each form", S,
         "<<link \"Enter\" \"Cave\">><</link>> <<link [[Leave|Road]]>><</link>> "
         "<<button [[Pit]]>><</button>> <<link \"Hall\" `$next`>><</link>>",
         "[[Enter->Cave]] [[Leave->Road]] [[Pit]] ",
         {{"Enter", "Cave"}, {"Leave", "Road"}, {"", "Pit"}},
         {kNav, "navigation to a computed passage dropped"}},
        {"SugarCube: go-to in a link's body takes the link's words; links in it stay", S,
         "<<link \"Rest\">><<set $hp to 10>><<goto \"Camp\">><</link>>\n"
         "<<button \"Flee\">>You run. <<goto [[Woods]]>><</button>>\n"
         "<<link \"Map\">>[[Look->Map]]<</link>>",
         "[[Rest->Camp]]\n[[Flee->Woods]]\n[[Look->Map]]",
         {{"Rest", "Camp"}, {"Flee", "Woods"}, {"Look", "Map"}},
         {kCode, kNav, kBody}},
        {"SugarCube: image links are choices, their title the caption; a bare image goes", S,
         "[img[Map|map.png][Atlas]] [<IMG[x.png][Atlas][$seen to true]] [img[deco.png]] "
         "<<link [[Go|Atlas][$a to [1]]]>><</link>>",
         "[[Map->Atlas]] [[Atlas]]  [[Go->Atlas]]",
         {{"Map", "Atlas"}, {"", "Atlas"}, {"Go", "Atlas"}},
         {kNav, "setter dropped from the link", "image dropped"}},
        {"SugarCube: a button with data-passage is a choice, another button its words", S,
         "<button data-passage=\"Cave\">Enter <i>now</i></button> <button>Wait</button>",
         "[[Enter now->Cave]] Wait",
         {{"Enter now", "Cave"}},
         {kNav, kHtml}},
        {"SugarCube: if/elseif/else, one branch's words, every link conditional", S,
         "<<if $gold > 5>>\nRich.\n[[Buy]]\n<<elseif $gold > 0>>\nPoor.\n"
         "<<else>>\nBroke. [[Beg]]\n<</if>>\nBye.",
         "Rich.\n[[Buy]]\n[[Beg]]\nBye.",
         {{"", "Buy", true}, {"", "Beg", true}},
         {kCode, kCond, kBranch}},
        {"SugarCube: a bare go-to redirects; script, comments and the rest go whole", S,
         "<<script>>alert('<<goto \"X\">>')<</script>>/* note */<<set $a to 1>>Hi.<<goto "
         "\"Next\">>",
         "Hi.[[Next]]",
         {{"", "Next"}},
         {kScript, "comment dropped", kCode, kRedirect}},

        // Chapbook.
        {"Chapbook: the vars section and inserts go, link inserts are choices", C,
         "gold: 5\nname (true): 'Ann'\n--\nHi {name}. {link to: 'Cave', label: 'Enter'} "
         "{link to: 'Pit'} {back link}",
         "Hi . [[Enter->Cave]] [[Pit]] ",
         {{"Enter", "Cave"}, {"", "Pit"}},
         {"vars section dropped", kCode, kNav}},
        {"Chapbook: modifiers make sections; notes go whole", C,
         "Start.\n[if gold > 3]\nRich. {link to: 'Shop'}\n[else]\nPoor. [[Beg]]\n[continue]\n"
         "Go on.\n[note]\nfix this [[Never]]\n[continue]\nEnd.",
         "Start.\nRich. [[Shop]]\n[[Beg]]\nGo on.\nEnd.",
         {{"", "Shop", true}, {"", "Beg", true}},
         {kCode, kNav, kCond, kBranch, "comment dropped"}},
        {"Chapbook forms need the format's word when it is unknown", U,
         "Chapter: One\n--\n{curly} words [note]", "Chapter: One\n--\n{curly} words [note]", {},
         {}},
        {"with the format unknown, vars written as vars still go", U,
         "gold: 5\nname: 'Ann'\n--\nHi.", "Hi.", {}, {"vars section dropped"}},

        // Snowman and HTML.
        {"Snowman: code goes, the if's first branch stays, data-passage links are choices", W,
         "<% s.hp = 3 %>HP <%= s.hp %>. <% if (s.hp > 2) { %>Strong "
         "<a class=\"x\" data-passage=\"Fight\">Fight <b>now</b></a><% } else { %>Weak "
         "[[Rest]]<% } %>!",
         "HP . Strong [[Fight now->Fight]][[Rest]]!",
         {{"Fight now", "Fight", true}, {"", "Rest", true}},
         {kCode, kNav, kCond, kBranch}},
        {"Snowman: story.show in code goes to its passage, under the code's if too", W,
         "Dark.\n<% story.show('Cave') %>\n<% if (s.lamp) { %>Lit. <% story.show(\"Hall\") } %>\n"
         "<% story.show(s.next) %>",
         "Dark.\n[[Cave]]\nLit. [[Hall]]\n",
         {{"", "Cave"}, {"", "Hall", true}},
         {kCode, kRedirect, kCond, "navigation to a computed passage dropped"}},
        {"HTML: script and style go whole, tags go and their words stay, <br> breaks", U,
         "<style>p{}</style><script>var a = '[[X]]';</script><p class=\"a\">One<br>two</p> "
         "a < b <!-- hidden [[Y]] -->",
         "One\ntwo a < b ",
         {},
         {kScript, kHtml, "comment dropped"}},
    };
}

TEST(ScanPassage, CasesPerFormat) {
    for (const ScanCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        // A single scan gives the text, the links and the change lines, and all three are checked
        // against the same row.
        const ScannedPassage scanned = ScanPassage(c.passage, c.format);
        EXPECT_EQ(scanned.Text, c.text);
        std::vector<Link> links;
        for (const FoundLink& l : scanned.Links) {
            links.push_back({l.Caption, l.Target, l.Conditional});
            // Begin and End are offsets into the scanned text, not into the passage, and End lies
            // one past the closing brackets. For a text that is just "[[Hall]]" they are 0 and 8,
            // so the "]]" is looked for at 6. Offsets left over from the passage would miss as
            // soon as code before the link was dropped.
            EXPECT_EQ(scanned.Text.compare(l.Begin, 2, "[["), 0) << l.Target;
            EXPECT_EQ(scanned.Text.compare(l.End - 2, 2, "]]"), 0) << l.Target;
        }
        EXPECT_EQ(links, c.links);
        std::vector<std::string> kinds;
        // A kind is expected once per passage even when it happened several times, so lines that
        // were not grouped would show up here as a longer list.
        for (const std::string& line : scanned.Changes) kinds.push_back(KindOf(line));
        EXPECT_EQ(kinds, c.kinds);
    }
}

// Many changes of a kind make one line, its example cut short.
TEST(ScanPassage, ChangesGroupedPerKind) {
    std::string passage;
    // Twelve macros here, one with a long name and one Harlowe macro below make the 14 places of a
    // single line, so code of two formats counts as one kind. The example comes from the first,
    // where i is 0.
    for (int i = 0; i < 12; ++i) passage += "<<set $gold to " + std::to_string(i) + ">>";
    passage += "<<set $a_very_long_variable_name to \"a string that goes on and on and on\">>";
    // The external link is another kind with a single place, so its line has no count and shows
    // its example straight after the colon.
    passage += "(set: $b to 1)[[x|https://a.b]]";
    EXPECT_EQ(ScanPassage(passage).Changes,
              (std::vector<std::string>{"code dropped (14 places), first: <<set $gold to 0>>",
                                        "external link dropped, its caption kept: [[x|https://a.b]]"}));
    // The macro is 61 characters long. Its example keeps the first 59 and an ellipsis, 60 in all,
    // so only the closing ">>" is lost.
    const std::string longCode = "<<set $a_very_long_variable_name to \"a string that goes on\">>";
    const std::vector<std::string> one = ScanPassage(longCode).Changes;
    // Asserted rather than expected, because the next check reads the first element.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0],
              "code dropped: <<set $a_very_long_variable_name to \"a string that goes on\"…");
}

// Unclosed openers in bulk: every one stays text, none swallows the rest.
TEST(ScanPassage, UnclosedOpenersStayText) {
    // Each opener is tried alone, so that a failure names the one at fault. In the last one the
    // macro is complete and only its hook stays open.
    for (const char* opener : {"(a:", "[[", "<<", "[", "<%", "{", "<b", "(if: $x)["}) {
        std::string passage;
        for (int i = 0; i < 200; ++i) passage += opener;
        // The line break parts the run of openers from the real link, and a link may not span two
        // lines, so the run of "[[" cannot claim the closing brackets of [[Go]].
        passage += "\n end [[Go]]";
        const ScannedPassage scanned = ScanPassage(passage);
        SCOPED_TRACE(opener);
        EXPECT_NE(scanned.Text.find(" end [[Go]]"), std::string::npos);
        // Exactly one link: an opener that paired up with the closing brackets at the end would
        // add a second link or change the target.
        ASSERT_EQ(scanned.Links.size(), 1u);
        EXPECT_EQ(scanned.Links[0].Target, "Go");
    }
}

// Stories whose chapters are reached only through code come in whole:
// every chapter reachable from the first.
TEST(ScanPassage, StoriesNavigatedByCodeStayReachable) {
    // No chapter here is reached by a plain link in the text; links stand only inside macros. Some
    // lie under a condition, and in the second story Attic is reached only from the else branch,
    // so a scan that dropped the links of other branches would leave it cut off.
    const std::string stories[] = {
        ":: StoryData\n{\"format\":\"Harlowe\",\"start\":\"Start\"}\n"
        ":: Start\n(link-goto: \"Enter\", \"Hall\")\n(if: $x)[(link-goto: \"Cellar\")]\n"
        ":: Hall\n(link: \"Up\")[(goto: \"Attic\")]\n:: Attic\n(goto: \"End\")\n"
        ":: Cellar\n(click-goto: ?d, \"End\")\n:: End\nThe end.\n",
        ":: StoryData\n{\"format\":\"SugarCube\",\"start\":\"Start\"}\n"
        ":: Start\n<<link \"Enter\" \"Hall\">><</link>>\n<<if $x>><<button [[Cellar]]>><</button>>"
        "<<else>><<link \"Up\">><<goto \"Attic\">><</link>><</if>>\n"
        ":: Hall\n<<goto [[End]]>>\n:: Attic\n<<link [[End]]>><</link>>\n"
        ":: Cellar\n<a data-passage=\"End\">Out</a>\n:: End\nThe end.\n",
        ":: StoryData\n{\"format\":\"Chapbook\",\"start\":\"Start\"}\n"
        ":: Start\nv: 1\n--\n{link to: 'Hall', label: 'Enter'}\n[if v]\n{link to: 'End'}\n"
        ":: Hall\n{link to: 'End'}\n:: End\nThe end.\n",
    };
    for (const std::string& story : stories) {
        // The whole way is used, from Twee through the project file to a loaded book, so a link
        // lost on writing or loading would show as well.
        const ImportedStory imported = ImportTwee(story);
        test::RecordingView view;
        const auto book = test::LoadImported(imported, view);
        // A book that did not load has no chapters worth walking, so this ends the test with the
        // file's text in the message.
        ASSERT_FALSE(book->ErrorFlag) << imported.ProjectXml;
        const StoryGraph graph = BuildStoryGraph(*book);
        // Counts from chapter 1, the story's start passage, which each of these stories puts
        // first.
        const std::vector<int> steps = StepsFrom(graph, 1);
        // Chapters are numbered from 1, so the loop starts there. A negative count marks a chapter
        // that cannot be reached, and 0 is the start itself.
        for (int i = 1; i <= book->TagCount; ++i)
            EXPECT_GE(steps[i], 0) << book->Tags[i].Id << " unreachable in\n"
                                   << imported.ProjectXml;
    }
}

}  // namespace
}  // namespace xq
