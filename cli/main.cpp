// xml2quillet-cli: the tool's checks and its packaging run without a window.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/BookCheck.h"
#include "check/Playtest.h"
#include "check/Spelling.h"
#include "check/StoryGraph.h"
#include "check/Statistics.h"
#include "cli/CheckOutput.h"
#include "cli/ConsoleView.h"
#include "interop/ImportReport.h"
#include "interop/StoryImport.h"
#include "interop/TranslationFiles.h"
#include "interop/TweeExport.h"
#include "model/Book.h"
#include "model/ProjectRules.h"
#include "packager/PackagePaths.h"
#include "packager/PackagingRun.h"
#include "packager/PublishedSources.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "project/Loader.h"
#include "publish/Epub.h"
#include "publish/ExportForms.h"
#include "publish/PrintBook.h"
#include "publish/WebBook.h"

#ifndef XQ_VERSION
// Fallback for a build that does not define the version itself; --version prints whichever string
// is in force.
#define XQ_VERSION "0.0.0"
#endif

namespace {

// One string joined from adjacent literals, printed on standard output by --help and on standard
// error by UsageError. Nothing ties it to the parsers, so a new option has to be added both here
// and in the command that reads it.
constexpr const char* kUsage =
    "Usage: xml2quillet-cli check [--list] [--all] [--json] [--spelling] FILE\n"
    "       xml2quillet-cli stats [--json] FILE\n"
    "       xml2quillet-cli playtest [--runs N] [--seed S] [--json] FILE\n"
    "       xml2quillet-cli pack [--outside-folder] FILE\n"
    "       xml2quillet-cli import [--story NAME] STORY OUT.xml\n"
    "       xml2quillet-cli export [--ifid UUID] FILE OUT.twee|OUT.epub|OUT.html\n"
    "       xml2quillet-cli export [--paper a5|a4|letter] FILE OUT.pdf\n"
    "       xml2quillet-cli export FILE OUT.pot\n"
    "       xml2quillet-cli translate FILE LANG.po OUT.xml\n"
    "       xml2quillet-cli --help | --version\n"
    "\n"
    "  check FILE     load a project file as File, Open does and print each\n"
    "                 message as 'Title: text'; exit 0 when it loaded cleanly\n"
    "  --list         then print the chapter list, one line per chapter\n"
    "  --all          then check the whole book and print one line per\n"
    "                 problem, 'Error: chapter: message' or 'Warning: ...';\n"
    "                 exit 1 when the load failed or an error was found\n"
    "  --spelling     with --all, also print 'Warning: chapter: Unknown word:\n"
    "                 word' for each word the Russian and English dictionaries\n"
    "                 and the book's own list (FILE's name with .words.txt in\n"
    "                 place of its extension) do not know, once per chapter\n"
    "  --json         print the same as one JSON document instead\n"
    "  stats FILE     load FILE as check does, then print the book's figures\n"
    "                 as 'Name: value' lines\n"
    "  playtest FILE  load FILE as check does, then play it N times from the\n"
    "                 first chapter, picking each question's choices at random,\n"
    "                 and print how it plays: 'Runs: N', 'Seed: S', one\n"
    "                 'Ending: chapter: P% (exact P%)' line per ending (the\n"
    "                 exact share where the book has no loops), 'Broken: n'\n"
    "                 runs stopped at a link to no chapter, 'Stuck: n' runs\n"
    "                 longer than 100 times the chapters or 100,000 chapters,\n"
    "                 one 'Never visited: chapter' line per chapter no run\n"
    "                 showed, 'Length: ...' and 'Ways through: n', the ways\n"
    "                 from the first chapter to an ending that show no chapter\n"
    "                 twice (or 'more than n')\n"
    "  --runs N       the number of runs (10000 by default)\n"
    "  --seed S       the seed of the runs (1 by default): the same seed gives\n"
    "                 the same figures on every machine\n"
    "  pack FILE      load FILE as check does, check the whole book and print\n"
    "                 its problems as check --all does ('Error: ...' for\n"
    "                 everything that stops the package), then\n"
    "                 build the phone package as the convert button does,\n"
    "                 printing each status text as 'Status: text'; exit 0\n"
    "                 when the project was completed.\n"
    "                 Files left out of the package are listed as\n"
    "                 'Warning: file: reason'; the last status names the\n"
    "                 package folder. A relative package folder, picture\n"
    "                 folder or music file is taken from FILE's folder. The\n"
    "                 template quillet.jar is taken from this program's\n"
    "                 folder, else from ../share/xml2quillet or the installed\n"
    "                 data folder. A package folder outside FILE's folder\n"
    "                 (absolute, or reached through .. or a link) is\n"
    "                 refused with exit 1\n"
    "  --outside-folder  write the package there all the same, and take\n"
    "                 pictures and music from outside FILE's folder (left out\n"
    "                 and listed as errors otherwise)\n"
    "  import STORY OUT.xml\n"
    "                 read a Twee 3 file (.twee, .tw) or a Twine 2 published\n"
    "                 HTML file or library archive (.html) and write it as a\n"
    "                 project file; print one 'Warning: passage: what' line\n"
    "                 per change or loss, the whole-book check's problems\n"
    "                 and a summary; exit 0 when OUT.xml was written\n"
    "  --story NAME   the story of an archive to import (the first by default)\n"
    "  export [--ifid UUID] FILE OUT.twee\n"
    "                 load FILE as check does, print what check --all finds\n"
    "                 as 'Warning: chapter: message' lines, and write it as\n"
    "                 Twee 3; FILE is only read. The story's IFID is the one FILE's project\n"
    "                 element keeps (attribute ifid), else one derived from\n"
    "                 the project name and package folder, the same on every\n"
    "                 export\n"
    "  --ifid UUID    the IFID to name the story with instead (Twee only)\n"
    "  export FILE OUT.epub\n"
    "                 write it as an EPUB 3 book instead (OUT ends in .epub,\n"
    "                 any letter case): one page per chapter as the phone\n"
    "                 shows it, choices and next links as links, pictures\n"
    "                 with the first chapter's as the cover; its identifier\n"
    "                 is the IFID a Twee export names the story with, its\n"
    "                 author the project element's author attribute\n"
    "  export FILE OUT.html\n"
    "                 write the book as one web page (.html, .htm) that plays\n"
    "                 it in a browser as the phone reader does: pictures and\n"
    "                 player inside, nothing fetched; OUT.html#ID opens the\n"
    "                 chapter ID\n"
    "  export FILE OUT.pdf\n"
    "                 print the book as a paper gamebook (.pdf): each chapter a\n"
    "                 numbered section, the first one 1, each choice 'turn to\n"
    "                 N', linked in the PDF; prints 'Warning: chapter: message'\n"
    "                 for what the paper cannot show. The numbers are kept in\n"
    "                 FILE's name with .sections.txt in place of its extension\n"
    "                 ('number id' lines): each export keeps them and gives new\n"
    "                 chapters free numbers\n"
    "  --paper SIZE   a5 (the default), a4 or letter (PDF only)\n"
    "  export FILE OUT.pot\n"
    "                 write a gettext template for translators: one entry per\n"
    "                 chapter text and per choice caption, the chapter's id as\n"
    "                 its context ('/id, choice N' for a caption), its line in\n"
    "                 FILE as its reference; ids, targets, pictures and link\n"
    "                 markup are not offered for translation\n"
    "  translate FILE LANG.po OUT.xml\n"
    "                 write FILE with the catalogue's translations as a new\n"
    "                 book: ids, links, pictures and settings as in FILE, the\n"
    "                 language the catalogue's Language header names (ru, en).\n"
    "                 Untranslated and fuzzy entries keep the source text and\n"
    "                 are listed; a translation that would change the link\n"
    "                 markup or has characters Windows-1251 cannot hold is\n"
    "                 refused and listed, as are entries for texts FILE no\n"
    "                 longer has. LANG.po is read in UTF-8 only\n"
    "\n"
    "import, export and translate build their result in memory first; OUT is refused\n"
    "when it is the input file (links followed) or anything but a regular\n"
    "file, an import whose book does not load writes nothing, and an existing\n"
    "OUT is replaced whole or not at all. Exit 1: nothing was written.\n"
    "translate, like export, never replaces a book's project file.\n"
    "export writes Twee only to .twee, .tw or .txt; an OUT of any other\n"
    "extension, or one that is a book's project file, is refused.\n"
    "\n"
    "The reason behind a failure goes to standard error as\n"
    "'xml2quillet-cli: file: reason'.\n";

// Gives status 2, apart from the 1 that the commands use for a failed load, check or write. It
// returns instead of ending the process, so callers write "return UsageError(...)"; they do this
// while still reading arguments, before a book exists.
int UsageError(const std::string& why) {
    std::cerr << "xml2quillet-cli: " << why << "\n" << kUsage;
    return 2;
}

// File names are used byte for byte, as the system gives them.
std::string SystemPath(const char* arg) { return arg; }

// Ends the process with the book still loaded: handing a 10,000-chapter
// document back to the allocator node by node would cost a tenth of the
// load, for memory the system takes back at once anyway.
[[noreturn]] void ExitWith(int status) {
    // std::_Exit does not flush the C++ streams, and main lets std::cout buffer on its own, so
    // report lines still held there would be lost without these two calls.
    std::cout.flush();
    std::cerr.flush();
    // No destructor of the caller's locals runs after this, so output files must be finished
    // before the call. It also means that a dictionary thread still reading for --spelling is not
    // waited for, as the destructor of its future would do.
    std::_Exit(status);
}

// Options and the one file of a command; false after a usage error.
struct CommandLine {
    // Kept exactly as typed, dashes included, with repeats. An empty File means none has been
    // given yet, which is how ParseArguments spots a second one.
    std::vector<std::string> Options;
    std::string File;
    // Compares the whole spelling, so callers ask for "--json" with its dashes.
    bool Has(const char* option) const {
        for (const std::string& o : Options)
            if (o == option) return true;
        return false;
    }
};

// For commands whose options are plain flags. On an error the usage text has already been printed,
// status holds the exit code and the result is nullopt; on success status is left as it was.
// Options that take a value do not fit here, as the value would be read as the FILE, so playtest,
// import and export walk their arguments themselves.
std::optional<CommandLine> ParseArguments(const std::string& command,
                                          const std::vector<std::string>& args,
                                          const std::vector<std::string>& known, int& status) {
    CommandLine line;
    for (const std::string& arg : args) {
        // A lone "-" and an empty argument are not options and fall through to the file name.
        // Options may stand before or after the FILE.
        if (!arg.empty() && arg[0] == '-' && arg != "-") {
            if (std::find(known.begin(), known.end(), arg) == known.end()) {
                status = UsageError("unknown option '" + arg + "'");
                return std::nullopt;
            }
            line.Options.push_back(arg);
        } else if (!line.File.empty()) {
            status = UsageError(command + " takes one FILE");
            return std::nullopt;
        } else {
            line.File = arg;
        }
    }
    // Also catches an argument that was given but is empty, since that leaves File as it started.
    if (line.File.empty()) {
        status = UsageError(command + " needs a FILE");
        return std::nullopt;
    }
    return line;
}

// The load's message boxes kept for a JSON document instead of printed;
// their reasons still go to standard error.
class CollectingView : public xq::IMainView {
public:
    // The text arrives in Windows-1251 and is kept in UTF-8, so whoever reads messages later must
    // not convert it again. The details are not kept at all: they go out at once, while the load
    // is still running.
    void ShowMessage(xq::MessageKind kind, const std::string& text,
                     const std::string& details = {}) override {
        messages.push_back({xq::MessageTitle(kind), xq::Cp1251ToUtf8(text)});
        if (!details.empty()) std::cerr << "xml2quillet-cli: " << details << std::endl;
    }
    // The chapter list is dropped, since the code that uses this view reads only the messages.
    void ClearList() override {}
    void AppendListLine(const std::string&) override {}

