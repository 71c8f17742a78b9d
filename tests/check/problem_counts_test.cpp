/*
 * Feeds hand-made problem lists to CountProblems and hands each tally to the functions that word
 * it, so plural forms, left-out zero counts and the verb of the question are all pinned against
 * the same numbers.
 */
#include <gtest/gtest.h>

#include "check/ProblemCounts.h"

namespace xq {
namespace {

// The kind defaults to Book, so only the spelling case has to name one.
Problem Of(Severity level, ProblemKind kind = ProblemKind::Book) {
    Problem p;
    p.Level = level;
    p.Kind = kind;
    return p;
}

// The status bar, Problems' title, the convert question and the load's box
// read the same counts; unknown words are counted apart, never as warnings.
TEST(ProblemCounts, OneCountForEveryPlace) {
    struct Case {
        std::vector<Problem> problems;
        const char* line;
        const char* question;
        const char* loaded;
    };
    const Problem error = Of(Severity::Error), warning = Of(Severity::Warning);
    const Problem word = Of(Severity::Warning, ProblemKind::Spelling);
    // The line shows both counts even at zero, while the two sentences drop a zero part: two
    // warnings give "0 errors, 2 warnings" but "The book has 2 warnings."
    const Case cases[] = {
        {{error, error, warning},
         "2 errors, 1 warning",
         "The book has 2 errors and 1 warning. Convert it anyway?",
         "The book is loaded. The check found 2 errors and 1 warning."},
        {{warning, warning},
         "0 errors, 2 warnings",
         "The book has 2 warnings. Convert it anyway?",
         "The book is loaded. The check found 2 warnings."},
        {{error, word, word},
         "1 error, 0 warnings",
         "The book has 1 error. Convert it anyway?",
         "The book is loaded. The check found 1 error."},
    };
    for (const Case& c : cases) {
        const ProblemCounts counts = CountProblems(c.problems);
        EXPECT_FALSE(counts.None());
        EXPECT_EQ(CountsLine(counts), c.line);
        EXPECT_EQ(ConvertAnywayQuestion(counts), c.question);
        EXPECT_EQ(LoadedWithProblemsText(counts), c.loaded);
    }
    // Both problems have the level Warning, yet None() holds: the kind decides, and Spelling takes
    // the 2.
    const ProblemCounts words = CountProblems({word, word});
    EXPECT_TRUE(words.None());
    EXPECT_EQ(words.Spelling, 2);
    // The second argument replaces the verb "Convert".
    EXPECT_EQ(ConvertAnywayQuestion(CountProblems({error}), "Export"),
              "The book has 1 error. Export it anyway?");
}

}  // namespace
}  // namespace xq
