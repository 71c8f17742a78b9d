/*
 * Builds a top-level window once, a summary label above a list, and refills both at each
 * SetReport, so one form can serve several imports in turn.
 */
#include "views/ImportReportForm.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/FormStyle.h"

namespace xq::ui {

TImportReportForm::TImportReportForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setFont(FormFont());
    // An open report does not count when Qt looks for the last window closed, so it cannot keep
    // the application running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Import report"));

    Summary = new QLabel(this);
    Summary->setWordWrap(true);
    LossList = new QListWidget(this);
    LossList->setUniformItemSizes(true);  // thousands of lines show at once
    LossList->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Summary);
    layout->addWidget(LossList);
    resize(560, 320);
}

void TImportReportForm::SetReport(const QString& source, int chapters,
                                  const std::vector<std::string>& lines) {
    Summary->setText(QStringLiteral("%1: %2 chapters imported; changed or dropped on the way:")
                         .arg(source)
                         .arg(chapters));
    QStringList items;
    items.reserve(qsizetype(lines.size()));
    for (const std::string& line : lines) items << QString::fromStdString(line);
    // addItems only appends, so the lines of an earlier report have to go first.
    LossList->clear();
    LossList->addItems(items);
}

}  // namespace xq::ui
