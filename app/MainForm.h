#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/BookCheck.h"
#include "edit/EditHistory.h"
#include "interop/StoryImport.h"
#include "model/Book.h"
#include "model/ProgressPace.h"
#include "model/View.h"
#include "project/Loader.h"
#include "project/RecentFiles.h"
#include "project/Saving.h"
#include "ui/CurrentChapter.h"
#include "ui/Prompts.h"

class QAction;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;
class TChapterFindBar;
class TDesk;
class TForm2;
class TForm3;
class TForm4;

namespace xq::ui {
class TImportReportForm;
class TProblemsForm;
class TSharedCheck;
class TStatisticsForm;
class TPlaytestForm;
class TStoryMapForm;
class TPhonePreviewForm;
class TReplaceForm;
}  // namespace xq::ui

// The main window: the chapter list, the convert button, the progress and
// status bars, the menu, and the state of the loaded project.
class TForm1 : public QMainWindow, public xq::IMainView {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    xq::ui::TFileDialog OpenDialog1;
    QPushButton* Button1;  // hidden; its click is the Open command
    QListWidget* ListBox1;
    QToolButton* SpeedButton1;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Open1;
    QAction* Exit1;
    QLineEdit* Edit1;  // hidden; its text is the current project file path
    QAction* Save1;
    QAction* Saveas1;
    xq::ui::TFileDialog SaveDialog1;
    QStatusBar* StatusBar1;
    QProgressBar* ProgressBar1;
    QAction* New1;
    QMenu* Project1;
    QAction* Properties1;
    QAction* CheckBook1;
    QAction* Statistics1;
    QAction* Playtest1;
    QMenu* View1;
    QAction* StoryMap1;
    QAction* PhonePreview1;
    QMenu* Help1;
    QAction* About1;
    QAction* Import1;
    QAction* ExportTwee1;
    QAction* ExportEpub1;
    QAction* ExportWeb1;
    QAction* ExportPrint1;
    xq::ui::TFileDialog ImportDialog1;
    xq::ui::TFileDialog ExportDialog1;
    xq::ui::TFileDialog ExportEpubDialog1;
    xq::ui::TFileDialog WebExportDialog1;
    xq::ui::TProblemsForm* ProblemsForm;
    xq::ui::TStatisticsForm* StatisticsForm;
    xq::ui::TPlaytestForm* PlaytestForm;
    xq::ui::TImportReportForm* ImportReportForm;
    xq::ui::TStoryMapForm* StoryMapForm;
    xq::ui::TPhonePreviewForm* PhonePreviewForm;
    // The three secondary windows, made after the main
    // window and owned by it: the chapter editor, New, Properties.
    TForm2* Form2;
    TForm3* Form3;
    TForm4* Form4;
    // The chapter every window is at.
    xq::ui::TCurrentChapter* CurrentChapter;
    // One window or separate windows (app/Desk).
    TDesk* Desk1 = nullptr;

    // The Edit and Chapter menus, the list's own menu of the same chapter
    // commands (app/ChapterCommands) and the Find field over the list.
    QMenu* EditMenu1;
    QAction* Undo1;
    QAction* Redo1;
    QAction* Replace1;  // Edit, Replace...: its window is made when first opened
    xq::ui::TReplaceForm* ReplaceForm = nullptr;
    QMenu* Chapter1;
    QAction* EditChapter1;
    QAction* NewChapter1;
    QAction* DuplicateChapter1;
    QAction* DeleteChapter1;
    QAction* MoveUp1;
    QAction* MoveDown1;
    QAction* RenameChapter1;
    QAction* FindChapter1;
    QAction* GoToChapter1;
    QMenu* ChapterPopup1;
    TChapterFindBar* FindBar1;
    // Selects the line of Tags[tagIndex] and scrolls to it; a line the
    // Find field hides is first shown with every other.
    void SelectListLine(int tagIndex);

    // Turns a story file's bytes into a project (xq::ImportStory); the
    // tests put their own in place.  Throws xq::ImportError.
    std::function<xq::ImportedStory(std::string_view bytes, const std::string& storyName)>
        StoryImporter;

    // The chapter table, the settings, the error flag, the current project
    // file path and the document XMLDocument1.
    xq::TBook& Book() { return *book_; }
    // The undo history of the book and whether a file holds it as it is.
    xq::EditSession& Session() { return session_; }

    // Loads a project file as the current project (after File, New): after
    // the save question, unless it was answered when New was chosen and
    // the book has not changed since; offers the file's recovery copy.
    void LoadProject(const std::string& path);

    // Answers every request to change the window's size with "no".
    bool FormCanResize(int& newWidth, int& newHeight);
    void ListBox1DblClick();
    void SpeedButton1Click();
    void Button1Click();
    void New1Click();
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void Exit1Click();
    void Properties1Click();
    void CheckBook1Click();
    void Statistics1Click();
    void Playtest1Click();
    void StoryMap1Click();
    void PhonePreview1Click();
    void About1Click();
    void Import1Click();
    void ExportTwee1Click();
    void ExportEpub1Click();
    void ExportWeb1Click();
    // An export the File menu offers: the book is asked for, then a file
    // name, then the form is written there.
    // The dialog offers the book's folder and name with the extension; a
    // written export is named in the status bar.
    void ExportBook(xq::ui::TFileDialog& dialog, const char* extension,
                    const std::function<std::string(const std::string& chosen)>& write);
    void Replace1Click();

    // A change to the book was made and recorded in the session: the list,
    // the problems and the figures shown follow it; select (1-based) is the
    // chapter to select, 0 to keep the selection.
    void EditRecorded(int select);
    // The editor's fields changed before Apply: the phone preview follows.
    void ChapterEdited();
    // The chapter "Play from here" and the phone preview start at.
    int ChosenChapter() const;
    // The chapter selected in the list (1-based), 0 when none.
    int ChosenListLine() const;

