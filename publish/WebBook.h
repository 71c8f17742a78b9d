#pragma once
#include <string>

#include "model/Book.h"

namespace xq {

// Writes the loaded book as one self-contained HTML file at `path`; throws
// with the file and the reason on failure.
void WriteWebBook(const TBook& book, const std::string& path);

}  // namespace xq
