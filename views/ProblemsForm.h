#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QWidget>
#include <string>
#include <vector>

#include "check/BookCheck.h"
#include "model/Book.h"

class QSortFilterProxyModel;
class QTableView;

namespace xq::ui {

// "3 errors, 12 warnings" (singular for one); the title and the status bar
// say it the same way.
QString ProblemCountText(const std::vector<Problem>& problems);

// The question before converting a book with problems: "The book has 2
// errors and 1 warning. Convert it anyway?", naming only the kinds found.
QString ConvertAnywayText(const std::vector<Problem>& problems);

// A problem's target for the screen: a file is named in UTF-8, as the
// system names it; a link target is written in Windows-1251.
QString TargetText(const Problem& problem);

// The problems as rows: severity, chapter, message, target.  The texts are
// converted once when the list is set, so that sorting 10,000 rows compares
// QStrings and never converts again.
class TProblemsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SeverityColumn, ChapterColumn, MessageColumn, TargetColumn, ColumnCount };
    // Sorting by severity puts errors first whatever the caption says.
    static constexpr int SortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    void SetProblems(std::vector<Problem> problems);
    const std::vector<Problem>& Problems() const { return problems_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row {
        QString Chapter;
        QString Message;
        QString Target;
    };
    std::vector<Problem> problems_;
    std::vector<Row> rows_;
    QIcon errorIcon_;
    QIcon warningIcon_;
};

// The problems of the loaded book, sortable by any column; a double click
// on a chapter's problem opens that chapter in the chapter editor.
class TProblemsForm : public QWidget {
    Q_OBJECT
public:
    explicit TProblemsForm(const TBook& book, QWidget* parent = nullptr);

    QTableView* ProblemList;
    TProblemsModel* Model;
    QSortFilterProxyModel* SortedModel;

    // Shows this list (in the check's order until a column is sorted).
    void SetProblems(std::vector<Problem> problems);
    // Checks the book again and shows what the check finds.
    void Recheck();

    void ProblemListDblClick(const QModelIndex& index);

signals:
    // The chapter Tags[tagIndex] is to be opened in the chapter editor.
    void chapterChosen(int tagIndex);

private:
    const TBook& book_;
};

// Problems of the loaded book: none while no book is loaded or the last load
// failed, as the table must not be used then.
std::vector<Problem> CheckLoadedBook(const TBook& book);

}  // namespace xq::ui
