#pragma once

#include <QObject>
#include <QPoint>
#include <vector>

class QAction;
class QGraphicsLineItem;
class QMenu;

namespace xq::ui {

class TStoryMapForm;

// The story map as a workspace: the gestures that make chapters and links
// on it, its context menus and its keyboard.  It changes nothing itself:
// each gesture asks the main window, whose chapter commands change the
// book, record the change and bring the map up to date.
//
//  - a double click beside every box: a new chapter;
//  - a drag from a box's outer band (or with Shift from anywhere on it) to
//    another box: a link from the one to the other; to empty space: a new
//    chapter and the link to it.  A plain drag still moves the view;
//  - the arrows move the selection along the links: Down to the leftmost
//    chapter the selected one leads to, Right and Left round the chapters
//    the one before leads to, Up back to it; Enter opens the chapter, the
//    menu key opens the selected chapter's menu.
class TStoryMapEditing : public QObject {
    Q_OBJECT
public:
    explicit TStoryMapEditing(TStoryMapForm* form);

    // Width of a box's outer band where a drag makes a link, in pixels.
    static constexpr int kEdgeBand = 8;

    // The menu of a chapter and the menu of empty space.
    QMenu* ChapterMenu1;
    QAction* EditChapter1;
    QAction* RenameChapter1;
    QAction* DuplicateChapter1;
    QAction* DeleteChapter1;
    QAction* PlayFromHere1;
    QMenu* MapMenu1;
    QAction* NewChapter1;
    // The chapter the open chapter menu is about.
    int MenuChapter() const { return menuChapter_; }

    // The chapter whose outer band holds this point of the viewport (0:
    // none); boxes too small on screen to have an inside have no band.
    int EdgeAt(const QPoint& at) const;
    // The chapters Tags[chapter] leads to and those that lead to it, each
    // once, in the order of the map's links.
    std::vector<int> LinksFrom(int chapter) const;
    std::vector<int> LinksTo(int chapter) const;
    // The arrows and Enter, as the map's keyboard: true when used.
    bool MoveAlongLinks(int key);

signals:
    void newChapterRequested();
    void linkRequested(int from, int to);
    void newLinkedChapterRequested(int from);
    void renameRequested(int chapter);
    void duplicateRequested(int chapter);
    void deleteRequested(int chapter);
    void playRequested(int chapter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MousePressed(QEvent* event);
    bool MouseMoved(QEvent* event);
    bool MouseReleased(QEvent* event);
    bool ContextMenu(QEvent* event);
    void ShowCursorFor(const QPoint& at);
    // The chapters in the order the map shows them, from the left: the
    // order Right and Left go round them in.
    std::vector<int> LeftToRight(std::vector<int> chapters) const;
    void Go(int chapter);
    // Screen readers hear of the selected box.
    void TellFocus();

    TStoryMapForm* form_;
    int dragFrom_ = 0;  // the box a link drag started at (0: none)
    QPoint dragStart_;
    QGraphicsLineItem* dragLine_ = nullptr;
    bool crossShown_ = false;
    int menuChapter_ = 0;
    int cameFrom_ = 0;  // the chapter the arrows last came down from
};

}  // namespace xq::ui