    // In the order they were shown; read once the load is over, by the JSON writers or by
    // PrintLoadMessages.
    std::vector<xq::ShownMessage> messages;
};

// Any other outcome counts as a failure for the commands.
bool Loaded(const xq::LoadResult& result) { return result.Outcome == xq::LoadOutcome::Loaded; }

// The spelling checker, its dictionaries read on a thread of their own
// while the book loads and is checked.
using PendingSpeller = std::future<std::unique_ptr<xq::SpellChecker>>;
// std::launch::async makes the reading start at once; the default policy could put it off until
// get() and lose the time gained by working beside the load. An exception thrown while the
// dictionaries are read is held in the future and comes out of get() in AddSpellingProblems.
PendingSpeller LoadSpeller() {
    return std::async(std::launch::async, [] { return std::make_unique<xq::SpellChecker>(); });
}

// The spelling warnings of a loaded book, checked with the word list beside
// its file, added to problems; false, the reason on standard error, when
// the dictionaries or the list cannot be read.
bool AddSpellingProblems(PendingSpeller& speller, const xq::TBook& book, const std::string& file,
                         std::vector<xq::Problem>& problems, xq::SpellingCounts& counts) {
    // There are two levels of failure. Dictionaries that cannot be read end the spelling check
    // through the outer handlers and give false. A word list that cannot be read is caught inside,
    // becomes an Error among the problems, and the check goes on and returns true; the run still
    // exits 1, because Check counts that error.
    try {
        // Waits for the dictionary thread if it is not done, and rethrows what stopped it. get()
        // empties the future, so this function can be called only once for each speller, and only
        // with one made by LoadSpeller.
        const std::unique_ptr<xq::SpellChecker> checker = speller.get();
        try {
            checker->UseBookWords(xq::BookWordsPathFor(file));
        } catch (const xq::FileError& e) {
            // Named with its reason; the dictionaries alone check the rest.
            problems.push_back({xq::Severity::Error, "",
                                xq::Utf8ToCp1251("The book's word list can't be read (" +
                                                 e.Reason() + ")"),
                                e.File(), true, xq::ProblemKind::Book});
        }
        // The total of words is filled in by this call; the number of distinct words is asked of
        // the checker afterwards, so the next line has to follow it.
        std::vector<xq::Problem> spelling = xq::SpellingProblems(book, *checker, &counts.Words);
        counts.Distinct = checker->DistinctWordsChecked();
        // Added at the end, so spelling warnings are printed after what the book check found. The
        // strings are moved, and the local list is not used again.
        problems.insert(problems.end(), std::make_move_iterator(spelling.begin()),
                        std::make_move_iterator(spelling.end()));
        return true;
    } catch (const xq::FileError& e) {
        std::cerr << "xml2quillet-cli: " << e.Details() << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "xml2quillet-cli: " << e.what() << std::endl;
    }
    // Check turns this into exit status 1, even if the book itself had no errors.
    return false;
}

// Loads the book and, with --all, checks it whole, then prints either lines or one JSON document.
// Both ways end in ExitWith under the same rule: 1 when the load failed, the spelling check could
// not run or there is at least one Error, else 0. Warnings alone leave 0, so a book with three
// warnings and no error passes.
int Check(const std::vector<std::string>& args) {
    int status = 0;
    const auto line =
        ParseArguments("check", args, {"--list", "--all", "--json", "--spelling"}, status);
    if (!line) return status;
    // Problems are gathered only under --all, so without it the dictionaries would be read for
    // nothing.
    if (line->Has("--spelling") && !line->Has("--all"))
        return UsageError("--spelling goes with --all");
    const std::string file = SystemPath(line->File.c_str());
    const bool spelling = line->Has("--spelling");
    // Started before the load so that the two run side by side. Without --spelling the future has
    // no state, and calling get() on it would be an error; the spelling flag guards both calls to
    // AddSpellingProblems.
    PendingSpeller speller = spelling ? LoadSpeller() : PendingSpeller();
    auto book = std::make_unique<xq::TBook>();
    if (line->Has("--json")) {
        CollectingView view;
        const xq::LoadResult loaded = xq::LoadProject(*book, view, file);
        std::vector<xq::Problem> problems;
        xq::SpellingCounts counts;
        // Stays true when no spelling check was asked for, so that it does not affect the exit
        // status.
        bool spelt = true;
        if (Loaded(loaded) && line->Has("--all")) {
            problems = xq::CheckBook(*book, xq::DefaultCheckOptions());
            if (spelling) spelt = AddSpellingProblems(speller, *book, file, problems, counts);
        }
        // The document is written for a failed load too, with the messages that tell why. The
        // counts are passed as null when spelling was not asked for or the book did not load,
        // which sets that case apart from a count of zero words.
        std::cout << xq::CheckJson(line->File, Loaded(loaded), view.messages, problems,
                                   Loaded(loaded) && spelling ? &counts : nullptr);
        ExitWith(!Loaded(loaded) || !spelt || xq::CountOf(problems, xq::Severity::Error) > 0 ? 1
                                                                                             : 0);
    }
    xq::ConsoleView view(std::cout, std::cerr);
    const xq::LoadResult loaded = xq::LoadProject(*book, view, file);
    // Not tied to a successful load, unlike the whole-book check below.
    if (line->Has("--list")) view.PrintList();
    // Stays 0 without --all, so a plain check is judged by the load alone.
    int errors = 0;
    bool spelt = true;
    if (Loaded(loaded) && line->Has("--all")) {
        std::vector<xq::Problem> problems = xq::CheckBook(*book, xq::DefaultCheckOptions());
        xq::SpellingCounts counts;
        if (spelling) spelt = AddSpellingProblems(speller, *book, file, problems, counts);
        for (const xq::Problem& problem : problems) std::cout << xq::ProblemLine(problem) << '\n';
        // Counted after the spelling problems were added, so an unreadable word list is included.
        errors = xq::CountOf(problems, xq::Severity::Error);
    }
    ExitWith(!Loaded(loaded) || !spelt || errors > 0 ? 1 : 0);
}

// Loads the book and prints its figures. The exit status tells only whether it loaded; no figure
// makes the command fail.
int Stats(const std::vector<std::string>& args) {
    int status = 0;
    const auto line = ParseArguments("stats", args, {"--json"}, status);
    if (!line) return status;
    auto book = std::make_unique<xq::TBook>();
    // Taken from the check's own default options, so that stats and check --all work with the same
    // template size.
    const std::uint64_t templateBytes = xq::DefaultCheckOptions().TemplateBytes;
    if (line->Has("--json")) {
        CollectingView view;
        const xq::LoadResult loaded = xq::LoadProject(*book, view, SystemPath(line->File.c_str()));
        // A book that did not load still gives a whole document, built from an empty
        // BookStatistics and the collected messages, so a reader of the JSON gets the same kind of
        // output either way.
        std::cout << xq::StatisticsJson(
            line->File, Loaded(loaded), view.messages,
            Loaded(loaded) ? xq::ComputeStatistics(*book, templateBytes) : xq::BookStatistics{});
        ExitWith(Loaded(loaded) ? 0 : 1);
    }
    xq::ConsoleView view(std::cout, std::cerr);
    const xq::LoadResult loaded = xq::LoadProject(*book, view, SystemPath(line->File.c_str()));
    // The values are converted from Windows-1251 while the names are printed as they are. After a
    // failed load no figures are printed.
    if (Loaded(loaded))
        for (const auto& [name, value] :
             xq::StatisticsLines(xq::ComputeStatistics(*book, templateBytes)))
            std::cout << name << ": " << xq::Cp1251ToUtf8(value) << '\n';
    ExitWith(Loaded(loaded) ? 0 : 1);
}

// A whole number given to an option, all digits; nullopt when it is not one.
std::optional<std::uint64_t> WholeNumber(const std::string& text) {
    // Nineteen digits at most keeps std::stoull from overflowing: 9,999,999,999,999,999,999 is
    // below the 64-bit limit of 18,446,744,073,709,551,615, while twenty digits could pass it.
    // Leading zeros count towards the nineteen. The digit test also refuses the signs and leading
    // spaces that std::stoull would accept.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoull(text);
}

// Reads its own arguments because --runs and --seed take a value, then loads the book and plays
// it. When an option is repeated the last value wins. The status depends on the load alone: broken
// or stuck runs are reported but do not fail the command.
int Playtest(const std::vector<std::string>& args) {
    xq::PlaytestOptions options;
    bool json = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--runs" || args[i] == "--seed") {
            // A missing value and one that is not a number both become nullopt, so the tests below
            // handle them together.
            const std::optional<std::uint64_t> value =
                i + 1 < args.size() ? WholeNumber(args[i + 1]) : std::nullopt;
            // Zero is refused for --runs, which also keeps the progress sum below from dividing by
            // zero. A seed of 0 is accepted, as only the next test applies to it.
            if (args[i] == "--runs" && (!value || *value == 0 || *value > xq::kMostRuns))
                return UsageError("--runs needs a number of runs from 1 to " +
                                  std::to_string(xq::kMostRuns));
            if (!value) return UsageError(args[i] + " needs a whole number");
            (args[i] == "--runs" ? options.Runs : options.Seed) = *value;
            // Steps over the value, which would otherwise be taken as the FILE.
            ++i;
        } else if (args[i] == "--json") {
            json = true;
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            return UsageError("unknown option '" + xq::PrintableText(args[i]) + "'");
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 1) return UsageError(files.empty() ? "playtest needs a FILE" : "playtest takes one FILE");
    auto book = std::make_unique<xq::TBook>();
    if (json) {
        CollectingView view;
        const xq::LoadResult loaded = xq::LoadProject(*book, view, SystemPath(files[0].c_str()));
        // An empty report stands in when the book did not load; the document is printed all the
        // same.
        const xq::PlaytestReport report =
            Loaded(loaded) ? xq::Playtest(*book, options) : xq::PlaytestReport{};
        std::cout << xq::PlaytestJson(files[0], Loaded(loaded), view.messages, *book, report);
        ExitWith(Loaded(loaded) ? 0 : 1);
    }
    // Long runs show the progress bar the other commands draw on a terminal.
    xq::ConsoleView view(std::cout, std::cerr, ::isatty(STDERR_FILENO) ? &std::cerr : nullptr);
    const xq::LoadResult loaded = xq::LoadProject(*book, view, SystemPath(files[0].c_str()));
    if (Loaded(loaded)) {
        // The bar has a fixed scale of 1000 steps, whatever the number of runs, so its position
        // always fits an int.
        constexpr int kSteps = 1000;
        view.SetProgressMax(kSteps);
        const xq::PlaytestReport report = xq::Playtest(
            *book, xq::BuildStoryGraph(*book), options, [&](std::uint64_t played) {
                // Multiplied before dividing, since played / Runs in whole numbers would stay 0
                // until the last run. With 10,000 runs, 2,500 played gives 2,500 * 1000 / 10,000 =
                // 250, a quarter of the bar.
                view.SetProgressPosition(static_cast<int>(played * kSteps / options.Runs));
                return true;
            });
        // Comes before the report is printed, as the bar and the report may share one terminal.
        view.EndProgressLine();
        for (const std::string& line : xq::PlaytestLines(*book, report)) std::cout << line << '\n';
    }
    ExitWith(Loaded(loaded) ? 0 : 1);
}

