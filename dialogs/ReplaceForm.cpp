/*
 * Runs a find over the book, lists the chapters with matches and asks for replacing, renaming or
 * opening by signal, since it changes nothing in the book itself. FindClick reads the fields,
 * searches texts or ids by scope, and passes the result to ShowFound, which rebuilds the list.
 * Each line carries its chapter number, and that number is checked against the book again before
 * use. shown_ says that a find has been made; once set it stays set, so that later changes of
 * scope or book know to search again.
 */
#include "dialogs/ReplaceForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "model/ProjectRules.h"
#include "ui/FormStyle.h"
#include "ui/Handlers.h"
#include "ui/Text.h"

namespace xq::ui {

namespace {

// Only exactly 1 takes the singular: 1 gives "1 match", while 0 gives "0 matches".
QString Counted(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

QString MatchCountText(const FindResult& found) {
    return Counted(found.Matches, "match", "matches") + QStringLiteral(" in ") +
           Counted(int(found.Chapters.size()), "chapter", "chapters");
}

TReplaceForm::TReplaceForm(const TBook& book, QWidget* parent)
    : QWidget(parent, Qt::Window), book_(book) {
    setWindowTitle(QStringLiteral("Replace"));
    setFont(FormFont());
    // Closing this window, or leaving it open, does not count when Qt decides whether the last
    // window has gone and the program should quit.
    setAttribute(Qt::WA_QuitOnClose, false);

    FindEdit = new QLineEdit(this);
    ReplaceEdit = new QLineEdit(this);
    MatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    WholeWord = new QCheckBox(QStringLiteral("Whole word"), this);
    ScopeBox = new QComboBox(this);
    // The items must stand in the order of ScopeItem, because Options and InIds compare the
    // current index with its values.
    ScopeBox->addItems({QStringLiteral("Texts"), QStringLiteral("Captions only"),
                        QStringLiteral("Ids (through Rename)")});
    NoteLabel = new QLabel(
        QStringLiteral("Link targets are never changed: ids change only through Chapter, "
                       "Rename..., so that the links follow."),
        this);
    NoteLabel->setWordWrap(true);
    CountLabel = new QLabel(this);
    ReplacedLabel = new QLabel(this);
    ReplacedLabel->hide();  // until a Replace all has something to say
    ChapterList = new QListWidget(this);
    ChapterList->setSelectionMode(QAbstractItemView::SingleSelection);
    ChapterList->setUniformItemSizes(true);
    FindButton = new QPushButton(QStringLiteral("Find"), this);
    FindButton->setDefault(true);
    ReplaceAllButton = new QPushButton(QStringLiteral("Replace all"), this);
    RenameButton = new QPushButton(QStringLiteral("Rename..."), this);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Find:"), FindEdit);
    fields->addRow(QStringLiteral("Replace with:"), ReplaceEdit);
    fields->addRow(QStringLiteral("In:"), ScopeBox);
    auto* options = new QHBoxLayout;
    options->addWidget(MatchCase);
    options->addWidget(WholeWord);
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FindButton);
    buttons->addWidget(ReplaceAllButton);
    buttons->addWidget(RenameButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(options);
    layout->addWidget(NoteLabel);
    layout->addWidget(CountLabel);
    layout->addWidget(ReplacedLabel);
    layout->addWidget(ChapterList, 1);
    layout->addLayout(buttons);
    resize(420, 400);

    connect(FindButton, &QPushButton::clicked, this, [this] { FindClick(); });
    // Qt gives default buttons their Enter key only inside a QDialog, and this is a plain QWidget,
    // so Enter in the Find field is connected by hand.
    connect(FindEdit, &QLineEdit::returnPressed, this, [this] { FindClick(); });
    connect(ReplaceAllButton, &QPushButton::clicked, this, [this] { emit replaceAllRequested(); });
    connect(RenameButton, &QPushButton::clicked, this, [this] {
        // SelectedChapter gives 0 when no usable line is selected, and then nothing is emitted.
        if (const int chapter = SelectedChapter()) emit renameRequested(chapter);
    });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    connect(ChapterList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The number was stored when the list was filled; the book may hold fewer chapters by now,
        // so it is tested before anyone indexes Tags with it.
        const int chapter = item->data(Qt::UserRole).toInt();
        if (chapter >= 1 && chapter <= book_.TagCount) emit chapterChosen(chapter);
    });
    // Typing only refreshes the buttons. The list and count remain those of the last find until
    // FindClick runs again.
    connect(FindEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(ChapterList, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // Another scope finds other things: the list shown no longer says what
    // Replace all or Rename would act on.
    connect(ScopeBox, &QComboBox::currentIndexChanged, this, [this] {
        ReplaceEdit->setEnabled(!InIds());
        if (shown_) FindClick();
        UpdateButtons();
    });
    // The connections above react only to changes, so the starting state is set here: Replace all
    // disabled while Find is empty, Rename hidden outside the ids scope.
    UpdateButtons();
}

void TReplaceForm::Open() {
    // shown_ outlives the clearing in BookChanged, so an empty list after an earlier find means
    // searching again. A find that had no matches is repeated too, which only costs time.
    if (shown_ && ChapterList->count() == 0) FindClick();  // cleared while hidden
    show();
    raise();
    activateWindow();
    FindEdit->setFocus();
    FindEdit->selectAll();
}

std::string TReplaceForm::What() const { return ToCp1251(FindEdit->text()); }

std::string TReplaceForm::With() const { return ToCp1251(ReplaceEdit->text()); }

// The ids scope also comes out as Texts here. That does no harm to a find, since FindClick picks
// FindInIds by InIds and that function sets the scope itself.
ReplaceOptions TReplaceForm::Options() const {
    ReplaceOptions options;
    options.MatchCase = MatchCase->isChecked();
    options.WholeWord = WholeWord->isChecked();
    options.In = ScopeBox->currentIndex() == CaptionsItem ? ReplaceOptions::Scope::Captions
                                                          : ReplaceOptions::Scope::Texts;
    return options;
}

bool TReplaceForm::InIds() const { return ScopeBox->currentIndex() == IdsItem; }

int TReplaceForm::SelectedChapter() const {
    const QList<QListWidgetItem*> selected = ChapterList->selectedItems();
    if (selected.isEmpty()) return 0;
    const int chapter = selected.first()->data(Qt::UserRole).toInt();
    // Chapters count from 1, so 0 is free to mean none; a stored number beyond TagCount is also
    // reported as 0.
    return chapter >= 1 && chapter <= book_.TagCount ? chapter : 0;
}

void TReplaceForm::FindClick() {
    Guarded([this] {
        ReplacedLabel->hide();
        // With no book the empty result is still shown, so the list empties, the count reads "0
        // matches in 0 chapters" and shown_ becomes true.
        if (!HoldsBook(book_)) {
            ShowFound({});
            return;
        }
        ShowFound(InIds() ? FindInIds(book_, What(), Options())
                          : FindInBook(book_, What(), Options()));
    });
}

void TReplaceForm::BookChanged() {
    // The line about the last Replace all goes with any change of the book, and FindClick hides it
    // as well. ShowReplaced must therefore be called after BookChanged, or its text vanishes at
    // once.
    ReplacedLabel->hide();
    if (!shown_) return;
    if (isVisible()) {
        FindClick();
    } else {
        // Its lines may name other chapters now; Open finds again.
        ChapterList->clear();
        CountLabel->clear();
    }
}

void TReplaceForm::ShowReplaced(int matches, int chapters) {
    ReplacedLabel->setText(QStringLiteral("Replaced ") + Counted(matches, "match", "matches") +
                           QStringLiteral(" in ") + Counted(chapters, "chapter", "chapters") +
                           QStringLiteral("."));
    ReplacedLabel->show();
}

void TReplaceForm::ShowFound(const FindResult& found) {
    // The selection stays on its chapter when the list is found again.
    const int selected = SelectedChapter();
    ChapterList->clear();
    for (const auto& [chapter, count] : found.Chapters) {
        // Giving ChapterList as parent inserts the item at once; setSelected below has no effect
        // on an item outside a list.
        auto* item = new QListWidgetItem(
            ToQString(book_.Tags[chapter].Id) + QStringLiteral("  (%1)").arg(count), ChapterList);
        // The chapter number travels with the line, so neither its row nor its visible text has to
        // be turned back into a chapter.
        item->setData(Qt::UserRole, chapter);
        if (chapter == selected) item->setSelected(true);
    }
    CountLabel->setText(MatchCountText(found));
    shown_ = true;
    UpdateButtons();
}

// Called after anything that alters the Find text, the scope or the selection. Replace all needs a
// text and a scope other than ids; Rename appears only for ids and needs a selected chapter, but
// no text.
void TReplaceForm::UpdateButtons() {
    const bool something = !FindEdit->text().isEmpty();
    ReplaceAllButton->setEnabled(something && !InIds());
    RenameButton->setVisible(InIds());
    RenameButton->setEnabled(InIds() && SelectedChapter() > 0);
}

}  // namespace xq::ui
