#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/Book.h"

namespace xq {

// The first bytes read of each source: a PNG's signature and its IHDR
// chunk up to the picture's size.
inline constexpr std::size_t kSourceHeadBytes = 24;

// What is learnt of a picture or the music file a book names.
struct SourceFacts {
    bool Readable = false;
    std::string Reason;  // why not, UTF-8
    std::string Head;    // the first bytes
    std::uint64_t Size = 0;
    bool Outside = false;  // outside the book's folder, by path or link
    std::string PngFault;  // why a file that calls itself a PNG does not decode
};

// Looks at each file once, however many chapters name it.
class SourceInspector {
public:
    explicit SourceInspector(const TBook& book);
    const SourceFacts& Inspect(const std::string& path);

private:
    std::string bookFolder_;
    std::unordered_map<std::string, SourceFacts> seen_;
};

// Whether a picture (what: "Picture") or the music ("Music") is left out
// of the package and of every export, and why (Windows-1251, as problems
// are worded): it cannot be read as a regular file, it is larger than any
// phone takes, it calls itself a PNG but does not decode, or it lies
// outside the book's folder (by path or link) and the author did not
// agree to take such files.  nullopt when it goes in.
std::optional<std::string> LeftOutReason(const char* what, const SourceFacts& facts,
                                         bool takeOutside);

// The picture and music files of a book the publications leave out, each
// once (the music first, then pictures by the first chapter showing them),
// with the chapter and the reason.  Paths native, as PictureSource and
// MusicSource give them.
struct LeftOutSource {
    std::string Path;
    std::string ChapterId;  // empty for the music
    std::string Message;
    bool Outside = false;  // left out only for lying outside the book's folder
};
std::vector<LeftOutSource> LeftOutSources(const TBook& book, bool takeOutside);

// The paths of LeftOutSources(book, false): what an export leaves out.
std::unordered_set<std::string> LeftOutPaths(const TBook& book);

// The first picture or music file left out only for lying outside the
// book's folder, for asking the author; nullopt when there is none.
std::optional<std::string> FirstSourceOutsideBook(const TBook& book);

}  // namespace xq
