#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace xq {
class SpellChecker;
}

// Lights the choice links of a chapter text as the phone reader takes them
// (the one grammar of check/ChoiceLinks): caption, arrow and target in
// their own colours, brackets dim, a target that names no chapter with a
// red wave, markup the reader shows as plain text grey and dotted; and,
// with a spell checker, misspelt words with the spelling wave.  A link
// never spans lines, so each block (line) is lit on its own.
class ChapterHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit ChapterHighlighter(QTextDocument* document);

    // The ids of the book's chapters, in the table's form (Windows-1251,
    // "/road/fork"); targets are compared with them.
    void SetChapterIds(std::unordered_set<std::string> storedIds);
    // The spell checker to underline with; nullptr: none.  Not owned.
    void SetSpellChecker(xq::SpellChecker* checker);
    xq::SpellChecker* SpellChecker() const { return spelling_; }

    // Whether a target as written in the editor leads nowhere.
    bool LeadsNowhere(const QString& target) const;
    // What the markup under a position of a block means for the reader,
    // when it is not a good link: "" elsewhere.
    QString ProblemAt(const QString& blockText, int position) const;
    // The misspelt word of a block around a position: its start and length
    // in the block's text; length 0 when there is none.
    std::pair<int, int> MisspeltWordAt(const QString& blockText, int position) const;

    // The formats, for tests and the screenshots' legend.
    QTextCharFormat CaptionFormat, ArrowFormat, TargetFormat, BracketFormat, BrokenTargetFormat,
        PlainMarkupFormat;

protected:
    void highlightBlock(const QString& text) override;

private:
    void LightLinks(const QString& text, const std::string& utf8,
                    const std::vector<int>& positionOf);
    void LightSpelling(const QString& text, const std::string& utf8,
                       const std::vector<int>& positionOf);

    std::unordered_set<std::string> storedIds_;
    xq::SpellChecker* spelling_ = nullptr;
};

// The position in a QString of each byte offset of its UTF-8 form (one
// more entry for the end): the core scans bytes, the widget counts UTF-16
// units.
std::vector<int> Utf16Positions(std::string_view utf8);