// What the whole-book check finds, told before a book is exported, each
// a warning: the run goes on as the window's question lets it, and a
// broken link reaches the reader as the reader shows one.  A file the
// publication leaves out is told once, as an error naming it left out.
void PrintProblemsFirst(const xq::TBook& book, bool leavesFilesOut) {
    // A book without chapters gets no lines here at all.
    if (book.TagCount == 0) return;
    std::vector<xq::LeftOutSource> leftOut;
    // Only files that belong to a chapter are collected. A source without a chapter id is not
    // listed below, and is not held back from the check's own warnings either. When leavesFilesOut
    // is false the list stays empty and nothing is filtered.
    if (leavesFilesOut)
        for (xq::LeftOutSource& source : xq::LeftOutSources(book, false))
            if (!source.ChapterId.empty()) leftOut.push_back(std::move(source));
    // True when a problem is about a file that the second loop will name. Chapter and path must
    // both match, so the same picture used in two chapters is matched for each by itself.
    // TargetIsFile keeps a link whose target happens to read like the path from being hidden.
    auto isLeftOut = [&](const xq::Problem& problem) {
        return problem.TargetIsFile &&
               std::any_of(leftOut.begin(), leftOut.end(), [&](const xq::LeftOutSource& source) {
                   return source.ChapterId == problem.ChapterId && source.Path == problem.Target;
               });
    };
    for (const xq::Problem& problem : xq::CheckBook(book, xq::DefaultCheckOptions()))
        if (!isLeftOut(problem)) std::cout << xq::ProblemLine(problem, "Warning") << '\n';
    // These lines say Error, yet the function returns nothing and the export goes on with its exit
    // status unchanged. The chapter id and message are converted from Windows-1251; the path is
    // printed without conversion.
    for (const xq::LeftOutSource& source : leftOut)
        std::cout << "Error: " << xq::PrintableText(xq::Cp1251ToUtf8(source.ChapterId)) << ": "
                  << xq::PrintableText(xq::Cp1251ToUtf8(source.Message)) << ": "
                  << xq::PrintableText(source.Path) << " (left out)\n";
}

