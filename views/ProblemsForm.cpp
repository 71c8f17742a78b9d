/*
 * Lists a book's problems in a sortable table and, on request, its unknown words after them.
 * SetProblems keeps the check's list in checked_, and ShowProblems builds from it what the model
 * is given, so ticking the spelling box does not check the book again. Model keeps the rows in the
 * order given while SortedModel reorders them for the view; an index from the view must therefore
 * be mapped back before it is used on Model's problems. Recheck and the spelling work on a copy of
 * the table on another thread, as the window's events go on meanwhile.
 */
#include "views/ProblemsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "check/ProblemCounts.h"
#include "check/Spelling.h"
#include "platform/Files.h"
#include "ui/FormStyle.h"
#include "ui/Prompts.h"
#include "ui/Text.h"
#include "views/OffWindowThread.h"

namespace xq::ui {

namespace {

// Whether the author wants spelling shown, kept among the tool's settings.
const QString kShowSpellingKey = QStringLiteral("ShowSpelling");

// QSettings can be neither copied nor moved, so it has to be returned straight from its
// constructor, not through a named local. The application's name picks the place, so it must be
// set before the first call.
QSettings ToolSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QCoreApplication::applicationName());
}

QString SeverityCaption(Severity level) {
    return level == Severity::Error ? QStringLiteral("Error") : QStringLiteral("Warning");
}

}  // namespace

QString ProblemCountText(const std::vector<Problem>& problems) {
    return QString::fromStdString(CountsLine(CountProblems(problems)));
}

QString ConvertAnywayText(const std::vector<Problem>& problems, const char* verb) {
    return QString::fromStdString(ConvertAnywayQuestion(CountProblems(problems), verb));
}

// A file is named as the system names it (UTF-8); a link target as the
// book holds it (Windows-1251).
QString TargetText(const Problem& problem) {
    return problem.TargetIsFile ? QString::fromStdString(problem.Target)
                                : ToQString(problem.Target);
}

// Reads the table itself on the caller's thread. An empty result means either that nothing was
// found or that there was no book to check; callers can't tell which from the list.
std::vector<Problem> CheckLoadedBook(const TBook& book) {
    if (book.ErrorFlag || !book.XMLDocument1.HasDocument()) return {};
    return CheckBook(book, DefaultCheckOptions());
}

// The copy is made on the calling thread before the work starts, so an edit made while the event
// loop goes on can't change the table under the check. The work writes to a local by reference,
// which relies on RunOffWindowThread returning only when the work is done.
std::vector<Problem> CheckLoadedBookOffWindowThread(const TBook& book, WindowInput input) {
    if (book.ErrorFlag || !book.XMLDocument1.HasDocument()) return {};
    const std::unique_ptr<TBook> table = CopyOfTable(book);
    std::vector<Problem> problems;
    RunOffWindowThread([&] { problems = CheckBook(*table, DefaultCheckOptions()); }, input);
    return problems;
}

// problems_ and rows_ run in parallel: the same index is the same problem in both. They are
// replaced together between the begin and end of the reset, so that no view or proxy reads one new
// and the other old.
void TProblemsModel::SetProblems(std::vector<Problem> problems) {
    beginResetModel();
    problems_ = std::move(problems);
    rows_.clear();
    rows_.reserve(problems_.size());
    for (const Problem& p : problems_)
        rows_.push_back({ToQString(p.ChapterId), ToQString(p.Message), TargetText(p)});
    // Fetched with the first list and kept, so that drawing a cell does not ask the style again.
    if (errorIcon_.isNull()) {
        errorIcon_ = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
        warningIcon_ = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    endResetModel();
}

// The rows have no children, so a valid parent has none; Qt expects this of a flat table.
int TProblemsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TProblemsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Severity comes from the problem itself, the texts from the row converted beforehand. A role that
// a column does not handle gets an empty QVariant, which leaves the view to its default.
QVariant TProblemsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) return {};
    const Problem& problem = problems_[size_t(index.row())];
    const Row& row = rows_[size_t(index.row())];
    switch (index.column()) {
        case SeverityColumn:
            if (role == Qt::DisplayRole) return SeverityCaption(problem.Level);
            if (role == SortRole) return problem.Level == Severity::Error ? 0 : 1;
            if (role == Qt::DecorationRole)
                return problem.Level == Severity::Error ? errorIcon_ : warningIcon_;
            return {};
        case ChapterColumn:
            if (role == Qt::DisplayRole || role == SortRole) return row.Chapter;
            return {};
        case MessageColumn:
            if (role == Qt::DisplayRole || role == SortRole) return row.Message;
            if (role == Qt::ToolTipRole) return row.Message;
            return {};
        case TargetColumn:
            if (role == Qt::DisplayRole || role == SortRole) return row.Target;
            if (role == Qt::ToolTipRole) return row.Target;
            return {};
        default:
            return {};
    }
}

