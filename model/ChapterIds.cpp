/*
 * Turns chapter ids from one form into another and checks next links against the chapter table.
 * What an author types passes through StoredId and WithoutDotSegments before the lookup, so it can
 * match a stored id byte for byte. IsEndMarker decides what counts as the end both for StoredNext
 * and for BrokenNextLinks. Chapters count from 1, which leaves 0 free to mean none.
 */
#include "model/ChapterIds.h"

#include <cctype>
#include <unordered_set>

#include "model/Book.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view WithoutBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string StoredId(std::string_view written) {
    std::string stored = "/";
    stored += written;
    for (char& c : stored)
        if (c == '\\') c = '/';
    return stored;
}

std::string WrittenId(std::string_view stored) {
    if (!stored.empty() && stored.front() == '/') stored.remove_prefix(1);
    return std::string(stored);
}

std::string WithoutDotSegments(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t start = 0;;) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment != ".") {
            // A kept segment brings its own "/" along, so dropping "." leaves no double slash:
            // "a/./b" gives "a/", then "b". A final "." leaves the slash before it: "a/." gives
            // "a/".
            out += segment;
            if (end < path.size()) out += '/';
        }
        if (end == path.size()) break;
        start = end + 1;
    }
    return out;
}

std::string TypedId(std::string_view typed) {
    // Blanks go first, since StoredId puts a "/" in front of them.
    const std::string slashes = StoredId(WithoutBlanks(typed));
    // The "/" the fields show is optional.
    const size_t start = slashes.size() > 1 && slashes[1] == '/' ? 2 : 1;
    // "cave" is "/cave" here and is cut at 1, "/cave" is "//cave" and is cut at 2; both end as
    // "/cave".
    return "/" + WithoutDotSegments(std::string_view(slashes).substr(start));
}

bool IsEndMarker(std::string_view storedNext) {
    if (!storedNext.empty() && storedNext.front() == '/') storedNext.remove_prefix(1);
    return AsciiUpper(storedNext) == EndMarker;
}

std::string StoredNext(std::string_view storedNext, bool isQuestion) {
    if (!isQuestion && IsEndMarker(storedNext)) return EndMarker;
    return std::string(storedNext);
}

int ChapterByIdOrNumber(const TBook& book, const std::string& typed) {
    // An id wins over a number: with a chapter "/12" in the table, "12" means that one.
    if (const int index = TagIndexOf(book, TypedId(typed))) return index;

    // A number, blanks around it allowed.
    const size_t first = typed.find_first_not_of(" \t");
    const size_t last = typed.find_last_not_of(" \t");
    if (first == std::string::npos) return 0;
    const std::string digits = typed.substr(first, last - first + 1);
    // Six digits at most keep std::stoi within int.
    if (digits.size() > 6) return 0;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    const int number = std::stoi(digits);
    return number >= 1 && number <= book.TagCount ? number : 0;
}

std::vector<int> BrokenNextLinks(const TBook& book) {
    // All ids are gathered first, so a link to a later chapter counts as known.
    std::unordered_set<std::string> ids;
    ids.reserve(static_cast<size_t>(book.TagCount));
    for (int i = 1; i <= book.TagCount; ++i) ids.insert(book.Tags[i].Id);
    std::vector<int> broken;
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        if (!tag.IsQuestion && !ids.count(tag.Next) && !IsEndMarker(tag.Next)) broken.push_back(i);
    }
    return broken;
}

std::string UnknownLinkMessage(const TMyTag& tag) {
    return "Link to unknown tag!!!(id='" + tag.Id + "',next='" + tag.Next + "')";
}

}  // namespace xq
