/*
 * Switches the tool between separate windows and one window with panes, and remembers the choice
 * between sessions. The constructor makes the menu items, toolbar and event filters; UseOneWindow
 * builds the docks on first use and moves the forms into them, and UseSeparateWindows takes them
 * out again with the flags and sizes kept in panes_. The flag oneWindow_ tells the handlers and
 * the event filter whether a form's showing and hiding concerns its pane. Remember saves the
 * arrangement when the main window closes, and Restore brings it back.
 */
#include "app/Desk.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainForm.h"
#include "dialogs/ChapterEditorForm.h"
#include "ui/FormStyle.h"
#include "views/ImportReportForm.h"
#include "views/PhonePreviewForm.h"
#include "views/PlaytestForm.h"
#include "views/ProblemsForm.h"
#include "views/StatisticsForm.h"
#include "views/StoryMapForm.h"

using namespace xq::ui;

namespace {

// The main window and the editor as separate windows place and size them.
constexpr int kClientWidth = 361;
constexpr int kClientHeight = 342;
constexpr int kMainLeft = 192, kMainTop = 107;
constexpr int kEditorLeft = 195, kEditorTop = 157, kEditorWidth = 773, kEditorHeight = 574;

// Restore and Remember share these keys; changing one loses what was saved under the old name.
const char* const kOneWindowKey = "Desk/OneWindow";
const char* const kGeometryKey = "Desk/Geometry";
const char* const kStateKey = "Desk/State";
const char* const kFirstStartHint = "Tip: View, One window puts everything side by side";

// The settings are kept per user under the application name, which must be set before the first
// call. QSettings cannot be copied, so this has to stay a single return of a temporary.
QSettings ToolSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QCoreApplication::applicationName());
}

QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut = {}) {
    QAction* item = menu->addAction(caption);
    item->setShortcut(shortcut);
    return item;
}

}  // namespace

