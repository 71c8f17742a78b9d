#pragma once

#include <string>
#include <vector>

class QListWidget;

// Makes the list's lines `lines` (in the table's encoding), `shown` being
// the lines it shows now, and makes `shown` the new lines.  Only the rows
// that differ are converted and rewritten (a rename or a new link in a
// 10,000-line list touches one row at most); the rows kept keep their
// selection and whether they are hidden.  Laid out at once when a row
// changed.
void ShowLines(QListWidget& list, std::vector<std::string>& shown,
               std::vector<std::string> lines);

// Lays the list out now.  After rows were hidden or shown a delayed layout
// would paint by the old positions, every line shown at once (Qt 6.4).
void LayOutNow(QListWidget& list);
