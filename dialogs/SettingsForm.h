#pragma once

#include <QWidget>

#include "project/ProjectFile.h"
#include "ui/Prompts.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The layout the new project dialog and the project properties dialog
// share: name, project folder, picture folder and music file with their
// hints, the music picker and the name rule's hint colour.
class TSettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit TSettingsForm(const QString& caption, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;  // project name
    QLabel* Label2;    // the name rule's hint: black, or red for a refused name
    QLabel* Label3;
    QLineEdit* Edit2;  // folder in which the project folder is made
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* Edit3;  // picture folder
    QLabel* Label6;
    QLabel* Label7;
    QLineEdit* Edit4;  // background music
    QLabel* Label8;
    QPushButton* Button1;  // music picker
    xq::ui::TFileDialog OpenDialog1;

    void Button1Click();

    // Tests the name and colours the hint; true when the name is valid.
    bool CheckProjectName();
    xq::ProjectSettings EnteredSettings() const;
    void ShowSettings(const xq::ProjectSettings& settings);

protected:
    // One more edit below the music row, with its caption and hint; the
    // bottom row moves down to make room.
    QLineEdit* AddFieldRow(const QString& caption, int captionWidth, const QString& hint,
                           int hintWidth);
    // A push button of the bottom row, next in the tab order after the edits.
    QPushButton* AddBottomButton(const QString& caption, int left, int width);
    // Sizes the window to fit its controls, as the design asks.
    void FitToControls();

private:
    QWidget* lastInTabOrder_;
    int bottomRowTop_;
};
