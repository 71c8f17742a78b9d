#pragma once

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QStringList>
#include <QTest>
#include <functional>
#include <optional>

#include "TestSupport.h"
#include "app/Startup.h"
#include "app/DrivenForms.h"
#include "app/MainForm.h"
#include "ui/Prompts.h"

namespace xq::test {

// Answers the windows' message boxes and file dialogs instead of a user:
// records every box as "Title: text" and its details apart, every dialog
// as it was shown, and answers dialogs from a queue (an empty queue cancels).
class FakePrompts : public ui::IPrompts {
public:
    struct Shown {
        ui::TFileDialog::Kind kind;
        QString filter;
        int filterIndex;
        QString initialDir;
        QString fileName;
    };

    FakePrompts() { ui::SetPrompts(this); }
    ~FakePrompts() override { ui::SetPrompts(nullptr); }

    void MessageBox(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                    const QString& details) override {
        boxes << title + ": " + text;
        icons << icon;
        this->details << details;
        if (whileBoxShown) whileBoxShown();
    }

    bool FileDialog(QWidget*, ui::TFileDialog& dialog) override {
        dialogs << Shown{dialog.kind, dialog.Filter, dialog.FilterIndex, dialog.InitialDir,
                         dialog.FileName};
        if (whileDialogShown) whileDialogShown();
        if (answers.isEmpty()) return false;
        std::optional<std::pair<QString, int>> answer = answers.takeFirst();
        if (!answer) return false;
        dialog.FileName = answer->first;
        dialog.FilterIndex = answer->second;
        return true;
    }

    QMessageBox::StandardButton Question(QWidget*, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         const QString& details) override {
        questions << title + ": " + text;
        questionDetails << details;
        if (whileQuestionShown) whileQuestionShown();
        if (!replies.isEmpty()) return replies.takeFirst();
        // Unanswered: the box is closed, which is its escape button.
        return buttons & QMessageBox::Cancel ? QMessageBox::Cancel : QMessageBox::No;
    }

    bool InputForm(QWidget*, ui::TInputForm& form) override {
        forms << form;
        if (entries.isEmpty()) return false;
        std::optional<QStringList> entry = entries.takeFirst();
        if (!entry) return false;
        for (qsizetype i = 0; i < entry->size() && i < form.Fields.size(); ++i)
            form.Fields[i].Text = (*entry)[i];
        return true;
    }

    // The next question is answered with this button.
    void Reply(QMessageBox::StandardButton button) { replies << button; }
    // The next input form is filled with these texts (fields in order) and
    // confirmed; Refuse cancels it.
    void Enter(const QStringList& texts) { entries << texts; }
    void Refuse() { entries << std::nullopt; }

    // The next dialog chooses this file with this filter choice.
    void Choose(const QString& fileName, int filterIndex = 1) {
        answers << std::make_pair(fileName, filterIndex);
    }
    void Choose(const std::string& fileName, int filterIndex = 1) {
        Choose(QString::fromStdString(fileName), filterIndex);
    }
    // The next dialog is cancelled.
    void Cancel() { answers << std::nullopt; }

    QStringList boxes;
    QList<QMessageBox::Icon> icons;
    QStringList details;  // one per box, empty when it had none
    QList<Shown> dialogs;
    QList<std::optional<std::pair<QString, int>>> answers;
    QStringList questions;  // "Title: text" of every question asked
    QStringList questionDetails;
    QList<QMessageBox::StandardButton> replies;
    QList<ui::TInputForm> forms;
    QList<std::optional<QStringList>> entries;
    std::function<void()> whileBoxShown;
    std::function<void()> whileQuestionShown;
    std::function<void()> whileDialogShown;
};

// Every test starts from a fresh start-up: the four windows created in
// order, the main window shown, the prompts answered by a FakePrompts.
class WindowsFixture {
public:
    void Start() {
        dir = std::make_unique<TempDir>();
        // The recent files and the recovery folder of this test alone,
        // never the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(dir->File("config")));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir->File("data")));
        prompts = std::make_unique<FakePrompts>();
        CreateForms();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void Stop() {
        DestroyForms();
        prompts.reset();
        dir.reset();
    }

    // A small book in the test's folder: three chapters with Cyrillic
    // text, one a question, links with "\\" separators.
    std::string WriteBook(const std::string& name = "book.xml") {
        std::string path = dir->File(name);
        WriteBytes(path, Cp1251Xml(kBook));
        return path;
    }
    static constexpr const char* kBook =
        "<book>\n"
        "<project name=\"Tale\" dir=\"out\" splashdir=\"pics\" bgmusic=\"bg.mid\"/>\n"
        "<chapter id=\"start\" type=\"None\" splash=\"pics\\forest.png\" next=\"road\\fork\">\n"
        "Вы просыпаетесь в лесу.\nПора в путь.\n</chapter>\n"
        "<chapter id=\"road\\fork\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">Куда "
        "пойти?</chapter>\n"
        "<chapter id=\"end\" type=\"None\" splash=\"\" next=\"$$$END$$$\">\nКонец.\n</chapter>\n"
        "</book>\n";
    // File, Open answered with the given file.
    void Open(const std::string& path) {
        prompts->Choose(path);
        Form1->Open1->trigger();
    }
    // A double click on line `row` of the chapter list.
    static void DoubleClickLine(int row) {
        QListWidget* list = Form1->ListBox1;
        QRect line = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line.center());
    }

    std::unique_ptr<FakePrompts> prompts;
    std::unique_ptr<TempDir> dir;  // a fresh folder for every test
};

// The main window's chapter list, line by line.
inline QStringList ListLines() {
    QStringList lines;
    for (int i = 0; i < Form1->ListBox1->count(); ++i) lines << Form1->ListBox1->item(i)->text();
    return lines;
}

inline QString StatusText() { return Form1->StatusBar1->findChild<QLabel*>()->text(); }

// An item of the main window's menu bar by the texts shown; nullptr if none.
inline QAction* MenuItem(const QString& menu, const QString& item) {
    for (QAction* top : Form1->MainMenu1->actions()) {
        if (top->text() != menu) continue;
        for (QAction* action : top->menu()->actions())
            if (action->text() == item) return action;
    }
    return nullptr;
}

// The fixture's book as an importer hands it over: a UTF-8 project file.
inline ImportedStory TaleStory(std::vector<ImportedStory::Loss> losses = {}) {
    ImportedStory story;
    story.ProjectXml =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + WindowsFixture::kBook;
    story.Name = "Tale";
    story.Chapters = 3;
    story.Losses = std::move(losses);
    return story;
}

}  // namespace xq::test

// Runs a Qt Test class under the tool's own application object.
#define XQ_GUI_TEST_MAIN(TestClass)             \
    int main(int argc, char** argv) {           \
        TApplication application(argc, argv);   \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }
