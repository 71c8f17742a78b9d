#include "ui/FormStyle.h"

#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "ui/WindowPlacement.h"

namespace xq::ui {

namespace {

Frame ToFrame(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

QMargins FrameAround(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// A window not shown yet has no frame: it will most likely get the one
// its parent window has.
QMargins FrameMargins(const QWidget* window) {
    const QMargins own = FrameAround(window);
    if (!own.isNull() || !window->parentWidget()) return own;
    return FrameAround(window->parentWidget()->window());
}

}  // namespace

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

void PlaceBeside(QWidget* main, QWidget* window) {
    // A pane of the main window is placed by its dock.
    if (!window->isWindow() || window->testAttribute(Qt::WA_Moved)) return;
    // A window whose layout fixes its size takes that size now.
    if (QLayout* layout = window->layout()) {
        layout->invalidate();
        layout->activate();
    }
    std::vector<Frame> shown;
    for (const QWidget* other : main->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != window && other->isWindow() && other->isVisible())
            shown.push_back(ToFrame(other->frameGeometry()));
    const QMargins frame = FrameMargins(window);
    const QSize size = window->size().grownBy(frame);
    const QSize smallest = window->minimumSize().expandedTo(QSize(1, 1)).grownBy(frame);
    const Frame at =
        PlaceWindow(ToFrame(main->screen()->availableGeometry()), ToFrame(main->frameGeometry()),
                    shown, size.width(), size.height(), smallest.width(), smallest.height());
    if (at.Width != size.width() || at.Height != size.height())
        window->resize(QSize(at.Width, at.Height).shrunkBy(frame));
    window->move(at.Left, at.Top);
}

void KeepOnScreen(QWidget* window) {
    if (!window->isWindow()) return;
    const Frame now = ToFrame(window->frameGeometry());
    const Frame kept = KeptWithin(ToFrame(window->screen()->availableGeometry()), now);
    if (kept.Left != now.Left || kept.Top != now.Top) window->move(kept.Left, kept.Top);
}

QSize ClientRoom(const QWidget* window) {
    return window->screen()->availableGeometry().size().shrunkBy(FrameMargins(window));
}

}  // namespace xq::ui
