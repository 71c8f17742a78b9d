/*
 * Turns check results, statistics and playtest reports into lines for the terminal and into JSON
 * documents. Chapter ids and messages of the book are in Windows-1251 and are converted to UTF-8
 * just before they are printed or quoted. Each JSON document begins with Head, which leaves its
 * object open; the caller appends further members with a leading comma and closes it. The JSON is
 * joined by hand, so brackets and commas must balance across neighbouring statements.
 */
#include "cli/CheckOutput.h"

#include <cstdio>

#include "interop/Json.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

std::string Quoted(const std::string& utf8) { return JsonQuoted(utf8); }

// A file target is passed on unchanged, while other targets are Windows-1251 like the rest of a
// problem. Converting both alike would garble file names outside ASCII.
std::string TargetText(const Problem& problem) {
    return problem.TargetIsFile ? problem.Target : Cp1251ToUtf8(problem.Target);
}

// Returns an unfinished object: the messages array is closed, the outer brace is not. Callers must
// add the final brace, and start whatever they append with a comma.
std::string Head(const std::string& file, bool loaded, const std::vector<ShownMessage>& messages) {
    std::string json = "{\"file\":" + Quoted(file) + ",\"loaded\":" + (loaded ? "true" : "false") +
                       ",\"messages\":[";
    for (size_t i = 0; i < messages.size(); ++i)
        json += std::string(i ? "," : "") + "{\"title\":" + Quoted(messages[i].Title) +
                ",\"text\":" + Quoted(messages[i].Text) + "}";
    return json + "]";
}

// "Longest chapter" -> "longestChapter".
std::string Key(const std::string& name) {
    // A space raises the next letter and is dropped; a dot is dropped without clearing that
    // pending raise. So "Estimated .jar bytes" becomes "estimatedJarBytes", the 'j' still being
    // raised by the space before the dot.
    std::string key;
    bool upper = false;
    for (char c : name) {
        if (c == ' ') {
            upper = true;
        } else if (c == '.') {
            continue;
        } else {
            key += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            upper = false;
        }
    }
    if (!key.empty() && key[0] >= 'A' && key[0] <= 'Z')
        key[0] = static_cast<char>(key[0] - 'A' + 'a');
    return key;
}

// Figures as numbers, anything else as a string.
std::string Value(const std::string& text) {
    // "12" and "2.3" go out bare, while "none" and "4 steps" are quoted because of their letters.
    // A dot at either end is refused since JSON numbers need digits on both sides of it.
    const bool number = !text.empty() &&
                        text.find_first_not_of("0123456789.") == std::string::npos &&
                        text.front() != '.' && text.back() != '.';
    return number ? text : Quoted(text);
}

// The chapter is a table number from 1 to TagCount and is not checked here, so the report has to
// belong to this book.
std::string ShownId(const TBook& book, int chapter) { return Cp1251ToUtf8(book.Tags[chapter].Id); }

// A fraction from the runs, not a percentage: 3 of 4 runs give 0.75. A report without runs gives 0
// instead of dividing by zero.
double EndingShare(const PlaytestReport& report, const PlaytestEnding& ending) {
    return report.Runs == 0 ? 0.0
                            : static_cast<double>(ending.Runs) / static_cast<double>(report.Runs);
}

// The format must take exactly one double. The JSON uses "%.6g", which writes a third as 0.333333;
// the text lines use fixed decimals.
std::string Number(double value, const char* format) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string ProblemLine(const Problem& problem, const char* title) {
    // A given title replaces the severity word altogether, so errors and warnings then read alike.
    std::string line = title ? title : problem.Level == Severity::Error ? "Error" : "Warning";
    line += ": ";
    if (!problem.ChapterId.empty()) line += Cp1251ToUtf8(problem.ChapterId) + ": ";
    line += Cp1251ToUtf8(problem.Message);
    // A spelling message already contains its word, which is also the target; appending it would
    // print the word twice.
    if (!problem.Target.empty() && problem.Kind != ProblemKind::Spelling)
        line += ": " + TargetText(problem);
    return line;
}

std::string CheckJson(const std::string& file, bool loaded,
                      const std::vector<ShownMessage>& messages,
                      const std::vector<Problem>& problems, const SpellingCounts* spelling) {
    std::string json = Head(file, loaded, messages) + ",\"problems\":[";
    for (size_t i = 0; i < problems.size(); ++i) {
        const Problem& p = problems[i];
        // The std::string around the separator makes the additions join strings; two bare literals
        // cannot be added in C++. The comma goes before every element but the first, so none
        // trails at the end.
        json += std::string(i ? "," : "") +
                "{\"severity\":" + (p.Level == Severity::Error ? "\"error\"" : "\"warning\"") +
                ",\"chapter\":" + Quoted(Cp1251ToUtf8(p.ChapterId)) +
                ",\"message\":" + Quoted(Cp1251ToUtf8(p.Message)) +
                ",\"target\":" + Quoted(TargetText(p)) +
                (p.Kind == ProblemKind::Spelling ? ",\"kind\":\"spelling\"}" : "}");
    }
    json += "],\"errors\":" + std::to_string(CountOf(problems, Severity::Error)) +
            ",\"warnings\":" + std::to_string(CountOf(problems, Severity::Warning));
    // Without spelling counts the member is left out entirely, so a reader can tell "not checked"
    // from zero words.
    if (spelling)
        json += ",\"spelling\":{\"words\":" + std::to_string(spelling->Words) +
                ",\"distinct\":" + std::to_string(spelling->Distinct) + "}";
    json += "}\n";
    return json;
}

std::string StatisticsJson(const std::string& file, bool loaded,
                           const std::vector<ShownMessage>& messages, const BookStatistics& stats) {
    std::string json = Head(file, loaded, messages) + ",\"statistics\":{";
    const auto lines = StatisticsLines(stats);
    // The values need conversion because the longest chapter's line contains an id in
    // Windows-1251. Value then decides per line whether the figure is written bare or quoted.
    for (size_t i = 0; i < lines.size(); ++i)
        json += std::string(i ? "," : "") + Quoted(Key(lines[i].first)) + ":" +
                Value(Cp1251ToUtf8(lines[i].second));
    return json + "}}\n";
}

std::vector<std::string> PlaytestLines(const TBook& book, const PlaytestReport& report) {
    std::vector<std::string> lines{"Runs: " + std::to_string(report.Runs),
                                   "Seed: " + std::to_string(report.Seed)};
    for (const PlaytestEnding& ending : report.Endings) {
        std::string line = "Ending: " + ShownId(book, ending.Chapter) + ": " +
                           PercentText(EndingShare(report, ending)) + "%";
        // The exact share is optional; without it the line shows only the share measured over the
        // runs.
        if (ending.ExactShare) line += " (exact " + PercentText(*ending.ExactShare) + "%)";
        lines.push_back(line);
    }
    lines.push_back("Broken: " + std::to_string(report.Broken));
    lines.push_back("Stuck: " + std::to_string(report.Stuck));
    for (int chapter : report.NeverVisited)
        lines.push_back("Never visited: " + ShownId(book, chapter));
    const PlaytestLengths& length = report.Length;
    lines.push_back("Length: mean " + Number(length.MeanChapters, "%.1f") + ", shortest " +
                    std::to_string(length.ShortestChapters) + ", longest " +
                    std::to_string(length.LongestChapters) + " chapters; mean " +
                    Number(length.MeanWords, "%.0f") + " words (about " +
                    std::to_string(ReadingMinutes(length.MeanWords)) + " min)");
    // When the count is not exact it is a lower bound, hence "more than". The JSON gives the same
    // pair as "count" and "exact".
    lines.push_back(std::string("Ways through: ") + (report.Ways.Exact ? "" : "more than ") +
                    std::to_string(report.Ways.Count));
    return lines;
}

std::string PlaytestJson(const std::string& file, bool loaded,
                         const std::vector<ShownMessage>& messages, const TBook& book,
                         const PlaytestReport& report) {
    std::string json = Head(file, loaded, messages);
    // A book that did not load gets only the file, the flag and the messages; returning here means
    // neither the book nor the report is read.
    if (!loaded) return json + "}\n";
    json += ",\"runs\":" + std::to_string(report.Runs) + ",\"seed\":" + std::to_string(report.Seed) +
            ",\"endings\":{";
    for (size_t i = 0; i < report.Endings.size(); ++i) {
        const PlaytestEnding& ending = report.Endings[i];
        json += std::string(i ? "," : "") + Quoted(ShownId(book, ending.Chapter)) +
                ":{\"runs\":" + std::to_string(ending.Runs) +
                ",\"share\":" + Number(EndingShare(report, ending), "%.6g");
        if (ending.ExactShare) json += ",\"exact\":" + Number(*ending.ExactShare, "%.6g");
        // The way is written as chapter ids in the order the report holds them, and an empty way
        // gives an empty array.
        json += ",\"shortestWay\":[";
        for (size_t k = 0; k < ending.ShortestWay.size(); ++k)
            json += std::string(k ? "," : "") + Quoted(ShownId(book, ending.ShortestWay[k]));
        json += "]}";
    }
    json += "},\"visits\":{";
    // Slot 0 of Visits belongs to no chapter, so counting starts at 1 and the comma test is c > 1
    // rather than c > 0.
    for (size_t c = 1; c < report.Visits.size(); ++c)
        json += std::string(c > 1 ? "," : "") + Quoted(ShownId(book, static_cast<int>(c))) + ":" +
                std::to_string(report.Visits[c]);
    json += "},\"neverVisited\":[";
    for (size_t i = 0; i < report.NeverVisited.size(); ++i)
        json += std::string(i ? "," : "") + Quoted(ShownId(book, report.NeverVisited[i]));
    json += "],\"broken\":" + std::to_string(report.Broken) + ",\"brokenLinks\":[";
    for (size_t i = 0; i < report.BrokenLinks.size(); ++i) {
        const PlaytestBrokenLink& link = report.BrokenLinks[i];
        json += std::string(i ? "," : "") + "{\"chapter\":" + Quoted(ShownId(book, link.Chapter)) +
                ",\"target\":" + Quoted(Cp1251ToUtf8(link.Target)) +
                ",\"runs\":" + std::to_string(link.Runs) + "}";
    }
    const PlaytestLengths& length = report.Length;
    // The leading bracket closes the brokenLinks array opened above the loop. The minutes are
    // worked out from the mean words by ReadingMinutes, as in the text lines, so both outputs
    // agree.
    json += "],\"stuck\":" + std::to_string(report.Stuck) +
            ",\"length\":{\"runs\":" + std::to_string(length.Counted) +
            ",\"meanChapters\":" + Number(length.MeanChapters, "%.6g") +
            ",\"shortestChapters\":" + std::to_string(length.ShortestChapters) +
            ",\"longestChapters\":" + std::to_string(length.LongestChapters) +
            ",\"meanWords\":" + Number(length.MeanWords, "%.6g") +
            ",\"shortestWords\":" + std::to_string(length.ShortestWords) +
            ",\"longestWords\":" + std::to_string(length.LongestWords) +
            ",\"minutes\":" + std::to_string(ReadingMinutes(length.MeanWords)) +
            "},\"ways\":{\"count\":" + std::to_string(report.Ways.Count) +
            ",\"exact\":" + (report.Ways.Exact ? "true" : "false") + "}}\n";
    return json;
}

}  // namespace xq
