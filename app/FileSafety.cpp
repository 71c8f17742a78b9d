// The main window's part in keeping the author's work: the save question
// on every way out, the recovery copy, backups through Save, the recent
// files and the caption that shows unsaved changes.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include "app/MainForm.h"
#include "app/TwineCommands.h"
#include "dialogs/ChapterEditorForm.h"
#include "edit/ChapterOps.h"
#include "platform/Files.h"
#include "project/Loader.h"
#include "project/Recovery.h"
#include "ui/Handlers.h"
#include "ui/Text.h"
#include "views/ImportReportForm.h"
#include "views/ProblemsForm.h"

using namespace xq;
using namespace xq::ui;

namespace {

const char* const kCaption = "Tarnwell Quillet XML Converter";
constexpr int kRecoveryInterval = 60 * 1000;
// A crash costs no more than the last few seconds of typing.
constexpr int kRecoveryPause = 3 * 1000;
const char* const kRecentFilesKey = "RecentFiles";

// A project file is read whole by the loader; a copy is no larger.
constexpr std::uint64_t kMaxRecoveryCopyBytes = 1u << 30;

QString NameOf(const std::string& projectFilePath) {
    return FromNativeFileName(BookFileName(projectFilePath));
}

QString OpenAnywayQuestion(const std::string& projectFilePath) {
    return QStringLiteral(
               "%1 has links to chapters that do not exist. Open it anyway to mend them?\n\n"
               "The book cannot be converted until every link leads to a chapter.")
        .arg(NameOf(projectFilePath));
}

// The recent files among the user's settings of the tool (the tests give
// the settings a place of their own).
QStringList StoredRecentFiles() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QCoreApplication::applicationName());
    return settings.value(kRecentFilesKey).toStringList();
}

void StoreRecentFiles(const QStringList& paths) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QCoreApplication::applicationName());
    settings.setValue(kRecentFilesKey, paths);
}

// Removes a book's recovery copies; the reason when that failed.
std::optional<std::string> RemoveCopiesOf(const std::string& projectPath) {
    try {
        RemoveRecoveryCopies(projectPath);
    } catch (const FileError& e) {
        return e.Details();
    }
    return std::nullopt;
}

}  // namespace

void TForm1::SetUpFileSafety() {
    RecoveryTimer = new QTimer(this);
    RecoveryTimer->setInterval(kRecoveryInterval);
    connect(RecoveryTimer, &QTimer::timeout, this, [this] { KeepRecoveryCopy(); });
    RecoveryTimer->start();
    RecoveryPause = new QTimer(this);
    RecoveryPause->setSingleShot(true);
    RecoveryPause->setInterval(kRecoveryPause);
    connect(RecoveryPause, &QTimer::timeout, this, [this] { KeepRecoveryCopy(); });

    std::vector<std::string> stored;
    for (const QString& path : StoredRecentFiles()) stored.push_back(ToNativeFileName(path));
    recent_ = RecentFiles(stored);
    ShowRecentFiles();
    ShowTitle();
}

void TForm1::ShowTitle() {
    if (!HoldsBook(*book_)) {
        setWindowTitle(QString::fromLatin1(kCaption));
        setWindowModified(false);
        return;
    }
    // "[*][*]" is Qt's way of writing a "[*]" that is no placeholder.
    QString name =
        NameOf(book_->ProjectFilePath).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(name + QStringLiteral("[*] \u2014 ") + QString::fromLatin1(kCaption));
    setWindowModified(session_.Modified());
}

bool TForm1::MaySetBookAside() {
    const bool unapplied = Form2->HasUnappliedChanges();
    if (!session_.Modified() && !unapplied) return true;
    const QMessageBox::StandardButton answer =
        AskQuestion(this, QStringLiteral("Save changes to %1?").arg(NameOf(book_->ProjectFilePath)),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save) {
        if (unapplied) {
            Form2->Button2Click();
            if (Form2->HasUnappliedChanges()) return false;  // Apply refused them, and said why
        }
        return SaveBook(false);
    }
    if (answer == QMessageBox::Discard) {
        if (unapplied) CloseChapterEditor();
        DropRecoveryCopy();
        return true;
    }
    return false;
}

