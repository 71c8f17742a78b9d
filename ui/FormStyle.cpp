#include "ui/FormStyle.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace xq::ui {

QFont FormFont(int pixelHeight, bool bold) {
    // The layouts were measured in MS Sans Serif; where it is missing, a
    // font of Arial's widths keeps captions inside their places.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void Place(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
}

void PlaceLabel(QLabel* label, int left, int top, int width, int height) {
    // Labels size themselves to their caption: a font wider than the one
    // the layout was measured in must not cut the caption off.
    const QSize fit = label->sizeHint();
    Place(label, left, top, std::max(width, fit.width()), std::max(height, fit.height()));
}

}  // namespace xq::ui
