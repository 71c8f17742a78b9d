#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/Book.h"

namespace xq {

// The reader's soft-key commands, UTF-8.
inline constexpr const char* kCommandNext = "Далее";
inline constexpr const char* kCommandChoose = "Выбрать";
inline constexpr const char* kCommandRestart = "Сначала";
inline constexpr const char* kCommandMusic = "Музыка";
inline constexpr const char* kCommandExit = "Выход";

// A command's MIDP type, as the reader gives it: "ok" for the way on,
// "screen" for Сначала and Музыка, "exit" for Выход.
const char* CommandType(std::string_view command);

// Where a phone that places commands by type and order puts the reader's:
// the left key holds the first "ok" command, else the first that is no
// "exit"; the right key the others in order, a menu when more than one.
// The reader adds Выход last, so it is the right key's last entry.
struct SoftKeys {
    std::string Left;
    std::vector<std::string> Right;
};
SoftKeys PlaceCommands(const std::vector<std::string>& commands);

// Longest line of a choice caption, in characters, that a 240-pixel list
// shows whole beside its radio mark on a phone that ignores the wrap policy.
inline constexpr size_t kCaptionLine = 16;

// A Windows-1251 caption as the reader lists it: broken into lines of at
// most kCaptionLine characters at its blanks (a longer word stays whole);
// one blank, uncounted, stays before each break so that a phone that drops
// line breaks still shows two words, and other blanks at a break go.
std::string CaptionAsListed(std::string_view caption);

// A listed caption on one line, as the author wrote it apart from blanks
// at its breaks: for the books that lay captions out themselves.
std::string CaptionOnOneLine(std::string listed);

// One screen of the phone reader, by the reader's own rules.  Texts are
// UTF-8 (the chapter table's Windows-1251 decoded, as the phone does).
struct PhoneScreen {
    enum class Kind { Chapter, End, Alert };
    Kind Type = Kind::Chapter;
    int Chapter = 0;                    // the chapter shown (Tags index); 0 on the end screen
    std::string Id;                     // its id as the table or the editor holds it
    std::string Title;                  // the book's name
    std::string Picture;                // native path of the picture; empty when none is shown
    std::string Text;                   // the text item; empty when the reader appends none
    std::vector<std::string> Choices;   // captions of a question's radio list, as listed
    std::vector<std::string> Targets;   // the targets as written, one per choice
    bool WrapChoices = false;           // the list asks the phone to wrap long captions
    int Selected = 0;                   // the radio list's choice; the reader starts at the first
    std::vector<std::string> Commands;  // in the order the reader adds them
    std::string Next;                   // the chapter's Next, as loading formed it
    std::string Alert;                  // Kind::Alert: the message; the screen below stays

    // Selects a choice, kept within the list (the phone's arrows stop at its ends).
    void Select(int choice);
};

// How a chapter is read: the chapter table, the picture folder and whether
// the package plays music.  Built once per book; the chapter's fields may
// come from elsewhere (the editor's unapplied fields).
class PhoneReader {
public:
    explicit PhoneReader(const TBook& book);

    // The screen of chapter `index` (1-based) with these fields.
    PhoneScreen Show(int index, const TMyTag& tag) const;
    PhoneScreen Show(int index) const;
    // The left soft key (choice < 0) or a click on the choice-th choice of
    // `from`: the next screen, or an alert over `from`.  The left key is
    // "Выбрать" on a question, which opens the selected choice; "Далее"
    // follows Next; "Сначала" starts the book again.  A choice or a Next
    // that names the end marker and no chapter ends the book.
    PhoneScreen Step(const PhoneScreen& from, int choice) const;
    // The chapter an id names (as the index holds it); 0 when none.
    int Find(const std::string& id) const;
    // For a reader that goes through a whole table that stays as it is
    // (an export): Find looks ids up in an index of the table made now,
    // not through the table, which would take a book's every chapter
    // times its every link.  The first chapter of an id wins, as in Find.
    void IndexIds();
    int First() const { return book_.TagCount > 0 ? 1 : 0; }
    // The screen the book ends on: "Конец книги." and Сначала.
    PhoneScreen EndScreen() const;

private:
    PhoneScreen Follow(const std::string& id, const std::string& written) const;
    PhoneScreen Open(const std::string& id, const std::string& written) const;
    void Finish(PhoneScreen& screen) const;
    PhoneScreen Base() const;

    const TBook& book_;
    std::string title_;
    std::string pictureFolder_;
    bool music_ = false;
    std::unordered_map<std::string, int> ids_;  // empty unless IndexIds was called
};

}  // namespace xq
