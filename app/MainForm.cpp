/*
 * Builds the main window and routes its work: menu actions and list events become calls on the
 * book, the other windows and the shared check. The loader, the saver and the packaging run are
 * handed this window and report through its message, list, status and progress methods. Listed
 * lines are buffered until FlushList puts them into the widget together. After a load,
 * RefreshCheck(true) and then SayLoaded bring the views and the closing message up to date; after
 * an edit, EditRecorded rebuilds the list's lines and calls RefreshCheck(false). Chapters count
 * from 1 throughout, and 0 means none.
 */
#include "app/MainForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include "app/ChapterCommands.h"
#include "app/ChapterFindBar.h"
#include "app/Desk.h"
#include "app/ListLines.h"
#include "app/PrintCommand.h"
#include "app/TranslationCommands.h"
#include "app/TwineCommands.h"
#include "check/ProblemCounts.h"
#include "dialogs/ChapterEditorForm.h"
#include "dialogs/NewProjectForm.h"
#include "dialogs/PropertiesForm.h"
#include "dialogs/ReplaceForm.h"
#include "packager/PackagePaths.h"
#include "packager/PackagingRun.h"
#include "packager/PublishedSources.h"
#include "packager/RunTexts.h"
#include "platform/Files.h"
#include "project/Loader.h"
#include "publish/Epub.h"
#include "publish/WebBook.h"
#include "ui/FormStyle.h"
#include "ui/Handlers.h"
#include "ui/Text.h"
#include "views/ImportReportForm.h"
#include "views/OffWindowThread.h"
#include "views/PhonePreviewForm.h"
#include "views/PlaytestForm.h"
#include "views/ProblemsForm.h"
#include "views/SharedCheck.h"
#include "views/StatisticsForm.h"
#include "views/StoryMapEditing.h"
#include "views/StoryMapForm.h"

#ifndef XQ_VERSION
// Used when the build defines no version. kAboutText joins it to its neighbours as a string
// literal, so a value given by the build has to be quoted text.
#define XQ_VERSION "0.0.0"
#endif

using namespace xq;
using namespace xq::ui;

namespace {

// The client area in pixels, in which the constructor places its widgets at fixed positions; the
// window is taller than this by its menu bar.
constexpr int kClientWidth = 361;
constexpr int kClientHeight = 342;
// A warning box lists this many files left out, and counts the rest.
constexpr size_t kWarningsInBox = 10;
// How long the problem counts wait for the next edit of a burst.
constexpr int kCountsDelayMs = 300;

// In these filters a caption and its patterns alternate, divided by bars.
const char* const kProjectFileFilter = "XML files|*.xml|Text files|*.txt|All files|*.*";
const char* const kStoryFileFilter = "Twine stories|*.twee *.tw *.html *.htm|All files|*.*";
const char* const kTweeFileFilter = "Twee 3|*.twee|All files|*.*";
const char* const kEpubFileFilter = "EPUB books|*.epub|All files|*.*";
const char* const kWebFileFilter = "Web page|*.html *.htm|All files|*.*";

const char* const kAboutText = "TNW XML2Quillet " XQ_VERSION
                               "\n"
                               "Turns branching story books into Java ME phone packages.\n\n"
                               "Author: the XML2Quillet team, 2026\n"
                               "Licence: MIT\n"
                               "Contact: books@xml2quillet.example.org";

// Lines of the chapter list are 13 pixels high.
class LineHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the height is overridden; the width stays what the text needs. ListBox1 has uniform
    // item sizes switched on, so the view may measure one row and use the result for the others.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 13);
    }
};

// Whether the chapter's line can be the one listed before: its element and
// every field an edit writes are as they were (an edit of the type writes
// a field too).
bool ListsAsBefore(const TMyTag& listed, const TMyTag& tag) {
    // A false answer costs no more than building one line again in ShowTableLines. A field that
    // ChapterListLine reads but this comparison leaves out would keep an outdated line in the
    // list.
    return listed.Node == tag.Node && listed.Id == tag.Id && listed.Splash == tag.Splash &&
           listed.IsQuestion == tag.IsQuestion && listed.Next == tag.Next &&
           listed.Text == tag.Text;
}

// Without a shortcut argument the action gets an empty key sequence, which means no key.
QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut = {}) {
    QAction* item = menu->addAction(caption);
    item->setShortcut(shortcut);
    return item;
}

