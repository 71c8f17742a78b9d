#include "app/ListLines.h"

#include <QListWidget>
#include <algorithm>

void ShowLines(QListWidget& list, const QStringList& lines) {
    const int oldCount = list.count();
    const int newCount = static_cast<int>(lines.size());
    // The rows first .. oldEnd become the lines first .. newEnd.
    int first = 0;
    while (first < oldCount && first < newCount && list.item(first)->text() == lines[first])
        ++first;
    int oldEnd = oldCount;
    int newEnd = newCount;
    while (oldEnd > first && newEnd > first && list.item(oldEnd - 1)->text() == lines[newEnd - 1]) {
        --oldEnd;
        --newEnd;
    }
    const int rewritten = std::min(oldEnd, newEnd) - first;
    for (int i = first; i < first + rewritten; ++i) list.item(i)->setText(lines[i]);
    const int kept = first + rewritten;
    if (oldEnd > kept) list.model()->removeRows(kept, oldEnd - kept);
    if (newEnd > kept) list.insertItems(kept, lines.mid(kept, newEnd - kept));
    LayOutNow(list);
}

void LayOutNow(QListWidget& list) { list.doItemsLayout(); }
