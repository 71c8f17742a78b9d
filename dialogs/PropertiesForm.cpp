/*
 * Fills the inherited fields and the author's name from the book, and on Apply hands the change
 * made by ApplySettings to the session. shown_ keeps the last values filled in, which is how
 * BookChanged tells typed fields from untouched ones. It must therefore be set again whenever the
 * fields are filled from the book.
 */
#include "dialogs/PropertiesForm.h"

#include <QLineEdit>
#include <QPushButton>

#include "edit/SettingsEdit.h"
#include "project/Settings.h"
#include "ui/Handlers.h"
#include "ui/Text.h"

using namespace xq;
using namespace xq::ui;

TForm4::TForm4(TBook& book, EditSession& session, QWidget* parent)
    : TSettingsForm(QStringLiteral("Настройки проекта"), parent), book_(book), session_(session) {
    // The row comes before the buttons because it moves the bottom row from 192 to 240; a button
    // placed earlier would stay behind.
    Edit5 = AddFieldRow(QStringLiteral("Автор:"), 40,
                        QStringLiteral("Имя автора для электронной книги и веб-страницы"), 300);
    Button2 = AddBottomButton(QStringLiteral("Применить"), 0, 353);
    Button3 = AddBottomButton(QStringLiteral("Отменить"), 352, 353);
    FitToControls();
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TForm4::ShowProperties() {
    shown_ = SettingsOf(book_);
    Show(shown_);
    show();
    raise();
    activateWindow();
}

void TForm4::Button2Click() {
    Guarded([this] {
        if (!CheckProjectName()) return;
        session_.Record(ApplySettings(book_, Entered()));
        hide();
        emit settingsApplied();
    });
}

void TForm4::Button3Click() { hide(); }

ProjectSettings TForm4::Entered() const {
    ProjectSettings settings = EnteredSettings();
    settings.Author = ToCp1251(Edit5->text());
    return settings;
}

void TForm4::Show(const ProjectSettings& settings) {
    ShowSettings(settings);
    Edit5->setText(ToQString(settings.Author));
}

void TForm4::BookChanged() {
    if (!isVisible()) return;
    const ProjectSettings entered = Entered();
    // One changed field keeps all five, and shown_ too, so the next change of the book is still
    // compared with the last filling.
    const bool untouched = entered.Name == shown_.Name && entered.Dir == shown_.Dir &&
                           entered.SplashDir == shown_.SplashDir &&
                           entered.BgMusic == shown_.BgMusic && entered.Author == shown_.Author;
    if (!untouched) return;
    shown_ = SettingsOf(book_);
    Show(shown_);
}
