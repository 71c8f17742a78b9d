#include "edit/ChapterFind.h"

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "edit/ChapterOps.h"
#include "model/ChapterIds.h"
#include "project/Editing.h"
#include "project/Loader.h"

namespace xq {
namespace {

// A needle searched for in any letter case: a 10,000-chapter book is
// searched on every keystroke.  The text is scanned (memchr) for one byte
// of the needle, in each of its cases, and the needle is compared around
// each place found; a byte without case (a digit) is rare and scans fastest.
class FoldedNeedle {
public:
    explicit FoldedNeedle(std::string_view needle) : fold_(Cp1251UpperTable()) {
        for (char c : needle) needle_.push_back(fold_[static_cast<unsigned char>(c)]);
        if (needle_.empty()) return;
        anchor_ = needle_.size() - 1;
        for (size_t i = 0; i < needle_.size(); ++i)
            if (Forms(needle_[i]).size() == 1 && needle_[i] != ' ') anchor_ = i;
        anchorForms_ = Forms(needle_[anchor_]);
    }

    bool FoundIn(std::string_view hay) const {
        const size_t m = needle_.size();
        if (m == 0) return true;
        if (hay.size() < m) return false;
        const char* first = hay.data() + anchor_;
        const char* last = hay.data() + hay.size() - (m - anchor_);  // the anchor's last place
        for (unsigned char form : anchorForms_) {
            for (const char* at = first; at <= last; ++at) {
                at = static_cast<const char*>(std::memchr(at, form, size_t(last - at) + 1));
                if (!at) break;
                if (MatchesAt(at - anchor_)) return true;
            }
        }
        return false;
    }

private:
    // The bytes that fold to this upper-case byte.
    std::vector<unsigned char> Forms(unsigned char folded) const {
        std::vector<unsigned char> forms;
        for (int c = 0; c < 256; ++c)
            if (fold_[c] == folded) forms.push_back(static_cast<unsigned char>(c));
        return forms;
    }

    bool MatchesAt(const char* start) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(start);
        for (size_t i = 0; i < needle_.size(); ++i)
            if (fold_[bytes[i]] != needle_[i]) return false;
        return true;
    }

    const std::array<unsigned char, 256>& fold_;
    std::vector<unsigned char> needle_;
    size_t anchor_ = 0;
    std::vector<unsigned char> anchorForms_;
};

// What a needle is looked for as: in the text as typed, in the id with
// the "/" separators the table keeps.
struct Needles {
    explicit Needles(std::string_view needle) : inText(needle), inId(BackslashToSlash(needle)) {}
    bool Match(const TMyTag& tag) const { return inId.FoundIn(tag.Id) || inText.FoundIn(tag.Text); }
    FoldedNeedle inText;
    FoldedNeedle inId;
};

}  // namespace

bool ChapterMatches(const TMyTag& tag, std::string_view needle) {
    return Needles(needle).Match(tag);
}

std::vector<int> FindChapters(const TBook& book, std::string_view needle) {
    const Needles needles(needle);
    std::vector<int> found;
    for (int i = 1; i <= book.TagCount; ++i)
        if (needles.Match(book.Tags[i])) found.push_back(i);
    return found;
}

std::vector<int> FindChapters(const TBook& book, std::string_view needle,
                              const std::vector<int>& among) {
    const Needles needles(needle);
    std::vector<int> found;
    for (int i : among)
        if (i >= 1 && i <= book.TagCount && needles.Match(book.Tags[i])) found.push_back(i);
    return found;
}

}  // namespace xq
