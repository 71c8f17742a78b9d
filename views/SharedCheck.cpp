/*
 * Keeps one check result for the loaded book and fills it again on demand or from a zero-delay
 * timer.
 */
#include "views/SharedCheck.h"

#include <QTimer>

#include "ui/Handlers.h"
#include "views/ProblemsForm.h"

namespace xq::ui {

TSharedCheck::TSharedCheck(const TBook& book, QObject* parent)
    : QObject(parent), book_(book), idle_(new QTimer(this)) {
    idle_->setSingleShot(true);
    idle_->setInterval(0);
    connect(idle_, &QTimer::timeout, this, [this] {
        // Set once Problems() has returned, so a check that throws does not announce a result.
        bool done = false;
        Guarded([this, &done] {
            Problems();
            done = true;
        });
        if (done) emit checked();
    });
}

void TSharedCheck::BookChanged() { problems_.reset(); }

const std::vector<Problem>& TSharedCheck::Problems() {
    if (!problems_) problems_ = CheckLoadedBook(book_);
    return *problems_;
}

void TSharedCheck::CheckWhenIdle() {
    if (!idle_->isActive()) idle_->start();
}

}  // namespace xq::ui
