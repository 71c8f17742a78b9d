/*
 * Colours chapter text block by block. Qt hands a block to highlightBlock, which turns it into
 * UTF-8, since the link and word scanners work on bytes, and maps byte offsets back to UTF-16
 * positions for setFormat. Links are lit first and misspelt words second, because the spelling
 * pass builds on the format already there. ProblemAt and MisspeltWordAt keep nothing from that
 * pass: they scan the given block text again with the same scanners, the same ids and the same
 * spell checker.
 */
#include "dialogs/ChapterHighlighter.h"

#include <QColor>

#include "check/ChoiceLinks.h"
#include "check/LinkTargets.h"
#include "check/Spelling.h"
#include "ui/Text.h"

using namespace xq;

namespace {

QTextCharFormat Coloured(const QColor& colour, bool bold = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold) format.setFontWeight(QFont::DemiBold);
    return format;
}

const char* const kNoSuchChapter = "No chapter has this id";
const char* const kShownAsText =
    "The phone shows this as plain text: a link is [[caption->target]] or [[target]] on one line";

// The block's text as UTF-8 for the core: a line break inside the block
// (Shift+Enter) ends a line for the reader too.  Same UTF-16 length.
std::string ReaderText(const QString& block) {
    QString text = block;
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text.toStdString();
}

}  // namespace

// Walks the bytes once and notes for each the UTF-16 position where its character starts. A Latin
// letter, a two-byte Cyrillic letter and a four-byte emoji give 0, then 1 1, then 2 2 2 2, and 4
// for the end. That last entry lets a span's exclusive end be looked up even when it equals the
// text's size.
std::vector<int> Utf16Positions(std::string_view utf8) {
    std::vector<int> positions(utf8.size() + 1);
    int position = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // A continuation byte shares its character's position; a character
        // of four bytes takes two UTF-16 units.
        if ((byte & 0xC0) == 0x80 && i > 0) {
            positions[i] = positions[i - 1];
        } else {
            positions[i] = position;
            position += byte >= 0xF0 ? 2 : 1;
        }
    }
    positions[utf8.size()] = position;
    return positions;
}

ChapterHighlighter::ChapterHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    CaptionFormat = Coloured(QColor(0x1a, 0x4f, 0xa0), true);
    ArrowFormat = Coloured(QColor(0x80, 0x80, 0x80));
    TargetFormat = Coloured(QColor(0x1b, 0x7a, 0x3a));
    BracketFormat = Coloured(QColor(0xb0, 0xb0, 0xb0));
    BrokenTargetFormat = TargetFormat;
    BrokenTargetFormat.setForeground(QColor(0xb0, 0x20, 0x20));
    BrokenTargetFormat.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    BrokenTargetFormat.setUnderlineColor(Qt::red);
    PlainMarkupFormat = Coloured(QColor(0x90, 0x90, 0x90));
    PlainMarkupFormat.setFontItalic(true);
    PlainMarkupFormat.setUnderlineStyle(QTextCharFormat::DotLine);
    PlainMarkupFormat.setUnderlineColor(QColor(0xe0, 0x80, 0x00));
}

void ChapterHighlighter::SetChapterIds(std::unordered_set<std::string> storedIds) {
    storedIds_ = std::move(storedIds);
    // Target colours depend on the ids, so the whole document is lit again, not just the blocks
    // edited later.
    rehighlight();
}

void ChapterHighlighter::SetSpellChecker(xq::SpellChecker* checker) {
    spelling_ = checker;
    // Needed even when the same checker is set again: its word list may have changed since the
    // text was last lit.
    rehighlight();
}

bool ChapterHighlighter::LeadsNowhere(const QString& target) const {
    // The stored ids are Windows-1251, so the target has to be converted before the two can be
    // compared.
    return TargetLeadsNowhere(ui::ToCp1251(target),
                              [this](const std::string& id) { return storedIds_.count(id) != 0; });
}

