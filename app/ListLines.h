#pragma once

#include <QStringList>

class QListWidget;

// Makes the list's lines these lines, changing only the rows that differ
// (a rename in a 10,000-line list rewrites one): the rows kept keep their
// selection and whether they are hidden.  Laid out at once.
void ShowLines(QListWidget& list, const QStringList& lines);

// Lays the list out now.  After rows were hidden or shown a delayed layout
// would paint by the old positions, every line shown at once (Qt 6.4).
void LayOutNow(QListWidget& list);
