#pragma once

#include <functional>
#include <string>

#include "dialogs/SettingsForm.h"

// The new project dialog: writes the first form of a project file from
// its fields and loads it as the current project.
class TForm3 : public TSettingsForm {
    Q_OBJECT
public:
    // loadProject is the main window's LoadProject.
    explicit TForm3(std::function<void(const std::string&)> loadProject, QWidget* parent = nullptr);

    QPushButton* Button2;  // "Создать"
    xq::ui::TFileDialog SaveDialog1;

    void Button2Click();  // Create

private:
    std::function<void(const std::string&)> loadProject_;
};
