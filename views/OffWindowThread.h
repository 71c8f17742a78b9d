#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "model/Book.h"

namespace xq::ui {

// Runs work on a second thread while the window's event loop goes on
// turning (painting, scrolling, reading), and returns when the work ends;
// what the work threw is thrown here.  Without input, the window repaints
// but takes no keys or clicks: for work after which the book must be as it
// was.  A caller that must not be entered twice checks
// IsWorkingOffWindowThread first.
enum class WindowInput { Taken, Held };
void RunOffWindowThread(const std::function<void()>& work, WindowInput input = WindowInput::Taken);
bool IsWorkingOffWindowThread();

// The chapter table and the settings of the book, without its document:
// what the check and the spelling read, copied so that an edit made while
// they run on another thread never changes what they read.
std::unique_ptr<TBook> CopyOfTable(const TBook& book);

}  // namespace xq::ui
