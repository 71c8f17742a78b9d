#pragma once

class TForm1;

// The commands of the main window's Chapter and Edit menus.  Each asks the
// author what it needs, runs the core command (edit/ChapterOps.h) on
// the selected chapter, records it for undo and shows the outcome; a
// refusal is shown in an error box.

// A new chapter after the selected one (at the end when none is selected),
// opened in the chapter editor.
void NewChapterCommand(TForm1& window);
// The story map's links (edit/LinkEdits.h): Tags[from] leads to Tags[to];
// a text chapter's next is replaced only when the author agrees.
void LinkChaptersCommand(TForm1& window, int from, int to);
// A new chapter, asked for as New chapter asks, right after Tags[from] and
// linked from it: one undo step; opened in the chapter editor.
void NewLinkedChapterCommand(TForm1& window, int from);
void DuplicateChapterCommand(TForm1& window);
// Asks first, naming the chapters that lead to the one deleted.
void DeleteChapterCommand(TForm1& window);
// delta -1: towards the start of the book, +1: towards its end.
void MoveChapterCommand(TForm1& window, int delta);
void RenameChapterCommand(TForm1& window);
// Selects the chapter with the id or number the author types.
void GoToChapterCommand(TForm1& window);
void UndoCommand(TForm1& window);
void RedoCommand(TForm1& window);
// Edit, Replace...: opens the Replace window (made on first use), whose
// Replace all replaces across the book as one change and whose Ids scope
// hands the chapter found over to Rename.
void ReplaceCommand(TForm1& window);
// Replace all with what the Replace window's fields ask for.
void ReplaceAllCommand(TForm1& window);

// The chapter editor may hold changes to a chapter a command is about to
// move or take out.  The author says whether they are applied (Yes),
// dropped (No) or the command is not run (Cancel); then the editor closes,
// unless keepOpen (the command opens a chapter itself) and nothing was
// dropped.  False when the command must not run: cancelled, or Apply
// failed and the changes are still in the editor.
bool SettleChapterEditor(TForm1& window, bool keepOpen);

// Enables each command where it can act: New chapter on a loaded book,
// the others on a selected chapter, Undo and Redo where the history has a
// change to take back or to make again.
void UpdateChapterCommands(TForm1& window);
