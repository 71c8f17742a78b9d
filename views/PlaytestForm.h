#pragma once

#include <QWidget>
#include <vector>

#include "check/Playtest.h"
#include "model/Book.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace xq::ui {

// How the book plays: the playtest's figures for the loaded book.  The
// endings with their shares (a double click plays a run that ended there),
// the chapters no run showed, lengths and the ways through.
class TPlaytestForm : public QWidget {
    Q_OBJECT
public:
    explicit TPlaytestForm(const TBook& book, QWidget* parent = nullptr);

    QTableWidget* SummaryList;   // (name, value) lines
    QTableWidget* EndingsTable;  // one row per ending
    QListWidget* NeverVisitedList;
    QPushButton* HeatButton;
    QPushButton* PlayAgainButton;  // another seed

    enum EndingColumn { EndingIdColumn, RunsColumn, ShareColumn, ExactColumn, WayColumn };

    // Plays the book with a cancellable progress bar and shows the figures
    // (of the runs played, when cancelled); none without a loaded book.
    void Run(const PlaytestOptions& options = {});
    void SetReport(PlaytestReport report);
    const PlaytestReport& Report() const { return report_; }

signals:
    // A run, chapter by chapter, to be played in the phone preview.
    void runChosen(std::vector<int> chapters);
    // The chapter Tags[tagIndex] is to be opened in the chapter editor.
    void chapterChosen(int tagIndex);
    // The visits are to be shown on the story map.
    void heatWanted();

private:
    void PlayEndingRun(int row);

    const TBook& book_;
    PlaytestReport report_;
    std::uint64_t nextSeed_ = 1;
};

}  // namespace xq::ui
