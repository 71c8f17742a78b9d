/*
 * Runs the Chapter and Edit menu commands on the open book. A command that edits through a core
 * operation first checks that a book is held and that its chapter exists, settles the chapter
 * editor, asks the author for what it needs, calls the operation and passes the ChapterOpResult to
 * Finish, which records the edit in the session and tells the window. Undo and Redo let the
 * session change the book instead. Chapters are numbered from 1 in Tags, and 0 stands for no
 * chapter. The editor must be settled before the book is changed, as it may hold text not yet
 * applied to the chapter.
 */
#include "app/ChapterCommands.h"

#include <QAction>
#include <optional>
#include <string>
#include <utility>

#include "app/MainForm.h"
#include "app/TwineCommands.h"
#include "dialogs/ChapterEditorForm.h"
#include "dialogs/ReplaceForm.h"
#include "edit/BookReplace.h"
#include "edit/ChapterFind.h"
#include "edit/ChapterOps.h"
#include "edit/ChapterQuestions.h"
#include "edit/LinkEdits.h"
#include "model/ChapterIds.h"
#include "packager/PackagingRun.h"
#include "project/Editing.h"
#include "project/Loader.h"
#include "publish/SectionNumbers.h"
#include "ui/FormStyle.h"
#include "ui/Handlers.h"
#include "ui/Text.h"

using namespace xq;
using namespace xq::ui;

