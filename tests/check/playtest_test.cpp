#include "check/Playtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "BookSupport.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

// A project file from chapter lines "id: next" (a text chapter) and
// "id? target target ..." (a question with those choices); "-" ends the
// book.  Text words: each chapter shows "w" followed by its id.
std::string BookXml(const std::vector<std::string>& chapters) {
    std::string body = "<book><project name=\"Book\" dir=\"out\"/>";
    for (const std::string& line : chapters) {
        const bool question = line.find('?') != std::string::npos;
        const size_t mark = line.find_first_of(":?");
        const std::string id = line.substr(0, mark);
        std::vector<std::string> targets;
        for (size_t at = mark + 1; at < line.size();) {
            const size_t start = line.find_first_not_of(' ', at);
            if (start == std::string::npos) break;
            const size_t end = std::min(line.find(' ', start), line.size());
            const std::string target = line.substr(start, end - start);
            targets.push_back(target == "-" ? "$$$END$$$" : target);
            at = end;
        }
        if (question) {
            body += "<chapter id=\"" + id + "\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">w " +
                    id;
            for (const std::string& target : targets) body += "\n[[" + target + "]]";
        } else {
            body += "<chapter id=\"" + id + "\" type=\"Text\" splash=\"\" next=\"" + targets.at(0) +
                    "\">w " + id;
        }
        body += "</chapter>";
    }
    return test::Cp1251Xml(body + "</book>");
}

struct Played {
    std::unique_ptr<TBook> book;
    PlaytestReport report;
    int Chapter(const std::string& id) const { return TagIndexOf(*book, "/" + id); }
    const PlaytestEnding* Ending(const std::string& id) const {
        for (const PlaytestEnding& e : report.Endings)
            if (e.Chapter == Chapter(id)) return &e;
        return nullptr;
    }
    std::vector<std::string> Ids(const std::vector<int>& chapters) const {
        std::vector<std::string> ids;
        for (int c : chapters) ids.push_back(book->Tags[c].Id.substr(1));
        return ids;
    }
};

Played Play(const std::vector<std::string>& chapters, PlaytestOptions options = {}) {
    Played played;
    played.book = test::LoadedBook(BookXml(chapters));
    played.report = Playtest(*played.book, options);
    return played;
}

double Share(const PlaytestReport& report, const PlaytestEnding& ending) {
    return static_cast<double>(ending.Runs) / static_cast<double>(report.Runs);
}

