// bench_story_map BOOK: loads BOOK into the desktop tool offscreen and
// times the story map: the layout alone, View, Story map until the map is
// painted, the worst frame of a pan and zoom from the whole book down to
// one chapter (each frame rendered into a 1280x800 picture), and the worst
// selection change with its repaint, the map's width to its height, and a
// drag that links two chapters (the link made, recorded and the map laid
// out again and repainted), and the work that follows the link once the
// window is idle (the problem marks and the minimap), before the next drag.
// The last line holds the figures;
// XQ_BENCH_FRAMES=1 prints every frame on the way.

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "QuietPrompts.h"
#include "app/DrivenForms.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "map/StoryLayout.h"
#include "views/StoryMapEditing.h"
#include "views/StoryMapForm.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One frame as the screen would get it: the view's viewport rendered.
double Frame(xq::ui::TStoryMapView* view, QImage& image) {
    const auto start = Clock::now();
    QPainter painter(&image);
    view->render(&painter, QRectF(image.rect()), view->viewport()->rect());
    painter.end();
    const double ms = MsSince(start);
    if (qEnvironmentVariableIsSet("XQ_BENCH_FRAMES"))
        std::fprintf(stderr, "zoom %.4f: %.1f ms\n", view->Zoom(), ms);
    return ms;
}

void SendMouse(QWidget* viewport, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::ShiftModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

// A Shift drag from the first question at or after chapter `around` to
// another box in view, as the author makes a link; until the map shows
// it, painted.  -1 when no link was made.
double LinkDrag(xq::ui::TStoryMapForm* form, QImage& image, int around) {
    const xq::TBook& book = Form1->Book();
    int from = around;
    while (from <= book.TagCount && !book.Tags[from].IsQuestion) ++from;
    if (from > book.TagCount) return -1;
    xq::ui::TStoryMapView* view = form->View;
    view->SetZoom(1);
    view->centerOn(form->Map->BoxRect(from).center());
    const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
    int to = 0;
    for (int k = 1; k <= book.TagCount && to == 0; ++k)
        if (k != from && seen.contains(form->Map->BoxRect(k).center())) to = k;
    if (to == 0) return -1;
    const QPointF start = view->mapFromScene(form->Map->BoxRect(from).center());
    const QPointF end = view->mapFromScene(form->Map->BoxRect(to).center());
    const size_t links = form->Map->Data().Layout.Links.size();
    QWidget* viewport = view->viewport();
    const auto begin = Clock::now();
    SendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int step = 1; step <= 5; ++step)
        SendMouse(viewport, QEvent::MouseMove, start + (end - start) * step / 5, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, end, Qt::NoButton);
    QPainter painter(&image);
    view->render(&painter, QRectF(image.rect()), view->viewport()->rect());
    painter.end();
    const double ms = MsSince(begin);
    if (form->Map->Data().Layout.Links.size() != links + 1) return -1;  // no link was made
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: bench_story_map BOOK\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    xq::bench::QuietPrompts prompts;
    xq::ui::SetPrompts(&prompts);
    CreateForms();
    Form1->show();
    QCoreApplication::processEvents();
    Form1->LoadProject(argv[1]);
    if (Form1->Book().ErrorFlag || Form1->Book().TagCount == 0) {
        std::fprintf(stderr, "bench_story_map: can't load '%s'\n", argv[1]);
        return 1;
    }
    const int chapters = Form1->Book().TagCount;

    auto start = Clock::now();
    const xq::StoryLayout layout = xq::LayOutStory(Form1->Book());
    const double layoutMs = MsSince(start);

    xq::ui::TStoryMapForm* form = Form1->StoryMapForm;
    xq::ui::TStoryMapView* view = form->View;
    form->resize(1280, 800 + form->menuBar()->height() + form->statusBar()->height());
    start = Clock::now();
    Form1->StoryMap1->trigger();
    while (form->Map->Paints == 0) QCoreApplication::processEvents();
    const double openMs = MsSince(start);

    // From the whole book down to the middle chapter, then a pan across
    // at the chapter's zoom and at a middle zoom.
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    view->Fit();
    const double fitZoom = view->Zoom();
    const QPointF target = form->Map->BoxRect(chapters / 2).center();
    const QPointF whole = view->sceneRect().center();
    double worstFrame = Frame(view, image);
    const int zoomSteps = 40;
    for (int step = 1; step <= zoomSteps; ++step) {
        const double t = double(step) / zoomSteps;
        view->SetZoom(fitZoom * std::pow(1.5 / fitZoom, t));
        view->centerOn(whole + (target - whole) * t);
        worstFrame = std::max(worstFrame, Frame(view, image));
    }
    for (double zoom : {1.5, 0.3, 0.08, 0.03}) {
        view->SetZoom(zoom);
        for (int step = 0; step < 15; ++step) {
            view->centerOn(target + QPointF(step * 400 / std::max(zoom, 0.1), step * 150));
            worstFrame = std::max(worstFrame, Frame(view, image));
        }
    }

    // Selecting chapters one after the other, at the chapter's zoom and
    // at the whole book.
    double worstSelect = 0;
    for (double zoom : {1.0, fitZoom}) {
        view->SetZoom(zoom);
        view->centerOn(target);
        for (int k = 0; k < 10; ++k) {
            const int chapter = 1 + (chapters / 2 + k * 37) % chapters;
            start = Clock::now();
            form->SelectChapter(chapter);
            QPainter painter(&image);
            view->render(&painter, QRectF(image.rect()), view->viewport()->rect());
            painter.end();
            worstSelect = std::max(worstSelect, MsSince(start));
        }
    }

    // The median of a few drags from different parts of the book, each
    // from a window that has done what follows the drag before.
    std::vector<double> drags, follows;
    for (int k = 0; k < 5; ++k) {
        const double ms = LinkDrag(form, image, chapters / 3 + k * chapters / 10);
        if (ms < 0) {
            std::fprintf(stderr, "bench_story_map: the drag made no link\n");
            return 1;
        }
        drags.push_back(ms);
        start = Clock::now();
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
        follows.push_back(MsSince(start));
    }
    std::sort(drags.begin(), drags.end());
    std::sort(follows.begin(), follows.end());
    const double linkMs = drags[drags.size() / 2];
    const double followMs = follows[follows.size() / 2];

    std::printf("%d chapters, %zu links, map size %.0fx%.0f\n", chapters, layout.Links.size(),
                layout.Width, layout.Height);
    // The folded map's width to its height, as a whole-book view shows it.
    std::printf(
        "layout %.1f ms, open %.1f ms, frame %.1f ms, select %.1f ms, idle after a link %.1f ms, "
        "aspect %.2f:1, link %.1f ms\n",
        layoutMs, openMs, worstFrame, worstSelect, followMs, layout.Width / layout.Height, linkMs);
    DestroyForms();
    xq::ui::SetPrompts(nullptr);
    return 0;
}