    // Keeping the author's work (app/FileSafety.cpp): the save question,
    // the recovery copy, the recent files, the caption.
    QMenu* RecentFiles1;    // File, Recent files
    QTimer* RecoveryTimer;  // writes the recovery copy, every minute
    // Writes it a few seconds after the last change, once the author pauses.
    QTimer* RecoveryPause;
    // Asks "Save changes to <file>?" when the book or the open chapter
    // editor holds changes that no file holds.  True when the book may be
    // set aside (it was saved, or the author discards the changes), false
    // when the author cancelled or the save did not write.
    bool MaySetBookAside();
    // File, Recent files: the book, after the save question.
    void OpenRecentFile(const std::string& path);
    // A book named on the command line, or by a file manager's "Open
    // with": after the save question, as File, Open would load it.
    void OpenBookFile(const std::string& path);

    // The core's view of the window.
    void ShowMessage(xq::MessageKind kind, const std::string& text,
                     const std::string& details = {}) override;
    // One warning box listing the files a run left out and why.
    void ShowWarnings(const std::vector<std::string>& warnings) override;
    void ClearList() override;
    void AppendListLine(const std::string& line) override;
    void FlushList() override;
    void SetStatusText(const std::string& text) override;
    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;

protected:
    // Status tips of the menus go to the window's own status bar.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectPlaytest();
    // Keeping the author's work (app/FileSafety.cpp).
    void SetUpFileSafety();
    // The save question for File, New: asked once for the book as it is,
    // when the dialog opens, and again at its load only if the book
    // changed since.
    bool MayStartNewBook();
    // Save (chooseFile false) or Save as; true when the file was written.
    bool SaveBook(bool chooseFile);
    // Loads a book file (after the save question), offering its recovery copy.
    void LoadBookFile(const std::string& path);
    // The bytes of the book's recovery copy when the author restores it.
    std::optional<std::string> OfferRecoveryCopy(const std::string& path);
    // After a load from a file or its recovery copy: offers to open a book
    // whose only fault is broken links anyway, then BookLoaded.
    void FinishLoad(const xq::LoadResult& result, const std::optional<std::string>& copy);
    // After every load: the session, the caption, the list, the check.
    void BookLoaded(bool fromRecoveryCopy);
    // The timer's work: a copy of the book while it has unsaved changes.
    void KeepRecoveryCopy();
    // The book's changes are saved or discarded: its copy goes.
    void DropRecoveryCopy();
    void ShowTitle();
    void RememberRecentFile(const std::string& path);
    void ShowRecentFiles();

    std::optional<std::string> copyOf_;         // the book whose copy may exist ("" untitled)
    std::optional<unsigned long> copyAt_;       // session_.Changes() the copy holds
    unsigned long copyFieldsAt_ = 0;            // Form2->FieldChanges() it holds
    std::optional<unsigned long> newAgreedAt_;  // Changes() when New was agreed to
    xq::RecentFiles recent_;

    void CreateMenu();
    void CreateSecondaryForms();
    // The list, the map and the editor set the current chapter; the list
    // and the map follow it.
    void ShareCurrentChapter();
    // The story map's gestures run the chapter commands.
    void ConnectStoryMapEditing();
    void CreateChapterMenu();
    // A load is about to replace the table: an editor still showing a
    // chapter of the old one closes without applying.
    void CloseChapterEditor();
    void ShowProjectFilePath();
    // The imported story becomes a new book that no file holds yet; its
    // report comes first, so that the load's own boxes follow it.
    void OpenImportedStory(const std::string& storyPath, const xq::ImportedStory& story);
    std::optional<xq::SaveChoice> ChooseSaveFile();
    // After a load (loaded) or an edit of the table.
    void RefreshCheck(bool loaded);
    // The load's closing box, held back until the load is done: none over
    // an import report that tells what the load has to say.
    void SayLoaded();
    bool loadedUnsaid_ = false;  // the loader ended with "All is ok!"
    // The counts in the status bar, or the text they covered when there
    // are no problems.
    void ShowProblemCounts(const std::vector<xq::Problem>& problems);
    void ShowProblems(std::vector<xq::Problem> problems);
    // Before a run (or an export, verb "Export"): true when the check finds
    // nothing, or the author, shown what it finds, chooses to go on anyway.
    bool MayConvert(const char* verb = "Convert");
    void ShowStatus(const QString& text);
    // A run's boxes at its end: "Running pkzip..." gives way to "All completed".
    void LeaveRunningStatus();

    // The list's lines built again from the table (after a chapter command
    // or an undo), with the chapter select (1-based, 0: none) selected.
    void ShowTableLines(int select);

    std::unique_ptr<xq::TBook> book_;
    xq::EditSession session_;
    QLabel* statusPanel_;
    QStringList pendingLines_;   // list lines appended since the last flush
    // The lines of the list's rows, appended or not, as the table writes
    // them: an edit rewrites only the rows whose line it changed.
    std::vector<std::string> listLines_;
    // The chapters as they stood when their lines were built (row order).
    std::vector<xq::TMyTag> listedChapters_;
    bool countsShown_ = false;   // the status bar shows the problem counts
    bool runStatusShown_ = false;  // ...or a run's status, which they leave alone
    QString statusUnderCounts_;  // what it showed before them
    QTimer* countsTimer_;        // the counts after edits, once idle
    xq::ui::TSharedCheck* check_;  // the book's check, one per change
    xq::ProgressPace progressPace_;
};
