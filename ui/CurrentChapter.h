#pragma once

#include <QObject>

namespace xq::ui {

// The chapter the author is at, one for every window: the list, the story
// map and the chapter editor set it, and the list, the map and the phone
// preview's "Play from here" follow it.  0 when there is none.
class TCurrentChapter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int Index() const { return index_; }
    // Says so only when it changes, so that windows following each other
    // settle at once.
    void Set(int index) {
        if (index < 0) index = 0;
        if (index == index_) return;
        index_ = index;
        emit changed(index_);
    }

signals:
    void changed(int index);

private:
    int index_ = 0;
};

}  // namespace xq::ui