// Where the book has no loops the shares are known exactly, and the
// random figures come close to them.
TEST(Playtest, EndingSharesOfBooksWithoutLoops) {
    const struct {
        const char* name;
        std::vector<std::string> book;
        std::map<std::string, double> shares;
        std::uint64_t ways;
    } cases[] = {
        {"branching", {"start? l r", "l? a b", "r: c", "a: -", "b: -", "c: -"},
         {{"a", 0.25}, {"b", 0.25}, {"c", 0.5}}, 3},
        // Each link as written is a choice; two to one chapter are one way.
        {"twice to one chapter", {"start? x x y", "x: -", "y: -"}, {{"x", 2.0 / 3}, {"y", 1.0 / 3}}, 2},
        // A question may end the book on one choice and go on on another.
        {"ending on a choice", {"start? - next", "next? - - last", "last: -"},
         {{"start", 0.5}, {"next", 1.0 / 3}, {"last", 1.0 / 6}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Played played = Play(c.book);
        EXPECT_EQ(played.report.Runs, 10000u);
        EXPECT_EQ(played.report.Broken + played.report.Stuck, 0u);
        ASSERT_EQ(played.report.Endings.size(), c.shares.size());
        for (const auto& [id, share] : c.shares) {
            SCOPED_TRACE(id);
            const PlaytestEnding* ending = played.Ending(id);
            ASSERT_NE(ending, nullptr);
            ASSERT_TRUE(ending->ExactShare.has_value());
            EXPECT_NEAR(*ending->ExactShare, share, 1e-12);
            EXPECT_NEAR(Share(played.report, *ending), share, 0.02);
        }
        EXPECT_EQ(played.report.Ways.Count, c.ways);
        EXPECT_TRUE(played.report.Ways.Exact);
        EXPECT_TRUE(played.report.NeverVisited.empty());
    }
}

TEST(Playtest, VisitsLengthsWaysAndSampleRuns) {
    const Played played =
        Play({"start? l r", "l? a b", "r: mid", "mid: c", "a: -", "b: -", "c: -", "lost: c"});
    const PlaytestReport& r = played.report;
    EXPECT_EQ(r.Visits[played.Chapter("start")], r.Runs);
    EXPECT_EQ(r.Visits[played.Chapter("l")] + r.Visits[played.Chapter("r")], r.Runs);
    EXPECT_EQ(r.Visits[played.Chapter("mid")], r.Visits[played.Chapter("r")]);
    EXPECT_EQ(played.Ids(r.NeverVisited), std::vector<std::string>{"lost"});

    // start,l,a / start,l,b: 3 chapters; start,r,mid,c: 4.  Each chapter
    // shows two words ("w id").
    EXPECT_EQ(r.Length.Counted, r.Runs);
    EXPECT_EQ(r.Length.ShortestChapters, 3u);
    EXPECT_EQ(r.Length.LongestChapters, 4u);
    EXPECT_NEAR(r.Length.MeanChapters, 3.5, 0.05);
    EXPECT_EQ(r.Length.ShortestWords, 6u);
    EXPECT_EQ(r.Length.LongestWords, 8u);
    EXPECT_NEAR(r.Length.MeanWords, 7.0, 0.1);

    const PlaytestEnding* c = played.Ending("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(played.Ids(c->ShortestWay), (std::vector<std::string>{"start", "r", "mid", "c"}));
    ASSERT_EQ(c->SampleRuns.size(), 3u);
    for (const std::vector<int>& run : c->SampleRuns)
        EXPECT_EQ(played.Ids(run), (std::vector<std::string>{"start", "r", "mid", "c"}));
    const PlaytestEnding* lost = nullptr;
    for (const PlaytestEnding& e : r.Endings) lost = e.Chapter == played.Chapter("lost") ? &e : lost;
    EXPECT_EQ(lost, nullptr);  // "lost" leads on to c: no ending of its own
    EXPECT_EQ(r.Ways.Count, 3u);
}

TEST(Playtest, LoopsBrokenLinksAndStuckRuns) {
    // A loop nothing leaves: every run is stuck, every chapter of it shown.
    {
        const Played played = Play({"start: a", "a: b", "b: a"}, {1000, 1, 3});
        EXPECT_EQ(played.report.Stuck, 1000u);
        EXPECT_EQ(played.report.Visits[played.Chapter("b")], 1000u);
        EXPECT_TRUE(played.report.Endings.empty());
        EXPECT_EQ(played.report.Length.Counted, 0u);
        EXPECT_EQ(played.report.Ways.Count, 0u);
        EXPECT_TRUE(played.report.Ways.Exact);
    }
    // A closed loop on one choice: about half the runs are stuck in it.
    {
        const Played played = Play({"start? end trap", "trap? trap2", "trap2? trap", "end: -"});
        const PlaytestReport& r = played.report;
        EXPECT_NEAR(static_cast<double>(r.Stuck) / r.Runs, 0.5, 0.02);
        EXPECT_EQ(r.Visits[played.Chapter("trap2")], r.Stuck);
        ASSERT_EQ(r.Endings.size(), 1u);
        EXPECT_EQ(r.Endings[0].Runs + r.Stuck, r.Runs);
        EXPECT_FALSE(r.Endings[0].ExactShare.has_value());  // a loop: no exact share
    }
    // A loop nothing leaves whose rare chapter a run would need more rounds
    // than the bound allows to meet: a run stuck in it shows it all the
    // same, and is not walked round.
    {
        std::string hub = "hub? rare";
        for (int k = 0; k < 99; ++k) hub += " often";
        const Played played = Play({"start: hub", hub, "rare: hub", "often: hub"}, {2000, 1, 3});
        EXPECT_EQ(played.report.Stuck, 2000u);
        EXPECT_EQ(played.report.Visits[played.Chapter("rare")], 2000u);
        EXPECT_TRUE(played.report.NeverVisited.empty());
    }
    // A loop with a way out: no run stays, yet no exact share is given.
    {
        const Played played = Play({"start? start end", "end: -"});
        EXPECT_EQ(played.report.Stuck, 0u);
        ASSERT_EQ(played.report.Endings.size(), 1u);
        EXPECT_EQ(played.report.Endings[0].Runs, played.report.Runs);
        EXPECT_FALSE(played.report.Endings[0].ExactShare.has_value());
        EXPECT_GT(played.report.Length.LongestChapters, 2u);
        EXPECT_EQ(played.report.Ways.Count, 1u);
    }
    // A choice to a chapter that does not exist stops the runs that take it.
    {
        const Played played = Play({"start? end нет", "end: -"});
        const PlaytestReport& r = played.report;
        EXPECT_NEAR(static_cast<double>(r.Broken) / r.Runs, 0.5, 0.02);
        ASSERT_EQ(r.BrokenLinks.size(), 1u);
        EXPECT_EQ(r.BrokenLinks[0].Chapter, played.Chapter("start"));
        EXPECT_EQ(Cp1251ToUtf8(r.BrokenLinks[0].Target), "нет");
        EXPECT_EQ(r.BrokenLinks[0].Runs, r.Broken);
        ASSERT_EQ(r.Endings.size(), 1u);
        ASSERT_TRUE(r.Endings[0].ExactShare.has_value());
        EXPECT_DOUBLE_EQ(*r.Endings[0].ExactShare, 0.5);  // the rest is lost to the link
    }
}

// A big book whose ending is reachable but rarely reached: a run is stuck
// after 100,000 chapters however many chapters the book has, so that such
// a book plays in seconds rather than walking 100 times its size per run.
TEST(Playtest, RunsOfABigBookAreStuckAfterAHundredThousandChapters) {
    std::vector<std::string> book = {"start: c1"};
    const int chain = 2000;
    for (int k = 1; k < chain; ++k)
        book.push_back("c" + std::to_string(k) + ": c" + std::to_string(k + 1));
    std::string last = "c" + std::to_string(chain) + "? end";
    for (int k = 0; k < 99; ++k) last += " c1";  // one round in a hundred ends
    book.push_back(last);
    book.push_back("end: -");
    const Played played = Play(book, {300, 1, 3, false, 1});
    const PlaytestReport& r = played.report;
    EXPECT_GT(r.Stuck, 0u);
    ASSERT_GT(r.Length.Counted, 0u);
    EXPECT_EQ(r.Length.Counted + r.Stuck, r.Runs);
    EXPECT_LE(r.Length.LongestChapters, 100000u);
    EXPECT_GT(r.Length.LongestChapters, 50000u);
}

TEST(Playtest, SameSeedSameFiguresOtherSeedOtherVisits) {
    const std::vector<std::string> book = {"start? a b c", "a? b start -", "b? c a -",
                                           "c? a end",      "end? start -"};
    const Played one = Play(book, {5000, 7, 3, true, 1});
    // Shared out between threads, the runs give the same figures.
    const Played again = Play(book, {5000, 7, 3, true, 3});
    const Played other = Play(book, {5000, 8, 3, true, 1});
    EXPECT_EQ(one.report.Visits, again.report.Visits);
    ASSERT_EQ(one.report.Endings.size(), again.report.Endings.size());
    for (size_t i = 0; i < one.report.Endings.size(); ++i) {
        EXPECT_EQ(one.report.Endings[i].Runs, again.report.Endings[i].Runs);
        EXPECT_EQ(one.report.Endings[i].SampleRuns, again.report.Endings[i].SampleRuns);
    }
    EXPECT_EQ(one.report.Length.MeanWords, again.report.Length.MeanWords);
    EXPECT_NE(one.report.Visits, other.report.Visits);
    EXPECT_EQ(one.report.Seed, 7u);
}

// Every run kept and played again chapter by chapter gives back the
// visits and lengths the figures count: loops, text chains entered in the
// middle, questions ending the book on one choice.
TEST(Playtest, RunsPlayedAgainGiveTheFigures) {
    const Played played = Play({"start: a", "a: b", "b? c a x", "c: d", "d: e", "e? b -", "x: d",
                                "y: c"},
                               {3000, 5, 1000000, false, 2});
    const PlaytestReport& r = played.report;
    ASSERT_EQ(r.Stuck + r.Broken, 0u);
    std::vector<std::uint64_t> visits(r.Visits.size(), 0);
    std::uint64_t runs = 0, chapters = 0;
    for (const PlaytestEnding& ending : r.Endings)
        for (const std::vector<int>& run : ending.SampleRuns) {
            ++runs;
            chapters += run.size();
            EXPECT_EQ(run.front(), 1);
            EXPECT_EQ(run.back(), ending.Chapter);
            std::vector<bool> seen(visits.size(), false);
            for (int c : run) seen[size_t(c)] = true;
            for (size_t c = 1; c < visits.size(); ++c) visits[c] += seen[c];
        }
    EXPECT_EQ(runs, r.Runs);
    EXPECT_EQ(visits, r.Visits);
    EXPECT_DOUBLE_EQ(static_cast<double>(chapters) / runs, r.Length.MeanChapters);
    EXPECT_EQ(played.Ids(r.NeverVisited), std::vector<std::string>{"y"});
}

// A closed loop no run reaches changes no figure, though a book with one
// is walked by the full step and one without by the lean step.
TEST(Playtest, ClosedLoopNoRunReachesChangesNoFigure) {
    const std::vector<std::string> book = {"start: a",       "a? b c x",    "b: d", "c? d a -",
                                           "d? e нет a",     "e: f",        "f? - c", "x: -"};
    std::vector<std::string> withLoop = book;
    withLoop.insert(withLoop.end(), {"z1: z2", "z2: z1"});
    for (int threads : {1, 3}) {
        const PlaytestOptions options{5000, 11, 2, false, threads};
        const Played lean = Play(book, options), full = Play(withLoop, options);
        const PlaytestReport &a = lean.report, &b = full.report;
        ASSERT_EQ(b.Visits.size(), a.Visits.size() + 2);
        EXPECT_TRUE(std::equal(a.Visits.begin(), a.Visits.end(), b.Visits.begin()));
        EXPECT_EQ(a.Broken, b.Broken);
        EXPECT_GT(a.Broken, 0u);
        ASSERT_EQ(a.BrokenLinks.size(), b.BrokenLinks.size());
        EXPECT_EQ(a.BrokenLinks[0].Runs, b.BrokenLinks[0].Runs);
        ASSERT_EQ(a.Endings.size(), b.Endings.size());
        for (size_t i = 0; i < a.Endings.size(); ++i) {
            EXPECT_EQ(a.Endings[i].Runs, b.Endings[i].Runs);
            EXPECT_EQ(a.Endings[i].SampleRuns, b.Endings[i].SampleRuns);
        }
        EXPECT_EQ(a.Length.MeanChapters, b.Length.MeanChapters);
        EXPECT_EQ(a.Length.LongestChapters, b.Length.LongestChapters);
        EXPECT_EQ(a.Length.MeanWords, b.Length.MeanWords);
        EXPECT_EQ(a.Length.ShortestWords, b.Length.ShortestWords);
    }
}

TEST(Playtest, StopsWhenTheProgressSaysSo) {
    const auto book = test::LoadedBook(BookXml({"start? a b", "a: -", "b: -"}));
    std::uint64_t told = 0;
    const PlaytestReport report = Playtest(*book, BuildStoryGraph(*book), {100000, 1, 3, true, 1},
                                           [&told](std::uint64_t played) {
                                               told = played;
                                               return played < 8 * 1024;
                                           });
    EXPECT_TRUE(report.Cancelled);
    EXPECT_EQ(report.Runs, 8u * 1024);
    EXPECT_EQ(told, 8u * 1024);
    EXPECT_EQ(report.Endings[0].Runs + report.Endings[1].Runs, 8192u);
}

// k diamonds in a row: each may be passed on the left or on the right.
std::vector<std::string> Diamonds(int k, bool loopBack) {
    std::vector<std::string> book;
    for (int i = 0; i < k; ++i) {
        const std::string at = std::to_string(i), next = "d" + std::to_string(i + 1);
        book.push_back("d" + at + "? l" + at + " r" + at);
        book.push_back("l" + at + ": " + next);
        book.push_back("r" + at + ": " + next);
    }
    book.push_back("d" + std::to_string(k) + (loopBack ? "? - d0" : ": -"));
    return book;
}

WaysThrough WaysOf(const std::vector<std::string>& chapters, std::uint64_t cap = kWaysCap) {
    const auto book = test::LoadedBook(BookXml(chapters));
    return CountWaysThrough(BuildStoryGraph(*book), cap);
}

TEST(Playtest, WaysThrough) {
    const struct {
        const char* name;
        std::vector<std::string> book;
        std::uint64_t cap;
        WaysThrough ways;
    } cases[] = {
        {"10 diamonds", Diamonds(10, false), kWaysCap, {1024, true}},
        {"29 diamonds", Diamonds(29, false), kWaysCap, {1u << 29, true}},
        {"31 diamonds pass the cap", Diamonds(31, false), kWaysCap, {kWaysCap, false}},
        {"just at the cap", Diamonds(3, false), 8, {8, true}},
        {"one over the cap", Diamonds(3, false), 7, {7, false}},
        // Inside a loop ways are walked: a,end / a,b,end (b back to a repeats a).
        {"a loop", {"a? b end", "b? a end", "end: -"}, kWaysCap, {2, true}},
        // Every question of a loop of four leads to every other one and may
        // end: 1 + 3 + 3*2 + 3*2*1 ways from the first.
        {"all to all", {"a? b c d -", "b? a c d -", "c? a b d -", "d? a b c -"}, kWaysCap,
         {16, true}},
        {"all to all over a cap", {"a? b c d -", "b? a c d -", "c? a b d -", "d? a b c -"}, 10,
         {10, false}},
        // The whole ladder one loop: far too many ways to walk one by one;
        // the ways in book order alone pass the cap.
        {"40 diamonds in a loop", Diamonds(40, true), kWaysCap, {kWaysCap, false}},
        {"no ending", {"a: b", "b: a"}, kWaysCap, {0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WaysThrough ways = WaysOf(c.book, c.cap);
        EXPECT_EQ(ways.Count, c.ways.Count);
        EXPECT_EQ(ways.Exact, c.ways.Exact);
    }

    // Thirteen questions each leading to every other and ending: about
    // 1.3 billion ways, but only 4096 in book order.  The walk stops at its
    // budget, and what it counted by then is the floor.
    std::vector<std::string> allToAll;
    for (int i = 0; i < 13; ++i) {
        std::string line = "q" + std::to_string(i) + "? -";
        for (int j = 0; j < 13; ++j)
            if (j != i) line += " q" + std::to_string(j);
        allToAll.push_back(line);
    }
    const WaysThrough many = WaysOf(allToAll);
    EXPECT_FALSE(many.Exact);
    EXPECT_GT(many.Count, 1000000u);
    EXPECT_LT(many.Count, kWaysCap);
}

TEST(Playtest, FiguresAsText) {
    EXPECT_EQ(PercentText(0.375), "37.5");
    EXPECT_EQ(PercentText(1.0), "100.0");
    EXPECT_EQ(PercentText(2.0 / 3), "66.7");
    EXPECT_EQ(ReadingMinutes(0), 0u);
    EXPECT_EQ(ReadingMinutes(20), 1u);
    EXPECT_EQ(ReadingMinutes(1000), 5u);
}

// The command line, run as a real process: the figures are the same on
// every machine for a seed, so the lines are known.
TEST(CliPlaytest, LinesJsonAndExitCodes) {
    test::TempDir dir;
    const std::string book = dir.File("book.xml"), bad = dir.File("bad.xml");
    test::WriteBytes(
        book, test::Cp1251Xml(
                  "<book><project name=\"Book\" dir=\"out\"/>"
                  "<chapter id=\"start\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">"
                  "Куда?\n[[Налево->l]]\n[[Направо->r]]</chapter>"
                  "<chapter id=\"l\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">"
                  "Снова?\n[[a]]\n[[б]]</chapter>"
                  "<chapter id=\"r\" type=\"Text\" splash=\"\" next=\"c\">Раз два три</chapter>"
                  "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">Конец А</chapter>"
                  "<chapter id=\"б\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">Конец Б</chapter>"
                  "<chapter id=\"c\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">Конец В</chapter>"
                  "<chapter id=\"lost\" type=\"Text\" splash=\"\" next=\"c\">Никто</chapter>"
                  "</book>"));
    test::WriteBytes(bad, test::Cp1251Xml("<book><project name=\"Book\" dir=\"out\"/>"
                                          "<chapter id=\"a\" type=\"Text\" splash=\"\" "
                                          "next=\"nowhere\"/></book>"));
    const std::string cli = std::string(XQ_CLI) + " playtest ";

    const test::RunResult lines = test::RunCommand(cli + "--runs 1000 --seed 3 " + book);
    EXPECT_EQ(lines.status, 0);
    EXPECT_EQ(lines.out,
              "Information: All is ok!\n"
              "Runs: 1000\n"
              "Seed: 3\n"
              "Ending: /a: 23.4% (exact 25.0%)\n"
              "Ending: /б: 24.8% (exact 25.0%)\n"
              "Ending: /c: 51.8% (exact 50.0%)\n"
              "Broken: 0\n"
              "Stuck: 0\n"
              "Never visited: /lost\n"
              "Length: mean 3.0, shortest 3, longest 3 chapters; mean 5 words (about 1 min)\n"
              "Ways through: 3\n");

    const test::RunResult json = test::RunCommand(cli + "--json --seed 3 --runs 1000 " + book);
    EXPECT_EQ(json.status, 0);
    for (const char* part :
         {"\"runs\":1000,\"seed\":3,\"endings\":{\"/a\":{\"runs\":234,\"share\":0.234,\"exact\":0.25,"
          "\"shortestWay\":[\"/start\",\"/l\",\"/a\"]},",
          "\"visits\":{\"/start\":1000,\"/l\":482,\"/r\":518,", "\"neverVisited\":[\"/lost\"]",
          "\"broken\":0,", "\"stuck\":0,", "\"shortestWords\":4,\"longestWords\":6,",
          "\"ways\":{\"count\":3,\"exact\":true}}\n"})
        EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;

    // The defaults: 10,000 runs from seed 1.
    EXPECT_EQ(test::RunCommand(cli + book).out.rfind("Information: All is ok!\nRuns: 10000\nSeed: 1\n", 0),
              0u);

    const test::RunResult unloaded = test::RunCommand(cli + bad);
    EXPECT_EQ(unloaded.status, 1);
    EXPECT_EQ(unloaded.out, "Error: Link to unknown tag!!!(id='/a',next='/nowhere')\n");
    EXPECT_EQ(test::RunCommand(cli + "--json " + bad).status, 1);

    for (const std::string& args : {std::string(""), "--runs 0 " + book, "--runs " + book,
                                    "--seed x " + book, "--bogus " + book, book + " " + book})
        EXPECT_EQ(test::RunCommand(cli + args).status, 2) << args;
    // Runs past the limit are refused, naming it, never cut down unsaid.
    for (const char* runs : {"4294967295", "9223372036854775807", "99999999999999999999"}) {
        const test::RunResult r = test::RunCommand(cli + "--runs " + runs + " " + book);
        EXPECT_EQ(r.status, 2) << runs;
        EXPECT_EQ(r.err.rfind("xml2quillet-cli: --runs needs a number of runs from 1 to "
                              "4294967294\n",
                              0),
                  0u)
            << r.err;
    }
}

}  // namespace
}  // namespace xq
