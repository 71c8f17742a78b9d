#pragma once

#include <QApplication>

// The application object: its title is the default error box's, and a
// failure that escapes a handler ends in that box, not in the event loop.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
