/*
 * Puts questions, messages, file choices and small forms to the user through one replaceable
 * IPrompts object. The free functions choose title, icon and wording, then call Prompts(), which
 * returns the object given to SetPrompts or else the Qt dialogs of RealPrompts. Each real dialog
 * runs modally, so a caller has its answer when the call returns. File dialogs and forms carry
 * values both ways in the struct passed in, which changes only when the user accepts. The two
 * yes-or-no checks at the end build on AskQuestion, and the one for packages outside a book
 * remembers agreement in the user's settings.
 */
#include "ui/Prompts.h"

#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QSettings>

#include "platform/Files.h"
#include "project/Saving.h"
#include "ui/PopupClicks.h"
#include "ui/Text.h"

namespace xq::ui {
namespace {

// The 1-based choice of the filter that Qt reports as selected: with the
// patterns hidden it gives the choice's description alone.
int ChoiceOf(const QString& filter, const QString& selected) {
    // A filter alternates descriptions and patterns, so choice i has its description at parts[2 *
    // i]. For "Books|*.xml|All|*.*" a selected "All" matches parts[2] at i = 1 and gives 2.
    const QStringList parts = filter.split(QLatin1Char('|'));
    const QStringList filters = QtNameFilters(filter);
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (selected == filters[i] || selected == parts[2 * i].trimmed())
            return static_cast<int>(i) + 1;
    // A selection that matches nothing counts as the first choice.
    return 1;
}

// In pixels; it also sets the least width of the line edits in InputForm.
constexpr int kMinimumBoxWidth = 220;

class RealPrompts : public IPrompts {
public:
    void MessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                    const QString& text, const QString& details) override {
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        if (!details.isEmpty()) box.setDetailedText(details);
        // A short text would make a box too narrow for its title.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(
                new QSpacerItem(kMinimumBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                grid->rowCount(), 0, 1, grid->columnCount());
        box.exec();
    }

    bool FileDialog(QWidget* parent, TFileDialog& dialog) override {
        const bool save = dialog.kind == TFileDialog::Kind::Save;
        QFileDialog files(parent);
        files.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A name that names no file may be typed (loading reports it), and
        // a save replaces an existing file without a question.
        files.setFileMode(QFileDialog::AnyFile);
        files.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
        const QStringList filters = QtNameFilters(dialog.Filter);
        files.setNameFilters(filters);
        // FilterIndex counts from 1; outside the range Qt's own initial filter stays.
        if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size())
            files.selectNameFilter(filters[dialog.FilterIndex - 1]);
        // The folder goes first, so that a bare file name is then selected within it.
        if (!dialog.InitialDir.isEmpty()) files.setDirectory(dialog.InitialDir);
        if (!dialog.FileName.isEmpty()) files.selectFile(dialog.FileName);
        // Returning here leaves the caller's FileName and FilterIndex as they were.
        if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return false;
        dialog.FileName = QDir::toNativeSeparators(files.selectedFiles().first());
        dialog.FilterIndex = ChoiceOf(dialog.Filter, files.selectedNameFilter());
        return true;
    }

