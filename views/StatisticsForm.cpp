/*
 * Shows the figures of a book as a two-column, read-only table that Recompute() fills from the
 * book and SetLines() lays out.
 */
#include "views/StatisticsForm.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdint>
#include <optional>

#include "check/Statistics.h"
#include "packager/PackagingRun.h"
#include "platform/Files.h"
#include "ui/FormStyle.h"
#include "ui/Text.h"

namespace xq::ui {

namespace {

// The package holds the template reader whole, so its size counts in the
// estimate; 0 when the template is not where a run would find it.
std::uint64_t TemplateBytes() {
    const std::optional<std::string> jar = FindTemplate(PackagingOptions{});
    return jar ? FileSize(*jar) : 0;
}

}  // namespace

TStatisticsForm::TStatisticsForm(const TBook& book, QWidget* parent)
    : QWidget(parent, Qt::Window), book_(book) {
    setWindowTitle(QStringLiteral("Statistics"));
    setFont(FormFont());
    // With this off, Qt leaves the window out when it decides whether the last one has closed, so
    // an open table does not keep the application running.
    setAttribute(Qt::WA_QuitOnClose, false);

    StatisticsList = new QTableWidget(0, 2, this);
    StatisticsList->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    StatisticsList->verticalHeader()->hide();
    // Fixed sections hold each row at the height set next; the user cannot drag them.
    StatisticsList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StatisticsList->verticalHeader()->setDefaultSectionSize(18);
    StatisticsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StatisticsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    StatisticsList->setWordWrap(false);
    StatisticsList->horizontalHeader()->resizeSection(0, 200);
    StatisticsList->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StatisticsList);
    resize(360, 380);
}

void TStatisticsForm::SetLines(const std::vector<std::pair<std::string, std::string>>& lines) {
    // The row count comes first because setItem() needs the row to exist; a smaller count also
    // deletes the items of the surplus rows. The table owns its items and deletes one that is
    // replaced.
    StatisticsList->setRowCount(int(lines.size()));
    for (int row = 0; row < int(lines.size()); ++row) {
        StatisticsList->setItem(row, 0, new QTableWidgetItem(ToQString(lines[size_t(row)].first)));
        StatisticsList->setItem(row, 1, new QTableWidgetItem(ToQString(lines[size_t(row)].second)));
    }
}

void TStatisticsForm::Recompute() {
    // An empty list also clears the figures of the book shown before.
    if (book_.ErrorFlag || !book_.XMLDocument1.HasDocument()) {
        SetLines({});  // the table of a failed load must not be read
        return;
    }
    SetLines(StatisticsLines(ComputeStatistics(book_, TemplateBytes())));
}

}  // namespace xq::ui
