#include "dialogs/NewProjectForm.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "packager/PackagePaths.h"
#include "project/Saving.h"
#include "ui/Handlers.h"
#include "ui/Text.h"

using namespace xq;
using namespace xq::ui;

namespace {

// The package folder proposed: "out" beside the project file, where the
// package belongs to the book.
constexpr const char* kProposedPackageDir = "out";

// The texts the dialog first opens with: the drive root on Windows, the
// user's home folder elsewhere, for the pictures and the music.
ProjectSettings DesignTimeSettings() {
#ifdef Q_OS_WIN
    return {"MyNewProject", kProposedPackageDir, "C:\\", "C:\\bg.mid"};
#else
    const std::string home = ToCp1251(QDir::toNativeSeparators(QDir::homePath()));
    return {"MyNewProject", kProposedPackageDir, home,
            ToCp1251(QDir::toNativeSeparators(QDir::home().filePath("bg.mid")))};
#endif
}

}  // namespace

TForm3::TForm3(std::function<void(const std::string&)> loadProject, QWidget* parent)
    : TSettingsForm(QStringLiteral("Новый проект"), parent),
      SaveDialog1(TFileDialog::Kind::Save, QStringLiteral("XML file|*.xml|All files|*.*")),
      loadProject_(std::move(loadProject)) {
    AddTitleAndLanguageRows(true);
    Button2 = AddBottomButton(QStringLiteral("Создать"), 0, 665);
    FitToControls();
    ShowSettings(DesignTimeSettings());
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm3::Button2Click() {
    Guarded([this] {
        if (!CheckProjectName()) return;
        if (!SaveDialog1.Execute(this)) return;
        const std::string path =
            PathForChoice({ToNativeFileName(SaveDialog1.FileName), SaveDialog1.FilterIndex});
        // A new project never takes another book's file unasked.
        if (!MayReplaceFile(this, path)) return;
        ProjectSettings settings = EnteredSettings();
        settings.Dir = PackageDirSettingFor(path, settings.Dir);
        WriteFirstForm(path, settings);
        loadProject_(path);
        hide();
    });
}