namespace {

void ShowError(TForm1& window, const std::string& text) {
    ShowMessageBox(&window, MessageKind::Error, ToQString(text));
}

// The id the author enters in a one-line form; nullopt when cancelled.
std::optional<std::string> AskId(TForm1& window, const QString& title, const std::string& id) {
    // The form is prefilled with the given id, and the same field holds the answer afterwards. OK
    // on an emptied field gives an empty string, not nullopt, so the core operation has to judge
    // it. The text is returned as typed; a caller that compares it with an id in the table puts it
    // through TypedId first.
    TInputForm form{title, {{QStringLiteral("Id:"), ToQString(id), {}}}};
    if (!Prompts().InputForm(&window, form)) return std::nullopt;
    return ToCp1251(form.Fields[0].Text);
}

// The names of the reader's own files, which no chapter may take; read
// afresh, as the template may be changed while the tool runs.
std::vector<std::string> ReaderFiles() { return TemplateEntryNames(); }

// A book with room for one more chapter; says so when it is full.
bool HasRoom(TForm1& window) {
    // A book of MaxTags - 1 chapters still passes, and the new one brings it to MaxTags.
    if (window.Book().TagCount < MaxTags) return true;
    ShowError(window, kTooManyChapters);
    return false;
}

// Records what a command did and shows it; shows why when it did nothing.
bool Finish(TForm1& window, ChapterOpResult& result) {
    if (!result.Done()) {
        ShowError(window, result.Refusal);
        return false;
    }
    // The edit is moved out here, so callers must not use result.Edit afterwards; result.Index
    // stays readable, and the commands that open a new chapter rely on that.
    window.Session().Record(std::move(result.Edit));
    window.EditRecorded(result.Index);
    return true;
}

// Tags is read from 1, so the id of Tags[k] lands at position k - 1 of the list.
std::vector<std::string> ChapterIdsOf(const TBook& book) {
    std::vector<std::string> ids;
    ids.reserve(static_cast<std::size_t>(book.TagCount));
    for (int k = 1; k <= book.TagCount; ++k) ids.push_back(book.Tags[k].Id);
    return ids;
}

// The printed book keeps a renamed chapter's section number under its new
// id, and undo and redo carry it back and forth as they do the id.
void KeepSectionNumbers(const TBook& book, const std::vector<std::string>& idsBefore) {
    // The current ids are read from the book here, so this must run after the change, with
    // idsBefore taken ahead of it.
    CarrySectionNumberOfRenamed(book.ProjectFilePath, idsBefore, ChapterIdsOf(book));
}

// The selected chapter, once the editor is settled; 0: no command.
int ChapterToChange(TForm1& window) {
    if (!HoldsBook(window.Book())) return 0;
    // Chosen first: the editor's Apply selects the chapter it wrote.
    const int index = window.ChosenListLine();
    // The index is tested first, so with nothing selected the author is not asked about the editor
    // and the editor stays open.
    if (index == 0 || !SettleChapterEditor(window, false)) return 0;
    return index;
}

struct NewChapterAnswer {
    std::string Id;  // as typed
    bool IsQuestion = false;
};

// New chapter's form: the id and the type; nullopt when cancelled.
std::optional<NewChapterAnswer> AskNewChapter(TForm1& window) {
    // The type field starts on the text caption, so OK without touching it makes a text chapter.
    TInputForm form{QStringLiteral("New chapter"),
                    {{QStringLiteral("Id:"), {}, {}},
                     {QStringLiteral("Type:"),
                      ToQString(TextCaption()),
                      {ToQString(QuestionCaption()), ToQString(TextCaption())}}}};
    if (!Prompts().InputForm(&window, form)) return std::nullopt;
    return NewChapterAnswer{ToCp1251(form.Fields[0].Text),
                            IsQuestionCaption(ToCp1251(form.Fields[1].Text))};
}

bool IsChapter(const TBook& book, int index) { return index >= 1 && index <= book.TagCount; }

// Whether a link from Tags[from] to the chapter with this id (table form)
// may be made: yes, unless it would replace a text chapter's next and the
// author says no.
bool MayLink(TForm1& window, int from, const std::string& toId) {
    const TBook& book = window.Book();
    // Linking again to the chapter that is already next replaces nothing, so it needs no question:
    // with Next "12", a link to "12" passes at once and one to "15" is asked about. The ids are
    // compared as plain strings, hence the table form.
    if (!LinkReplacesNext(book, from) || book.Tags[from].Next == toId) return true;
    return AskQuestion(&window, ToQString(ReplaceNextQuestion(book, from, toId)),
                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

bool SettleChapterEditor(TForm1& window, bool keepOpen) {
    bool dropped = false;
    if (window.Form2->HasUnappliedChanges()) {
        // The id serves the question alone and is not used after Apply, which may change the book.
        const std::string& id = window.Book().Tags[window.Form2->TagIndex].Id;
        const QMessageBox::StandardButton answer =
            AskQuestion(&window, ToQString(ApplyChangesQuestion(id)),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Yes) {
            window.Form2->Button2Click();                           // records its own edit
            if (window.Form2->HasUnappliedChanges()) return false;  // the box said why
        } else {
            dropped = true;
        }
    }
    // A command that opens a chapter itself can keep the editor, but not after No: the dropped
    // text would still be standing in its fields. Without keepOpen the editor closes whatever was
    // answered, Cancel and a failed Apply having returned above.
    if (!keepOpen || dropped) window.Form2->CloseForNewTable();
    return true;
}

void NewChapterCommand(TForm1& window) {
    Guarded([&window] {
        TBook& book = window.Book();
        if (!HoldsBook(book) || !HasRoom(window)) return;
        // Read before the editor is settled, as Apply selects the chapter it wrote and would move
        // the place of insertion.
        const int after = window.ChosenListLine();
        // The editor may stay open because ShowChapter below puts the new chapter in it; if the
        // author cancels the form, the chapter being edited is still there.
        if (!SettleChapterEditor(window, true)) return;
        const std::optional<NewChapterAnswer> answer = AskNewChapter(window);
        if (!answer) return;
        ChapterOpResult added =
            AddChapter(book, after, answer->Id, answer->IsQuestion, ReaderFiles());
        if (Finish(window, added)) window.Form2->ShowChapter(added.Index);
    });
}

void LinkChaptersCommand(TForm1& window, int from, int to) {
    Guarded([&window, from, to] {
        TBook& book = window.Book();
        if (!HoldsBook(book) || !IsChapter(book, from) || !IsChapter(book, to)) return;
        // The editor would write its old text or next over the link.
        if (!SettleChapterEditor(window, false)) return;
        // Asked after the editor is settled, as Apply may just have given this chapter another
        // next.
        if (!MayLink(window, from, book.Tags[to].Id)) return;
        ChapterOpResult linked = AddChoiceLink(book, from, to);
        Finish(window, linked);
    });
}

void NewLinkedChapterCommand(TForm1& window, int from) {
    Guarded([&window, from] {
        TBook& book = window.Book();
        if (!HoldsBook(book) || !IsChapter(book, from) || !HasRoom(window)) return;
        if (!SettleChapterEditor(window, false)) return;
        const std::optional<NewChapterAnswer> answer = AskNewChapter(window);
        // MayLink compares with the ids in the table, so the answer is normalized for it, while
        // the core operation below gets the text as typed.
        if (!answer || !MayLink(window, from, TypedId(answer->Id))) return;
        ChapterOpResult made =
            AddChapterLinkedFrom(book, from, answer->Id, answer->IsQuestion, ReaderFiles());
        if (Finish(window, made)) window.Form2->ShowChapter(made.Index);
    });
}

void DuplicateChapterCommand(TForm1& window) {
    Guarded([&window] {
        // A full book is reported before the editor is settled, so the author does not apply or
        // drop changes for a copy that cannot be made. With no line selected nothing is said, and
        // the command ends just below.
        if (window.ChosenListLine() > 0 && !HasRoom(window)) return;
        const int index = ChapterToChange(window);
        if (index == 0) return;
        TBook& book = window.Book();
        const std::optional<std::string> id =
            AskId(window, QStringLiteral("Duplicate chapter"), CopyIdFor(book, index));
        if (!id) return;
        ChapterOpResult copied = DuplicateChapter(book, index, *id, ReaderFiles());
        Finish(window, copied);
    });
}

void DeleteChapterCommand(TForm1& window) {
    Guarded([&window] {
        const int index = ChapterToChange(window);
        if (index == 0) return;
        TBook& book = window.Book();
        // The editor is already closed at this point. Answering No leaves the chapter in the book,
        // and changes applied on the way stay recorded as their own edit.
        if (AskQuestion(&window, ToQString(DeleteQuestion(book, index)),
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        ChapterOpResult removed = RemoveChapter(book, index);
        Finish(window, removed);
    });
}

void MoveChapterCommand(TForm1& window, int delta) {
    Guarded([&window, delta] {
        const int index = ChapterToChange(window);
        if (index == 0) return;
        ChapterOpResult moved = MoveChapter(window.Book(), index, delta);
        Finish(window, moved);
    });
}

void RenameChapterCommand(TForm1& window) {
    Guarded([&window] {
        const int index = ChapterToChange(window);
        if (index == 0) return;
        TBook& book = window.Book();
        const std::string oldId = book.Tags[index].Id;
        const std::optional<std::string> id =
            AskId(window, QStringLiteral("Rename chapter"), oldId);
        if (!id || TypedId(*id) == oldId) return;  // OK on the id it had: nothing to do
        // Taken before RenameChapter overwrites the id; the section numbers are carried over only
        // when the rename went through.
        const std::vector<std::string> idsBefore = ChapterIdsOf(book);
        ChapterOpResult renamed = RenameChapter(book, index, *id, ReaderFiles());
        if (Finish(window, renamed)) KeepSectionNumbers(book, idsBefore);
    });
}

void GoToChapterCommand(TForm1& window) {
    Guarded([&window] {
        if (!HoldsBook(window.Book())) return;
        // The ids as the editor offers them.
        const TBook& book = window.Book();
        QStringList ids;
        ids.reserve(book.TagCount);
        for (int i = 1; i <= book.TagCount; ++i) ids << ToQString(book.Tags[size_t(i)].Id);
        TInputForm form{QStringLiteral("Go to chapter"),
                        {{QStringLiteral("Id or number:"), {}, {}, ids}}};
        if (!Prompts().InputForm(&window, form)) return;
        const std::string typed = ToCp1251(form.Fields[0].Text);
        // Chapter numbers start at 1, so 0 is free to mean that nothing matched. Finding a chapter
        // just moves the selection, so the editor is not settled for it.
        const int index = ChapterByIdOrNumber(window.Book(), typed);
        if (index == 0)
            ShowError(window, NoSuchChapterMessage(typed));
        else
            window.SelectListLine(index);
    });
}

void UndoCommand(TForm1& window) {
    Guarded([&window] {
        // With nothing to undo the author is not asked about the editor. If changes are applied
        // here, they become the newest edit, and that is the one Undo takes back.
        if (!window.Session().CanUndo() || !SettleChapterEditor(window, false)) return;
        const std::vector<std::string> idsBefore = ChapterIdsOf(window.Book());
        const int select = window.Session().Undo(window.Book());
        window.EditRecorded(select);
        KeepSectionNumbers(window.Book(), idsBefore);
    });
}

void RedoCommand(TForm1& window) {
    Guarded([&window] {
        if (!window.Session().CanRedo() || !SettleChapterEditor(window, false)) return;
        // Applying the editor's changes was a new change: nothing is left to redo.
        if (!window.Session().CanRedo()) return;
        // Undo and redo may take back or repeat a rename, so the ids on both sides of the step are
        // compared, as after a rename.
        const std::vector<std::string> idsBefore = ChapterIdsOf(window.Book());
        const int select = window.Session().Redo(window.Book());
        window.EditRecorded(select);
        KeepSectionNumbers(window.Book(), idsBefore);
    });
}

void ReplaceCommand(TForm1& window) {
    Guarded([&window] {
        // The connections are made together with the form, once; made on every opening, they would
        // run a command several times for one click.
        if (!window.ReplaceForm) {
            auto* form = new TReplaceForm(window.Book(), &window);
            QObject::connect(form, &TReplaceForm::chapterChosen, &window,
                             [&window](int tagIndex) { window.Form2->ShowChapter(tagIndex); });
            QObject::connect(form, &TReplaceForm::replaceAllRequested, &window,
                             [&window] { ReplaceAllCommand(window); });
            QObject::connect(form, &TReplaceForm::renameRequested, &window,
                             [&window](int tagIndex) {
                                 // Rename works on the selected line, so the chapter found has to
                                 // be selected first.
                                 window.SelectListLine(tagIndex);
                                 RenameChapterCommand(window);
                             });
            window.ReplaceForm = form;
            PlaceBeside(&window, form);
        }
        window.ReplaceForm->Open();
    });
}

void ReplaceAllCommand(TForm1& window) {
    Guarded([&window] {
        // The search text and options come from the Replace window, so ReplaceCommand must have
        // made it before this runs.
        TReplaceForm& form = *window.ReplaceForm;
        TBook& book = window.Book();
        if (!HoldsBook(book) || form.InIds() || form.What().empty()) return;
        if (!SettleChapterEditor(window, false)) return;
        // Searched before replacing, while the old text is still there: this gives the number of
        // chapters for the report, and ReplaceInBook gives the number of replacements.
        const FindResult found = FindInBook(book, form.What(), form.Options());
        int replaced = 0;
        ChapterOpResult result =
            ReplaceInBook(book, form.What(), form.With(), form.Options(), &replaced);
        if (!result.Done()) {
            ShowError(window, result.Refusal);
            return;
        }
        // A result can be done and yet hold no edit. Then nothing is recorded, which spares the
        // author an undo step that changes nothing, and the counts are still shown.
        if (result.Edit) Finish(window, result);
        form.ShowReplaced(replaced, int(found.Chapters.size()));
    });
}

void UpdateChapterCommands(TForm1& window) {
    const TBook& book = window.Book();
    const bool loaded = HoldsBook(book);
    // Without a book the selection counts as 0, which turns off the commands that need a chapter.
    const int chosen = loaded ? window.ChosenListLine() : 0;
    window.NewChapter1->setEnabled(loaded);
    window.EditChapter1->setEnabled(chosen > 0);
    window.DuplicateChapter1->setEnabled(chosen > 0);
    window.DeleteChapter1->setEnabled(chosen > 0);
    window.MoveUp1->setEnabled(chosen > 1);
    window.MoveDown1->setEnabled(chosen > 0 && chosen < book.TagCount);
    window.RenameChapter1->setEnabled(chosen > 0);
    window.FindChapter1->setEnabled(loaded);
    window.GoToChapter1->setEnabled(loaded && book.TagCount > 0);
    window.Undo1->setEnabled(window.Session().CanUndo());
    window.Redo1->setEnabled(window.Session().CanRedo());
    window.Replace1->setEnabled(loaded);
}
