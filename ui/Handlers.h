#pragma once

#include <functional>
#include <string>

class QWidget;

namespace xq::ui {

// The application title: the task bar's name for the tool and the title of
// the default error box.  Window captions never carry it.
inline constexpr const char* kApplicationTitle = "TNW XML2Quillet";

// The default error box for a failure that no command caught: titled with
// the application title, its message with a full stop where it lacks one.
// The message is Windows-1251, as every failure of the core words it;
// details ("<file>: <reason>", UTF-8) go below it when there are any.
void ShowDefaultErrorBox(const std::string& message, const std::string& details = {});

// Runs an event handler so that no failure escapes into the event loop:
// whatever it throws ends in the default error box and the run goes on.
// A failed file service gives its file and reason as the box's details.
void Guarded(const std::function<void()>& handler);

}  // namespace xq::ui