    QMessageBox::StandardButton Question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         const QString& details) override {
        QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
        if (!details.isEmpty()) box.setDetailedText(details);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }

    // Each field becomes one row: a line edit when it has no choices, a combo box otherwise. The
    // editors list keeps the order of form.Fields, so the same index joins an answer to its field.
    bool InputForm(QWidget* parent, TInputForm& form) override {
        QDialog dialog(parent);
        dialog.setWindowTitle(form.Title);
        auto* layout = new QFormLayout(&dialog);
        QList<QWidget*> editors;
        for (const TInputForm::Field& field : form.Fields) {
            if (field.Choices.isEmpty()) {
                auto* line = new QLineEdit(field.Text, &dialog);
                line->setMinimumWidth(kMinimumBoxWidth);
                if (!field.Completions.isEmpty()) {
                    auto* completer = new QCompleter(field.Completions, line);
                    // A completion is offered when the typed text occurs anywhere in it, in either
                    // case: "ap" finds "Map".
                    completer->setFilterMode(Qt::MatchContains);
                    completer->setCaseSensitivity(Qt::CaseInsensitive);
                    line->setCompleter(completer);
                    PassClicksThrough(completer);
                }
                editors << line;
            } else {
                auto* combo = new QComboBox(&dialog);
                combo->addItems(field.Choices);
                // This combo box isn't editable, so a text not among the choices leaves the first
                // one selected.
                combo->setCurrentText(field.Text);
                editors << combo;
            }
            layout->addRow(field.Label, editors.back());
        }
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addRow(buttons);
        // On cancel the fields keep the texts they came with.
        if (dialog.exec() != QDialog::Accepted) return false;
        for (qsizetype i = 0; i < editors.size(); ++i) {
            if (auto* line = qobject_cast<QLineEdit*>(editors[i]))
                form.Fields[i].Text = line->text();
            else
                form.Fields[i].Text = qobject_cast<QComboBox*>(editors[i])->currentText();
        }
        return true;
    }
};

IPrompts& RealOnes() {
    static RealPrompts real;
    return real;
}

IPrompts* installed = nullptr;  // nullptr: the real ones

}  // namespace

bool TFileDialog::Execute(QWidget* parent) { return Prompts().FileDialog(parent, *this); }

// Turns "Text|*.txt;*.csv|All|*.*" into "Text (*.txt *.csv)" and "All (*)". Qt separates patterns
// by spaces, and as a wildcard "*.*" would pass over names without a dot, hence "*". A last
// description with no pattern part is dropped.
QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

IPrompts& Prompts() { return installed ? *installed : RealOnes(); }

// The pointer is only kept, not owned: the object must outlive its use here, and nullptr brings
// the real dialogs back.
void SetPrompts(IPrompts* prompts) { installed = prompts; }

void ShowMessageBox(QWidget* parent, MessageKind kind, const QString& text,
                    const QString& details) {
    QMessageBox::Icon icon = kind == MessageKind::Information ? QMessageBox::Information
                             : kind == MessageKind::Warning   ? QMessageBox::Warning
                                                              : QMessageBox::Critical;
    Prompts().MessageBox(parent, icon, QString::fromLatin1(MessageTitle(kind)), text, details);
}

QMessageBox::StandardButton AskQuestion(QWidget* parent, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        const QString& details) {
    return Prompts().Question(parent, QStringLiteral("Confirm"), text, buttons, details);
}

bool MayReplaceFile(QWidget* parent, const std::string& path) {
    // When no identity comes back for the path, the answer is yes without a question.
    if (!IdentityOfEntry(path)) return true;
    const QString name = FromNativeFileName(BookFileName(path));
    return AskQuestion(parent,
                       QStringLiteral("%1 already exists. Do you want to replace it?").arg(name),
                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Consent holds for one pair of book file and folder: the same book with another folder, or
// another book with the same folder, asks again.
bool MayWriteOutsideBook(QWidget* parent, const std::string& bookFile, const std::string& folder,
                         const std::string& reason) {
    // One line per agreement: the book file, a line break, the folder.
    const QString agreement =
        FromNativeFileName(bookFile) + QLatin1Char('\n') + FromNativeFileName(folder);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QCoreApplication::applicationName());
    const QString key = QStringLiteral("PackageFoldersOutsideBooks");
    QStringList agreed = settings.value(key).toStringList();
    if (agreed.contains(agreement)) return true;
    const QString question =
        QString::fromStdString(reason) + QStringLiteral(". Write the package there?");
    if (AskQuestion(parent, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // Only a yes is stored; after any other answer the question comes up again next time.
    agreed << agreement;
    settings.setValue(key, agreed);
    return true;
}

}  // namespace xq::ui