QVariant TProblemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case SeverityColumn:
            return QStringLiteral("Severity");
        case ChapterColumn:
            return QStringLiteral("Chapter");
        case MessageColumn:
            return QStringLiteral("Message");
        case TargetColumn:
            return QStringLiteral("Target");
        default:
            return {};
    }
}

// The order matters towards the end: the model and the spelling box must exist before SetProblems
// is called, since ShowProblems reads both.
TProblemsForm::TProblemsForm(const TBook& book, QWidget* parent)
    : QWidget(parent, Qt::Window), book_(book) {
    setFont(FormFont());
    setAttribute(Qt::WA_QuitOnClose, false);

    Model = new TProblemsModel(this);
    SortedModel = new QSortFilterProxyModel(this);
    SortedModel->setSourceModel(Model);
    SortedModel->setSortRole(TProblemsModel::SortRole);
    // Affects the text columns only; severity sorts by the numbers 0 and 1.
    SortedModel->setSortCaseSensitivity(Qt::CaseInsensitive);

    ProblemList = new QTableView(this);
    ProblemList->setModel(SortedModel);
    ProblemList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProblemList->setSelectionMode(QAbstractItemView::SingleSelection);
    ProblemList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProblemList->setWordWrap(false);
    ProblemList->setAlternatingRowColors(true);
    // Fixed row heights and column widths: nothing is measured row by row,
    // so a list of thousands of problems shows at once.
    ProblemList->verticalHeader()->hide();
    ProblemList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ProblemList->verticalHeader()->setDefaultSectionSize(18);
    QHeaderView* columns = ProblemList->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->resizeSection(TProblemsModel::SeverityColumn, 80);
    columns->resizeSection(TProblemsModel::ChapterColumn, 140);
    columns->resizeSection(TProblemsModel::MessageColumn, 280);
    columns->setStretchLastSection(true);
    // The check's own order (book first, then chapter by chapter) until the
    // author sorts by a column.
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the indicator's column, so the indicator has to be
    // cleared before this call, or the list would start out sorted.
    ProblemList->setSortingEnabled(true);

    ShowSpelling = new QCheckBox(QStringLiteral("Show spelling"), this);
    // Set before toggled is connected, so restoring the setting neither writes it back nor starts
    // a spelling check of its own.
    ShowSpelling->setChecked(ToolSettings().value(kShowSpellingKey, false).toBool());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* options = new QHBoxLayout;
    options->setContentsMargins(6, 4, 6, 0);
    options->addWidget(ShowSpelling);
    options->addStretch();
    layout->addLayout(options);
    layout->addWidget(ProblemList);

    resize(640, 360);
    // Gives the window its first title. With the box ticked and a book loaded, this already looks
    // for the unknown words.
    SetProblems({});

    connect(ProblemList, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { ProblemListDblClick(index); });
    connect(ShowSpelling, &QCheckBox::toggled, this, [this](bool on) {
        ToolSettings().setValue(kShowSpellingKey, on);
        ShowProblems();
    });
}

// Defined here because the header only declares SpellChecker, and the unique_ptr needs the whole
// type to delete it.
TProblemsForm::~TProblemsForm() = default;

void TProblemsForm::SetProblems(std::vector<Problem> problems) {
    checked_ = std::move(problems);
    ShowProblems();
}

