#pragma once

#include <QObject>
#include <optional>
#include <vector>

#include "check/BookCheck.h"
#include "model/Book.h"

class QTimer;

namespace xq::ui {

// The whole-book check of the book as it stands after its last change,
// run once and shared by the windows that show what it finds: the main
// window's problem counts, the Problems window and the story map's marks.
// A check of a 10,000-chapter book takes longer than an edit, so a window
// that can wait asks for it once the event loop is idle.
class TSharedCheck : public QObject {
    Q_OBJECT
public:
    explicit TSharedCheck(const TBook& book, QObject* parent = nullptr);

    // The book changed: what the last check found no longer holds.
    void BookChanged();
    // Whether the problems of the book as it is now are at hand.
    bool IsCurrent() const { return problems_.has_value(); }
    // The problems of the book as it is now, checked first if need be.
    const std::vector<Problem>& Problems();
    // Checks the book once the event loop is idle, unless a check is
    // current by then; `checked` follows.  Calls before then share it.
    void CheckWhenIdle();

signals:
    // The idle check is done: Problems() holds for the book as it is now.
    void checked();

private:
    const TBook& book_;
    std::optional<std::vector<Problem>> problems_;
    QTimer* idle_;
};

}  // namespace xq::ui