TDesk::TDesk(TForm1& window) : QObject(&window), window_(window) {
    QMenu* view = window_.View1;
    view->addSeparator();
    OneWindow1 =
        AddItem(view, QStringLiteral("One window"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    SeparateWindows1 = AddItem(view, QStringLiteral("Separate windows"));
    // An action group is exclusive by default: checking one arrangement unchecks the other.
    auto* arrangement = new QActionGroup(this);
    for (QAction* item : {OneWindow1, SeparateWindows1}) {
        item->setCheckable(true);
        arrangement->addAction(item);
    }
    // Checking an item in code does not emit triggered, so this starts no switch; the Use methods
    // rely on the same when they set their own check mark.
    SeparateWindows1->setChecked(true);
    view->addSeparator();
    GoToList1 =
        AddItem(view, QStringLiteral("Go to list or map"), QKeySequence(Qt::CTRL | Qt::Key_1));
    GoToEditor1 = AddItem(view, QStringLiteral("Go to editor"), QKeySequence(Qt::CTRL | Qt::Key_2));
    GoToPreview1 =
        AddItem(view, QStringLiteral("Go to preview"), QKeySequence(Qt::CTRL | Qt::Key_3));
    GoToProblems1 =
        AddItem(view, QStringLiteral("Go to problems"), QKeySequence(Qt::CTRL | Qt::Key_4));
    view->addSeparator();  // the panes' own items follow, in one window

    ToolBar1 = new QToolBar(QStringLiteral("Desk"), &window_);
    // saveState and restoreState know toolbars and docks by object name, so the name must stay the
    // same between sessions.
    ToolBar1->setObjectName(QStringLiteral("DeskToolBar"));
    ToolBar1->setMovable(false);
    ToolBar1->addAction(OneWindow1);
    ToolBar1->addAction(SeparateWindows1);  // the way back
    ToolBar1->hide();

    connect(OneWindow1, &QAction::triggered, this, [this] { UseOneWindow(); });
    connect(SeparateWindows1, &QAction::triggered, this, [this] { UseSeparateWindows(); });
    connect(GoToList1, &QAction::triggered, this, [this] {
        // The map is the middle of the one window. With separate windows the list gets the focus,
        // even while the map is open.
        QWidget* middle = window_.StoryMapForm->isVisible() && oneWindow_
                              ? static_cast<QWidget*>(window_.StoryMapForm->View)
                              : window_.ListBox1;
        Focus(middle);
    });
    connect(GoToEditor1, &QAction::triggered, this, [this] {
        // With no chapter open in the editor, the selected one is opened as by a double click;
        // with none selected the command does nothing.
        const bool editing = window_.Form2->TagIndex > 0 && window_.Form2->isVisible();
        if (!editing) {
            if (window_.ChosenListLine() == 0) return;
            window_.ListBox1DblClick();
        }
        Focus(window_.Form2->Memo1);
    });
    connect(GoToPreview1, &QAction::triggered, this, [this] {
        if (!window_.PhonePreviewForm->isVisible()) window_.PhonePreview1Click();
        Focus(window_.PhonePreviewForm->PhoneWidget());
    });
    connect(GoToProblems1, &QAction::triggered, this, [this] {
        if (!window_.ProblemsForm->isVisible()) window_.CheckBook1Click();
        Focus(window_.ProblemsForm->ProblemList);
    });

    // Esc in the docked editor's text goes back to the list or the map.
    window_.Form2->Memo1->installEventFilter(this);

    // Lets eventFilter see the main window's Close event, at which the arrangement is saved.
    window_.installEventFilter(this);
}

QDockWidget* TDesk::AddPane(QWidget* form, const QString& title, Qt::DockWidgetArea area) {
    auto* dock = new QDockWidget(title, &window_);
    // The title doubles as the object name, so rewording a title also loses the pane's saved
    // place.
    dock->setObjectName(title);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    window_.addDockWidget(area, dock);
    dock->hide();
    // The flags are noted while the form is still a separate window and are not read again, so a
    // pane must be added before its form becomes a plain widget.
    panes_.push_back({form, dock, form->windowFlags(), form->size()});
    // A closed pane hides its window, so that showing it again shows the pane.
    connect(dock->toggleViewAction(), &QAction::toggled, this, [this, form](bool shown) {
        // The editor is left out: its pane also holds the hint, and closing the pane does not
        // close the chapter.
        if (!shown && oneWindow_ && form != window_.Form2) form->hide();
    });
    // Reopened from View or the toolbar, a pane shows what its command shows.
    connect(dock->toggleViewAction(), &QAction::triggered, this, [this, form](bool shown) {
        // Uses triggered, which comes from the author's click and not from docks shown in code.
        if (shown && oneWindow_ && form != window_.Form2 && !form->isVisible()) Open(form);
    });
    return dock;
}

void TDesk::Open(QWidget* form) {
    // These forms are opened through their commands, which also bring up their contents; another
    // form, such as the import report, is simply shown.
    if (form == window_.PhonePreviewForm)
        window_.PhonePreview1Click();
    else if (form == window_.ProblemsForm)
        window_.CheckBook1Click();
    else if (form == window_.StatisticsForm)
        window_.Statistics1Click();
    else if (form == window_.PlaytestForm)
        window_.Playtest1Click();
    else
        form->show();
}

QDockWidget* TDesk::PaneOf(QWidget* form) const {
    for (const Pane& pane : panes_)
        if (pane.Form == form) return pane.Dock;
    // The story map is not a pane, and before the first switch to one window there are none at
    // all.
    return nullptr;
}

void TDesk::UseOneWindow() {
    OneWindow1->setChecked(true);
    if (oneWindow_) return;
    // Set before the forms are moved, as the handlers and the event filter act only while it is
    // true.
    oneWindow_ = true;
    // Changing the window flags below hides the window, so its visibility is noted first; a window
    // not yet on screen stays hidden at that step.
    const bool shown = window_.isVisible();
    window_.StatusBar1->clearMessage();
    // The docks are made once and merely hidden on the way back, so a later switch uses them again
    // and adds no second set of menu items.
    if (panes_.empty()) {
        // The side areas get the bottom corners, so the left and right panes run the full height
        // and the editor lies between them.
        window_.setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
        window_.setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
        // The editor and the hint share this room, one of them shown at a time.
        editorRoom_ = new QWidget;
        auto* room = new QVBoxLayout(editorRoom_);
        room->setContentsMargins(0, 0, 0, 0);
        auto* hint = new QLabel(QStringLiteral("Double-click a chapter to write in it here."));
        hint->setAlignment(Qt::AlignCenter);
        editorHint_ = hint;
        room->addWidget(editorHint_);
        AddPane(window_.Form2, QStringLiteral("Chapter"), Qt::BottomDockWidgetArea);
        AddPane(window_.PhonePreviewForm, QStringLiteral("Phone preview"), Qt::RightDockWidgetArea);
        AddPane(window_.ProblemsForm, QStringLiteral("Problems"), Qt::RightDockWidgetArea);
        QDockWidget* problems = PaneOf(window_.ProblemsForm);
        for (auto [form, title] :
             {std::pair<QWidget*, QString>(window_.StatisticsForm, QStringLiteral("Statistics")),
              {window_.PlaytestForm, QStringLiteral("Playtest")},
              {window_.ImportReportForm, QStringLiteral("Import report")}})
            window_.tabifyDockWidget(problems, AddPane(form, title, Qt::RightDockWidgetArea));
        chapters_ = new QDockWidget(QStringLiteral("Chapters"), &window_);
        chapters_->setObjectName(QStringLiteral("Chapters"));
        // Not closable and not in panes_: the chapter list is always needed, so it gets no item in
        // View.
        chapters_->setFeatures(QDockWidget::DockWidgetMovable);
        window_.addDockWidget(Qt::LeftDockWidgetArea, chapters_);
        QMenu* view = window_.View1;
        for (const Pane& pane : panes_) view->addAction(pane.Dock->toggleViewAction());
        ToolBar1->addSeparator();
        for (const Pane& pane : panes_) ToolBar1->addAction(pane.Dock->toggleViewAction());
        window_.addToolBar(Qt::TopToolBarArea, ToolBar1);
    }
    // The main window: resizable, its list a pane.
    QWidget* client = window_.takeCentralWidget();
    // As a separate window the client has a fixed size, which would keep the pane from being
    // resized.
    client->setMinimumSize(160, 200);
    client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Its resizing reaches eventFilter, which lays out the list and the controls below it.
    client->installEventFilter(this);
    chapters_->setWidget(client);
    chapters_->show();
    window_.setMinimumSize(0, 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_.setWindowFlags(Qt::Window);

    // Each window a pane; the ones on screen stay on screen.
    for (Pane& pane : panes_) {
        // Read before setWindowFlags, which hides the form.
        const bool visible = pane.Form->isVisible();
        pane.Size = pane.Form->size();  // its size as a window, for the way back
        pane.Form->setWindowFlags(Qt::Widget);
        if (pane.Form == window_.Form2) {
            editorRoom_->layout()->addWidget(pane.Form);
            pane.Dock->setWidget(editorRoom_);
            // Set by hand, as the editor's event filter is installed only after its visibility is
            // set.
            editorHint_->setVisible(!visible);
            pane.Form->setVisible(visible);
            pane.Form->installEventFilter(this);
            pane.Dock->show();
            continue;
        }
        pane.Dock->setWidget(pane.Form);
        // Installed after the flags are changed, so that hiding is not taken for the author
        // closing the form.
        pane.Form->installEventFilter(this);
        pane.Form->setVisible(visible);
        pane.Dock->setVisible(visible);
    }
    // Two enabled shortcuts on one key in the same window are ambiguous to Qt, and neither would
    // act.
    for (QShortcut* own : window_.Form2->findChildren<QShortcut*>())
        if (own->key() == QKeySequence(Qt::Key_F2)) own->setEnabled(false);  // the window's Save

    // The map in the middle.
    TStoryMapForm* map = window_.StoryMapForm;
    map->setWindowFlags(Qt::Widget);
    // The map's Esc closes its own window; in this one it would take every
    // pane's Esc, the editor's way back to the map among them.
    map->Close1->setShortcut(QKeySequence());
    // setCentralWidget deletes the widget it replaces, which is why the old one was taken out
    // first.
    window_.setCentralWidget(map);
    ToolBar1->show();
    const QRect room = window_.screen()->availableGeometry();
    window_.setGeometry(room);
    window_.setWindowState(Qt::WindowMaximized);
    if (shown) window_.show();
    map->ShowMap();
    if (!window_.PhonePreviewForm->isVisible()) window_.PhonePreview1Click();
    SizePanes();
}

void TDesk::SizePanes() {
    const QRect room = window_.screen()->availableGeometry();
    QDockWidget* preview = PaneOf(window_.PhonePreviewForm);
    QDockWidget* editor = PaneOf(window_.Form2);
    // In a room of 1920 × 1040 the chapters get 1920 / 6 = 320 pixels, and the editor below gets
    // 1040 * 9 / 20 = 468. The preview asks for 1 pixel and so ends at its least width.
    window_.resizeDocks({chapters_, preview}, {room.width() / 6, 1}, Qt::Horizontal);
    window_.resizeDocks({editor}, {room.height() * 9 / 20}, Qt::Vertical);
}

void TDesk::UseSeparateWindows() {
    SeparateWindows1->setChecked(true);
    if (!oneWindow_) return;
    // Cleared first, so that the hiding below is not handled as panes being closed.
    oneWindow_ = false;
    ToolBar1->hide();
    TStoryMapForm* map = window_.StoryMapForm;
    // Taken out before the client becomes the central widget again; otherwise the map would be
    // deleted.
    window_.takeCentralWidget();
    map->setParent(&window_, Qt::Window);
    map->Close1->setShortcut(QKeySequence(Qt::Key_Escape));
    std::vector<QWidget*> shown;
    for (const Pane& pane : panes_) {
        // Noted before setParent, which hides the form; the list tells which windows to open again
        // at the end.
        if (pane.Form->isVisible()) shown.push_back(pane.Form);
        pane.Form->removeEventFilter(this);
        pane.Form->setParent(&window_, pane.Flags);
        pane.Form->resize(pane.Size);
        pane.Form->setAttribute(Qt::WA_Moved, false);  // placed anew, below
        pane.Dock->hide();
    }
    for (QShortcut* own : window_.Form2->findChildren<QShortcut*>())
        if (own->key() == QKeySequence(Qt::Key_F2)) own->setEnabled(true);
    window_.Form2->setGeometry(kEditorLeft, kEditorTop, kEditorWidth, kEditorHeight);
    window_.Form2->move(kEditorLeft, kEditorTop);

    QWidget* client = chapters_->widget();
    client->removeEventFilter(this);
    chapters_->hide();
    window_.setCentralWidget(client);
    client->setFixedSize(kClientWidth, kClientHeight);
    // Called directly, as the client's event filter has just been removed.
    LayOutChapters();
    window_.setWindowState(Qt::WindowNoState);
    window_.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The window's height includes the menu bar: with a bar of 22 pixels it is 342 + 22 = 364.
    window_.setFixedSize(kClientWidth, kClientHeight + window_.menuBar()->sizeHint().height());
    window_.move(kMainLeft, kMainTop);
    // Changing the flags has hidden the window, so it must be shown again.
    window_.show();
    // The windows that were panes open as their commands open them: the
    // editor at its own place, the others beside the main window.
    for (QWidget* form : shown) {
        if (form != window_.Form2) PlaceBeside(&window_, form);
        form->show();
    }
}

void TDesk::LayOutChapters() {
    // From the bottom up, as the separate window places them at 361 × 342.
    QWidget* client = window_.ListBox1->parentWidget();
    const int w = client->width(), h = client->height();
    // At a height of 342 the status bar starts at 323, the progress bar at 304 and the button at
    // 280, and the list is 273 high. Extra height goes to the list alone; at the pane's minimum of
    // 200 it still has 131.
    Place(window_.StatusBar1, 0, h - 19, w, 19);
    Place(window_.ProgressBar1, 0, h - 38, w, 16);
    Place(window_.SpeedButton1, 0, h - 62, w, 22);
    Place(window_.ListBox1, 0, 0, w, h - 69);
}

void TDesk::Focus(QWidget* form) {
    // The pane holding the widget is shown and raised first, as it may be closed or behind another
    // tab. The list and the map are in no such pane, so for them only the window is brought
    // forward.
    for (const Pane& pane : panes_)
        if (oneWindow_ && pane.Form->isAncestorOf(form)) {
            pane.Dock->show();
            pane.Dock->raise();
        }
    form->window()->activateWindow();
    form->window()->raise();
    form->setFocus(Qt::ShortcutFocusReason);
}

bool TDesk::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.Form2->Memo1) {
        if (!oneWindow_ || event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // Returning true keeps Esc from the editor, which gets the key itself while it is a
        // separate window.
        GoToList1->trigger();
        return true;
    }
    if (watched == &window_) {
        // Saved before the window handles the event; returning false lets the closing go on.
        if (event->type() == QEvent::Close) Remember();
        return false;
    }
    if (oneWindow_ && event->type() == QEvent::Resize && watched == chapters_->widget()) {
        LayOutChapters();
        return false;
    }
    if (!oneWindow_) return false;
    // Qt sends these two when a widget itself is shown or hidden, not when a parent is, so
    // minimizing the main window does not close the panes.
    const bool showing = event->type() == QEvent::ShowToParent;
    const bool hiding = event->type() == QEvent::HideToParent;
    if (!showing && !hiding) return false;
    for (const Pane& pane : panes_) {
        if (pane.Form != watched) continue;
        if (pane.Form == window_.Form2) {
            // The editor's pane stays open when the editor closes, with the hint in its place.
            editorHint_->setVisible(hiding);
            if (showing) {
                pane.Dock->show();
                pane.Dock->raise();
            }
        } else {
            pane.Dock->setVisible(showing);
            if (showing) pane.Dock->raise();
        }
    }
    return false;
}

void TDesk::Restore() {
    QSettings settings = ToolSettings();
    // Remember writes this key in both arrangements, so its absence means that no arrangement was
    // saved yet. The hint stays for 30 seconds unless the message is cleared sooner, and the
    // status label comes back with the empty message.
    if (!settings.contains(kOneWindowKey)) {
        // The hint stands in for the status while it is shown, not over it.
        QStatusBar* bar = window_.StatusBar1;
        if (auto* status = bar->findChild<QLabel*>())
            connect(bar, &QStatusBar::messageChanged, status,
                    [status](const QString& message) { status->setVisible(message.isEmpty()); });
        bar->showMessage(QString::fromLatin1(kFirstStartHint), 30000);
        return;
    }
    if (!settings.value(kOneWindowKey).toBool()) return;
    // The panes must exist before restoreState can put them in their places, and the saved sizes
    // then replace the ones set by SizePanes.
    UseOneWindow();
    window_.restoreGeometry(settings.value(kGeometryKey).toByteArray());
    window_.restoreState(settings.value(kStateKey).toByteArray());
    // A pane kept open shows its contents again; a playtest or an import
    // report belonged to the last session and stays closed.
    for (const Pane& pane : panes_) {
        // isVisibleTo tells whether the pane would show along with the window, so it also works
        // before the main window is on screen.
        if (pane.Form == window_.Form2 || !pane.Dock->isVisibleTo(&window_) ||
            pane.Form->isVisible())
            continue;
        if (pane.Form == window_.PlaytestForm || pane.Form == window_.ImportReportForm)
            pane.Dock->hide();
        else
            Open(pane.Form);
    }
}

void TDesk::Remember() {
    QSettings settings = ToolSettings();
    settings.setValue(kOneWindowKey, oneWindow_);
    // Closing with separate windows keeps the last one-window geometry and state in the settings.
    if (!oneWindow_) return;
    settings.setValue(kGeometryKey, window_.saveGeometry());
    settings.setValue(kStateKey, window_.saveState());
}
