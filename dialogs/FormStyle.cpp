/*
 * Builds the dialogs' shared font, sized in pixels rather than points, and places controls by
 * pixel coordinates counted from their parent's top left corner.
 */
#include "dialogs/FormStyle.h"

#include <QWidget>

namespace xq::ui {

QFont FormFont(int pixelHeight, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void Place(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
}

}  // namespace xq::ui
