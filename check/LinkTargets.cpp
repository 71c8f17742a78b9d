/*
 * Turns written choice targets into stored ids for lookup, and stored ids back into targets with a
 * separator that can be picked by counting the book's own.
 */
#include "check/LinkTargets.h"

#include <algorithm>

#include "check/ChoiceLinks.h"
#include "model/ChapterIds.h"

namespace xq {

bool TargetLeadsNowhere(std::string_view written,
                        const std::function<bool(const std::string& storedId)>& hasChapter) {
    const std::string id = StoredId(written);
    return !hasChapter(id) && !IsEndMarker(id);
}

char BookTargetSeparator(const TBook& book) {
    long balance = 0;  // targets with "\" less those with "/"
    for (int i = 1; i <= book.TagCount; ++i) {
        if (!book.Tags[i].IsQuestion) continue;
        for (const ChoiceLink& link : ScanChoiceLinks(book.Tags[i].Text).Links) {
            // A target with both separators cancels out, and one with neither adds nothing.
            if (link.Target.find('\\') != std::string::npos) ++balance;
            if (link.Target.find('/') != std::string::npos) --balance;
        }
    }
    // Two targets each way balance to 0, so a tie, like a book without links, gives "/".
    return balance > 0 ? '\\' : '/';
}

std::string WrittenTarget(std::string_view storedId, char separator) {
    std::string written = WrittenId(storedId);
    std::replace(written.begin(), written.end(), '/', separator);
    return written;
}

}  // namespace xq
