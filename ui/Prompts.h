#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <string>

#include "model/View.h"

class QWidget;

namespace xq::ui {

// A file dialog as the windows keep it between uses: the filter in the
// form "Description|patterns|Description|patterns", the selected choice
// counted from 1, the folder it starts in and the file name last chosen.
class TFileDialog {
public:
    enum class Kind { Open, Save };

    TFileDialog(Kind kind, QString filter) : kind(kind), Filter(std::move(filter)) {}

    // Shows the dialog; on OK FileName and FilterIndex hold the choice.
    bool Execute(QWidget* parent);

    const Kind kind;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString FileName;
};

// The filter's choices as Qt name filters ("Description (patterns)"),
// with "*.*" meaning every file.
QStringList QtNameFilters(const QString& filter);

// A small modal form of labelled fields: a line to type in, or (with
// Choices) a drop-down list.  OK leaves what was entered in Text.
struct TInputForm {
    struct Field {
        QString Label;
        QString Text;
        QStringList Choices;  // empty: a line to type in
        // Offered as the line is typed: any part, any letter case.
        QStringList Completions = {};
    };
    QString Title;
    QList<Field> Fields;
};

// The modal parts of the windows: message boxes and file dialogs.  The
// tests put their own in place to answer them without real dialogs.
class IPrompts {
public:
    virtual ~IPrompts() = default;
    // A modal box with the single button OK; details, when not empty, is
    // the reason behind it, shown on demand below the text.
    virtual void MessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                            const QString& text, const QString& details) = 0;
    // Runs the dialog; true when a file was chosen (FileName, FilterIndex set).
    virtual bool FileDialog(QWidget* parent, TFileDialog& dialog) = 0;
    // A modal question with the given buttons; the one pressed (closing
    // the box is its escape button: Cancel, else No).
    virtual QMessageBox::StandardButton Question(QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 const QString& details) = 0;
    // Runs the form; true on OK, with the fields as entered.
    virtual bool InputForm(QWidget* parent, TInputForm& form) = 0;
};

IPrompts& Prompts();
// Puts prompts in place of the real ones; nullptr brings the real ones back.
void SetPrompts(IPrompts* prompts);

// A message box of one of the system's three kinds: its icon, its title
// ("Information", "Warning", "Error") and OK; details as MessageBox takes them.
void ShowMessageBox(QWidget* parent, MessageKind kind, const QString& text,
                    const QString& details = {});

// A question of the system: "Confirm" with the question icon.
QMessageBox::StandardButton AskQuestion(QWidget* parent, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        const QString& details = {});

// Before a file is written over: true when nothing stands at the path
// (native), or the author agrees to replace what does.
bool MayReplaceFile(QWidget* parent, const std::string& path);

// Before a package is written to a folder outside the book's folder (or
// one the book may not write to unasked): true when the author agreed for
// this book file and this folder before, or agrees now to the question
// that gives the reason (and the agreement is kept among the user's
// settings).  Both paths native, links resolved; the reason UTF-8.
bool MayWriteOutsideBook(QWidget* parent, const std::string& bookFile, const std::string& folder,
                         const std::string& reason);

}  // namespace xq::ui
