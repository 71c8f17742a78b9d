#include "cli/CheckOutput.h"

#include "interop/Json.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

std::string Quoted(const std::string& utf8) { return JsonQuoted(utf8); }

std::string TargetText(const Problem& problem) {
    return problem.TargetIsFile ? problem.Target : Cp1251ToUtf8(problem.Target);
}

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
    const bool number = !text.empty() &&
                        text.find_first_not_of("0123456789.") == std::string::npos &&
                        text.front() != '.' && text.back() != '.';
    return number ? text : Quoted(text);
}

}  // namespace

std::string ProblemLine(const Problem& problem, const char* title) {
    std::string line = title ? title : problem.Level == Severity::Error ? "Error" : "Warning";
    line += ": ";
    if (!problem.ChapterId.empty()) line += Cp1251ToUtf8(problem.ChapterId) + ": ";
    line += Cp1251ToUtf8(problem.Message);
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
        json += std::string(i ? "," : "") +
                "{\"severity\":" + (p.Level == Severity::Error ? "\"error\"" : "\"warning\"") +
                ",\"chapter\":" + Quoted(Cp1251ToUtf8(p.ChapterId)) +
                ",\"message\":" + Quoted(Cp1251ToUtf8(p.Message)) +
                ",\"target\":" + Quoted(TargetText(p)) +
                (p.Kind == ProblemKind::Spelling ? ",\"kind\":\"spelling\"}" : "}");
    }
    json += "],\"errors\":" + std::to_string(CountOf(problems, Severity::Error)) +
            ",\"warnings\":" + std::to_string(CountOf(problems, Severity::Warning));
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
    for (size_t i = 0; i < lines.size(); ++i)
        json += std::string(i ? "," : "") + Quoted(Key(lines[i].first)) + ":" +
                Value(Cp1251ToUtf8(lines[i].second));
    return json + "}}\n";
}

}  // namespace xq