// A check window first opens beside the main window, clear of it and of
// the other windows, so that the list it refers to stays in view; later
// where the author left it.
void ShowBeside(QWidget* main, QWidget* window) {
    // Placed before it is shown, so that it does not appear in one spot and jump to another. For a
    // window already open show() changes nothing, and raise() and activateWindow() bring it
    // forward.
    PlaceBeside(main, window);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

// The order of the steps matters. The list and the shared check exist before the menus, whose
// set-up adds actions to ListBox1 and updates the chapter commands; Form2 exists before
// ShareCurrentChapter connects to it; the desk comes last, because it arranges windows that must
// already be there.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      OpenDialog1(TFileDialog::Kind::Open, QString::fromLatin1(kProjectFileFilter)),
      SaveDialog1(TFileDialog::Kind::Save, QString::fromLatin1(kProjectFileFilter)),
      ImportDialog1(TFileDialog::Kind::Open, QString::fromLatin1(kStoryFileFilter)),
      ExportDialog1(TFileDialog::Kind::Save, QString::fromLatin1(kTweeFileFilter)),
      ExportEpubDialog1(TFileDialog::Kind::Save, QString::fromLatin1(kEpubFileFilter)),
      WebExportDialog1(TFileDialog::Kind::Save, QString::fromLatin1(kWebFileFilter)),
      StoryImporter(ImportStory),
      book_(std::make_unique<TBook>()) {
    setFont(FormFont());

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    Button1 = new QPushButton(QStringLiteral(".."), client);
    Place(Button1, 320, 8, 25, 21);
    // Hidden but still in use: Open1Click presses it by code, and click() needs a button that is
    // enabled, not one that is visible.
    Button1->hide();

    ListBox1 = new QListWidget(client);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setItemDelegate(new LineHeightDelegate(ListBox1));
    Place(ListBox1, 0, 0, kClientWidth, 273);
    // The mouse events of a list view arrive at its viewport and not at the list widget, so
    // eventFilter sees the double click only from there.
    ListBox1->viewport()->installEventFilter(this);
    FindBar1 = new TChapterFindBar(*book_, ListBox1, client);
    check_ = new TSharedCheck(*book_, this);
    // RefreshCheck starts this timer after an edit, and each start begins the wait anew: three
    // edits 100 ms apart bring a single count, 300 ms after the third.
    countsTimer_ = new QTimer(this);
    countsTimer_->setSingleShot(true);
    countsTimer_->setInterval(kCountsDelayMs);
    connect(countsTimer_, &QTimer::timeout, this, [this] {
        // A run may have put up its status while the timer was waiting; the counts then stay away
        // from it.
        if (!runStatusShown_) Guarded([this] { ShowProblemCounts(check_->Problems()); });
    });

    SpeedButton1 = new QToolButton(client);
    SpeedButton1->setText(QStringLiteral("XML >> (convert) >> Quillet"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setEnabled(false);  // until a book is loaded
    Place(SpeedButton1, 0, 280, kClientWidth, 22);

    Edit1 = new QLineEdit(client);
    Place(Edit1, 40, 240, 121, 21);
    // Not shown, yet ShowProjectFilePath keeps the book's path in it.
    Edit1->hide();

    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Place(ProgressBar1, 0, 304, kClientWidth, 16);

    StatusBar1 = new QStatusBar(client);
    StatusBar1->setSizeGripEnabled(false);
    statusPanel_ = new QLabel(QStringLiteral("None"));
    statusPanel_->setFrameShape(QFrame::Panel);
    statusPanel_->setFrameShadow(QFrame::Sunken);
    // To the window's edge: the last text names the package folder.  A
    // text wider than the bar is cut, and the tooltip holds it whole.
    statusPanel_->setMinimumWidth(50);
    // Ignored makes the layout disregard the width the label asks for, so a long path cannot push
    // the bar wider.
    statusPanel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(statusPanel_, 1);
    Place(StatusBar1, 0, 323, kClientWidth, 19);

    // CreateMenu goes first: CreateChapterMenu inserts its menus before Project1 and View1, and
    // SetUpFileSafety fills the RecentFiles1 menu.
    CreateMenu();
    CreateChapterMenu();
    SetUpFileSafety();

    // The views that take *book_ share this one object. A load refills it in place instead of
    // replacing it, so their references stay good and they need only be told that the book
    // changed.
    ProblemsForm = new TProblemsForm(*book_, this);
    StatisticsForm = new TStatisticsForm(*book_, this);
    PlaytestForm = new TPlaytestForm(*book_, this);
    ImportReportForm = new TImportReportForm(this);
    StoryMapForm = new TStoryMapForm(*book_, this);
    StoryMapForm->SetCheck(check_);
    PhonePreviewForm = new TPhonePreviewForm(*book_, this);
    // ChosenChapter reads CurrentChapter, which ShareCurrentChapter makes further down; the
    // callback must not be called before that.
    PhonePreviewForm->SetChosenChapter([this] { return ChosenChapter(); });

    // No resizing: neither by the borders nor by maximising.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The menu bar takes its room from the main window, so its height is added to the 342 pixels
    // of the client area.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    move(192, 107);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ProblemsForm, &TProblemsForm::chapterChosen, this,
            [this](int tagIndex) { Form2->ShowChapter(tagIndex); });
    connect(StoryMapForm, &TStoryMapForm::chapterChosen, this,
            [this](int tagIndex) { Form2->ShowChapter(tagIndex); });
    ConnectPlaytest();
    CreateSecondaryForms();
    ShareCurrentChapter();
    ConnectStoryMapEditing();
    // Restore may go straight to the one-window arrangement, so the windows and their connections
    // are complete by now.
    Desk1 = new TDesk(*this);
    Desk1->Restore();
}

// Turns what the author does on the story map into the same commands the Chapter menu runs, so
// that both ways change the book alike.
void TForm1::ConnectStoryMapEditing() {
    TStoryMapEditing* map = StoryMapForm->Editing;
    // The chapter commands act on the list's selection: the map's chapter first.
    auto onChapter = [this](void (*command)(TForm1&)) {
        return [this, command](int chapter) {
            SelectListLine(chapter);
            if (ChosenListLine() == chapter) command(*this);
        };
    };
    connect(map, &TStoryMapEditing::newChapterRequested, this,
            [this] { NewChapterCommand(*this); });
    connect(map, &TStoryMapEditing::linkRequested, this,
            [this](int from, int to) { LinkChaptersCommand(*this, from, to); });
    connect(map, &TStoryMapEditing::newLinkedChapterRequested, this,
            [this](int from) { NewLinkedChapterCommand(*this, from); });
    connect(map, &TStoryMapEditing::renameRequested, this, onChapter(RenameChapterCommand));
    connect(map, &TStoryMapEditing::duplicateRequested, this, onChapter(DuplicateChapterCommand));
    connect(map, &TStoryMapEditing::deleteRequested, this, onChapter(DeleteChapterCommand));
    connect(map, &TStoryMapEditing::playRequested, this, [this](int chapter) {
        SelectListLine(chapter);
        // Set directly as well, because the list sends currentRowChanged only when its row
        // changes. If the line was current already, CurrentChapter might still hold another
        // number, and the preview would start from that.
        CurrentChapter->Set(chapter);
        PhonePreview1Click();
    });
}

// Keeps the list and the map on one chapter. The list, the map and the editor report theirs to
// CurrentChapter, whose changed signal moves the list and the map; comparing with what each has
// selected ends the round, as a view already there is not told again. Row 4 is chapter 5, and row
// -1, no current row, becomes 0.
void TForm1::ShareCurrentChapter() {
    CurrentChapter = new TCurrentChapter(this);
    connect(ListBox1, &QListWidget::currentRowChanged, CurrentChapter,
            [this](int row) { CurrentChapter->Set(row + 1); });
    connect(StoryMapForm, &TStoryMapForm::chapterSelected, CurrentChapter, &TCurrentChapter::Set);
    connect(Form2, &TForm2::chapterShown, CurrentChapter, &TCurrentChapter::Set);
    connect(CurrentChapter, &TCurrentChapter::changed, this, [this](int chapter) {
        // A chapter of 0 leaves the list's line as it is, but a visible map is still told of it.
        if (chapter > 0 && ListBox1->currentRow() != chapter - 1) SelectListLine(chapter);
        if (StoryMapForm->isVisible() && StoryMapForm->Map->Selected() != chapter)
            StoryMapForm->SelectChapter(chapter);
    });
}

// Makes the editor, the new project window and the properties window, and connects what they
// report to the refresh of this one. ShareCurrentChapter needs Form2, so this runs before it.
void TForm1::CreateSecondaryForms() {
    Form2 = new TForm2(*book_, session_, this);
    Form3 = new TForm3([this](const std::string& path) { LoadProject(path); }, this);
    Form4 = new TForm4(*book_, session_, this);
    // Edits of the table reach the problems and figures the window shows.
    connect(Form2, &TForm2::chapterApplied, this, &TForm1::EditRecorded);
    connect(Form2, &TForm2::chapterEdited, this, &TForm1::ChapterEdited);
    // This comes back to Save1Click, so the chapter has to be applied before the signal is sent:
    // with changes still unapplied in one window, Save1Click would hand the save to Form2 again
    // instead of calling SaveBook.
    connect(Form2, &TForm2::saveRequested, this, [this] { Save1->trigger(); });
    // The preview goes back to the chapter as applied.
    connect(Form2, &TForm2::chapterCancelled, this, [this] {
        if (PhonePreviewForm->isVisible()) Guarded([this] { PhonePreviewForm->BookChanged(); });
    });
    // New settings concern no single chapter; 0 makes EditRecorded keep the line that is selected.
    connect(Form4, &TForm4::settingsApplied, this, [this] { EditRecorded(0); });
}

// Form2 and Form4 hold references to book_ and session_. Child widgets left to the base class are
// deleted only after the members of this class are gone, so these windows are deleted here by
// hand. ReplaceForm may be null, which delete accepts.
TForm1::~TForm1() {
    // Before the book they work on goes.
    delete ReplaceForm;
    delete Form4;
    delete Form3;
    delete Form2;
}

void TForm1::CreateMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setFont(FormFont());
    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    New1 = AddItem(File1, QStringLiteral("New"), QKeySequence(Qt::ALT | Qt::Key_F1));
    Open1 = AddItem(File1, QStringLiteral("Open"), QKeySequence(Qt::Key_F3));
    // setShortcuts replaces the key AddItem has set, so F3 is named again beside the platform's
    // own key for Open.
    Open1->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence::Open});
    Save1 = AddItem(File1, QStringLiteral("Save"), QKeySequence(Qt::Key_F2));
    Save1->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence::Save});
    Saveas1 = AddItem(File1, QStringLiteral("Save as..."));
    File1->addSeparator();
    Import1 = AddItem(File1, QStringLiteral("Import..."));
    ExportTwee1 = AddItem(File1, QStringLiteral("Export to Twee..."));
    ExportEpub1 = AddItem(File1, QStringLiteral("Export to EPUB..."));
    ExportWeb1 = AddItem(File1, QStringLiteral("Export to web page..."));
    ExportPrint1 = AddItem(File1, QStringLiteral("Export to print (PDF)..."));
    // No member keeps this action or the next one, so each is connected as it is made; the menu
    // owns them.
    connect(AddItem(File1, QStringLiteral("Export for translation...")), &QAction::triggered, this,
            [this] { ExportForTranslationCommand(*this); });
    connect(AddItem(File1, QStringLiteral("New translated book...")), &QAction::triggered, this,
            [this] { NewTranslatedBookCommand(*this); });
    File1->addSeparator();
    RecentFiles1 = File1->addMenu(QStringLiteral("Recent files"));
    File1->addSeparator();
    Exit1 = AddItem(File1, QStringLiteral("Exit"));
    Project1 = MainMenu1->addMenu(QStringLiteral("Project"));
    Properties1 = AddItem(Project1, QStringLiteral("Properties"));
    Project1->addSeparator();
    CheckBook1 = AddItem(Project1, QStringLiteral("Check book"), QKeySequence(Qt::Key_F9));
    Statistics1 = AddItem(Project1, QStringLiteral("Statistics"));
    Playtest1 = AddItem(Project1, QStringLiteral("Playtest..."));
    View1 = MainMenu1->addMenu(QStringLiteral("View"));
    StoryMap1 = AddItem(View1, QStringLiteral("Story map"), QKeySequence(Qt::CTRL | Qt::Key_M));
    PhonePreview1 =
        AddItem(View1, QStringLiteral("Phone preview"), QKeySequence(Qt::CTRL | Qt::Key_P));
    Help1 = MainMenu1->addMenu(QStringLiteral("Help"));
    About1 = AddItem(Help1, QStringLiteral("About"));

    // The lambdas drop the checked flag that triggered carries, which the handlers have no use
    // for.
    connect(New1, &QAction::triggered, this, [this] { New1Click(); });
    connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    connect(Saveas1, &QAction::triggered, this, [this] { Saveas1Click(); });
    connect(Import1, &QAction::triggered, this, [this] { Import1Click(); });
    connect(ExportTwee1, &QAction::triggered, this, [this] { ExportTwee1Click(); });
    connect(ExportEpub1, &QAction::triggered, this, [this] { ExportEpub1Click(); });
    connect(ExportWeb1, &QAction::triggered, this, [this] { ExportWeb1Click(); });
    connect(ExportPrint1, &QAction::triggered, this, [this] { ExportPrintCommand(*this); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(Properties1, &QAction::triggered, this, [this] { Properties1Click(); });
    connect(CheckBook1, &QAction::triggered, this, [this] { CheckBook1Click(); });
    connect(Statistics1, &QAction::triggered, this, [this] { Statistics1Click(); });
    connect(Playtest1, &QAction::triggered, this, [this] { Playtest1Click(); });
    connect(StoryMap1, &QAction::triggered, this, [this] { StoryMap1Click(); });
    connect(PhonePreview1, &QAction::triggered, this, [this] { PhonePreview1Click(); });
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });
}

