#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Book.h"

namespace xq {

// The chapter editor's rules, kept apart from its window.  Every string is
// 8-bit Windows-1251.

// Items of the editor's type combo box: "Вопрос" (question), "Текст" (text).
const std::string& QuestionCaption();
const std::string& TextCaption();

// The lines FillMemo appends for a chapter text: one per LF-separated
// piece; a text ending in LF adds no further line, an empty text none.
// A CR in front of an LF stays at the end of its line.
std::vector<std::string> FillMemoLines(std::string_view text);

// s without any carriage return.
std::string StripCR(std::string_view s);

// The memo as a list of lines and as the plain text of an edit widget,
// which has no line break after its last line.  A last line that is empty
// keeps its line break, so that one empty line and no line at all differ.
std::string MemoPlainText(const std::vector<std::string>& lines);
std::vector<std::string> MemoLines(std::string_view plainText);
// The memo's whole text as Apply reads it: every line followed by CR LF.
std::string MemoWholeText(const std::vector<std::string>& lines);

// Upper case of Windows-1251 text, Cyrillic letters included.
std::string Cp1251Upper(std::string_view s);
// The same for each byte, as a table: searches fold a whole book with it.
const std::array<unsigned char, 256>& Cp1251UpperTable();
// Whether the combo box text asks for a question chapter: equal to
// "ВОПРОС" in any letter case, nothing trimmed.
bool IsQuestionCaption(std::string_view comboText);
// The combo box text that opening shows for a chapter.
const std::string& TypeCaption(bool isQuestion);

// What the editor's fields hold, as the user left them.
struct ChapterFields {
    std::string Id;
    std::string Splash;
    std::string Next;
    std::string TypeText;  // the combo box text
    std::string MemoText;  // the memo's whole text, lines ended by CR LF
};

// Apply: writes the fields into Tags[tagIndex] and into the chapter's
// element: id, picture and next in the stored form of what was typed
// (TypedId), a text chapter's end marker in its fixed form.  A failing document operation throws and leaves the writes made
// before it.  An index outside 1..TagCount throws before anything is written.
void ApplyChapter(TBook& book, int tagIndex, const ChapterFields& fields);

// The error shown for a picture outside splashDir.
std::string PictureOutsideSplashDirMessage(std::string_view splashDir);

}  // namespace xq
