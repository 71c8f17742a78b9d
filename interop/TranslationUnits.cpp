/*
 * Cuts chapter texts into the pieces a translator sees and joins such pieces into chapter text
 * again. PiecesOf sets aside the outer blanks and the kind of line end, and ChapterTextOf restores
 * them around whatever the pieces then hold. BookPieces does the cutting for a whole book, and
 * TranslationUnits lists the results under unique contexts, pointing back to them by chapter index
 * and choice number.
 */
#include "interop/TranslationUnits.h"

#include <unordered_set>

#include "platform/Encoding.h"
#include "project/Editing.h"

namespace xq {
namespace {

// As the reader trims: every byte up to the space counts as white space.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Expects lines ended by a bare "\n": with "\r\n" as the line end, "a\nb" becomes "a\r\nb".
std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
    if (lineEnd == "\n") return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += lineEnd;
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string TranslatorText(std::string_view text) {
    const std::string plain = StripCR(text);
    size_t start = 0, end = plain.size();
    while (start < end && Blank(plain[start])) ++start;
    while (end > start && Blank(plain[end - 1])) --end;
    return plain.substr(start, end - start);
}

// A text of blanks alone goes wholly into Lead, leaving Trail and Shown empty, so nothing is
// doubled when it is joined again.
ChapterPieces PiecesOf(std::string_view text, bool isQuestion) {
    ChapterPieces pieces;
    size_t start = 0, end = text.size();
    while (start < end && Blank(text[start])) ++start;
    while (end > start && Blank(text[end - 1])) --end;
    pieces.Lead = std::string(text.substr(0, start));
    pieces.Trail = std::string(text.substr(end));
    // One "\r\n" anywhere decides for the whole text: mixed line ends come back uniform inside the
    // body.
    pieces.LineEnd = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::string_view body = text.substr(start, end - start);
    if (!isQuestion) {
        pieces.Shown = TranslatorText(body);
        return pieces;
    }
    pieces.Shown = TranslatorText(ShownQuestionText(body));
    // Scanned from the body, because Shown has the choices' markup taken out.
    pieces.Choices = ScanChoiceLinks(body).Links;
    return pieces;
}

// Shown "Where?" with caption "East" and target "/cave" gives "Where?", a line end and
// "[[East->/cave]]". With an empty Shown the first link starts the body, with no line end before
// it.
std::string ChapterTextOf(const ChapterPieces& pieces, bool isQuestion) {
    std::string body = WithLineEnds(pieces.Shown, pieces.LineEnd);
    if (isQuestion) {
        for (const ChoiceLink& choice : pieces.Choices) {
            if (!body.empty()) body += pieces.LineEnd;
            // A caption that only repeats the target is the link without one.
            body += choice.Caption == choice.Target
                        ? "[[" + choice.Target + "]]"
                        : "[[" + choice.Caption + "->" + choice.Target + "]]";
        }
    }
    return pieces.Lead + body + pieces.Trail;
}

std::vector<ChapterPieces> BookPieces(TBook& book) {
    std::vector<ChapterPieces> pieces(book.TagCount + 1);
    for (int k = 1; k <= book.TagCount; ++k) {
        const TMyTag& tag = book.Tags[k];
        pieces[k] = PiecesOf(book.XMLDocument1.GetTextUtf8(tag.Node), tag.IsQuestion);
    }
    return pieces;
}

std::vector<TranslationUnit> TranslationUnits(const TBook& book,
                                              const std::vector<ChapterPieces>& pieces) {
    std::vector<TranslationUnit> units;
    std::unordered_set<std::string> used;
    // Two chapters of one id (a book the check warns about) still give two
    // entries: the later one's context is marked with its count.
    auto unique = [&used](std::string context) {
        // Numbering starts from the unmarked name, so a third "/road" becomes "/road (3)" and not
        // "/road (2) (3)".
        const std::string base = context;
        for (int n = 2; !used.insert(context).second; ++n)
            context = base + " (" + std::to_string(n) + ")";
        return context;
    };
    for (int k = 1; k <= book.TagCount; ++k) {
        const std::string id = Cp1251ToUtf8(book.Tags[k].Id);
        const ChapterPieces& chapter = pieces[k];
        // An empty shown text gives no unit, yet the captions keep their numbers, which count from
        // 1 because 0 stands for the shown text.
        if (!chapter.Shown.empty()) units.push_back({k, 0, unique(id), chapter.Shown});
        for (size_t c = 0; c < chapter.Choices.size(); ++c)
            units.push_back({k, static_cast<int>(c + 1),
                             unique(id + ", choice " + std::to_string(c + 1)),
                             chapter.Choices[c].Caption});
    }
    return units;
}

}  // namespace xq