// Needs the menus CreateMenu has made. Edit goes in before Project and Chapter before View, so the
// bar reads File, Edit, Project, Chapter, View, Help.
void TForm1::CreateChapterMenu() {
    EditMenu1 = new QMenu(QStringLiteral("Edit"), MainMenu1);
    MainMenu1->insertMenu(Project1->menuAction(), EditMenu1);
    Undo1 = AddItem(EditMenu1, QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    Redo1 =
        AddItem(EditMenu1, QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EditMenu1->addSeparator();
    Replace1 = AddItem(EditMenu1, QStringLiteral("Replace..."), QKeySequence(Qt::CTRL | Qt::Key_H));

    Chapter1 = new QMenu(QStringLiteral("Chapter"), MainMenu1);
    MainMenu1->insertMenu(View1->menuAction(), Chapter1);
    EditChapter1 = AddItem(Chapter1, QStringLiteral("Edit chapter"));
    // Enter opens the chapter from the list, as a double click does.
    EditChapter1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // With this context the key works only while a widget that holds the action has the focus,
    // hence addAction on the list. Elsewhere Enter keeps its usual meaning.
    EditChapter1->setShortcutContext(Qt::WidgetShortcut);
    ListBox1->addAction(EditChapter1);
    NewChapter1 =
        AddItem(Chapter1, QStringLiteral("New chapter"), QKeySequence(Qt::CTRL | Qt::Key_N));
    DuplicateChapter1 = AddItem(Chapter1, QStringLiteral("Duplicate"));
    DeleteChapter1 = AddItem(Chapter1, QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete));
    // Del deletes only from the list: in a text field it deletes characters.
    DeleteChapter1->setShortcutContext(Qt::WidgetShortcut);
    ListBox1->addAction(DeleteChapter1);
    Chapter1->addSeparator();
    MoveUp1 = AddItem(Chapter1, QStringLiteral("Move up"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    MoveUp1->setStatusTip(QStringLiteral(
        "Moves the chapter towards the start; the first chapter is where the book starts"));
    MoveDown1 =
        AddItem(Chapter1, QStringLiteral("Move down"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    MoveDown1->setStatusTip(QStringLiteral(
        "Moves the chapter towards the end; the first chapter is where the book starts"));
    RenameChapter1 =
        AddItem(Chapter1, QStringLiteral("Rename..."), QKeySequence(Qt::CTRL | Qt::Key_R));
    Chapter1->addSeparator();
    FindChapter1 = AddItem(Chapter1, QStringLiteral("Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    GoToChapter1 =
        AddItem(Chapter1, QStringLiteral("Go to chapter..."), QKeySequence(Qt::CTRL | Qt::Key_G));

    // The popup shares the Chapter menu's actions, so one update of the commands serves both. It
    // takes them as they are now: an action added to Chapter1 after this line would not be in the
    // popup.
    ChapterPopup1 = new QMenu(this);
    ChapterPopup1->addActions(Chapter1->actions());
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);

    // The commands are updated on a change of selection too, not only before a menu opens, because
    // a shortcut reaches its action without any menu being opened.
    auto update = [this] { UpdateChapterCommands(*this); };
    connect(EditMenu1, &QMenu::aboutToShow, this, update);
    connect(Chapter1, &QMenu::aboutToShow, this, update);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, update);
    // For a scroll area such as the list, Qt gives this position in the viewport's coordinates, so
    // it is the viewport that maps it to the screen.
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateChapterCommands(*this);
        ChapterPopup1->popup(ListBox1->viewport()->mapToGlobal(at));
    });
    connect(Undo1, &QAction::triggered, this, [this] { UndoCommand(*this); });
    connect(Redo1, &QAction::triggered, this, [this] { RedoCommand(*this); });
    connect(Replace1, &QAction::triggered, this, [this] { Replace1Click(); });
    connect(EditChapter1, &QAction::triggered, this, [this] { ListBox1DblClick(); });
    connect(NewChapter1, &QAction::triggered, this, [this] { NewChapterCommand(*this); });
    connect(DuplicateChapter1, &QAction::triggered, this,
            [this] { DuplicateChapterCommand(*this); });
    connect(DeleteChapter1, &QAction::triggered, this, [this] { DeleteChapterCommand(*this); });
    connect(MoveUp1, &QAction::triggered, this, [this] { MoveChapterCommand(*this, -1); });
    connect(MoveDown1, &QAction::triggered, this, [this] { MoveChapterCommand(*this, +1); });
    connect(RenameChapter1, &QAction::triggered, this, [this] { RenameChapterCommand(*this); });
    connect(FindChapter1, &QAction::triggered, this, [this] { FindBar1->Open(); });
    connect(GoToChapter1, &QAction::triggered, this, [this] { GoToChapterCommand(*this); });
    update();
}

// QMainWindow passes status tips to the bar set as its own, while StatusBar1 is built as a plain
// child of the client area, so they are shown here. The empty tip sent when the pointer leaves an
// item clears the message.
bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        StatusBar1->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// Tells changeEvent whether maximising may stand. Desk1 is tested because window events can arrive
// before the constructor has made the desk.
bool TForm1::FormCanResize(int& /*newWidth*/, int& /*newHeight*/) {
    return Desk1 && Desk1->IsOneWindow();  // the desk is sized by its author
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A double click anywhere on the list opens the selected line, which
    // the first click of the pair has already selected.
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick)
        ListBox1DblClick();
    // The double click is passed on after it has opened the chapter, so the list still handles it
    // as usual.
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // Minimising and restoring pass untouched. Clearing the two flags below brings another
    // WindowStateChange, which ends at this test, so the correction does not repeat itself.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
    int width = kClientWidth;
    int height = kClientHeight;
    if (!FormCanResize(width, height))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

// Serves the double click, the Enter key and the Edit chapter command. With a TagCount of 0 no
// line stands for a chapter, and nothing is opened.
void TForm1::ListBox1DblClick() {
    if (book_->TagCount == 0) return;
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) return;
    Form2->ShowChapter(ListBox1->row(selected.first()) + 1);
}

// Converts the book in three steps: the check, the questions about files outside the book's
// folder, the run. A No to the package folder ends the convert; a No to outside pictures and music
// lets it go on with WriteOutsideBook still false.
void TForm1::SpeedButton1Click() {
    if (IsWorkingOffWindowThread()) return;  // a check is running
    Guarded([this] {
        if (!MayConvert()) return;
        PackagingOptions options;
        if (const std::optional<OutsideFolder> outside = PackageFolderOutsideBook(*book_)) {
            if (!MayWriteOutsideBook(this, ResolvedPath(book_->ProjectFilePath), outside->Folder,
                                     outside->Reason))
                return;
            options.WriteOutsideBook = true;
        }
        // Consent to an outside package folder has already set the one flag the run is given, so
        // the question about sources is asked only while the flag is false.
        if (!options.WriteOutsideBook) {
            const std::optional<std::string> outside = FirstSourceOutsideBook(*book_);
            if (outside && AskQuestion(this,
                                       QStringLiteral("The picture or music %1 lies outside the "
                                                      "book's folder. Put such files in the "
                                                      "package?")
                                           .arg(FromNativeFileName(*outside)),
                                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
                options.WriteOutsideBook = true;
        }
        RunPackaging(*book_, *this, options);
    });
}

// Checks the book and answers whether a convert, or the action named by verb, may go ahead.
// Without problems it says yes and asks nothing. Otherwise the Problems window is filled and shown
// before the question, so an author who answers No has the list at hand.
bool TForm1::MayConvert(const char* verb) {
    // The book stays as checked until the run: no input meanwhile.
    std::vector<Problem> problems = CheckLoadedBookOffWindowThread(*book_, WindowInput::Held);
    // The counts follow this check: no second one may start during the run.
    countsTimer_->stop();
    if (!runStatusShown_) ShowProblemCounts(problems);
    if (CountProblems(problems).None()) return true;
    // Worded before the next line moves the problems into the window and leaves this vector
    // without them.
    const QString question = ConvertAnywayText(problems, verb);
    ShowProblems(std::move(problems));
    return AskQuestion(this, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Opens a book by way of the file dialog. The current book is settled first, so the author is
// asked about unsaved changes before choosing another file.
void TForm1::Button1Click() {
    Guarded([this] {
        if (!MaySetBookAside()) return;
        CloseChapterEditor();
        DropRecoveryCopy();
        // Filled by the second callback once a path is chosen. The loader gets the copy as the
        // return value, and FinishLoad needs it here, both to load the same bytes again with
        // broken links kept and to mark the book as unsaved.
        std::optional<std::string> copy;
        const LoadResult result = ProjectLoader(*book_, *this)
                                      .Open(
                                          [this]() -> std::optional<std::string> {
                                              // An empty answer stands for a dialog the author
                                              // cancelled.
                                              if (!OpenDialog1.Execute(this)) return std::nullopt;
                                              return ToNativeFileName(OpenDialog1.FileName);
                                          },
                                          [this, &copy](const std::string& path) {
                                              copy = OfferRecoveryCopy(path);
                                              return copy;
                                          });
        FinishLoad(result, copy);
    });
}

// The way in for Form3. If New1Click got its yes and neither the session nor the editor has
// changed since, MayStartNewBook agrees without asking a second time.
void TForm1::LoadProject(const std::string& path) {
    if (MayStartNewBook()) LoadBookFile(path);
}

// Nothing is unloaded here: the current book stays until Form3 calls LoadProject, so closing Form3
// without a project leaves it as it is.
void TForm1::New1Click() {
    if (!MayStartNewBook()) return;
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}

void TForm1::Open1Click() { Button1->click(); }

void TForm1::Save1Click() {
    // In one window Save is the editor's too: its chapter is applied first.
    if (Desk1->IsOneWindow() && Form2->HasUnappliedChanges()) {
        Form2->SaveChapterAndBook();
        return;
    }
    SaveBook(false);
}

void TForm1::Saveas1Click() { SaveBook(true); }

void TForm1::Import1Click() {
    Guarded([this] {
        if (!MaySetBookAside()) return;
        if (!ImportDialog1.Execute(this)) return;
        const std::string path = ToNativeFileName(ImportDialog1.FileName);
        // A regular file only: a FIFO chosen by mistake would hang the window.
        const std::string bytes = ReadRegularFile(path, kMaxStoryFileBytes);
        ImportedStory story;
        // Only the parsing is inside this try, so that a bad story is reported together with its
        // path. The book is replaced later, in OpenImportedStory, and a story that cannot be
        // parsed leaves the loaded one in place.
        try {
            story = StoryImporter(bytes, {});
        } catch (const ImportError& e) {
            ShowMessage(MessageKind::Error, kCantImport, path + ": " + e.what());
            return;
        }
        OpenImportedStory(path, story);
    });
}

// Puts an imported story in the place of the current book. The report window is dealt with first
// because SayLoaded, the last step, stays silent when it is visible.
void TForm1::OpenImportedStory(const std::string& storyPath, const ImportedStory& story) {
    if (story.Losses.empty()) {
        ImportReportForm->hide();  // an earlier import's report is no longer true
    } else {
        ImportReportForm->SetReport(FromNativeFileName(storyPath), story.Chapters,
                                    ImportReportLines(story));
        ShowBeside(this, ImportReportForm);
    }
    CloseChapterEditor();
    DropRecoveryCopy();
    LoadProjectFromBytes(*book_, *this, story.ProjectXml, ImportedDocumentName(storyPath));
    // No file holds the new book yet: Save asks where to keep it and never
    // writes over the file of another book.
    book_->ProjectFilePath.clear();
    // The steps of BookLoaded are taken one by one here, since that method would hide the report
    // just shown. ResetUnsaved marks the book as changed, so leaving it brings the save question.
    session_.ResetUnsaved();
    SaveDialog1.FileName = FromNativeFileName(ImportedProjectFileName(storyPath, story.Name));
    SaveDialog1.FilterIndex = 1;
    ShowProjectFilePath();
    RefreshCheck(true);
    SayLoaded();
}

void TForm1::ExportTwee1Click() {
    // Twee is exported without MayConvert, so problems in the book do not hold it up. The callback
    // returns the path from TweeFileName, which is the one the status then names.
    ExportBook(ExportDialog1, ".twee", [this](const std::string& chosen) {
        const std::string path = TweeFileName(chosen);
        ExportTweeFile(*book_, path);
        return path;
    });
}

void TForm1::ExportEpub1Click() {
    ExportBook(ExportEpubDialog1, ".epub", [this](const std::string& chosen) {
        // An empty path tells ExportBook that nothing was written, and the status keeps its text.
        if (!MayConvert("Export")) return std::string();
        const std::string path = EpubFileName(chosen);
        WriteEpub(*book_, path);
        return path;
    });
}

void TForm1::ExportWeb1Click() {
    ExportBook(WebExportDialog1, ".html", [this](const std::string& chosen) {
        if (!MayConvert("Export")) return std::string();
        const std::string path = WebBookFileName(chosen);
        WriteWebBook(*book_, path);
        return path;
    });
}

// The course the exports share: refuse when no book is loaded, offer a name, ask for the file,
// then call write. The callback writes the file and returns the path it used, or an empty string
// when the author decided against it.
void TForm1::ExportBook(TFileDialog& dialog, const char* extension,
                        const std::function<std::string(const std::string& chosen)>& write) {
    Guarded([&] {
        if (!HoldsBook(*book_)) {
            ShowMessage(MessageKind::Error, kNothingToExport);
            return;
        }
        // Beside the book, under its name.
        const std::string& file = book_->ProjectFilePath;
        // An imported book that was never saved has an empty path; it is passed on as it is and
        // not through AbsolutePath.
        const std::string offered =
            ExportPathFor(file.empty() ? file : AbsolutePath(file), book_->ProjectName, extension);
        dialog.FileName = FromNativeFileName(offered);
        // With /books/tale.epub offered the slash is at 6 and the dialog opens in /books; a bare
        // tale.epub has none, and InitialDir stays empty.
        const size_t slash = offered.find_last_of('/');
        dialog.InitialDir =
            slash == std::string::npos ? QString() : FromNativeFileName(offered.substr(0, slash));
        if (!dialog.Execute(this)) return;
        const std::string written = write(ToNativeFileName(dialog.FileName));
        if (!written.empty())
            ShowStatus(QStringLiteral("Exported to ") + FromNativeFileName(written));
    });
}

// close() leads to closeEvent, so the menu and the window's close button ask the same question
// about unsaved work.
void TForm1::Exit1Click() { close(); }

void TForm1::Replace1Click() { ReplaceCommand(*this); }

void TForm1::Properties1Click() { Form4->ShowProperties(); }

// Shows the Problems window even when the check finds nothing, whereas MayConvert shows it only
// with problems to list.
void TForm1::CheckBook1Click() {
    if (IsWorkingOffWindowThread()) return;  // a check or a convert is running
    Guarded([this] { ShowProblems(CheckLoadedBookOffWindowThread(*book_)); });
}

void TForm1::Statistics1Click() {
    Guarded([this] {
        // RefreshCheck leaves a hidden Statistics window alone, so its figures are computed anew
        // each time it is opened.
        StatisticsForm->Recompute();
        ShowBeside(this, StatisticsForm);
    });
}

void TForm1::Playtest1Click() {
    Guarded([this] {
        ShowBeside(this, PlaytestForm);
        PlaytestForm->Run();
    });
}

// The playtest's report leads to the phone preview (a run that reached an
// ending), the chapter editor and the story map's heat view.
void TForm1::ConnectPlaytest() {
    connect(PlaytestForm, &TPlaytestForm::runChosen, this, [this](std::vector<int> chapters) {
        Guarded([this, &chapters] {
            PhonePreviewForm->PlayRun(std::move(chapters));
            PlaceBeside(this, PhonePreviewForm);
            PhonePreviewForm->show();
            PhonePreviewForm->raise();
        });
    });
    connect(PlaytestForm, &TPlaytestForm::chapterChosen, this,
            [this](int tagIndex) { Form2->ShowChapter(tagIndex); });
    // Visits has one entry more than the book has chapters; RefreshCheck clears a report whose
    // size no longer fits, so figures of another table do not reach the map.
    connect(PlaytestForm, &TPlaytestForm::heatWanted, this, [this] {
        Guarded([this] {
            PlaceBeside(this, StoryMapForm);
            StoryMapForm->ShowMap();
            StoryMapForm->ShowHeat(PlaytestForm->Report().Visits, PlaytestForm->Report().Runs);
        });
    });
}

void TForm1::StoryMap1Click() {
    Guarded([this] {
        PlaceBeside(this, StoryMapForm);
        StoryMapForm->ShowMap();
        // A hidden map is not told when the current chapter changes, so it catches up here.
        StoryMapForm->SelectChapter(ChosenChapter());
    });
}

void TForm1::PhonePreview1Click() {
    Guarded([this] {
        PhonePreviewForm->PlayFrom(ChosenChapter());
        // Opened while editing: the fields as they are, applied or not.
        if (Form2->isVisible() && Form2->TagIndex > 0)
            PhonePreviewForm->ShowEdited(Form2->TagIndex, Form2->EditedChapter());
        // Not activated: the author may be typing in the editor.
        PlaceBeside(this, PhonePreviewForm);
        PhonePreviewForm->show();
        PhonePreviewForm->raise();
    });
}

// The shared number can outlast the chapter it was set for: with 12 kept and a TagCount of 10 the
// answer is 0, no chapter chosen.
int TForm1::ChosenChapter() const {
    const int chapter = CurrentChapter->Index();
    return chapter <= book_->TagCount ? chapter : 0;
}

// The chapter selected in the list itself, or 0. A line the find bar hides counts as not selected,
// so that a command cannot act on a chapter the author does not see.
int TForm1::ChosenListLine() const {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (book_->TagCount == 0 || selected.isEmpty() || selected.first()->isHidden()) return 0;
    return ListBox1->row(selected.first()) + 1;
}

void TForm1::ChapterEdited() {
    // Each change restarts the pause, so the recovery copy is written three seconds after the last
    // one. During steady typing RecoveryTimer still comes round every minute.
    RecoveryPause->start();
    if (!PhonePreviewForm->isVisible() || Form2->TagIndex <= 0) return;
    Guarded([this] { PhonePreviewForm->ShowEdited(Form2->TagIndex, Form2->EditedChapter()); });
}

// Follows a change already made to the table. A select above 0 names the chapter to put the
// selection on; with 0 the selected line is kept. The list is brought up to date before
// RefreshCheck, which updates the chapter commands from it.
void TForm1::EditRecorded(int select) {
    RecoveryPause->start();
    Guarded([this, select] {
        ShowTableLines(select > 0 ? select : ChosenListLine());
        RefreshCheck(false);
        // The map followed the list's new line before it was laid out
        // again, by the old table's numbers: it shows the list's chapter.
        if (StoryMapForm->isVisible()) StoryMapForm->SelectChapter(ChosenChapter());
    });
    ShowTitle();
}

// Brings the list into step with the book's table. At index i - 1, listLines_ holds the text shown
// for chapter i, and listedChapters_ the chapter as it was when that text was built; the two must
// keep to the same numbering.
void TForm1::ShowTableLines(int select) {
    FlushList();
    if (listLines_.size() != size_t(ListBox1->count())) {  // rows set by other hands
        // listLines_ no longer describes the widget, so it is read back from the rows. The chapter
        // copies are dropped with it, as nothing tells which chapters those rows were built from.
        listLines_.clear();
        listedChapters_.clear();
        for (int row = 0; row < ListBox1->count(); ++row)
            listLines_.push_back(ToCp1251(ListBox1->item(row)->text()));
    }
    // A line is built again only for a chapter that changed since it was
    // listed: reading 10,000 type attributes would take longer than the edit.
    const bool known = listedChapters_.size() == listLines_.size();
    // known is taken before this resize, which could make the sizes agree by itself. A load fills
    // listLines_ alone, so the first edit after it builds every line, and later edits reuse what
    // has not changed.
    listedChapters_.resize(size_t(book_->TagCount));
    std::vector<std::string> lines;
    lines.reserve(size_t(book_->TagCount));
    for (int i = 1; i <= book_->TagCount; ++i) {
        const TMyTag& tag = book_->Tags[size_t(i)];
        TMyTag& listed = listedChapters_[size_t(i - 1)];
        if (known && size_t(i) <= listLines_.size() && i != select && ListsAsBefore(listed, tag)) {
            lines.push_back(listLines_[size_t(i - 1)]);
            continue;
        }
        lines.push_back(ChapterListLine(*book_, i));
        listed = tag;
    }
    ShowLines(*ListBox1, listLines_, std::move(lines));
    // New or rewritten rows have not been through the filter yet. It runs before the selection,
    // because SelectListLine looks at whether the row is hidden.
    FindBar1->Refilter();
    SelectListLine(select);
}

// Ignores numbers outside the list, 0 among them, so a caller may pass on "no chapter" unchecked.
// A line hidden by the filter is brought back by closing the find bar. A change of row also
// reaches CurrentChapter, through currentRowChanged.
void TForm1::SelectListLine(int tagIndex) {
    if (tagIndex < 1 || tagIndex > ListBox1->count()) return;
    if (ListBox1->isRowHidden(tagIndex - 1)) FindBar1->Close();
    ListBox1->setCurrentRow(tagIndex - 1);
    ListBox1->scrollToItem(ListBox1->currentItem());
}

// Tells the rest of the window that the book is another one (loaded) or was edited. A load clears
// the status and progress of the last run and has the book checked at once; an edit does so only
// while the Problems window is open.
void TForm1::RefreshCheck(bool loaded) {
    if (loaded) {
        FindBar1->Refilter();
        // Another book: the last run's status and progress were another's.
        countsShown_ = false;
        runStatusShown_ = false;
        ShowStatus(QStringLiteral("None"));
        ProgressBar1->setValue(0);
    }
    UpdateChapterCommands(*this);
    SpeedButton1->setEnabled(HoldsBook(*book_));
    // The counts come with every load; after an edit they are kept true
    // only where they are shown, so that a run's status stays.  Counts
    // alone follow a burst of edits once the window is idle: the check of a
    // big book takes longer than the edit.  One check of the book as it is
    // now serves the counts, the Problems window and the map's marks.
    check_->BookChanged();
    const bool countsFollow = loaded || !runStatusShown_;
    if (loaded || ProblemsForm->isVisible()) {
        // The problems are fetched right here, so a count still waiting would only repeat this
        // one.
        countsTimer_->stop();
        const std::vector<Problem>& problems = check_->Problems();
        if (countsFollow) ShowProblemCounts(problems);
        if (ProblemsForm->isVisible()) ProblemsForm->SetProblems(problems);
    } else if (countsFollow) {
        countsTimer_->start();
    }
    if (StatisticsForm->isVisible()) StatisticsForm->Recompute();
    // A report of other chapters is no report of these.
    if (loaded || PlaytestForm->Report().Visits.size() != size_t(book_->TagCount) + 1)
        PlaytestForm->SetReport({});
    // The map and Form4 are told whether visible or not, unlike the statistics and the preview,
    // which are brought up to date when opened. ReplaceForm may not exist yet.
    StoryMapForm->BookChanged();
    Form4->BookChanged();
    if (ReplaceForm) ReplaceForm->BookChanged();
    if (PhonePreviewForm->isVisible()) {
        if (loaded)
            PhonePreviewForm->Restart();
        else
            PhonePreviewForm->BookChanged();
    }
}

// Says what ShowMessage held back. The loader reports kAllIsOk before the check has run;
// loadedUnsaid_ notes it, and this method, called after RefreshCheck, chooses the box by the
// check's result. A load that did not report kAllIsOk leaves the flag false, and nothing is said.
void TForm1::SayLoaded() {
    if (!loadedUnsaid_) return;
    loadedUnsaid_ = false;
    // An import report on screen tells what the load has to say.
    if (ImportReportForm->isVisible()) return;
    const ProblemCounts counts = CountProblems(check_->Problems());
    if (counts.None()) {
        ShowMessageBox(this, MessageKind::Information, QString::fromLatin1(kAllIsOk));
        return;
    }
    // Not "All is ok!" over a book the check finds faults in; the box
    // names the way to the list and asks nothing, so loading stays one box.
    ShowMessageBox(this, MessageKind::Information,
                   QString::fromStdString(LoadedWithProblemsText(counts)) +
                       QStringLiteral("\nProject, Check book (F9) lists them."));
}

// Lays the counts over the status text and takes them off again. Say the status is None and an
// edit leaves 2 problems: None is kept and the counts appear. The next edit leaves 1: countsShown_
// is true, so the kept text is still None. When the last problem goes, None returns.
void TForm1::ShowProblemCounts(const std::vector<Problem>& problems) {
    if (!CountProblems(problems).None()) {
        if (!countsShown_) statusUnderCounts_ = statusPanel_->text();
        ShowStatus(ProblemCountText(problems));
        countsShown_ = true;
    } else if (countsShown_) {
        ShowStatus(statusUnderCounts_);
        countsShown_ = false;
    }
}

void TForm1::ShowProblems(std::vector<Problem> problems) {
    ProblemsForm->SetProblems(std::move(problems));
    ShowBeside(this, ProblemsForm);
}

void TForm1::About1Click() {
    ShowMessageBox(this, MessageKind::Information, QString::fromUtf8(kAboutText));
}

// Gives no choice when the dialog is cancelled or the author declines to replace a file. That
// question is asked about the path PathForChoice makes of name and filter, not about the name as
// typed.
std::optional<SaveChoice> TForm1::ChooseSaveFile() {
    if (!SaveDialog1.Execute(this)) return std::nullopt;
    SaveChoice choice{ToNativeFileName(SaveDialog1.FileName), SaveDialog1.FilterIndex};
    if (!MayReplaceFile(this, PathForChoice(choice))) return std::nullopt;
    return choice;
}

void TForm1::CloseChapterEditor() { Form2->CloseForNewTable(); }

void TForm1::ShowProjectFilePath() {
    Edit1->setText(FromNativeFileName(book_->ProjectFilePath));
    ShowTitle();
}

// Two messages are recognised by their text, so they have to come from the same constants.
// kAllIsOk is held back for SayLoaded, or for FinishLoad after a cancelled Open; kProjectCompleted
// first moves the status on from the running archive step. The others are shown at once.
void TForm1::ShowMessage(MessageKind kind, const std::string& text, const std::string& details) {
    FlushList();  // the list shows what was loaded before the box
    if (kind == MessageKind::Information && text == kAllIsOk) {
        loadedUnsaid_ = true;  // said once the check has run
        return;
    }
    if (kind == MessageKind::Information && text == kProjectCompleted) LeaveRunningStatus();
    ShowMessageBox(this, kind, ToQString(text), QString::fromStdString(details));
}

void TForm1::ShowWarnings(const std::vector<std::string>& warnings) {
    if (warnings.empty()) return;
    // The first few in the text, not behind "Show Details...", so that the
    // box fits the screen; the check lists every one.
    LeaveRunningStatus();
    QStringList lines{ToQString(kFilesLeftOut)};
    // With 12 warnings the box lists ten and ends with "...and 2 more"; with ten or fewer that
    // last line is left out.
    const size_t shown = std::min(warnings.size(), kWarningsInBox);
    for (size_t i = 0; i < shown; ++i) lines << QString::fromStdString(warnings[i]);
    if (warnings.size() > shown)
        lines << QStringLiteral("...and %1 more: Project, Check book lists them.")
                     .arg(warnings.size() - shown);
    FlushList();
    ShowMessageBox(this, MessageKind::Warning, lines.join(QLatin1Char('\n')));
}

// Changes the status only if it still shows that one text, so the warnings and the completion
// message of the same run can both call it.
void TForm1::LeaveRunningStatus() {
    // The archive is written when the run's last boxes come: the status no
    // longer says it is being made.
    if (statusPanel_->text() == QLatin1String(kRunningPkzip))
        ShowStatus(QString::fromLatin1(kAllCompleted));
}

// The waiting lines, the record of the shown ones and the chapter copies go together with the
// rows; a leftover in one of them would be matched with the lines of the next book.
void TForm1::ClearList() {
    pendingLines_.clear();
    listLines_.clear();
    listedChapters_.clear();
    ListBox1->clear();
}

// listLines_ takes the line at once, the widget only at FlushList. Until then the two differ in
// length, which is why ShowTableLines flushes before it compares them.
void TForm1::AppendListLine(const std::string& line) {
    pendingLines_.append(ToQString(line));
    listLines_.push_back(line);
}

void TForm1::FlushList() {
    if (pendingLines_.isEmpty()) return;
    // One call for the whole batch lets the list insert the rows together instead of updating
    // itself for each line.
    ListBox1->addItems(pendingLines_);
    pendingLines_.clear();
}

// Unlike a plain ShowStatus, this sets runStatusShown_, and counts after later edits then leave
// the text alone until RefreshCheck(true) clears the flag.
void TForm1::SetStatusText(const std::string& text) {
    countsShown_ = false;  // the run's status replaces the counts for good
    runStatusShown_ = true;
    ShowStatus(QString::fromStdString(text));
}

void TForm1::ShowStatus(const QString& text) {
    statusPanel_->setText(text);
    statusPanel_->setToolTip(text);
    statusPanel_->repaint();  // the run does not return to the event loop
}

// Comes before the positions of a run, since progressPace_ is restarted for the new maximum.
void TForm1::SetProgressMax(int max) {
    ProgressBar1->setMaximum(max);
    progressPace_.Restart(max);
}

void TForm1::SetProgressPosition(int position) {
    // Positions that are not due are dropped, which spares a long run a repaint and a round of
    // events at each step.
    if (!progressPace_.Due(position)) return;
    ProgressBar1->setValue(position);
    ProgressBar1->repaint();
    // The window repaints when uncovered; input waits, as the book must
    // not change under the run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
