/*
 * Takes a list widget from one set of lines to another: it cuts off the start and end that both
 * sets share, then rewrites, removes or inserts rows only in the stretch between.
 */
#include "app/ListLines.h"

#include <QListWidget>
#include <algorithm>

#include "ui/Text.h"

using xq::ui::ToQString;

void ShowLines(QListWidget& list, std::vector<std::string>& shown,
               std::vector<std::string> lines) {
    const int oldCount = static_cast<int>(shown.size());
    const int newCount = static_cast<int>(lines.size());
    // The rows first .. oldEnd become the lines first .. newEnd.
    int first = 0;
    while (first < oldCount && first < newCount && shown[first] == lines[first]) ++first;
    int oldEnd = oldCount;
    int newEnd = newCount;
    while (oldEnd > first && newEnd > first && shown[oldEnd - 1] == lines[newEnd - 1]) {
        --oldEnd;
        --newEnd;
    }
    bool changed = false;
    // With A B C D shown and A X D wanted, first is 1, oldEnd 3 and newEnd 2: one row is
    // rewritten, B to X, kept is 2, and the one row at 2 is removed.
    const int rewritten = std::min(oldEnd, newEnd) - first;
    for (int i = first; i < first + rewritten; ++i) {
        if (shown[i] == lines[i]) continue;
        list.item(i)->setText(ToQString(lines[i]));
        changed = true;
    }
    const int kept = first + rewritten;
    if (oldEnd > kept) {
        list.model()->removeRows(kept, oldEnd - kept);
        changed = true;
    }
    if (newEnd > kept) {
        QStringList added;
        added.reserve(newEnd - kept);
        for (int i = kept; i < newEnd; ++i) added << ToQString(lines[i]);
        list.insertItems(kept, added);
        changed = true;
    }
    shown = std::move(lines);
    if (changed) LayOutNow(list);
}

void LayOutNow(QListWidget& list) { list.doItemsLayout(); }