// Loads the book, prints what the check finds and runs the packaging. The check's problems are
// only printed, not counted: the exit status comes from RunPackaging alone, which is called even
// after a failed load.
int Pack(const std::vector<std::string>& args) {
    int status = 0;
    const auto line = ParseArguments("pack", args, {"--outside-folder"}, status);
    if (!line) return status;
    auto book = std::make_unique<xq::TBook>();
    xq::ConsoleView view(std::cout, std::cerr, ::isatty(STDERR_FILENO) ? &std::cerr : nullptr);
    const xq::LoadResult loaded = xq::LoadProject(*book, view, SystemPath(line->File.c_str()));
    // What the check finds is told as the check tells it (whatever stops
    // the package is an error there too); the run decides as the convert
    // button does.
    xq::PackagingOptions options;
    // The same choice is handed to the check below as TakeOutsideFiles, so that the printed
    // problems and the packaging run follow one rule about outside files.
    options.WriteOutsideBook = line->Has("--outside-folder");
    if (Loaded(loaded) && book->TagCount > 0) {
        xq::CheckOptions checking = xq::DefaultCheckOptions();
        checking.TakeOutsideFiles = options.WriteOutsideBook;
        for (const xq::Problem& problem : xq::CheckBook(*book, checking))
            std::cout << xq::ProblemLine(problem) << '\n';
    }
    const bool completed = xq::RunPackaging(*book, view, options);
    // The hint appears only when the option could help: the book loaded, the option was not given
    // and the package folder does lie outside. For other failures it would mislead.
    if (!completed && !options.WriteOutsideBook && Loaded(loaded) &&
        xq::PackageFolderOutsideBook(*book))
        std::cerr << "xml2quillet-cli: give --outside-folder to write the package there\n";
    ExitWith(completed ? 0 : 1);
}

