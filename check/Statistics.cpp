#include "check/Statistics.h"

namespace xq {

BookStatistics ComputeStatistics(const TBook&, std::uint64_t) { return {}; }

std::vector<std::pair<std::string, std::string>> StatisticsLines(const BookStatistics&) { return {}; }

}  // namespace xq
