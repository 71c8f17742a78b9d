/*
 * Lays out four settings rows at fixed pixel positions and carries their values between the edits
 * and a ProjectSettings. The constructor leaves bottomRowTop_ and lastInTabOrder_ pointing just
 * past the music row, and the derived dialogs build on from there. They add any further rows
 * first, then the bottom buttons, and call FitToControls last, since each step relies on the
 * positions left by the one before. Text crosses to and from Windows-1251 as it leaves or enters
 * the edits.
 */
#include "dialogs/SettingsForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Files.h"
#include "project/Settings.h"
#include "ui/FormStyle.h"
#include "ui/Handlers.h"
#include "ui/Text.h"

using namespace xq;
using namespace xq::ui;

namespace {

constexpr int kHintHeight = 9;
// Just below the four fixed rows: 4 * 48 = 192. Adding a fixed row to the constructor means moving
// this as well.
constexpr int kBottomRowTop = 192;
constexpr int kBottomRowHeight = 25;
// Each field row: caption, then the edit 16 pixels lower, 48 in all.
constexpr int kRowHeight = 48;

QLabel* AddLabel(QWidget* form, const QString& caption, int left, int top, int width,
                 bool hint = false) {
    auto* label = new QLabel(caption, form);
    if (hint) label->setFont(FormFont(kHintHeight, true));
    PlaceLabel(label, left, top, width, 13);
    return label;
}

QLineEdit* AddEdit(QWidget* form, int top, int width) {
    auto* edit = new QLineEdit(form);
    Place(edit, 0, top, width, 21);
    return edit;
}

void SetTextColour(QLabel* label, const QColor& colour) {
    // The label's own palette is copied and set back with one role changed, so other labels keep
    // their colour.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

TSettingsForm::TSettingsForm(const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window),
      OpenDialog1(TFileDialog::Kind::Open, QStringLiteral("Midi|*.mid|Wav|*.wav")) {
    setWindowTitle(caption);
    setFont(FormFont());
    setAttribute(Qt::WA_QuitOnClose, false);

    // Rows start at 0, 48, 96 and 144. In each, the caption stands at the top, the edit 16 lower
    // and the hint 24 lower; AddFieldRow repeats the same offsets.
    Label1 = AddLabel(this, QStringLiteral("Название проекта:"), 0, 0, 97);
    Edit1 = AddEdit(this, 16, 281);
    Label2 = AddLabel(this, QStringLiteral("Содержит только латинские символы, 0-9.~,!,#,_,-"), 288,
                      24, 304, true);
    SetTextColour(Label2, Qt::black);
    Label3 = AddLabel(this, QStringLiteral("Папка проекта:"), 0, 48, 79);
    Edit2 = AddEdit(this, 64, 281);
    Label4 = AddLabel(this, QStringLiteral("Папка, в которой будет находится папка проекта"), 288,
                      72, 298, true);
    Label5 = AddLabel(this, QStringLiteral("Папка с картинками:"), 0, 96, 108);
    Edit3 = AddEdit(this, 112, 281);
    Label6 =
        AddLabel(this, QStringLiteral("Папка,относительно которой будут расположены все картинки"),
                 288, 120, 381, true);
    Label7 = AddLabel(this, QStringLiteral("Фоновая музыка:"), 0, 144, 92);
    // Narrower than the other edits, to leave room for the picker button that starts at 264.
    Edit4 = AddEdit(this, 160, 265);
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Place(Button1, 264, 160, 21, 21);
    Label8 = AddLabel(this, QStringLiteral("Путь к midi или wav файлу"), 287, 168, 158, true);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Button1);
    // Starting point for the controls of derived dialogs, which AddFieldRow and AddBottomButton
    // chain on one after another.
    lastInTabOrder_ = Button1;
    bottomRowTop_ = kBottomRowTop;

    move(189, 106);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

QLineEdit* TSettingsForm::AddFieldRow(const QString& caption, int captionWidth,
                                      const QString& hint, int hintWidth) {
    // The new row takes the place of the bottom row. From 192, the caption goes to 192, the edit
    // to 208, the hint to 216, and bottomRowTop_ becomes 240. Buttons already placed are not
    // moved.
    const int top = bottomRowTop_;
    AddLabel(this, caption, 0, top, captionWidth);
    QLineEdit* edit = AddEdit(this, top + 16, 281);
    AddLabel(this, hint, 288, top + 24, hintWidth, true);
    setTabOrder(lastInTabOrder_, edit);
    lastInTabOrder_ = edit;
    bottomRowTop_ += kRowHeight;
    return edit;
}

QPushButton* TSettingsForm::AddBottomButton(const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, this);
    Place(button, left, bottomRowTop_, width, kBottomRowHeight);
    setTabOrder(lastInTabOrder_, button);
    lastInTabOrder_ = button;
    return button;
}

void TSettingsForm::FitToControls() {
    const QRect controls = childrenRect();
    // QRect's right and bottom name the last pixel inside, hence the 1 added. A button at 192 with
    // height 25 ends at pixel 216, so the window becomes 217 high.
    setFixedSize(controls.right() + 1, controls.bottom() + 1);
}

void TSettingsForm::Button1Click() {
    Guarded([this] {
        if (!OpenDialog1.Execute(this)) return;
        // A file that does not exist is ignored without a word.
        if (FileExists(ToNativeFileName(OpenDialog1.FileName)))
            Edit4->setText(OpenDialog1.FileName);
    });
}

bool TSettingsForm::CheckProjectName() {
    // The name is tested as converted, so a character that Windows-1251 lacks is judged as '?'. A
    // later valid name turns the hint black again.
    const bool valid = IsValidProjectName(ToCp1251(Edit1->text()));
    SetTextColour(Label2, valid ? QColor(Qt::black) : QColor(255, 0, 0));
    return valid;
}

ProjectSettings TSettingsForm::EnteredSettings() const {
    // The values fill the members by position, so their order must match ProjectSettings: name,
    // project folder, picture folder, music. Author is not set here; TForm4 adds it from its own
    // field.
    return ProjectSettings{ToCp1251(Edit1->text()), ToCp1251(Edit2->text()),
                           ToCp1251(Edit3->text()), ToCp1251(Edit4->text())};
}

void TSettingsForm::ShowSettings(const ProjectSettings& settings) {
    Edit1->setText(ToQString(settings.Name));
    Edit2->setText(ToQString(settings.Dir));
    Edit3->setText(ToQString(settings.SplashDir));
    Edit4->setText(ToQString(settings.BgMusic));
}
