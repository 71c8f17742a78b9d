/*
 * Makes one press outside a completion popup both close the popup and act on the widget beneath.
 * PassClicksThrough hangs an event filter on the popup; the filter hides it, moves the focus and
 * sends the target a press and a release. Presses inside the popup and other events pass on
 * untouched.
 */
#include "ui/PopupClicks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QMouseEvent>

namespace xq::ui {
namespace {

class ClickThrough : public QObject {
public:
    // The popup is also the parent, so the filter dies with it.
    explicit ClickThrough(QAbstractItemView* popup) : QObject(popup), popup_(popup) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        auto* press = static_cast<QMouseEvent*>(event);
        if (popup_->rect().contains(press->position().toPoint())) return false;
        const QPointF global = press->globalPosition();
        // Hidden first, so that widgetAt finds what lies beneath the popup.
        popup_->hide();
        QWidget* target = QApplication::widgetAt(global.toPoint());
        if (!target) return true;
        // The focus goes where a click gives it: the first widget up the
        // chain that takes focus by clicks.
        for (QWidget* w = target; w; w = w->parentWidget()) {
            if (w->focusPolicy() & Qt::ClickFocus) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
            if (w->isWindow()) break;
        }
        const QPointF local = target->mapFromGlobal(global);
        // The target gets a fresh press in its own coordinates, since the original's position is
        // relative to the popup.
        QMouseEvent again(QEvent::MouseButtonPress, local, global, press->button(),
                          press->buttons(), press->modifiers());
        QApplication::sendEvent(target, &again);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, press->button(),
                            Qt::NoButton, press->modifiers());
        QApplication::sendEvent(target, &release);
        return true;
    }

private:
    QAbstractItemView* popup_;
};

}  // namespace

void PassClicksThrough(QCompleter* completer) {
    QAbstractItemView* popup = completer->popup();
    // Installed after the completer's own filter, so asked before it.
    popup->installEventFilter(new ClickThrough(popup));
}

}  // namespace xq::ui
