/*
 * Plays the loaded book many times over and shows the figures. Run checks that there is a book to
 * play, plays it behind a progress dialog and hands the result to SetReport, which replaces
 * report_ and refills the summary, the endings table and the never-visited list from it. Double
 * clicks lead back to the same data: a row of the endings table is an index into report_.Endings,
 * and a never-visited item carries its chapter's index. Chapters in a report are indexes into
 * book_.Tags, so a report must be shown against the same table it was made from.
 */
#include "views/PlaytestForm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/ProjectRules.h"
#include "ui/FormStyle.h"
#include "ui/Text.h"

namespace xq::ui {

namespace {

// The rows have a fixed height, so nothing is measured from the texts. The last column takes
// whatever width is left, which is why the callers size only the columns before it.
QTableWidget* NewTable(int columns, const QStringList& headers, QWidget* parent) {
    auto* table = new QTableWidget(0, columns, parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(18);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// The item belongs to nobody until setItem hands it to a table, which then deletes it. Numbers are
// set to the right so that their digits line up.
QTableWidgetItem* Cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Takes a fraction of one, not a percentage: 25 runs of 200 come in as 0.125.
QString Percent(double share) { return QString::fromStdString(PercentText(share)) + '%'; }

// The cast picks the same QString::number overload whichever built-in type std::uint64_t is on the
// platform.
QString Count(std::uint64_t n) { return QString::number(static_cast<qulonglong>(n)); }

}  // namespace

// The book is held by reference and read again at each Run and SetReport, so it must outlive the
// form. Qt::Window keeps this a window of its own even when it has a parent.
TPlaytestForm::TPlaytestForm(const TBook& book, QWidget* parent)
    : QWidget(parent, Qt::Window), book_(book) {
    setWindowTitle(QStringLiteral("Playtest"));
    setFont(FormFont());
    // Left open, this window does not keep the program running once the main ones are closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    SummaryList = NewTable(2, {QStringLiteral("Name"), QStringLiteral("Value")}, this);
    SummaryList->horizontalHeader()->resizeSection(0, 130);
    EndingsTable = NewTable(5,
                            {QStringLiteral("Ending"), QStringLiteral("Runs"),
                             QStringLiteral("Share"), QStringLiteral("Exact"),
                             QStringLiteral("Shortest way")},
                            this);
    EndingsTable->horizontalHeader()->resizeSection(EndingIdColumn, 170);
    EndingsTable->horizontalHeader()->resizeSection(RunsColumn, 60);
    EndingsTable->horizontalHeader()->resizeSection(ShareColumn, 60);
    EndingsTable->horizontalHeader()->resizeSection(ExactColumn, 60);
    EndingsTable->setToolTip(
        QStringLiteral("Double click an ending to play a run that reached it in the phone preview"));
    NeverVisitedList = new QListWidget(this);
    NeverVisitedList->setToolTip(QStringLiteral("Double click to edit the chapter"));
    HeatButton = new QPushButton(QStringLiteral("Heat on the map"), this);
    PlayAgainButton = new QPushButton(QStringLiteral("Play again"), this);
    PlayAgainButton->setToolTip(QStringLiteral("Play the book again with the next seed"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HeatButton);
    buttons->addWidget(PlayAgainButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SummaryList, 3);
    layout->addWidget(new QLabel(QStringLiteral("Endings:"), this));
    layout->addWidget(EndingsTable, 3);
    layout->addWidget(new QLabel(QStringLiteral("Never visited:"), this));
    layout->addWidget(NeverVisitedList, 2);
    layout->addLayout(buttons);
    resize(520, 560);

    // The row is used as an index into the report as it stands. That holds because sorting is not
    // turned on for this table; with sorting, the row would need mapping first.
    connect(EndingsTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { PlayEndingRun(row); });
    connect(NeverVisitedList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        emit chapterChosen(item->data(Qt::UserRole).toInt());
    });
    connect(HeatButton, &QPushButton::clicked, this, [this] { emit heatWanted(); });
    // Only the seed is carried over; the other options return to their defaults. After a run with
    // seed 7 this plays with seed 8.
    connect(PlayAgainButton, &QPushButton::clicked, this, [this] {
        PlaytestOptions options;
        options.Seed = nextSeed_;
        Run(options);
    });
}

void TPlaytestForm::Run(const PlaytestOptions& options) {
    if (!HoldsBook(book_) || book_.TagCount == 0) {
        SetReport({});  // the table of a failed load must not be read
        return;
    }
    // The bar counts in int while the runs are 64-bit, so both the maximum and the progress are
    // capped at 1u << 30 (1073741824), which fits an int. For 5000000000 runs the bar is full at
    // the cap while the play goes on.
    QProgressDialog progress(QStringLiteral("Playing the book..."), QStringLiteral("Cancel"), 0,
                             static_cast<int>(std::min<std::uint64_t>(options.Runs, 1u << 30)),
                             this);
    progress.setWindowTitle(QStringLiteral("Playtest"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // The play holds this thread until it ends, so the callback processes events to let the dialog
    // repaint and take a click on Cancel. It returns false once Cancel was pressed.
    PlaytestReport report =
        Playtest(book_, BuildStoryGraph(book_), options, [&progress](std::uint64_t played) {
            progress.setValue(static_cast<int>(std::min<std::uint64_t>(played, 1u << 30)));
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.reset();
    // The seed moves on after a cancelled play too, so Play again does not repeat it.
    nextSeed_ = options.Seed + 1;
    SetReport(std::move(report));
}

// Also clears the window: an empty report leaves all three lists without rows and the heat button
// disabled. From here on only report_ is read, as the parameter has been moved from.
void TPlaytestForm::SetReport(PlaytestReport report) {
    report_ = std::move(report);
    const PlaytestReport& r = report_;
    const bool played = r.Runs > 0;
    HeatButton->setEnabled(played);

    std::vector<std::pair<QString, QString>> lines;
    if (played) {
        lines.emplace_back(QStringLiteral("Runs"),
                           Count(r.Runs) + (r.Cancelled ? QStringLiteral(" (cancelled)") : QString()));
        lines.emplace_back(QStringLiteral("Seed"), Count(r.Seed));
        lines.emplace_back(QStringLiteral("Broken"), Count(r.Broken));
        // All three texts go into one arg call, which fills the places in a single pass. With
        // chained calls, a "%2" inside a chapter id would be taken for a place to fill.
        for (const PlaytestBrokenLink& link : r.BrokenLinks)
            lines.emplace_back(QStringLiteral("Broken link"),
                               QStringLiteral("%1 → %2 (%3 runs)")
                                   .arg(ToQString(book_.Tags[size_t(link.Chapter)].Id),
                                        ToQString(link.Target), Count(link.Runs)));
        lines.emplace_back(QStringLiteral("Stuck in a loop"), Count(r.Stuck));
        const PlaytestLengths& length = r.Length;
        // With no run counted there are no lengths to tell, so these lines are left out rather
        // than shown as zeros.
        if (length.Counted > 0) {
            lines.emplace_back(QStringLiteral("Chapters a run"),
                               QStringLiteral("mean %1, shortest %2, longest %3")
                                   .arg(length.MeanChapters, 0, 'f', 1)
                                   .arg(Count(length.ShortestChapters), Count(length.LongestChapters)));
            lines.emplace_back(QStringLiteral("Words a run"),
                               QStringLiteral("mean %1, shortest %2, longest %3")
                                   .arg(length.MeanWords, 0, 'f', 0)
                                   .arg(Count(length.ShortestWords), Count(length.LongestWords)));
            lines.emplace_back(QStringLiteral("Reading time"),
                               QStringLiteral("about %1 min").arg(Count(ReadingMinutes(length.MeanWords))));
        }
        // An inexact count is a lower bound and is worded so: 5000 reads "more than 5000".
        lines.emplace_back(QStringLiteral("Ways through"),
                           (r.Ways.Exact ? QString() : QStringLiteral("more than ")) + Count(r.Ways.Count));
    }
    // Shrinking the row count deletes the surplus items, and setItem deletes the one it replaces,
    // so the table can be refilled without clearing it first.
    SummaryList->setRowCount(int(lines.size()));
    for (int row = 0; row < int(lines.size()); ++row) {
        SummaryList->setItem(row, 0, Cell(lines[size_t(row)].first));
        SummaryList->setItem(row, 1, Cell(lines[size_t(row)].second));
    }

    EndingsTable->setRowCount(int(r.Endings.size()));
    for (int row = 0; row < int(r.Endings.size()); ++row) {
        const PlaytestEnding& ending = r.Endings[size_t(row)];
        // Without runs the share is 0, which avoids dividing by zero.
        const double share = played ? double(ending.Runs) / double(r.Runs) : 0.0;
        QStringList way;
        for (int chapter : ending.ShortestWay) way << ToQString(book_.Tags[size_t(chapter)].Id);
        EndingsTable->setItem(row, EndingIdColumn,
                              Cell(ToQString(book_.Tags[size_t(ending.Chapter)].Id)));
        EndingsTable->setItem(row, RunsColumn, Cell(Count(ending.Runs), true));
        EndingsTable->setItem(row, ShareColumn, Cell(Percent(share), true));
        // An ending without an exact share gets an empty cell, so that it can be told from a share
        // of zero.
        EndingsTable->setItem(row, ExactColumn,
                              Cell(ending.ExactShare ? Percent(*ending.ExactShare) : QString(), true));
        // The cell gives only the length and the tooltip the whole way: chapters a, b and c read
        // "3 chapters" with "a → b → c" over them.
        QTableWidgetItem* wayCell =
            Cell(way.isEmpty() ? QStringLiteral("none")
                               : QStringLiteral("%1 chapters").arg(way.size()));
        wayCell->setToolTip(way.join(QStringLiteral(" → ")));
        EndingsTable->setItem(row, WayColumn, wayCell);
    }

    NeverVisitedList->clear();
    for (int chapter : r.NeverVisited) {
        // Made with the list as its parent, the item adds itself to it. The index stored under
        // UserRole is what the double click sends on.
        auto* item = new QListWidgetItem(ToQString(book_.Tags[size_t(chapter)].Id), NeverVisitedList);
        item->setData(Qt::UserRole, chapter);
    }
}

// Only the first of the sample runs is played. The signal takes its vector by value, so a later
// report can replace report_ without touching the run sent.
void TPlaytestForm::PlayEndingRun(int row) {
    if (row < 0 || row >= int(report_.Endings.size())) return;
    const PlaytestEnding& ending = report_.Endings[size_t(row)];
    if (ending.SampleRuns.empty()) return;  // no run ended here
    emit runChosen(ending.SampleRuns.front());
}

}  // namespace xq::ui
