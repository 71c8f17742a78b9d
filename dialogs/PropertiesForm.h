#pragma once

#include "dialogs/SettingsForm.h"
#include "model/Book.h"
#include "edit/EditHistory.h"

class QLineEdit;

// The project properties dialog: the settings of the current project (the
// four of the new project dialog and the author's name), written into the
// book and recorded for undo.
class TForm4 : public TSettingsForm {
    Q_OBJECT
public:
    TForm4(xq::TBook& book, xq::EditSession& session, QWidget* parent = nullptr);

    QLineEdit* Edit5;      // the author's name for publications
    QPushButton* Button2;  // "Применить"
    QPushButton* Button3;  // "Отменить"

    // Fills the edits from the settings and shows the dialog (Project, Properties).
    void ShowProperties();
    // The book's settings changed elsewhere (undo, redo, a load): fields the
    // author has not touched follow them, so that Apply never writes stale
    // values back; typed ones stay.
    void BookChanged();

    void Button2Click();  // Apply
    void Button3Click();  // Cancel

signals:
    // Apply has written the settings into the book and recorded the change.
    void settingsApplied();

private:
    xq::ProjectSettings Entered() const;
    void Show(const xq::ProjectSettings& settings);

    xq::TBook& book_;
    xq::EditSession& session_;
    xq::ProjectSettings shown_;  // what the fields were filled with
};
