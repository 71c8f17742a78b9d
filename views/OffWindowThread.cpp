/*
 * Runs work on a fresh QThread under a nested event loop, counts the runs in progress, and copies
 * a book's table for such work to read.
 */
#include "views/OffWindowThread.h"

#include <QEventLoop>
#include <QThread>

namespace xq::ui {
namespace {

int working = 0;  // window-thread work running now, nested or not

}  // namespace

void RunOffWindowThread(const std::function<void()>& work, WindowInput input) {
    std::exception_ptr failure;
    QEventLoop loop;
    // An exception must not leave the thread's function, so it is kept and rethrown on the calling
    // thread after wait.
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Queued to the loop's thread, so work that ends before exec starts still ends the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    ++working;
    thread->start();
    loop.exec(input == WindowInput::Held ? QEventLoop::ExcludeUserInputEvents
                                         : QEventLoop::AllEvents);
    thread->wait();
    --working;
    if (failure) std::rethrow_exception(failure);
}

bool IsWorkingOffWindowThread() { return working > 0; }

std::unique_ptr<TBook> CopyOfTable(const TBook& book) {
    auto copy = std::make_unique<TBook>();
    // Chapters count from 1 and entry 0 goes along: 3 chapters copy entries 0 to 3.
    std::copy(book.Tags.begin(), book.Tags.begin() + book.TagCount + 1, copy->Tags.begin());
    copy->TagCount = book.TagCount;
    copy->SplashDir = book.SplashDir;
    copy->ProjectName = book.ProjectName;
    copy->ProjectDir = book.ProjectDir;
    copy->BgMusic = book.BgMusic;
    copy->SettingsLostCharacters = book.SettingsLostCharacters;
    copy->ErrorFlag = book.ErrorFlag;
    copy->ProjectFilePath = book.ProjectFilePath;
    return copy;
}

}  // namespace xq::ui
