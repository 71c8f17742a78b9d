/*
 * Turns mouse, keyboard and context-menu events on the map view into selections and requests, and
 * describes the map to screen readers. One event filter serves both the view, for its keys, and
 * the viewport, for the mouse. A press on a box's band, or with Shift, sets dragFrom_, and the
 * move and release handlers act on it until the release clears it. Selections go through the form,
 * whose chapterSelected signal comes back to TellFocus(). The accessible classes keep no copy of
 * the map: they ask the form for the selection and links at each call.
 */
#include "views/StoryMapEditing.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPen>
#include <QPointer>
#include <algorithm>
#include <map>

#include "views/StoryMapForm.h"

namespace xq::ui {

namespace {

// A box on screen at least this high has an inside apart from its band.
constexpr int kBandedBoxHeight = 3 * TStoryMapEditing::kEdgeBand;

// Keeps the order in which the chapters first turn up; Shown() relies on that to hold the selected
// box in front.
void AddOnce(std::vector<int>& list, int chapter) {
    if (std::find(list.begin(), list.end(), chapter) == list.end()) list.push_back(chapter);
}

// ---------------------------------------------------------------- access

// One chapter box as a screen reader meets it: "<id>, question" or
// "<id>, text".
// The map's form: a window of its own, or the middle of the main window.
TStoryMapForm* FormOf(QWidget* view) {
    // The loop stops at the first ancestor that is a form, or with null when there is none.
    // Callers use the result directly, so the view has to sit inside a form.
    QWidget* w = view;
    while (w && !qobject_cast<TStoryMapForm*>(w)) w = w->parentWidget();
    return static_cast<TStoryMapForm*>(w);
}

// Holds a chapter number and a guarded pointer to the view, so it can outlive both the view and
// the map it was made for. After a rebuild it speaks for whichever chapter now has the number.
// Slot 0 of Chapters is unused: a map of 10 chapters has 11 entries and accepts the numbers 1 to
// 10.
class TMapChapterAccessible : public QAccessibleInterface {
public:
    TMapChapterAccessible(TStoryMapView* view, int chapter) : view_(view), chapter_(chapter) {}

