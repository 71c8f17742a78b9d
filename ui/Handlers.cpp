/*
 * Shows failures in the default error box: Guarded runs a handler and turns whatever it throws
 * into one call of ShowDefaultErrorBox.
 */
#include "ui/Handlers.h"

#include <QApplication>
#include <exception>

#include "platform/Files.h"
#include "project/ErrorReport.h"
#include "ui/Prompts.h"
#include "ui/Text.h"

namespace xq::ui {

void ShowDefaultErrorBox(const std::string& message, const std::string& details) {
    Prompts().MessageBox(QApplication::activeWindow(), QMessageBox::Critical,
                         QString::fromLatin1(kApplicationTitle),
                         ToQString(DefaultErrorText(message)), QString::fromStdString(details));
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const FileError& e) {
        // Only this branch passes details; the other two leave them empty, so their boxes show the
        // message alone.
        ShowDefaultErrorBox(e.what(), e.Details());
    } catch (const std::exception& e) {
        ShowDefaultErrorBox(e.what());
    } catch (...) {
        ShowDefaultErrorBox("Unknown error");
    }
}

}  // namespace xq::ui
