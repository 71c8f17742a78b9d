#include "check/ChoiceLinks.h"

namespace xq {

LinkScan ScanChoiceLinks(std::string_view) { return {}; }

std::string TargetId(std::string_view target) { return std::string(target); }

}  // namespace xq
