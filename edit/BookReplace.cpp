#include "edit/BookReplace.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "check/ChoiceLinks.h"
#include "platform/Encoding.h"
#include "project/Editing.h"
#include "project/Loader.h"

namespace xq {
namespace {

constexpr std::string_view kOpen = "[[";

// Letters of both alphabets (every byte that has another case, and а-я,
// Ё, ё among them) and the digits.
const std::array<bool, 256>& WordTable() {
    static const std::array<bool, 256> table = [] {
        const auto& fold = Cp1251UpperTable();
        std::array<bool, 256> word{};
        for (int c = 0; c < 256; ++c) {
            if (fold[c] != c) word[c] = word[fold[c]] = true;
            if (c >= '0' && c <= '9') word[c] = true;
        }
        return word;
    }();
    return table;
}

bool IsWordByte(char c) { return WordTable()[static_cast<unsigned char>(c)]; }

struct Span {
    size_t Begin = 0, End = 0;  // [Begin, End)
};

// Where a match may lie in a chapter's text: outside the links a question
// plays, and in their captions; never in a target, its "->" or the
// brackets.  The links are those of the shared grammar (check/ChoiceLinks),
// so what is kept is exactly what the reader takes as a link.
std::vector<Span> EditableSpans(std::string_view text, bool isQuestion,
                                ReplaceOptions::Scope scope) {
    const bool captions = scope == ReplaceOptions::Scope::Captions;
    std::vector<Span> spans;
    if (!isQuestion || text.find(kOpen) == std::string_view::npos) {
        if (!captions) spans.push_back({0, text.size()});
        return spans;
    }
    size_t plainFrom = 0;  // texts: where the text outside markup resumes
    for (const LinkSpan& link : ScanLinkSpans(text)) {
        if (link.Plain) continue;  // the reader shows it as text
        if (!captions) spans.push_back({plainFrom, link.Start});
        if (link.ArrowEnd > link.ArrowStart)
            spans.push_back({link.Start + kOpen.size(), link.ArrowStart});
        plainFrom = link.End;
    }
    if (!captions) spans.push_back({plainFrom, text.size()});
    spans.erase(
        std::remove_if(spans.begin(), spans.end(), [](const Span& s) { return s.End <= s.Begin; }),
        spans.end());
    return spans;
}

// One search, set up once for the whole book.
class Matcher {
public:
    Matcher(std::string_view what, const ReplaceOptions& options)
        : options_(options), needle_(Folded(what)) {}

    // Starts of the matches in text, left to right, none overlapping.
    std::vector<size_t> In(std::string_view text, bool isQuestion) const {
        std::vector<size_t> found;
        if (needle_.empty() || text.size() < needle_.size()) return found;
        // Most chapters hold no match: one search of the whole text settles them.
        std::string_view hay = text;
        if (!options_.MatchCase) {
            folded_.assign(text.begin(), text.end());
            Fold(folded_);
            hay = folded_;
        }
        size_t at = hay.find(needle_);
        if (at == std::string_view::npos) return found;
        const std::vector<Span> spans = EditableSpans(text, isQuestion, options_.In);
        auto span = spans.begin();
        while (at != std::string_view::npos && span != spans.end()) {
            const size_t end = at + needle_.size();
            while (span != spans.end() && span->End < end) ++span;
            if (span == spans.end()) break;
            if (at >= span->Begin && WholeEnough(text, at, end)) {
                found.push_back(at);
                at = hay.find(needle_, end);
            } else {
                at = hay.find(needle_, at + 1);
            }
        }
        return found;
    }

    size_t Length() const { return needle_.size(); }

private:
    std::string Folded(std::string_view s) const {
        std::string out(s);
        if (!options_.MatchCase) Fold(out);
        return out;
    }
    static void Fold(std::string& s) {
        const auto& fold = Cp1251UpperTable();
        for (char& c : s) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
    }
    bool WholeEnough(std::string_view text, size_t begin, size_t end) const {
        if (!options_.WholeWord) return true;
        return (begin == 0 || !IsWordByte(text[begin - 1])) &&
               (end == text.size() || !IsWordByte(text[end]));
    }

