#pragma once

#include <QFont>
#include <QSize>

class QLabel;
class QWidget;

namespace xq::ui {

// The windows' font: "MS Sans Serif" where it exists, a plain sans serif
// elsewhere, at a height in pixels (11 pixels is 8 points).
QFont FormFont(int pixelHeight = 11, bool bold = false);

// Puts a control at left, top with the given size, in its window's client
// area, as the window layouts give them.
void Place(QWidget* control, int left, int top, int width, int height);

// Places a label as Place does, widened to its caption when the caption
// needs more room than the layout gives.
void PlaceLabel(QLabel* label, int left, int top, int width, int height);

// Places a window before it first opens: beside `main`, within the
// screen and clear of the main window and of the other windows it owns
// where there is room (PlaceWindow).  A window placed before, or moved by
// the author, stays where it is.
void PlaceBeside(QWidget* main, QWidget* window);

// Moves a window back within its screen when a change of size took it out.
void KeepOnScreen(QWidget* window);

// The room a window's client area has on its screen: the screen's
// available area less the window's frame.
QSize ClientRoom(const QWidget* window);

}  // namespace xq::ui
