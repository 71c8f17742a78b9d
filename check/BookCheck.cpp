#include "check/BookCheck.h"

namespace xq {

std::vector<Problem> CheckBook(const TBook&, const CheckOptions&) { return {}; }

CheckOptions DefaultCheckOptions() { return {}; }

int CountOf(const std::vector<Problem>& problems, Severity level) {
    int n = 0;
    for (const Problem& p : problems) n += p.Level == level;
    return n;
}

}  // namespace xq
