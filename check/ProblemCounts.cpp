/*
 * Sorts problems into three counts and words the error and warning counts in English; both
 * full-sentence builders take their figures from FoundText.
 */
#include "check/ProblemCounts.h"

namespace xq {
namespace {

std::string Counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ProblemCounts CountProblems(const std::vector<Problem>& problems) {
    ProblemCounts counts;
    for (const Problem& p : problems) {
        // Kind is tested before Level, so a spelling problem of level Warning adds nothing to
        // Warnings.
        if (p.Kind == ProblemKind::Spelling)
            ++counts.Spelling;
        else if (p.Level == Severity::Error)
            ++counts.Errors;
        else
            ++counts.Warnings;
    }
    return counts;
}

// Zero counts stay in, unlike in FoundText: "0 errors, 1 warning".
std::string CountsLine(const ProblemCounts& counts) {
    return Counted(counts.Errors, "error", "errors") + ", " +
           Counted(counts.Warnings, "warning", "warnings");
}

std::string FoundText(const ProblemCounts& counts) {
    std::string text;
    if (counts.Errors) text = Counted(counts.Errors, "error", "errors");
    if (counts.Warnings) {
        // Joins only after errors: 0 errors and 1 warning give "1 warning", none of either an
        // empty string.
        if (!text.empty()) text += " and ";
        text += Counted(counts.Warnings, "warning", "warnings");
    }
    return text;
}

// Needs at least one error or warning counted, as an empty FoundText leaves a gap in the sentence.
std::string ConvertAnywayQuestion(const ProblemCounts& counts, const char* verb) {
    return "The book has " + FoundText(counts) + ". " + verb + " it anyway?";
}

std::string LoadedWithProblemsText(const ProblemCounts& counts) {
    return "The book is loaded. The check found " + FoundText(counts) + ".";
}

}  // namespace xq