// Works on a copy of checked_, so the spelling problems never get into it and unticking the box
// brings back the check's list alone. With 5 unknown words the title ends in "(unknown words: 5)";
// with none, nothing is added.
void TProblemsForm::ShowProblems() {
    std::vector<Problem> problems = checked_;
    if (ShowSpelling->isChecked()) {
        std::vector<Problem> spelling = SpellingOfBook();
        problems.insert(problems.end(), std::make_move_iterator(spelling.begin()),
                        std::make_move_iterator(spelling.end()));
    }
    Model->SetProblems(std::move(problems));
    // The counts the status bar and the convert question show; unknown
    // words are named apart.
    const ProblemCounts counts = CountProblems(Model->Problems());
    QString title = counts.None()
                        ? QStringLiteral("Problems: none")
                        : QStringLiteral("Problems: ") + QString::fromStdString(CountsLine(counts));
    if (counts.Spelling) title += QStringLiteral(" (unknown words: %1)").arg(counts.Spelling);
    setWindowTitle(title);
}

std::vector<Problem> TProblemsForm::SpellingOfBook() {
    if (book_.ErrorFlag || !book_.XMLDocument1.HasDocument()) return {};
    // The dictionaries and the book's words are read on another thread;
    // the box stays as it is until they are, and the speller serves one
    // thread at a time.
    if (!ShowSpelling->isEnabled()) return {};
    // The disabled box doubles as the busy mark: a call that arrives through the event loop
    // meanwhile finds it disabled and returns an empty list.
    ShowSpelling->setEnabled(false);
    // Enables the box on each way out, by return or by exception. Its destructor runs at the end
    // of the function, so the box is still disabled while a message below is open.
    struct EnableAgain {
        QCheckBox* box;
        ~EnableAgain() { box->setEnabled(true); }
    } enableAgain{ShowSpelling};
    try {
        const std::string wordsPath =
            book_.ProjectFilePath.empty() ? std::string() : BookWordsPathFor(book_.ProjectFilePath);
        const std::unique_ptr<TBook> table = CopyOfTable(book_);
        std::vector<Problem> spelling;
        RunOffWindowThread([&] {
            // Made inside the work, so that loading the dictionaries does not hold the window, and
            // kept for later checks. If making it throws, speller_ stays null and the next check
            // tries again. The book's words are set each time, as the path may have changed.
            if (!speller_) speller_ = std::make_unique<SpellChecker>();
            speller_->UseBookWords(wordsPath);
            spelling = SpellingProblems(*table, *speller_);
        });
        return spelling;
    } catch (const FileError& e) {
        ShowMessageBox(this, MessageKind::Warning,
                       QStringLiteral("The book's word list can't be read."),
                       QString::fromStdString(e.Details()));
    } catch (const std::exception& e) {
        ShowMessageBox(this, MessageKind::Warning, QStringLiteral("Spelling can't be checked."),
                       QString::fromStdString(e.what()));
    }
    // Off, and remembered so: the box is not shown again at every check.
    const QSignalBlocker quiet(ShowSpelling);
    ShowSpelling->setChecked(false);
    ToolSettings().setValue(kShowSpellingKey, false);
    return {};
}

void TProblemsForm::Recheck() { SetProblems(CheckLoadedBookOffWindowThread(book_)); }

// The index is the view's: after sorting, its row 0 may be row 7 of the model, and using it
// unmapped would open the wrong chapter.
void TProblemsForm::ProblemListDblClick(const QModelIndex& index) {
    const QModelIndex source = SortedModel->mapToSource(index);
    if (!source.isValid()) return;
    const std::string& chapter = Model->Problems()[size_t(source.row())].ChapterId;
    if (chapter.empty()) return;  // a problem of the whole book
    const int tagIndex = TagIndexOf(book_, chapter);
    // The id is looked up in the table as it is now, not as it was when checked. An index of 0 or
    // below opens nothing.
    if (tagIndex > 0) emit chapterChosen(tagIndex);
}

}  // namespace xq::ui