// The story file's bytes, read as the command line names it.
constexpr std::uint64_t kMaxStoryBytes = 512u << 20;

// The extension of a file name in lower case, with its dot; empty when
// there is none.
std::string LowerExtension(const std::string& path) {
    // The last dot counts only when it comes after the last slash. "out/Book.EPUB" gives ".epub",
    // while "my.books/story" gives nothing, because its dot at 2 comes before its slash at 8.
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // and a byte above 127 in a file name can be negative as a plain char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Import chooses its reader by this, so the name of the story file decides and not its contents.
bool IsHtmlName(const std::string& path) {
    const std::string ext = LowerExtension(path);
    return ext == ".html" || ext == ".htm";
}

// The reason behind a failure, on standard error; exit status 1: nothing
// was written.
int Failure(const std::string& file, const std::string& reason) {
    // Both parts pass through PrintableText, as they can hold text from the command line or from a
    // file. The status is returned, so it serves as "return Failure(...)" before a book is loaded
    // and as ExitWith(Failure(...)) afterwards.
    std::cerr << "xml2quillet-cli: " << xq::PrintableText(file) << ": "
              << xq::PrintableText(reason) << std::endl;
    return 1;
}

// The boxes of a load that failed, one "Title: text" line each.
void PrintLoadMessages(const CollectingView& view) {
    // The text is already UTF-8, converted when CollectingView stored it, so it is not converted
    // again.
    for (const xq::ShownMessage& m : view.messages)
        std::cout << m.Title << ": " << xq::PrintableText(m.Text) << '\n';
}

// Turns a story into a project file in a fixed order: check OUT, read and convert the story,
// report the changes, load the result from memory, write it, then check the book. Whatever fails
// before the write leaves OUT untouched.
int Import(const std::vector<std::string>& args) {
    std::string storyName;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--story") {
            // The next argument is taken as the name whatever it looks like, even one that begins
            // with a dash.
            if (i + 1 >= args.size()) return UsageError("--story needs a NAME");
            storyName = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            return UsageError("unknown option '" + xq::PrintableText(args[i]) + "'");
        } else {
            files.push_back(args[i]);
        }
    }
    // The two names are told apart by position only: the story first, the output second.
    if (files.size() != 2) return UsageError("import takes a STORY and an OUT.xml");
    const std::string& storyFile = files[0];
    const std::string& outFile = files[1];
    xq::ImportedStory story;
    try {
        // Done before the story is read, so that a refused OUT costs no work.
        xq::CheckOutputFile(outFile, storyFile);
        // The limit is 512 * 2^20 = 536,870,912 bytes.
        const std::string bytes = xq::ReadRegularFile(storyFile, kMaxStoryBytes);
        story = IsHtmlName(storyFile) ? xq::ImportTwineHtml(bytes, storyName)
                                      : xq::ImportStory(bytes, storyName);
    } catch (const xq::FileError& e) {
        return Failure(e.File(), e.Reason());
    } catch (const xq::ImportError& e) {
        return Failure(storyFile, e.what());
    }
    // Printed before the trial load, so the changes are known even when the book then fails to
    // load and nothing is written.
    for (const std::string& line : xq::ImportReportLines(story))
        std::cout << "Warning: " << line << '\n';

    // Loaded from memory first: a book that would not load is never written.
    auto book = std::make_unique<xq::TBook>();
    CollectingView view;
    // The bytes are loaded under OUT's name, the file they are about to become, although it has
    // not been written yet.
    const xq::LoadResult loaded = xq::LoadProjectFromBytes(*book, view, story.ProjectXml, outFile);
    if (!Loaded(loaded)) {
        PrintLoadMessages(view);
        // The failure names the story, since OUT.xml does not hold this book.
        ExitWith(Failure(storyFile, "the imported book does not load; nothing was written"));
    }
    try {
        // Repeated because what OUT names may have changed while the story was read, converted and
        // loaded.
        xq::CheckOutputFile(outFile, storyFile);
        // Writes the imported text itself, the same bytes that were loaded above, and not a fresh
        // save of the loaded book.
        xq::WriteFileAtomic(outFile, story.ProjectXml);
    } catch (const xq::FileError& e) {
        ExitWith(Failure(e.File(), e.Reason()));
    }
    // Runs after the write, so its errors are reported but neither hold the file back nor change
    // the exit status of 0.
    const std::vector<xq::Problem> problems = xq::CheckBook(*book, xq::DefaultCheckOptions());
    for (const xq::Problem& problem : problems)
        std::cout << xq::PrintableText(xq::ProblemLine(problem)) << '\n';
    // Import losses and the check's warnings are added up, while errors are counted apart and
    // named only when there are some. Two losses, one warning and one error end the line with "3
    // warnings, 1 error".
    const int warnings =
        static_cast<int>(story.Losses.size()) + xq::CountOf(problems, xq::Severity::Warning);
    const int errors = xq::CountOf(problems, xq::Severity::Error);
    std::cout << "Imported " << story.Chapters << " passages as " << book->TagCount << " chapters, "
              << warnings << (warnings == 1 ? " warning" : " warnings");
    if (errors > 0) std::cout << ", " << errors << (errors == 1 ? " error" : " errors");
    std::cout << '\n';
    ExitWith(0);
}

