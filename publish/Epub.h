#pragma once
#include <string>

#include "model/Book.h"

namespace xq {

// Writes the loaded book as an EPUB 3 file at `path`; throws with the
// file and the reason on failure.
void WriteEpub(const TBook& book, const std::string& path);

}  // namespace xq
