#include "app/Startup.h"

#include <QIcon>
#include <QPushButton>

#include "ui/Handlers.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Q_INIT_RESOURCE(app);  // the icon lives in the windows' static library
    setWindowIcon(QIcon(QStringLiteral(":/xml2quillet.png")));
    // The name, not the display name: Qt would append a display name to
    // every window caption.
    setApplicationName(QStringLiteral("xml2quillet"));
    setDesktopFileName(QStringLiteral("xml2quillet"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    xq::ui::Guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
