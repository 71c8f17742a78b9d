/*
 * Filters the chapter list as the author types. A change of text runs Filter, which asks
 * FindChapters for the matching chapter indexes and passes them to ShowOnly to hide the other rows
 * and keep a visible line selected. The last text and its result are kept, so that a longer text
 * can be searched for within them.
 */
#include "app/ChapterFindBar.h"

#include <QKeyEvent>
#include <QListWidget>

#include "app/ListLines.h"
#include "edit/ChapterFind.h"
#include "ui/Text.h"

namespace {

constexpr int kFieldHeight = 21;

}  // namespace

// The list's place is noted here once, so the list must already be laid out when the field is
// made.
TChapterFindBar::TChapterFindBar(const xq::TBook& book, QListWidget* list, QWidget* parent)
    : QLineEdit(parent), book_(book), list_(list), listArea_(list->geometry()) {
    setPlaceholderText(QStringLiteral("Find chapter"));
    setClearButtonEnabled(true);
    setGeometry(listArea_.x(), listArea_.y(), listArea_.width(), kFieldHeight);
    hide();
    connect(this, &QLineEdit::textChanged, this, [this] { Filter(true); });
}

void TChapterFindBar::Open() {
    if (!open_) {
        open_ = true;
        list_->setGeometry(listArea_.adjusted(0, kFieldHeight, 0, 0));
        show();
    }
    setFocus();
    selectAll();
}

void TChapterFindBar::Close() {
    if (!open_) return;
    // Clearing runs Filter through textChanged, before the list gets its full height back.
    clear();  // every line shown again
    open_ = false;
    hide();
    list_->setGeometry(listArea_);
    list_->setFocus();
    if (list_->currentItem()) list_->scrollToItem(list_->currentItem());
}

void TChapterFindBar::Refilter() {
    if (!open_) return;
    // The chapters themselves may have changed, so the earlier result cannot be narrowed and the
    // whole book is searched.
    Filter(false);
}

void TChapterFindBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            Close();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            list_->setFocus();
            return;
        default:
            QLineEdit::keyPressEvent(event);
    }
}

void TChapterFindBar::Filter(bool mayNarrow) {
    const std::string needle = xq::ui::ToCp1251(text());
    // A longer text is found only where the shorter one was: a keystroke
    // looks at those chapters alone.
    const bool narrower =
        mayNarrow && !filtered_.empty() && needle.find(filtered_) != std::string::npos;
    // Going from "dra" to "drag" searches the earlier finds; going back to "dra" searches the
    // whole book.
    found_ = narrower ? xq::FindChapters(book_, needle, found_) : xq::FindChapters(book_, needle);
    filtered_ = needle;
    ShowOnly(found_);
}

void TChapterFindBar::ShowOnly(const std::vector<int>& chapters) {
    const int rows = list_->count();
    std::vector<bool> shown(static_cast<size_t>(rows), false);
    for (int chapter : chapters)
        if (chapter >= 1 && chapter <= rows) shown[static_cast<size_t>(chapter - 1)] = true;
    // Equal values mean the row is in the wrong state; rows already right are left alone.
    for (int row = 0; row < rows; ++row)
        if (list_->isRowHidden(row) == shown[static_cast<size_t>(row)])
            list_->setRowHidden(row, !shown[static_cast<size_t>(row)]);
    LayOutNow(*list_);

    // The commands act on the selected line the author sees: a hidden one
    // gives way to the first line found.
    if (filtered_.empty()) return;  // every line shown
    const int current = list_->currentRow();
    const bool currentShown =
        current >= 0 && shown[static_cast<size_t>(current)] && list_->currentItem()->isSelected();
    if (currentShown) {
        list_->scrollToItem(list_->currentItem());
    } else if (!chapters.empty() && chapters.front() <= rows) {
        list_->setCurrentRow(chapters.front() - 1);
        list_->scrollToItem(list_->currentItem());
    } else {
        list_->clearSelection();
    }
}
