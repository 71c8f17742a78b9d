#pragma once

#include <string>
#include <vector>

namespace xq {

// The three kinds of message box; each has one OK button and the kind's
// icon, and its title is the kind's name.
enum class MessageKind { Information, Warning, Error };

// Title shown on a box of the given kind: "Information", "Warning", "Error".
const char* MessageTitle(MessageKind kind);

// The warning box before "Project completed!" when files were left out.
inline constexpr const char* kFilesLeftOut = "Some files were left out of the package:";

// What the core needs from the main window, so that loading and packaging
// run without one.  Every string is 8-bit Windows-1251.
class IMainView {
public:
    virtual ~IMainView() = default;

    // Modal message box; returns when the user has closed it.  `details`
    // is the reason behind the box as "<file>: <reason>" in UTF-8 (it names
    // files as the system does); empty when there is nothing to add.
    virtual void ShowMessage(MessageKind kind, const std::string& text,
                             const std::string& details = {}) = 0;

    // What a run that still completes had to leave out, one UTF-8 line per
    // file and reason, shown before its last message.  By default one
    // warning box listing them.
    virtual void ShowWarnings(const std::vector<std::string>& warnings);

    // The chapter list: line k (from 0) stands for Tags[k + 1].
    virtual void ClearList() = 0;
    virtual void AppendListLine(const std::string& line) = 0;
    // Called once a load has appended its lines; a view may buffer appends
    // until then (or until the next message box or clear).
    virtual void FlushList() {}

    // Status bar text (UTF-8: it may name the package folder) and progress
    // bar of the packaging run.
    virtual void SetStatusText(const std::string& /*text*/) {}
    virtual void SetProgressMax(int /*max*/) {}
    virtual void SetProgressPosition(int /*position*/) {}
};

}  // namespace xq
