#include "edit/LinkEdits.h"

#include <memory>
#include <utility>

#include "check/ChoiceLinks.h"
#include "model/ChapterIds.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

bool InRange(const TBook& book, int index) { return index >= 1 && index <= book.TagCount; }

// What a link changes in its chapter, in the table and (UTF-8, so that no
// character of the text is lost) in the element.
struct LinkState {
    std::string Text, Next;                   // the table's
    std::string DocumentText, NextAttribute;  // the element's
};

LinkState StateOf(TBook& book, int index) {
    const TMyTag& tag = book.Tags[index];
    return {tag.Text, tag.Next, book.XMLDocument1.GetTextUtf8(tag.Node),
            TXMLDocument::GetAttributeUtf8(tag.Node, "next").value_or("")};
}

void Restore(TBook& book, int index, const LinkState& state) {
    TMyTag& tag = book.Tags[index];
    book.XMLDocument1.SetTextUtf8(tag.Node, state.DocumentText);
    book.XMLDocument1.SetAttributeUtf8(tag.Node, "next", state.NextAttribute);
    tag.Text = state.Text;
    tag.Next = state.Next;
}

class LinkEdit : public BookEdit {
public:
    LinkEdit(int index, LinkState before, LinkState after)
        : index_(index), before_(std::move(before)), after_(std::move(after)) {}
    void Undo(TBook& book) override { Restore(book, index_, before_); }
    void Redo(TBook& book) override { Restore(book, index_, after_); }
    int SelectAfterUndo() const override { return index_; }
    int SelectAfterRedo() const override { return index_; }

private:
    int index_;
    LinkState before_, after_;
};

// The text with a line added at its end.  Applied alike to the table's
// text and to the element's (which may hold one more leading line break,
// that loading drops), both keep agreeing.
std::string WithLineAdded(const std::string& text, const std::string& line) {
    if (text.empty() || text.back() == '\n') return text + line;
    return text + "\n" + line;
}

ChapterOpResult Refused(std::string why) { return {0, std::move(why), nullptr}; }

}  // namespace

ChapterOpResult AddChoiceLink(TBook& book, int from, int to) {
    for (int index : {from, to})
        if (!InRange(book, index))
            return Refused("There is no chapter " + std::to_string(index) + " in the book!");
    TMyTag& tag = book.Tags[from];
    const TMyTag& target = book.Tags[to];
    // The target as its own element writes it: "road\fork" stays "road\fork".
    const std::string writtenUtf8 = TXMLDocument::GetAttributeUtf8(target.Node, "id")
                                        .value_or(Cp1251ToUtf8(WrittenId(target.Id)));
    const std::string written = Utf8ToCp1251(writtenUtf8);

    LinkState before = StateOf(book, from);
    LinkState after = before;
    if (tag.IsQuestion) {
        const std::string link = "[[" + written + "]]";
        // An id the link markup cannot carry ("]]", "->" in it) would
        // make a link to another chapter, or none.
        const LinkScan scan = ScanChoiceLinks(link);
        if (scan.Links.size() != 1 || StoredId(scan.Links[0].Target) != target.Id)
            return Refused("The id '" + target.Id + "' cannot be written as a choice link!");
        after.Text = WithLineAdded(before.Text, link);
        after.DocumentText = WithLineAdded(before.DocumentText, "[[" + writtenUtf8 + "]]");
    } else {
        if (tag.Next == target.Id)
            return Refused("Chapter " + tag.Id + " already leads to " + target.Id + "!");
        after.Next = StoredNext(target.Id, false);
        after.NextAttribute = writtenUtf8;
    }
    Restore(book, from, after);
    return {from, "", std::make_unique<LinkEdit>(from, std::move(before), std::move(after))};
}

ChapterOpResult AddChapterLinkedFrom(TBook& book, int from, const std::string& id, bool isQuestion,
                                     const std::vector<std::string>& templateEntries) {
    if (!InRange(book, from))
        return Refused("There is no chapter " + std::to_string(from) + " in the book!");
    ChapterOpResult added = AddChapter(book, from, id, isQuestion, templateEntries);
    if (!added.Done()) return added;
    ChapterOpResult linked = AddChoiceLink(book, from, added.Index);
    if (!linked.Done()) {
        added.Edit->Undo(book);  // the chapter alone is not what was asked for
        return linked;
    }
    return {added.Index, "", Combined(std::move(added.Edit), std::move(linked.Edit))};
}

bool LinkReplacesNext(const TBook& book, int from) {
    if (!InRange(book, from)) return false;
    const TMyTag& tag = book.Tags[from];
    return !tag.IsQuestion && !tag.Next.empty() && !IsEndMarker(tag.Next);
}

std::string ReplaceNextQuestion(const TBook& book, int from, const std::string& toId) {
    const TMyTag& tag = book.Tags[from];
    return "Chapter " + tag.Id + " already leads to " + tag.Next + ". Lead to " + toId +
           " instead?";
}

}  // namespace xq