// Prints the loaded book to OUT.pdf; what the paper cannot show is listed
// first, as the check lists its problems.
int PrintBook(const xq::TBook& book, const std::string& outFile, xq::PaperSize paper) {
    // The PDF is written before a single line is printed, so the problems listed next belong to a
    // finished file. A failure here is thrown on to the handlers in Export, which is why this is
    // called inside its try block.
    const xq::PrintedBook printed = xq::WritePrintBook(book, outFile, paper);
    for (const xq::Problem& problem : printed.Problems)
        std::cout << xq::PrintableText(xq::ProblemLine(problem)) << '\n';
    std::cout << "Exported " << book.TagCount << " chapters to " << xq::PrintableText(outFile)
              << " (" << printed.Pages << " pages)\n";
    // Ends the process, so the int return type serves only to let Export write "return
    // PrintBook(...)".
    ExitWith(0);
}

// Settles everything that depends on the names and options alone before it loads the book, so a
// wrong option or a refused OUT is told quickly. Then it loads, prints the problems, and writes in
// the form that OUT's extension selects.
int Export(const std::vector<std::string>& args) {
    std::optional<std::string> ifid;
    std::optional<xq::PaperSize> paper;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--ifid") {
            if (i + 1 >= args.size()) return UsageError("--ifid needs a UUID");
            // The form is tested first and only then put in upper case, so a UUID typed in small
            // letters is accepted and names the story the same way as one in capitals.
            if (!xq::IsIfid(args[i + 1]))
                return UsageError("--ifid takes a UUID (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX), not '" +
                                  xq::PrintableText(args[i + 1], 80) + "'");
            ifid = xq::AsciiUpper(args[++i]);
        } else if (args[i] == "--paper") {
            // A missing size and an unknown one both end as nullopt and get the same message.
            paper = i + 1 < args.size() ? xq::PaperSizeNamed(args[i + 1]) : std::nullopt;
            if (!paper) return UsageError("--paper takes a5, a4 or letter");
            ++i;
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            return UsageError("unknown option '" + xq::PrintableText(args[i]) + "'");
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) return UsageError("export takes a FILE and an OUT.twee");
    const std::string& file = files[0];
    const std::string& outFile = files[1];
    // An EPUB and a web book are named by the book's own IFID, the one a
    // Twee export of it gives without --ifid.
    const std::optional<xq::ExportForm> named = xq::ExportFormOf(outFile);
    // An extension that gives no form passes this test and is left to CheckExportOutput. The
    // --paper test below is stricter: an unset form also differs from Pdf, so --paper with an
    // unknown extension is a usage error.
    if (ifid && named && named != xq::ExportForm::Twee)
        return UsageError("--ifid is for a Twee OUT only");
    if (paper && named != xq::ExportForm::Pdf) return UsageError("--paper is for a PDF OUT only");
    xq::ExportForm form;
    try {
        // Returns the form to write, or throws when OUT is refused, which ends the command with 1
        // before the book is loaded.
        form = xq::CheckExportOutput(outFile, file);
    } catch (const xq::FileError& e) {
        return Failure(e.File(), e.Reason());
    }
    // FILE is only read: the IFID is the one it keeps or one derived from it.
    auto book = std::make_unique<xq::TBook>();
    CollectingView view;
    const xq::LoadResult loaded = xq::LoadProject(*book, view, file);
    if (!Loaded(loaded)) {
        PrintLoadMessages(view);
        ExitWith(Failure(file, "the project file does not load"));
    }
    // The Twee text only names pictures; no export carries the music.  A
    // template publishes nothing to readers: the check is for the others.
    if (form != xq::ExportForm::TranslationTemplate)
        PrintProblemsFirst(*book, form != xq::ExportForm::Twee);
    try {
        // The form follows OUT's extension; each writes whole or not at all.
        if (form == xq::ExportForm::Pdf) {
            // Does not come back on success, so the summary at the end is not printed twice. A5 is
            // used when --paper was not given.
            return PrintBook(*book, outFile, paper.value_or(xq::PaperSize::A5));
        } else if (form == xq::ExportForm::Epub) {
            xq::WriteEpub(*book, outFile);
        } else if (form == xq::ExportForm::WebBook) {
            xq::WriteWebBook(*book, outFile);
        } else if (form == xq::ExportForm::TranslationTemplate) {
            xq::WriteTranslationTemplate(*book, outFile);
        } else {
            // The whole text is built before OUT is touched. StoryIfid is asked only when --ifid
            // did not name one.
            const std::string twee = xq::ExportTwee(*book, ifid ? *ifid : xq::StoryIfid(*book));
            // This branch writes the file itself, so it checks OUT once more just before, as
            // loading and checking the book took time since the first test.
            xq::CheckOutputFile(outFile, file);
            xq::WriteFileAtomic(outFile, twee);
        }
    } catch (const xq::FileError& e) {
        ExitWith(Failure(e.File(), e.Reason()));
    } catch (const std::exception& e) {
        // The message of such an exception is taken as Windows-1251 and converted. It names the
        // input, as a failure that is not a FileError carries no file of its own.
        ExitWith(Failure(file, xq::Cp1251ToUtf8(e.what())));
    }
    // Reached by the forms other than PDF, which prints its own line with the number of pages.
    std::cout << "Exported " << book->TagCount << " chapters to " << xq::PrintableText(outFile)
              << '\n';
    ExitWith(0);
}

