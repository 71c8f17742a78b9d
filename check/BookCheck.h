#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Book.h"

namespace xq {

enum class Severity { Error, Warning };

// Where a problem comes from: the whole-book check, or spelling (asked
// for apart, check/Spelling.h).
enum class ProblemKind { Book, Spelling };

// One thing wrong with a book.  Errors break the book on the phone;
// warnings are likely mistakes.
struct Problem {
    Severity Level = Severity::Error;
    // The chapter (its table form, "/road/fork"), or empty for the book.
    std::string ChapterId;
    // A short message (Windows-1251).
    std::string Message;
    // What the problem is about where there is such a thing: a link's
    // target or markup as written (Windows-1251), or a file (UTF-8, as
    // the system names it; then TargetIsFile).
    std::string Target = {};
    bool TargetIsFile = false;
    ProblemKind Kind = ProblemKind::Book;
};

struct CheckOptions {
    // The names inside the template reader, so that names the packaging
    // run would refuse are found; empty when the template is not known.
    std::vector<std::string> TemplateEntries;
    // The template's size, for the estimate of the package's size.
    std::uint64_t TemplateBytes = 0;
    // The author agreed to take pictures and music from outside the book's
    // folder (as for the package folder): told as warnings, not errors.
    bool TakeOutsideFiles = false;
    // The screen pictures must fit.
    int ScreenWidth = 240;
    int ScreenHeight = 320;
};

// Every problem of a loaded book (the chapter table, the settings, the
// files the book names), in a fixed order: book-wide problems first, then
// by chapter.  Reads picture and music files' headers but writes nothing.
std::vector<Problem> CheckBook(const TBook& book, const CheckOptions& options = {});

// Options for the template the packaging run would use (found as the run
// finds it); without one, names inside the template are not checked.
CheckOptions DefaultCheckOptions();

int CountOf(const std::vector<Problem>& problems, Severity level);

}  // namespace xq