void ChapterHighlighter::highlightBlock(const QString& text) {
    const std::string utf8 = ReaderText(text);
    const std::vector<int> positionOf = Utf16Positions(utf8);
    LightLinks(text, utf8, positionOf);
    if (spelling_) LightSpelling(text, utf8, positionOf);
}

void ChapterHighlighter::LightLinks(const QString& text, const std::string& utf8,
                                    const std::vector<int>& positionOf) {
    auto light = [&](size_t start, size_t end, const QTextCharFormat& format) {
        // Takes byte offsets and sets UTF-16 ranges; an empty range is skipped.
        if (end > start) setFormat(positionOf[start], positionOf[end] - positionOf[start], format);
    };
    for (const LinkSpan& span : ScanLinkSpans(utf8)) {
        if (span.Plain) {
            // Plain markup gets one format over its whole range; its caption, arrow and target
            // offsets are not read.
            light(span.Start, span.End, PlainMarkupFormat);
            continue;
        }
        // Each bracket pair is two ASCII bytes, so stepping 2 in byte offsets stays on a character
        // boundary.
        light(span.Start, span.Start + 2, BracketFormat);
        light(span.End - 2, span.End, BracketFormat);
        light(span.CaptionStart, span.CaptionEnd, CaptionFormat);
        light(span.ArrowStart, span.ArrowEnd, ArrowFormat);
        const QString target = text.mid(positionOf[span.TargetStart],
                                        positionOf[span.TargetEnd] - positionOf[span.TargetStart]);
        light(span.TargetStart, span.TargetEnd,
              LeadsNowhere(target) ? BrokenTargetFormat : TargetFormat);
    }
}

void ChapterHighlighter::LightSpelling(const QString&, const std::string& utf8,
                                       const std::vector<int>& positionOf) {
    for (const WordSpan& word : CheckableWords(utf8)) {
        if (spelling_->IsCorrect(std::string_view(utf8).substr(word.Offset, word.Length))) continue;
        const int start = positionOf[word.Offset];
        const int length = positionOf[word.Offset + word.Length] - start;
        // On top of what the word already has (a caption's colour).
        QTextCharFormat misspelt = format(start);
        // The format read at the word's first character is written over the whole word. Only the
        // underline changes, so colour and weight stay, while a broken target's own wave gives way
        // to the spelling one.
        misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        misspelt.setUnderlineColor(Qt::red);
        setFormat(start, length, misspelt);
    }
}

QString ChapterHighlighter::ProblemAt(const QString& blockText, int position) const {
    const std::string utf8 = ReaderText(blockText);
    const std::vector<int> positionOf = Utf16Positions(utf8);
    for (const LinkSpan& span : ScanLinkSpans(utf8)) {
        // The end is exclusive: in "ab[[x]]" positions 2 to 6 are inside the link and 7 is not. A
        // good link reports nothing and ends in the empty string below.
        if (position < positionOf[span.Start] || position >= positionOf[span.End]) continue;
        if (span.Plain) return QString::fromLatin1(kShownAsText);
        const int targetStart = positionOf[span.TargetStart];
        const QString target = blockText.mid(targetStart, positionOf[span.TargetEnd] - targetStart);
        if (LeadsNowhere(target)) return QString::fromLatin1(kNoSuchChapter);
    }
    return {};
}

std::pair<int, int> ChapterHighlighter::MisspeltWordAt(const QString& blockText,
                                                       int position) const {
    if (!spelling_) return {0, 0};
    const std::string utf8 = ReaderText(blockText);
    const std::vector<int> positionOf = Utf16Positions(utf8);
    for (const WordSpan& word : CheckableWords(utf8)) {
        const int start = positionOf[word.Offset];
        const int end = positionOf[word.Offset + word.Length];
        // Both ends count here, unlike in ProblemAt, so a cursor just behind the last letter still
        // finds the word: one at 3 with length 4 answers to positions 3 to 7. The first word
        // touched decides, even when it is spelt correctly.
        if (position < start || position > end) continue;
        if (spelling_->IsCorrect(std::string_view(utf8).substr(word.Offset, word.Length)))
            return {0, 0};
        return {start, end - start};
    }
    return {0, 0};
}
