#include "cli/ConsoleView.h"

#include "platform/Encoding.h"

namespace xq {

void ConsoleView::ShowMessage(MessageKind kind, const std::string& text) {
    out_ << MessageTitle(kind) << ": " << Cp1251ToUtf8(text) << '\n';
}

void ConsoleView::SetStatusText(const std::string& text) {
    out_ << "Status: " << Cp1251ToUtf8(text) << '\n';
}

void ConsoleView::PrintList() const {
    for (const std::string& line : lines_) out_ << Cp1251ToUtf8(line) << '\n';
}

}  // namespace xq
