#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/Book.h"

namespace xq {

// Whether a choice target as written ("road\fork") leads nowhere: it names
// no chapter, compared in the table's form, and is no end marker.
// hasChapter answers for an id in the table's form ("/road/fork").  The
// book check and the chapter editor ask this one question.
bool TargetLeadsNowhere(std::string_view written,
                        const std::function<bool(const std::string& storedId)>& hasChapter);

// The separator the book's choice targets are written with: "\" when more
// of them use it than "/", else "/".
char BookTargetSeparator(const TBook& book);

// A chapter id (the table's form) as a choice target is written in a book
// that separates with separator: "/road/fork" -> "road\fork".
std::string WrittenTarget(std::string_view storedId, char separator);

}  // namespace xq