    bool isValid() const override {
        return view_ && chapter_ > 0 && size_t(chapter_) < Map()->Data().Chapters.size();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        if (!isValid() || kind != QAccessible::Name) return {};
        const MapChapter& chapter = Map()->Data().Chapters[size_t(chapter_)];
        return chapter.Id +
               (chapter.Question ? QStringLiteral(", question") : QStringLiteral(", text"));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        // From map units to viewport pixels and then to screen pixels. The last step is a plain
        // shift, so only the corner is mapped and the size carries over.
        const QRect onViewport = view_->mapFromScene(Map()->BoxRect(chapter_)).boundingRect();
        return QRect(view_->viewport()->mapToGlobal(onViewport.topLeft()), onViewport.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        // A box is no widget and cannot hold focus itself: the selected one counts as focused
        // while the view has the keyboard.
        const bool selected = isValid() && Map()->Selected() == chapter_;
        state.selected = selected;
        state.focused = selected && view_->hasFocus();
        return state;
    }

private:
    TStoryMapItem* Map() const { return FormOf(view_)->Map; }

    QPointer<TStoryMapView> view_;
    int chapter_;
};

// The map view: its children are the selected box and the boxes it is
// linked with, the part of the map the keyboard reaches next.
class TStoryMapAccessible : public QAccessibleWidget {
public:
    explicit TStoryMapAccessible(TStoryMapView* view)
        : QAccessibleWidget(view, QAccessible::List) {}
    ~TStoryMapAccessible() override {
        // registerAccessibleInterface() put the children into Qt's own cache, which does not tie
        // them to this object, so they are deleted here by their ids.
        for (const auto& [chapter, id] : children_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<int> shown = Shown();
        if (index < 0 || size_t(index) >= shown.size()) return nullptr;
        return ChapterItem(shown[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<int> shown = Shown();
        // Comparing pointers works because ChapterItem() hands out the same interface for a
        // chapter each time.
        for (size_t i = 0; i < shown.size(); ++i)
            if (ChapterItem(shown[i]) == child) return int(i);
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        const std::vector<int> shown = Shown();
        return shown.empty() ? nullptr : ChapterItem(shown.front());
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return QStringLiteral("Story map");
        return QAccessibleWidget::text(kind);
    }

private:
    TStoryMapForm* Form() const { return FormOf(widget()); }

    std::vector<int> Shown() const {
        // The selected chapter, then those it leads to, then those that lead to it. With 5
        // selected and the links 5 to 7, 5 to 9 and 7 to 5, the list is 5, 7, 9. TellFocus()
        // depends on the selected one being at index 0.
        std::vector<int> shown;
        const int selected = Form()->Map->Selected();
        if (selected == 0) return shown;
        shown.push_back(selected);
        for (int chapter : Form()->Editing->LinksFrom(selected)) AddOnce(shown, chapter);
        for (int chapter : Form()->Editing->LinksTo(selected)) AddOnce(shown, chapter);
        return shown;
    }

    QAccessibleInterface* ChapterItem(int chapter) const {
        // Made on first request and kept by chapter number. Screen readers hold on to interfaces,
        // so a new one per call would look like a new box.
        auto found = children_.find(chapter);
        if (found != children_.end()) return QAccessible::accessibleInterface(found->second);
        auto* item = new TMapChapterAccessible(static_cast<TStoryMapView*>(widget()), chapter);
        children_[chapter] = QAccessible::registerAccessibleInterface(item);
        return item;
    }

    // Mutable because Qt asks for children through const methods, and those make them on demand.
    mutable std::map<int, QAccessible::Id> children_;
};

QAccessibleInterface* MapAccessibleFactory(const QString&, QObject* object) {
    // Null for other objects leaves them to Qt's remaining factories.
    if (auto* view = qobject_cast<TStoryMapView*>(object)) return new TStoryMapAccessible(view);
    return nullptr;
}

}  // namespace

TStoryMapEditing::TStoryMapEditing(TStoryMapForm* form) : QObject(form), form_(form) {
    // The initializer of a local static runs once per process, so the first map installs the
    // factory and later maps find it in place.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(MapAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;

    ChapterMenu1 = new QMenu(form);
    EditChapter1 = ChapterMenu1->addAction(QStringLiteral("Edit chapter"));
    RenameChapter1 = ChapterMenu1->addAction(QStringLiteral("Rename..."));
    DuplicateChapter1 = ChapterMenu1->addAction(QStringLiteral("Duplicate"));
    DeleteChapter1 = ChapterMenu1->addAction(QStringLiteral("Delete"));
    ChapterMenu1->addSeparator();
    PlayFromHere1 = ChapterMenu1->addAction(QStringLiteral("Play from here"));
    MapMenu1 = new QMenu(form);
    NewChapter1 = MapMenu1->addAction(QStringLiteral("New chapter..."));

    // The slots read menuChapter_ when the action is triggered, not now, so ContextMenu() must
    // store the chapter before it opens the menu.
    connect(EditChapter1, &QAction::triggered, this,
            [this] { emit form_->chapterChosen(menuChapter_); });
    connect(RenameChapter1, &QAction::triggered, this,
            [this] { emit renameRequested(menuChapter_); });
    connect(DuplicateChapter1, &QAction::triggered, this,
            [this] { emit duplicateRequested(menuChapter_); });
    connect(DeleteChapter1, &QAction::triggered, this,
            [this] { emit deleteRequested(menuChapter_); });
    connect(PlayFromHere1, &QAction::triggered, this, [this] { emit playRequested(menuChapter_); });
    connect(NewChapter1, &QAction::triggered, this, [this] { emit newChapterRequested(); });
    connect(form_, &TStoryMapForm::chapterSelected, this, [this] { TellFocus(); });

    QWidget* viewport = form_->View->viewport();
    viewport->setMouseTracking(true);  // the cross over a box's band
    // Qt calls the filter installed last first, so this one sees the mouse before the view does,
    // and returning true keeps the event from the view's panning and clicking.
    viewport->installEventFilter(this);
    form_->View->installEventFilter(this);
}

int TStoryMapEditing::EdgeAt(const QPoint& at) const {
    TStoryMapView* view = form_->View;
    const int chapter = form_->Map->ChapterAt(view->mapToScene(at));
    if (chapter == 0) return 0;
    // The band is measured in viewport pixels, so it is equally wide at any zoom. For a box from y
    // 100 to 130 on screen the inside runs from 108 to 122: a point at 105 is on the band, one at
    // 115 is not. Below 24 pixels in height there is no band, and a press pans or selects instead.
    const QRectF box = view->mapFromScene(form_->Map->BoxRect(chapter)).boundingRect();
    if (box.height() < kBandedBoxHeight) return 0;
    const QRectF inside = box.adjusted(kEdgeBand, kEdgeBand, -kEdgeBand, -kEdgeBand);
    return inside.contains(QPointF(at)) ? 0 : chapter;
}

std::vector<int> TStoryMapEditing::LinksFrom(int chapter) const {
    std::vector<int> to;
    // Goes through the links of the whole map; two choices from one chapter to the same target
    // give that target once.
    for (const MapLink& link : form_->Map->Data().Layout.Links)
        if (link.From == chapter) AddOnce(to, link.To);
    return to;
}

std::vector<int> TStoryMapEditing::LinksTo(int chapter) const {
    std::vector<int> from;
    for (const MapLink& link : form_->Map->Data().Layout.Links)
        if (link.To == chapter) AddOnce(from, link.From);
    return from;
}

bool TStoryMapEditing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_->View) {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Keypad arrows carry this modifier, as do all arrow keys on macOS. With Ctrl, Shift or
        // Alt held the key is left to the view.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        return MoveAlongLinks(key->key());
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return MousePressed(event);
        case QEvent::MouseMove:
            return MouseMoved(event);
        case QEvent::MouseButtonRelease:
            return MouseReleased(event);
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const QPointF at = form_->View->mapToScene(mouse->position().toPoint());
            if (form_->Map->ChapterAt(at) != 0) return false;  // the box opens
            emit newChapterRequested();
            return true;
        }
        case QEvent::ContextMenu:
            return ContextMenu(event);
        default:
            return false;
    }
}

bool TStoryMapEditing::MousePressed(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    int from = EdgeAt(at);
    if (from == 0 && (mouse->modifiers() & Qt::ShiftModifier))
        from = form_->Map->ChapterAt(form_->View->mapToScene(at));
    if (from == 0) return false;  // the view pans
    // Only the start is noted here. The line is made once the pointer has moved far enough, so
    // that a plain click on the band can still select the box on release.
    dragFrom_ = from;
    dragStart_ = at;
    return true;
}

bool TStoryMapEditing::MouseMoved(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (dragFrom_ == 0) {
        // With a button held the view is being dragged and its own cursor stays.
        if (mouse->buttons() == Qt::NoButton) ShowCursorFor(at);
        return false;
    }
    // The distance counts only until the line exists; after that the line follows even when the
    // pointer returns close to the start.
    if (!dragLine_ && (at - dragStart_).manhattanLength() < QApplication::startDragDistance())
        return true;
    const QPointF start = form_->Map->BoxRect(dragFrom_).center();
    const QPointF end = form_->View->mapToScene(at);
    if (!dragLine_) {
        QPen pen(QColor(0x1d, 0x4e, 0xd8), 2, Qt::DashLine);
        // A cosmetic pen stays 2 pixels wide whatever the zoom.
        pen.setCosmetic(true);
        dragLine_ = form_->View->scene()->addLine(QLineF(start, end), pen);
        // Above the map item, which stays at the default height of 0.
        dragLine_->setZValue(1);
    }
    dragLine_->setLine(QLineF(start, end));
    return true;
}

bool TStoryMapEditing::MouseReleased(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (dragFrom_ == 0 || mouse->button() != Qt::LeftButton) return false;
    // Copied and cleared before a signal goes out, so that a slot that rebuilds the map finds no
    // drag under way.
    const int from = dragFrom_;
    dragFrom_ = 0;
    if (!dragLine_) {  // a click on the band selects, as anywhere on the box
        form_->SelectChapter(from);
        return true;
    }
    // Deleting the item also takes it out of the scene. The pointer must go back to null, since
    // that is how the next drag knows it has no line yet.
    delete dragLine_;
    dragLine_ = nullptr;
    const int to = form_->Map->ChapterAt(form_->View->mapToScene(mouse->position().toPoint()));
    if (to == from) return true;  // back where it started: nothing meant
    if (to > 0)
        emit linkRequested(from, to);
    else
        emit newLinkedChapterRequested(from);
    return true;
}

bool TStoryMapEditing::ContextMenu(QEvent* event) {
    auto* menu = static_cast<QContextMenuEvent*>(event);
    TStoryMapView* view = form_->View;
    int chapter = 0;
    QPoint at = menu->globalPos();
    if (menu->reason() == QContextMenuEvent::Keyboard) {
        chapter = form_->Map->Selected();
        if (chapter > 0)
            at = view->viewport()->mapToGlobal(
                view->mapFromScene(form_->Map->BoxRect(chapter).center()));
    } else {
        chapter = form_->Map->ChapterAt(view->mapToScene(menu->pos()));
    }
    // Stored before the popup, because the menu's actions send this number when they are triggered
    // later.
    menuChapter_ = chapter;
    if (chapter > 0) {
        form_->SelectChapter(chapter);
        ChapterMenu1->popup(at);
    } else {
        MapMenu1->popup(at);
    }
    return true;
}

void TStoryMapEditing::ShowCursorFor(const QPoint& at) {
    const bool cross = EdgeAt(at) != 0;
    // Hovering brings a stream of moves; the cursor is set only when the pointer crosses the edge
    // of a band.
    if (cross == crossShown_) return;
    crossShown_ = cross;
    // Beside the band the view's own hand: a drag moves the view.
    form_->View->viewport()->setCursor(cross ? Qt::CrossCursor : Qt::OpenHandCursor);
}

bool TStoryMapEditing::MoveAlongLinks(int key) {
    // Slot 0 holds no chapter, so 11 entries mean 10 chapters. An empty map gives -1 and is turned
    // away below.
    const int chapters = int(form_->Map->Data().Chapters.size()) - 1;
    if (chapters <= 0) return false;
    const int selected = form_->Map->Selected();
    const bool arrow =
        key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Left || key == Qt::Key_Right;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (selected == 0) return false;
        emit form_->chapterChosen(selected);
        return true;
    }
    if (!arrow) return false;
    if (selected == 0) {
        cameFrom_ = 0;
        Go(1);  // where the book starts
        return true;
    }
    // The chapter the selection came down from, while it still leads here.
    const std::vector<int> before = LinksTo(selected);
    // A click, a jump or an edit may have moved the selection since the last arrow key. The
    // remembered chapter is then replaced by the first one that leads here, or by 0 when none
    // does.
    if (std::find(before.begin(), before.end(), cameFrom_) == before.end())
        cameFrom_ = before.empty() ? 0 : before.front();

