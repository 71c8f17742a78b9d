#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/ChoiceLinks.h"
#include "model/Book.h"

namespace xq {

// A chapter's text cut into what a reader reads: the text shown (a
// question's without its choices' markup) and each choice's caption, the
// rest kept to put a translation back.  UTF-8 as the document holds it.
struct ChapterPieces {
    std::string Lead, Trail;  // the blanks around the text, kept as they are
    std::string LineEnd;      // "\r\n" when the text's lines end so, else "\n"
    // What the reader reads above the choices (a text chapter: all of it),
    // trimmed, its lines ended by "\n".
    std::string Shown;
    // A question's choices in order: the caption as the reader shows it
    // (the target when the link has none) and the target as written.
    std::vector<ChoiceLink> Choices;
};

ChapterPieces PiecesOf(std::string_view text, bool isQuestion);

// A text as a translator reads and writes it: no carriage returns, no
// blanks at either end.
std::string TranslatorText(std::string_view text);

// The chapter's text holding the pieces: a question's shown text, then each
// choice on a line of its own as [[caption->target]] (the reader shows the
// same screen: a line of links only is not shown above the choices).
std::string ChapterTextOf(const ChapterPieces& pieces, bool isQuestion);

// One piece of text a translator translates.
struct TranslationUnit {
    int Tag = 0;     // the chapter's 1-based index
    int Choice = 0;  // 0: the chapter's shown text; k: its k-th choice's caption
    // Names the piece, unique in the book: the chapter's id ("/road/fork"),
    // and for a caption the choice ("/road/fork, choice 2").
    std::string Context;
    std::string Source;  // as the reader reads it, UTF-8
};

// Every chapter's pieces, in the chapter table's order (index k for Tags[k]).
std::vector<ChapterPieces> BookPieces(TBook& book);

// The units of the book's pieces: each chapter's shown text when it has
// one, then its captions.
std::vector<TranslationUnit> TranslationUnits(const TBook& book,
                                              const std::vector<ChapterPieces>& pieces);

}  // namespace xq
