#pragma once

#include "ui/Prompts.h"

namespace xq::bench {

// Answers every box, question and dialog of the windows at once, as a user
// pressing Escape would: a benchmark measures the work, not the waiting.
class QuietPrompts : public ui::IPrompts {
public:
    void MessageBox(QWidget*, QMessageBox::Icon, const QString&, const QString&,
                    const QString&) override {}
    bool FileDialog(QWidget*, ui::TFileDialog&) override { return false; }
    QMessageBox::StandardButton Question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons buttons,
                                         const QString&) override {
        return buttons & QMessageBox::Cancel ? QMessageBox::Cancel : QMessageBox::No;
    }
    bool InputForm(QWidget*, ui::TInputForm&) override { return false; }
};

}  // namespace xq::bench
