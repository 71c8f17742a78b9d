#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "check/BookCheck.h"
#include "model/Book.h"
#include "views/OffWindowThread.h"

class QCheckBox;
class QSortFilterProxyModel;
class QTableView;

namespace xq {
class SpellChecker;
}

namespace xq::ui {

// "3 errors, 12 warnings" (singular for one); the title and the status bar
// say it the same way.
QString ProblemCountText(const std::vector<Problem>& problems);

// The question before converting a book with problems: "The book has 2
// errors and 1 warning. Convert it anyway?", naming only the kinds found;
// before an export, "... Export it anyway?".
QString ConvertAnywayText(const std::vector<Problem>& problems, const char* verb = "Convert");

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
// on a chapter's problem opens that chapter in the chapter editor.  With
// "Show spelling" on, the book's unknown words follow the check's problems.
class TProblemsForm : public QWidget {
    Q_OBJECT
public:
    explicit TProblemsForm(const TBook& book, QWidget* parent = nullptr);
    ~TProblemsForm() override;

    QCheckBox* ShowSpelling;
    QTableView* ProblemList;
    TProblemsModel* Model;
    QSortFilterProxyModel* SortedModel;

    // Shows this list (in the check's order until a column is sorted),
    // followed by the spelling warnings of the book while they are shown.
    void SetProblems(std::vector<Problem> problems);
    // Checks the book again and shows what the check finds.
    void Recheck();

    void ProblemListDblClick(const QModelIndex& index);

signals:
    // The chapter Tags[tagIndex] is to be opened in the chapter editor.
    void chapterChosen(int tagIndex);

private:
    void ShowProblems();
    // The unknown words of the loaded book, with the word list beside its
    // file; none (and the box saying why) when the dictionaries are missing.
    std::vector<Problem> SpellingOfBook();

    const TBook& book_;
    std::vector<Problem> checked_;           // as the check gave them
    std::unique_ptr<SpellChecker> speller_;  // made when first needed
};

// Problems of the loaded book: none while no book is loaded or the last load
// failed, as the table must not be used then.
std::vector<Problem> CheckLoadedBook(const TBook& book);
// The same, run on another thread over a copy of the table while the
// window's event loop goes on, taking input or holding it.
std::vector<Problem> CheckLoadedBookOffWindowThread(const TBook& book,
                                                    WindowInput input = WindowInput::Taken);

}  // namespace xq::ui
