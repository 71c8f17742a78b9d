#include "app/Startup.h"

#include <QIcon>
#include <QPushButton>

#include "app/Unit1.h"
#include "dialogs/Unit2.h"
#include "dialogs/Unit3.h"
#include "dialogs/Unit4.h"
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

void CreateForms() {
    Form1 = new TForm1;
    Form2 = new TForm2(Form1->Book(), Form1->Session());
    Form3 = new TForm3([](const std::string& path) { Form1->LoadProject(path); });
    Form4 = new TForm4(Form1->Book(), Form1->Session());
    // Edits of the table reach the problems and figures the main window shows.
    QObject::connect(Form2, &TForm2::chapterApplied, Form1, &TForm1::EditRecorded);
    QObject::connect(Form2, &TForm2::chapterEdited, Form1, &TForm1::ChapterEdited);
    QObject::connect(Form2, &TForm2::saveRequested, Form1, [] { Form1->Save1->trigger(); });
    QObject::connect(Form4, &TForm4::settingsApplied, Form1, [] { Form1->EditRecorded(0); });
}

void DestroyForms() {
    delete Form4;
    delete Form3;
    delete Form2;
    delete Form1;
    Form4 = nullptr;
    Form3 = nullptr;
    Form2 = nullptr;
    Form1 = nullptr;
}