// Takes three names in a fixed order and no options, so an argument that starts with a dash is
// refused, apart from a lone "-". OUT is checked and the catalogue read before the book is loaded;
// the book is then translated in memory and written as a new file.
int Translate(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (!arg.empty() && arg[0] == '-' && arg != "-")
            return UsageError("unknown option '" + xq::PrintableText(arg) + "'");
    if (args.size() != 3) return UsageError("translate takes a FILE, a LANG.po and an OUT.xml");
    const std::string& file = args[0];
    const std::string& catalogueFile = args[1];
    const std::string& outFile = args[2];
    xq::Catalogue catalogue;
    try {
        // OUT is compared with both inputs, the book and the catalogue, before either is read.
        xq::CheckTranslatedBookOutput(outFile, file, catalogueFile);
        catalogue = xq::ReadCatalogue(catalogueFile);
    } catch (const xq::FileError& e) {
        return Failure(e.File(), e.Reason());
    }
    auto book = std::make_unique<xq::TBook>();
    CollectingView view;
    if (!Loaded(xq::LoadProject(*book, view, file))) {
        PrintLoadMessages(view);
        ExitWith(Failure(file, "the project file does not load"));
    }
    // Changes the loaded book in place; the report holds only the counts, the language and what
    // has to be listed.
    const xq::TranslationReport report = xq::TranslateBook(*book, catalogue);
    // Printed before the write, so the list is complete even if OUT cannot be written.
    for (const std::string& line : xq::TranslationReportLines(report))
        std::cout << "Warning: " << xq::PrintableText(line) << '\n';
    try {
        xq::WriteTranslatedBook(*book, outFile, file, catalogueFile);
    } catch (const xq::FileError& e) {
        ExitWith(Failure(e.File(), e.Reason()));
    }
    // For example "Translated 40 of 42 texts into ru to OUT.xml"; the "into" part is left out when
    // the report has no language. Texts left untranslated do not change the exit status, which is
    // 0 once the file is written.
    std::cout << "Translated " << report.Translated << " of " << report.Units << " texts"
              << (report.Language.empty() ? "" : " into " + report.Language) << " to "
              << xq::PrintableText(outFile) << '\n';
    ExitWith(0);
}

}  // namespace

// Picks the command by the first argument and hands it the rest. A value that comes back from a
// command is a usage error (2) or a failure before any book was loaded (1); after that point the
// commands end the process themselves through ExitWith.
int main(int argc, char** argv) {
    // Called first, so that it holds for the allocations of the whole run.
    xq::KeepFreedMemoryForReuse();
    // Has to come before the first output. From here std::cout keeps its own buffer apart from C
    // stdio, which makes long reports faster and the flush in ExitWith necessary.
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("no command given");
    const std::string command = args.front();
    // The commands see only their own arguments, so a command's name is not taken as its FILE.
    args.erase(args.begin());

    // Known only in first place: "check --help" reaches ParseArguments as an unknown option and
    // exits with 2.
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "xml2quillet-cli " << XQ_VERSION << "\n";
        return 0;
    }
    if (command == "check") return Check(args);
    if (command == "stats") return Stats(args);
    if (command == "playtest") return Playtest(args);
    if (command == "pack") return Pack(args);
    if (command == "import") return Import(args);
    if (command == "export") return Export(args);
    if (command == "translate") return Translate(args);
    return UsageError("unknown command '" + command + "'");
}