    if (key == Qt::Key_Up) {
        if (cameFrom_ == 0) return true;
        // Going up also picks the chapter above the new one. On the path 1, 4, 9 with 9 selected
        // and cameFrom_ 4, this selects 4 and leaves cameFrom_ at 1, so a second Up reaches 1.
        const int up = cameFrom_;
        const std::vector<int> aboveUp = LinksTo(up);
        cameFrom_ = aboveUp.empty() ? 0 : aboveUp.front();
        Go(up);
        return true;
    }
    const std::vector<int> siblings =
        cameFrom_ ? LeftToRight(LinksFrom(cameFrom_)) : std::vector<int>{};
    // Right without a sibling falls through and acts like Down, while Left without one does
    // nothing.
    const bool sideways = key == Qt::Key_Left || (key == Qt::Key_Right && siblings.size() > 1);
    if (sideways) {
        if (siblings.size() < 2) return true;
        // The selected chapter is sure to be found: cameFrom_ was checked above to lead to it, and
        // the siblings are what cameFrom_ leads to.
        const auto at = std::find(siblings.begin(), siblings.end(), selected);
        const int place = int(at - siblings.begin());
        const int count = int(siblings.size());
        const int step = key == Qt::Key_Right ? 1 : -1;
        // Adding count keeps the index from going negative: Left from place 0 of 3 gives (-1 % 3 +
        // 3) % 3 = 2, the last sibling.
        Go(siblings[size_t(((place + step) % count + count) % count)]);
        return true;
    }
    const std::vector<int> next = LeftToRight(LinksFrom(selected));
    // At an ending the key still counts as used, otherwise the view would scroll.
    if (next.empty()) return true;
    cameFrom_ = selected;
    Go(next.front());
    return true;
}

std::vector<int> TStoryMapEditing::LeftToRight(std::vector<int> chapters) const {
    const TStoryMapItem* map = form_->Map;
    // A stable sort keeps chapters with the same left edge in link order, so the arrow keys go
    // round them the same way each time.
    std::stable_sort(chapters.begin(), chapters.end(),
                     [map](int a, int b) { return map->BoxRect(a).x() < map->BoxRect(b).x(); });
    return chapters;
}

void TStoryMapEditing::Go(int chapter) {
    // Leaves cameFrom_ alone; callers set it before they come here. The view scrolls just enough
    // to show the box with 40 pixels around it.
    form_->SelectChapter(chapter);
    form_->View->ensureVisible(form_->Map->BoxRect(chapter), 40, 40);
}

void TStoryMapEditing::TellFocus() {
    TStoryMapView* view = form_->View;
    // Without a selection the map has no accessible children, so there is nothing to point a
    // screen reader at.
    if (form_->Map->Selected() == 0) return;
    QAccessibleEvent focus(view, QAccessible::Focus);
    focus.setChild(0);  // the selected box is always the first child
    QAccessible::updateAccessibility(&focus);
}

}  // namespace xq::ui
