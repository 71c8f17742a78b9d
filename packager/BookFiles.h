#pragma once

#include <string>

#include "model/Book.h"

namespace xq {

// The files the phone reader reads: "book.txt" lists every chapter's Id,
// one per line; each chapter's file holds its Next, its Splash, a type
// byte and its Text.  Lines end with a single LF; every byte is written as
// the chapter table holds it (Windows-1251, no byte-order mark).

std::string IndexFileBytes(const TBook& book);

// A book that names its title or its language carries the reader's words in
// its language and the title, in "words.txt" (UTF-8); any other book's
// package holds what it always did, and the reader uses its own words.
bool HasOwnReaderWords(const TBook& book);
std::string ReaderWordsFileBytes(const TBook& book);
std::string ChapterFileBytes(const TMyTag& tag);

}  // namespace xq
