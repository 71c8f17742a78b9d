#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace xq::ui {

// What an import changed or dropped, one line per loss, in a window of its
// own: a long report stays readable and stays open beside the book.
class TImportReportForm : public QWidget {
    Q_OBJECT
public:
    explicit TImportReportForm(QWidget* parent = nullptr);

    QLabel* Summary;
    QListWidget* LossList;

    // source: the story file as the system names it; lines UTF-8.
    void SetReport(const QString& source, int chapters, const std::vector<std::string>& lines);
};

}  // namespace xq::ui
