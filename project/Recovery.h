#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace xq {

// The recovery copy keeps the book as the author left it, so that a crash
// costs at most the work since the last copy.  It lives beside the book,
// or, when the book's folder cannot be written, in the user's data folder;
// nowhere else, and never in place of the book.  Paths are native.

// "<project file>.recovery", beside the book.
std::string RecoveryCopyBeside(std::string_view projectPath);

// The folder of copies that cannot live beside their book:
// "$XDG_DATA_HOME/xml2quillet/recovery" (by default under
// "~/.local/share"); empty when neither variable is set.
std::string RecoveryFolder();

// The copy's path in the recovery folder: the book's file name and a hash
// of its absolute path, so that two books never share a copy.  A book that
// no file holds yet (an import) gets "untitled-<process id>.recovery": no
// one offers it back, but after a crash the author finds it there and opens
// it, so what was typed is not lost.
std::string RecoveryCopyInFolder(std::string_view projectPath);

// Where the copy is written now: beside the book when its folder can be
// written, else in the recovery folder.
std::string RecoveryCopyPath(std::string_view projectPath);

// Writes the book's bytes as its recovery copy, whole or not at all, with
// the book's rights; creates the recovery folder (private) when needed.
// Whatever stands at the copy's name (a link to the book, say) is replaced,
// never written through.  Returns the copy's path; throws FileError.
std::string WriteRecoveryCopy(std::string_view projectPath, std::string_view bytes);

// A copy of the book in either place (beside first): a regular file.
std::optional<std::string> FindRecoveryCopy(std::string_view projectPath);

// Removes the book's copies in both places; throws FileError.
void RemoveRecoveryCopies(std::string_view projectPath);

// When the copy was written, local time "YYYY-MM-DD HH:MM"; empty when the
// file cannot be looked at.
std::string RecoveryCopyTime(std::string_view copyPath);

}  // namespace xq
