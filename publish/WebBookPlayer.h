#pragma once

namespace xq {

// The web book's style sheet and player script, placed inline in the page.
// The script reads the book's screens from the JSON element "book-data"
// (WebBookData) and draws one screen at a time; it holds no rule of the
// reader's own.
extern const char* const kWebBookStyle;
extern const char* const kWebBookScript;

}  // namespace xq