bool TForm1::MayStartNewBook() {
    const bool unchanged = newAgreedAt_ == session_.Changes() && !Form2->HasUnappliedChanges();
    if (!unchanged && !MaySetBookAside()) return false;
    newAgreedAt_ = session_.Changes();
    return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!MaySetBookAside()) {
        event->ignore();
        return;
    }
    // What the author keeps is in the file now.
    DropRecoveryCopy();
    event->accept();
}

bool TForm1::SaveBook(bool chooseFile) {
    bool saved = false;
    Guarded([&] {
        auto choose = [this] { return ChooseSaveFile(); };
        saved =
            chooseFile ? SaveProjectAs(*book_, *this, choose) : SaveProject(*book_, *this, choose);
    });
    if (saved) {
        session_.MarkSaved();
        DropRecoveryCopy();
        RememberRecentFile(book_->ProjectFilePath);
    }
    ShowProjectFilePath();
    // The box has said why; another name keeps the work.
    if (!saved && !chooseFile && SaveRefused(*book_) &&
        AskQuestion(this,
                    QStringLiteral("%1 cannot be written. Save it under another name?")
                        .arg(NameOf(book_->ProjectFilePath)),
                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        return SaveBook(true);
    return saved;
}

void TForm1::LoadBookFile(const std::string& path) {
    CloseChapterEditor();
    DropRecoveryCopy();
    std::optional<std::string> copy = OfferRecoveryCopy(path);
    ProjectLoader loader(*book_, *this);
    const LoadResult result =
        copy ? loader.LoadProjectFromBytes(*copy, path) : loader.LoadProject(path);
    FinishLoad(result, copy);
}

void TForm1::FinishLoad(const LoadResult& result, const std::optional<std::string>& copy) {
    // Links to chapters the book lacks are mended best in the tool: the
    // author may open such a book anyway, and only converting waits.
    const bool mend = result.Outcome == LoadOutcome::BrokenLinks &&
                      AskQuestion(this, OpenAnywayQuestion(book_->ProjectFilePath),
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (mend) {
        ProjectLoader loader(*book_, *this);
        loader.KeepBrokenLinks();
        if (copy)
            loader.LoadProjectFromBytes(*copy, book_->ProjectFilePath);
        else
            loader.LoadProject(book_->ProjectFilePath);
        loadedUnsaid_ = false;  // Problems opens on what the check finds
    }
    // A cancelled Open loaded nothing the check could speak of.
    if (result.Outcome == LoadOutcome::Cancelled && loadedUnsaid_) {
        loadedUnsaid_ = false;
        ShowMessageBox(this, MessageKind::Information, QString::fromLatin1(kAllIsOk));
    }
    BookLoaded(copy.has_value());
    if (mend) ShowProblems(CheckLoadedBook(*book_));
}

std::optional<std::string> TForm1::OfferRecoveryCopy(const std::string& path) {
    const std::optional<std::string> copy = FindRecoveryCopy(path);
    if (!copy) return std::nullopt;
    std::string bytes;
    try {
        bytes = ReadRegularFile(*copy, kMaxRecoveryCopyBytes);
        // A copy of what the file holds already offers nothing.
        if (FileExists(path) && ReadWholeFile(path) == bytes) {
            RemoveCopiesOf(path);
            return std::nullopt;
        }
    } catch (const FileError& e) {
        ShowMessageBox(this, MessageKind::Warning,
                       QStringLiteral("The recovery copy of %1 cannot be read.").arg(NameOf(path)),
                       QString::fromStdString(e.Details()));
        return std::nullopt;
    }
    const QString question =
        QStringLiteral(
            "A recovery copy of %1 from %2 was found. Restore it?\n\n"
            "No removes the copy.")
            .arg(NameOf(path), QString::fromStdString(RecoveryCopyTime(*copy)));
    // The copy's place, for an author who wants to keep it by hand.
    if (AskQuestion(this, question, QMessageBox::Yes | QMessageBox::No,
                    FromNativeFileName(*copy)) == QMessageBox::Yes)
        return bytes;
    if (std::optional<std::string> failure = RemoveCopiesOf(path))
        ShowMessageBox(this, MessageKind::Warning,
                       QStringLiteral("The recovery copy of %1 was not removed.").arg(NameOf(path)),
                       QString::fromStdString(*failure));
    return std::nullopt;
}

void TForm1::BookLoaded(bool fromRecoveryCopy) {
    newAgreedAt_.reset();
    ImportReportForm->hide();  // it told of the book set aside
    if (fromRecoveryCopy && HoldsBook(*book_)) {
        // Changes no file holds: the author saves them over the file.  The
        // copy stays until then, and holds the book as it is.
        session_.ResetUnsaved();
        copyOf_ = book_->ProjectFilePath;
        copyAt_ = session_.Changes();
    } else {
        session_.Reset();
    }
    if (HoldsBook(*book_)) RememberRecentFile(book_->ProjectFilePath);
    ShowProjectFilePath();
    RefreshCheck(true);
    SayLoaded();
}

void TForm1::KeepRecoveryCopy() {
    // A chapter being typed in the editor is kept too, as Apply would
    // write it: the author may type for long before applying.
    const bool typing = Form2->HasUnappliedChanges();
    if ((!session_.Modified() && !typing) || !HoldsBook(*book_)) {
        if (copyOf_) DropRecoveryCopy();  // undone back to what the file holds
        return;
    }
    const std::string& path = book_->ProjectFilePath;
    const unsigned long fieldsAt = typing ? Form2->FieldChanges() : 0;
    if (copyOf_ == path && copyAt_ == session_.Changes() && copyFieldsAt_ == fieldsAt) return;
    if (copyOf_ != path) DropRecoveryCopy();  // the book was saved under another name
    try {
        WriteRecoveryCopy(
            path, typing ? SavedWithFieldsApplied(*book_, Form2->TagIndex, Form2->CurrentFields())
                         : book_->XMLDocument1.SaveToMemory());
        copyOf_ = path;
        copyAt_ = session_.Changes();
        copyFieldsAt_ = fieldsAt;
    } catch (const FileError& e) {
        // Every minute: the status bar, never a box in the author's way.
        ShowStatus(QStringLiteral("Recovery copy not written: ") +
                   QString::fromStdString(e.Details()));
    } catch (const std::exception& e) {
        ShowStatus(QStringLiteral("Recovery copy not written: ") + ToQString(e.what()));
    }
}

void TForm1::DropRecoveryCopy() {
    // The copy written under the book's earlier name, and one a crash may
    // have left of the file it has now (a save has just replaced it).
    for (const std::string& path :
         {copyOf_.value_or(book_->ProjectFilePath), book_->ProjectFilePath})
        if (std::optional<std::string> failure = RemoveCopiesOf(path))
            ShowStatus(QStringLiteral("Recovery copy not removed: ") +
                       QString::fromStdString(*failure));
    copyOf_.reset();
    copyAt_.reset();
}

void TForm1::RememberRecentFile(const std::string& path) {
    if (path.empty()) return;
    recent_.Add(AbsolutePath(path));
    ShowRecentFiles();
}

void TForm1::ShowRecentFiles() {
    QStringList paths;
    for (const std::string& path : recent_.Paths()) paths << FromNativeFileName(path);
    StoreRecentFiles(paths);
    RecentFiles1->clear();
    for (const QString& path : paths) {
        QAction* item = RecentFiles1->addAction(QString(path).replace('&', QStringLiteral("&&")));
        connect(item, &QAction::triggered, this,
                [this, path] { OpenRecentFile(ToNativeFileName(path)); });
    }
    RecentFiles1->menuAction()->setEnabled(!paths.isEmpty());
}

void TForm1::OpenRecentFile(const std::string& path) {
    Guarded([this, path] {
        if (!FileExists(path)) {
            recent_.Remove(path);
            ShowRecentFiles();
            std::string reason = path + ": Not a regular file";
            try {
                FileSize(path);
            } catch (const FileError& e) {
                reason = e.Details();
            }
            ShowMessageBox(
                this, MessageKind::Warning,
                QStringLiteral(
                    "The file %1 no longer exists; it was removed from the recent files.")
                    .arg(FromNativeFileName(path)),
                QString::fromStdString(reason));
            return;
        }
        OpenBookFile(path);
    });
}

void TForm1::OpenBookFile(const std::string& path) {
    Guarded([this, path] {
        if (MaySetBookAside()) LoadBookFile(path);
    });
}
