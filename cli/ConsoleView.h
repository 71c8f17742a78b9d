#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "model/View.h"

namespace xq {

// The main window's part, played on a terminal: each message box becomes a
// line "Title: text", each status text a line "Status: text"; the chapter
// list is kept for --list.  Output is UTF-8.  The reason behind a box goes
// to the error stream as "xml2quillet-cli: <file>: <reason>"; files a run
// left out become lines "Warning: <file and reason>".  The progress bar, when asked
// for, is drawn on its own stream (a terminal) and never mixes with the
// lines.
class ConsoleView : public IMainView {
public:
    ConsoleView(std::ostream& out, std::ostream& err, std::ostream* progress = nullptr)
        : out_(out), err_(err), progress_(progress) {}

    void ShowMessage(MessageKind kind, const std::string& text,
                     const std::string& details = {}) override;
    void ShowWarnings(const std::vector<std::string>& warnings) override;
    void ClearList() override { lines_.clear(); }
    void AppendListLine(const std::string& line) override { lines_.push_back(line); }
    void SetStatusText(const std::string& text) override;
    void SetProgressMax(int max) override { max_ = max; }
    void SetProgressPosition(int position) override;

    void PrintList() const;
    // Ends a drawn progress bar so the next line starts on its own.
    void EndProgressLine();

private:

    std::ostream& out_;
    std::ostream& err_;
    std::ostream* progress_;
    std::vector<std::string> lines_;
    int max_ = 0;
    int drawnPercent_ = -1;  // -1: no bar on the screen
};

}  // namespace xq
