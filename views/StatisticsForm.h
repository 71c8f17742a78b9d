#pragma once

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "model/Book.h"

class QTableWidget;

namespace xq::ui {

// The figures of the loaded book, one (name, value) line each, as the
// check computes them.
class TStatisticsForm : public QWidget {
    Q_OBJECT
public:
    explicit TStatisticsForm(const TBook& book, QWidget* parent = nullptr);

    QTableWidget* StatisticsList;

    // Shows these lines (Windows-1251, as the core words them).
    void SetLines(const std::vector<std::pair<std::string, std::string>>& lines);
    // Computes the figures of the book again and shows them.
    void Recompute();

private:
    const TBook& book_;
};

}  // namespace xq::ui
