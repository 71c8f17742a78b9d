#include "project/ErrorReport.h"

namespace xq {

std::string DefaultErrorText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace xq