    ReplaceOptions options_;
    std::string needle_;
    mutable std::string folded_;  // reused: no allocation per chapter
};

FindResult FindEach(const TBook& book, const Matcher& matcher,
                    const std::string& (*field)(const TMyTag&), bool links) {
    FindResult result;
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        const int count = static_cast<int>(matcher.In(field(tag), links && tag.IsQuestion).size());
        if (count == 0) continue;
        result.Matches += count;
        result.Chapters.emplace_back(i, count);
    }
    return result;
}

const std::string& TextOf(const TMyTag& tag) { return tag.Text; }
const std::string& IdOf(const TMyTag& tag) { return tag.Id; }

// The text with every match replaced.
std::string Replaced(std::string_view text, const std::vector<size_t>& starts, size_t length,
                     std::string_view with) {
    std::string out;
    out.reserve(text.size() + starts.size() * with.size());
    size_t from = 0;
    for (size_t at : starts) {
        out.append(text.substr(from, at - from));
        out.append(with);
        from = at + length;
    }
    out.append(text.substr(from));
    return out;
}

// Where each character of a UTF-8 text starts: one Windows-1251 byte
// stands for each, so offsets in the converted text find their bytes here.
// The last entry is the text's end.
std::vector<size_t> CharacterStarts(std::string_view utf8) {
    std::vector<size_t> starts;
    starts.reserve(utf8.size() + 1);
    for (size_t i = 0; i < utf8.size();) {
        starts.push_back(i);
        const size_t length = Utf8SequenceLength(utf8, i);
        i += length ? length : 1;
    }
    starts.push_back(utf8.size());
    return starts;
}

// The chapter's document text with the same replacements as its table
// text: the document holds what load reduces to the table's text (one
// leading line break at most in front), so table offsets map onto it.
// Characters outside the matches are copied as the document has them.
std::string ReplacedInDocument(const std::string& documentUtf8, const std::string& tableText,
                               const std::string& newTableText, const std::vector<size_t>& starts,
                               size_t length, std::string_view withUtf8) {
    const std::string documentCp = Utf8ToCp1251(documentUtf8);
    const std::vector<size_t> chars = CharacterStarts(documentUtf8);
    const bool aligned =
        chars.size() == documentCp.size() + 1 && documentCp.size() >= tableText.size() &&
        documentCp.compare(documentCp.size() - tableText.size(), tableText.size(), tableText) == 0;
    if (!aligned) {
        // Not as load leaves it: write the table's text as Apply does.
        const std::string& text = newTableText;
        return Cp1251ToUtf8(!text.empty() && text.front() == '\n' ? "\n" + text : text);
    }
    const size_t lead = documentCp.size() - tableText.size();
    std::string out;
    out.reserve(documentUtf8.size() + starts.size() * withUtf8.size());
    // Load drops one leading line break: a text that comes to start with one
    // gets one to drop.
    if (lead == 0 && !newTableText.empty() && newTableText.front() == '\n') out += '\n';
    size_t from = 0;
    for (size_t at : starts) {
        const size_t begin = chars[lead + at], end = chars[lead + at + length];
        out.append(documentUtf8, from, begin - from);
        out.append(withUtf8);
        from = end;
    }
    out.append(documentUtf8, from, std::string::npos);
    return out;
}

std::vector<std::string> TargetsOf(std::string_view text) {
    std::vector<std::string> targets;
    for (ChoiceLink& link : ScanChoiceLinks(text).Links) targets.push_back(std::move(link.Target));
    return targets;
}

// One chapter's text before and after, in the table and in the document.
struct TextChange {
    int Index = 0;
    std::string TextBefore, TextAfter, DocumentBefore, DocumentAfter;
};

void Put(TBook& book, int index, const std::string& text, const std::string& document) {
    TMyTag& tag = book.Tags[index];
    book.XMLDocument1.SetTextUtf8(tag.Node, document);
    tag.Text = text;
}

class ReplaceEdit : public BookEdit {
public:
    explicit ReplaceEdit(std::vector<TextChange> changes) : changes_(std::move(changes)) {}
    void Undo(TBook& book) override {
        for (const TextChange& c : changes_) Put(book, c.Index, c.TextBefore, c.DocumentBefore);
    }
    void Redo(TBook& book) override {
        for (const TextChange& c : changes_) Put(book, c.Index, c.TextAfter, c.DocumentAfter);
    }
    int SelectAfterUndo() const override { return changes_.front().Index; }
    int SelectAfterRedo() const override { return changes_.front().Index; }

private:
    std::vector<TextChange> changes_;
};

}  // namespace

FindResult FindInBook(const TBook& book, std::string_view what, const ReplaceOptions& options) {
    return FindEach(book, Matcher(what, options), TextOf, true);
}

FindResult FindInIds(const TBook& book, std::string_view what, const ReplaceOptions& options) {
    ReplaceOptions inIds = options;
    inIds.In = ReplaceOptions::Scope::Texts;
    return FindEach(book, Matcher(BackslashToSlash(what), inIds), IdOf, false);
}

ChapterOpResult ReplaceInBook(TBook& book, std::string_view what, std::string_view with,
                              const ReplaceOptions& options, int* replaced) {
    if (replaced) *replaced = 0;
    if (what.empty()) return {0, "There is nothing to find!", nullptr};
    const Matcher matcher(what, options);
    const std::string withUtf8 = Cp1251ToUtf8(with);

    // Everything is worked out before anything is written: a refusal
    // leaves the book as it was.
    std::vector<TextChange> changes;
    int count = 0;
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        const std::vector<size_t> starts = matcher.In(tag.Text, tag.IsQuestion);
        if (starts.empty()) continue;
        TextChange change;
        change.Index = i;
        change.TextBefore = tag.Text;
        change.TextAfter = Replaced(tag.Text, starts, matcher.Length(), with);
        if (tag.IsQuestion && TargetsOf(change.TextBefore) != TargetsOf(change.TextAfter))
            return {i,
                    "The replacement would change where a choice of chapter '" + tag.Id +
                        "' leads! Ids change only through Chapter, Rename.",
                    nullptr};
        change.DocumentBefore = book.XMLDocument1.GetTextUtf8(tag.Node);
        change.DocumentAfter =
            ReplacedInDocument(change.DocumentBefore, change.TextBefore, change.TextAfter, starts,
                               matcher.Length(), withUtf8);
        count += static_cast<int>(starts.size());
        changes.push_back(std::move(change));
    }
    if (changes.empty()) return {0, "", nullptr};

    size_t done = 0;
    try {
        for (; done < changes.size(); ++done)
            Put(book, changes[done].Index, changes[done].TextAfter, changes[done].DocumentAfter);
    } catch (...) {
        // Half a replacement is no state the author chose.
        for (size_t k = 0; k < done; ++k)
            Put(book, changes[k].Index, changes[k].TextBefore, changes[k].DocumentBefore);
        throw;
    }
    if (replaced) *replaced = count;
    const int first = changes.front().Index;
    return {first, "", std::make_unique<ReplaceEdit>(std::move(changes))};
}

}  // namespace xq
