#pragma once

#include <string>

#include "model/Book.h"

namespace xq {

// The files the phone reader reads: "book.txt" lists every chapter's Id,
// one per line; each chapter's file holds its Next, its Splash, a type
// byte and its Text.  Lines end with a single LF; every byte is written as
// the chapter table holds it (Windows-1251, no byte-order mark).

std::string IndexFileBytes(const TBook& book);
std::string ChapterFileBytes(const TMyTag& tag);

}  // namespace xq
