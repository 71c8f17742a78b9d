#pragma once

#include <string>
#include <vector>

#include "check/BookCheck.h"
#include "check/Playtest.h"
#include "check/Statistics.h"

namespace xq {

// A message box the load showed: its title and text (UTF-8).
struct ShownMessage {
    std::string Title;
    std::string Text;
};

// "Error: /start: message: target", the chapter left out for the book;
// a spelling problem's message names its word already ("Warning: /start:
// Unknown word: карова").  UTF-8.  `title` overrides the severity's word ("Warning" for pack).
std::string ProblemLine(const Problem& problem, const char* title = nullptr);

// How much spelling looked at: the words of the texts and the distinct ones.
struct SpellingCounts {
    size_t Words = 0;
    size_t Distinct = 0;
};

// One JSON document: the file, whether it loaded, the load's messages,
// the problems and their counts; with spelling, also its counts
// ("spelling":{"words":N,"distinct":M}).  A spelling problem carries
// "kind":"spelling".
std::string CheckJson(const std::string& file, bool loaded,
                      const std::vector<ShownMessage>& messages,
                      const std::vector<Problem>& problems,
                      const SpellingCounts* spelling = nullptr);

// The statistics as one JSON document, keyed by the names of their lines.
std::string StatisticsJson(const std::string& file, bool loaded,
                           const std::vector<ShownMessage>& messages, const BookStatistics& stats);

// The playtest's figures as the command line prints them (UTF-8, ids in
// the table's form): "Runs: N", "Seed: S", an "Ending: id: P% (exact P%)"
// line per ending, "Broken: n", "Stuck: n", a "Never visited: id" line per
// chapter, "Length: ..." and "Ways through: n" or "Ways through: more than n".
std::vector<std::string> PlaytestLines(const TBook& book, const PlaytestReport& report);

// The same as one JSON document, after the file, whether it loaded and the
// load's messages; each ending with its runs, share, exact share where
// known and shortest way.
std::string PlaytestJson(const std::string& file, bool loaded,
                         const std::vector<ShownMessage>& messages, const TBook& book,
                         const PlaytestReport& report);

}  // namespace xq
