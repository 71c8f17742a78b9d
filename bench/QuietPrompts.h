#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include "ui/Prompts.h"

namespace xq::bench {

// Answers every box, question and dialog of the windows at once, as a user
// pressing Escape would: a benchmark measures the work, not the waiting.
// While it lives, the windows keep their recent files and recovery copies
// in a scratch folder, never in the user's own.
class QuietPrompts : public ui::IPrompts {
public:
    QuietPrompts() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           scratch_.filePath(QStringLiteral("config")));
        qputenv("XDG_DATA_HOME", scratch_.filePath(QStringLiteral("data")).toLocal8Bit());
    }
    void MessageBox(QWidget*, QMessageBox::Icon, const QString&, const QString&,
                    const QString&) override {}
    bool FileDialog(QWidget*, ui::TFileDialog&) override { return false; }
    QMessageBox::StandardButton Question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons buttons,
                                         const QString&) override {
        return buttons & QMessageBox::Cancel ? QMessageBox::Cancel : QMessageBox::No;
    }
    bool InputForm(QWidget*, ui::TInputForm&) override { return false; }

private:
    QTemporaryDir scratch_;
};

}  // namespace xq::bench
