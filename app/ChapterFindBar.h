#pragma once

#include <QLineEdit>
#include <QRect>
#include <string>
#include <vector>

#include "model/Book.h"

class QListWidget;

// The Find field over the chapter list.  While it is open the list is
// shorter by its height and shows only the lines of the chapters whose id
// or text holds what is typed.  Lines are hidden, never taken out, so a
// line's row stays its chapter's index - 1.
class TChapterFindBar : public QLineEdit {
    Q_OBJECT
public:
    TChapterFindBar(const xq::TBook& book, QListWidget* list, QWidget* parent);

    // Shows the field above the list and gives it the focus.
    void Open();
    // Empties and hides the field; the list takes its place again with
    // every line shown.
    void Close();
    bool IsOpen() const { return open_; }
    // The list's lines were built again (an edit, a load): the lines the
    // text does not find are hidden again.
    void Refilter();

protected:
    // Esc closes the field; Return and Down go on to the list.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Filter(bool mayNarrow);
    void ShowOnly(const std::vector<int>& chapters);

    const xq::TBook& book_;
    QListWidget* list_;
    QRect listArea_;  // the list's place when the field is closed
    bool open_ = false;
    std::string filtered_;    // the text (Windows-1251) the shown lines were found by
    std::vector<int> found_;  // and the chapters it found
};
