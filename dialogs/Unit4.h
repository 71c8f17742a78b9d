#pragma once

#include "dialogs/SettingsForm.h"
#include "model/Book.h"

// The project properties dialog: the four settings of the current project,
// changed in memory only.
class TForm4 : public TSettingsForm {
    Q_OBJECT
public:
    explicit TForm4(xq::TBook& book, QWidget* parent = nullptr);

    QPushButton* Button2;  // "Применить"
    QPushButton* Button3;  // "Отменить"

    // Fills the edits from the settings and shows the dialog (Project, Properties).
    void ShowProperties();

    void Button2Click();  // Apply
    void Button3Click();  // Cancel

private:
    xq::TBook& book_;
};

extern TForm4* Form4;
