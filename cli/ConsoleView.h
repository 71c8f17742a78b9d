#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "model/View.h"

namespace xq {

// The main window's part, played on a terminal: each message box becomes a
// line "Title: text", each status text a line "Status: text"; the chapter
// list is kept for --list.  Output is UTF-8.
class ConsoleView : public IMainView {
public:
    explicit ConsoleView(std::ostream& out) : out_(out) {}

    void ShowMessage(MessageKind kind, const std::string& text) override;
    void ClearList() override { lines_.clear(); }
    void AppendListLine(const std::string& line) override { lines_.push_back(line); }
    void SetStatusText(const std::string& text) override;

    void PrintList() const;

private:
    std::ostream& out_;
    std::vector<std::string> lines_;
};

}  // namespace xq
