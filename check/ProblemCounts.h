#pragma once

#include <string>
#include <vector>

#include "check/BookCheck.h"

namespace xq {

// How many errors and warnings the whole-book check found.  Spelling is
// asked for apart and kept apart, so that every place that shows the
// counts (the status bar, the Problems window, the convert question)
// shows the same figures.
struct ProblemCounts {
    int Errors = 0;
    int Warnings = 0;
    int Spelling = 0;  // unknown words, when they were asked for

    bool None() const { return Errors == 0 && Warnings == 0; }
};

ProblemCounts CountProblems(const std::vector<Problem>& problems);

// "2 errors, 1 warning".
std::string CountsLine(const ProblemCounts& counts);
// The kinds found, zero ones left out: "2 errors and 1 warning".
std::string FoundText(const ProblemCounts& counts);
// "The book has 2 errors and 1 warning. Convert it anyway?", the verb
// naming what would be done anyway.
std::string ConvertAnywayQuestion(const ProblemCounts& counts, const char* verb = "Convert");

// "The book is loaded. The check found 2 errors and 1 warning."
std::string LoadedWithProblemsText(const ProblemCounts& counts);

}  // namespace xq
