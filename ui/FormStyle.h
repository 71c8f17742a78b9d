#pragma once

#include <QFont>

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

}  // namespace xq::ui
