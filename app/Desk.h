#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QAction;
class QDockWidget;
class QToolBar;
class QWidget;
class TForm1;

// The author's desk: View, One window makes the main window hold the
// story map in the middle with the chapter list, the chapter editor, the
// phone preview, Problems and the other reports docked around it; View,
// Separate windows gives every window back its own place and size.  The
// choice and the arrangement are kept among the user's settings.
class TDesk : public QObject {
    Q_OBJECT
public:
    explicit TDesk(TForm1& window);

    QAction* OneWindow1;        // View, One window (Ctrl+Shift+O)
    QAction* SeparateWindows1;  // View, Separate windows
    // Ctrl+1 to Ctrl+4: the list or map, the editor, the preview, Problems.
    QAction* GoToList1;
    QAction* GoToEditor1;
    QAction* GoToPreview1;
    QAction* GoToProblems1;
    QToolBar* ToolBar1;  // one window only: the way back, and the panes

    bool IsOneWindow() const { return oneWindow_; }
    void UseOneWindow();
    void UseSeparateWindows();
    // The arrangement last kept, or separate windows on a first start.
    void Restore();
    // Keeps the choice and, in one window, the panes' places and sizes.
    void Remember();

    // The pane holding a window (the editor, the preview, ...), or null.
    QDockWidget* PaneOf(QWidget* form) const;
    QDockWidget* ChaptersPane() const { return chapters_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pane {
        QWidget* Form;
        QDockWidget* Dock;
        Qt::WindowFlags Flags;  // as a window of its own
        QSize Size;             // ...and its size then
    };
    QDockWidget* AddPane(QWidget* form, const QString& title, Qt::DockWidgetArea area);
    // The chapter list, convert button, progress and status laid out for
    // the room the pane gives them.
    void LayOutChapters();
    // The panes' first sizes for the screen the window is on.
    void SizePanes();
    void Focus(QWidget* form);
    // Shows a window's pane with its contents, as its menu command does.
    void Open(QWidget* form);

    TForm1& window_;
    bool oneWindow_ = false;
    std::vector<Pane> panes_;
    QDockWidget* chapters_ = nullptr;
    QWidget* editorRoom_ = nullptr;  // the editor's pane: the editor or a hint
    QWidget* editorHint_ = nullptr;
};
