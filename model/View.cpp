/*
 * Gives message boxes their titles and shows the files left out as one default warning box.
 */
#include "model/View.h"

namespace xq {

const char* MessageTitle(MessageKind kind) {
    switch (kind) {
        case MessageKind::Information:
            return "Information";
        case MessageKind::Warning:
            return "Warning";
        case MessageKind::Error:
            return "Error";
    }
    return "";
}

void IMainView::ShowWarnings(const std::vector<std::string>& warnings) {
    if (warnings.empty()) return;
    std::string details;
    for (const std::string& line : warnings) details += line + "\n";
    // Drops the last line feed; the early return above guarantees there is one.
    details.pop_back();
    ShowMessage(MessageKind::Warning, kFilesLeftOut, details);
}

}  // namespace xq
