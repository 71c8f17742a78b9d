#pragma once
#include <string>
#include <string_view>

#include "model/Book.h"

namespace xq {

// The one-file web book: an HTML page that plays the book in a browser as
// the phone reader does, with nothing fetched from anywhere.  The screens
// (title, picture, text, choices and where each leads) are worked out here
// by the phone preview's PhoneReader and embedded as JSON; the page's
// script only draws them.

// The book's screens as JSON (UTF-8):
//   {"title", "lang", "key": the book's stable id for the reading position,
//    "first": 1 or 0 for a book without chapters,
//    "words": {"next", "restart", "back", "end", "missing", "picture"},
//    "pictures": [data: URI, ...]  each picture once,
//    "chapters": [{"id": as the editor shows it ("road/fork"),
//                  "text", "picture": index or -1,
//                  "choices": [[caption, way], ...],
//                  "next": way (text chapters only)}, ...]}
// A way is a chapter number (1-based), "end" for the end of the book, or
// {"alert": the message the reader shows instead ("Нет такой главы: x")}.  Throws
// FileError when a picture the reader would show cannot be read.
std::string WebBookData(const TBook& book);

// The whole page.
std::string WebBookPage(const TBook& book);

// The text as a JSON string, quotes included.  Valid UTF-8 in, valid JSON
// out; every control character escaped.
std::string JsonString(std::string_view utf8);

// JSON made safe inside an HTML <script> element: "</" becomes "<\/" and
// "<!--" "\u003C!--", so neither ends nor re-opens the element; U+2028 and
// U+2029 are written as escapes.  The JSON means the same after.
std::string ScriptSafeJson(std::string_view json);

// The chapter's id as the web book's links and the editor show it: the
// table's stored form without its leading "/", UTF-8 ("road/fork").
std::string WebChapterId(const TMyTag& tag);

// The file an export to a web page writes: the chosen name, with ".html"
// added when the name has no extension.
std::string WebBookFileName(const std::string& chosen);

// Whether an export to this file is a web book: its name ends in ".html"
// or ".htm", in any letter case.
bool IsWebBookFileName(const std::string& path);

// Writes the web book to path (atomically).  A path that names the book's
// own file or anything but a regular file, or a read-only file, is refused
// before anything is written.  Throws FileError.
void WriteWebBook(const TBook& book, const std::string& path);

}  // namespace xq
