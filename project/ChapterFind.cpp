/*
 * Finds chapters by a piece of their id or text in any letter case, or one chapter by a typed id
 * or number. A search folds the needle once into two FoldedNeedles, one for ids and one for texts,
 * and runs them over the chapter table, which counts from 1. Nothing is kept between calls but the
 * folding table, built on first use.
 */
#include "project/ChapterFind.h"

#include <array>
#include <cctype>
#include <vector>

#include "project/ChapterOps.h"
#include "project/Editing.h"
#include "project/Loader.h"

namespace xq {
namespace {

// Each Windows-1251 byte in upper case, as Cp1251Upper gives it.
const std::array<unsigned char, 256>& FoldTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> folded{};
        for (int c = 0; c < 256; ++c)
            folded[c] = static_cast<unsigned char>(Cp1251Upper(std::string(1, char(c)))[0]);
        return folded;
    }();
    return table;
}

// A needle searched for in any letter case (Horspool's search over the
// upper-case bytes): a 10,000-chapter book is searched on every keystroke.
class FoldedNeedle {
public:
    explicit FoldedNeedle(std::string_view needle) : fold_(FoldTable()) {
        for (char c : needle) needle_.push_back(fold_[static_cast<unsigned char>(c)]);
        shift_.fill(needle_.size());
        // The needle's last byte is left out, since a shift of 0 would never move on. For ABCAB
        // the shifts are A 1, B 3, C 2, and 5 for other bytes.
        for (size_t i = 0; i + 1 < needle_.size(); ++i) shift_[needle_[i]] = needle_.size() - 1 - i;
    }

    bool FoundIn(std::string_view hay) const {
        const size_t m = needle_.size();
        // An empty needle matches every chapter.
        if (m == 0) return true;
        const auto* bytes = reinterpret_cast<const unsigned char*>(hay.data());
        for (size_t at = 0; at + m <= hay.size();) {
            size_t k = m;
            while (k > 0 && fold_[bytes[at + k - 1]] == needle_[k - 1]) --k;
            if (k == 0) return true;
            // Moves by the byte under the needle's end, whichever byte failed to match, so no
            // possible match is skipped.
            at += shift_[fold_[bytes[at + m - 1]]];
        }
        return false;
    }

private:
    const std::array<unsigned char, 256>& fold_;
    std::vector<unsigned char> needle_;
    std::array<size_t, 256> shift_{};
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
    // The result keeps the order and the repeats of among; indices outside the table are passed
    // over.
    const Needles needles(needle);
    std::vector<int> found;
    for (int i : among)
        if (i >= 1 && i <= book.TagCount && needles.Match(book.Tags[i])) found.push_back(i);
    return found;
}

// An id match wins over a number, and 0 means no chapter, as the table starts at 1.
int ChapterByIdOrNumber(const TBook& book, const std::string& typed) {
    const std::string id = TableIdOf(typed);
    for (int i = 1; i <= book.TagCount; ++i)
        if (book.Tags[i].Id == id) return i;

    // A number, blanks around it allowed.
    const size_t first = typed.find_first_not_of(" \t");
    const size_t last = typed.find_last_not_of(" \t");
    if (first == std::string::npos) return 0;
    const std::string digits = typed.substr(first, last - first + 1);
    // Six digits keep stoi within int. Leading zeros count too, so "000012" is read as 12 but
    // "0000012" is not taken as a number.
    if (digits.size() > 6) return 0;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    const int number = std::stoi(digits);
    return number >= 1 && number <= book.TagCount ? number : 0;
}

}  // namespace xq
