/*
 * Prints messages, warnings and statuses as lines and draws a progress bar that rewrites itself on
 * its own stream. Printing a line first ends any drawn bar, and drawnPercent_ tells whether there
 * is one. The maximum must be set before positions, since nothing is drawn while it is 0.
 */
#include "cli/ConsoleView.h"

#include "model/ProgressPace.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

constexpr int kBarWidth = 40;

}  // namespace

void ConsoleView::ShowMessage(MessageKind kind, const std::string& text,
                              const std::string& details) {
    EndProgressLine();
    out_ << MessageTitle(kind) << ": " << Cp1251ToUtf8(text) << '\n';
    if (!details.empty()) {
        out_.flush();  // the reason follows its box
        err_ << "xml2quillet-cli: " << details << std::endl;
    }
}

void ConsoleView::ShowWarnings(const std::vector<std::string>& warnings) {
    EndProgressLine();
    for (const std::string& line : warnings) out_ << "Warning: " << line << '\n';
}

void ConsoleView::SetStatusText(const std::string& text) {
    EndProgressLine();
    out_ << "Status: " << text << '\n';
}

void ConsoleView::SetProgressPosition(int position) {
    if (!progress_ || max_ <= 0) return;
    const int percent = ProgressPercent(position, max_);
    // Redraw only when the figure changes: a book has thousands of steps.
    if (percent == drawnPercent_) return;
    if (drawnPercent_ < 0) out_.flush();  // lines printed so far come first
    drawnPercent_ = percent;
    // 33 percent gives 33 * 40 / 100 = 13 marks and 27 spaces. The percentage must stay within 0
    // to 100, or a negative count would become a huge string length.
    int filled = percent * kBarWidth / 100;
    *progress_ << '\r' << '[' << std::string(filled, '#') << std::string(kBarWidth - filled, ' ')
               << "] " << percent << '%' << std::flush;
}

void ConsoleView::EndProgressLine() {
    // A drawn percentage also proves that progress_ is not null, as only SetProgressPosition sets
    // one.
    if (drawnPercent_ < 0) return;
    *progress_ << '\n' << std::flush;
    drawnPercent_ = -1;
}

void ConsoleView::PrintList() const {
    for (const std::string& line : lines_) out_ << Cp1251ToUtf8(line) << '\n';
}

}  // namespace xq
