/*
 * Changes chapters in two places that must stay in step: the table book.Tags (1-based, TagCount
 * entries) and the XML element each entry's Node points to. An operation checks its input first
 * and returns a refusal before anything is touched; otherwise it changes the book at once and
 * hands back an edit that can undo and redo the change. Edits find their chapters by index and not
 * by Node, so they fit only the book order they were made in: undo them last first, and redo them
 * in the order they were made.
 */
#include "edit/ChapterOps.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "check/ChoiceLinks.h"
#include "model/ChapterIds.h"
#include "packager/PackagePlan.h"
#include "platform/Encoding.h"
#include "project/Editing.h"
#include "project/Loader.h"

namespace xq {
namespace {

std::string OutOfRange(int index) {
    return "There is no chapter " + std::to_string(index) + " in the book!";
}

bool InRange(const TBook& book, int index) { return index >= 1 && index <= book.TagCount; }

// Makes room at Tags[index] (1 .. TagCount + 1).
void InsertTag(TBook& book, int index, TMyTag tag) {
    // Live entries are Tags[1] to Tags[TagCount]. The slot after the last one must exist, so
    // callers that add a chapter check MaxTags beforehand.
    auto at = book.Tags.begin() + index;
    // Moved from the back because the ranges overlap. With 5 chapters and index 3, entries 5, 4, 3
    // go to 6, 5, 4 and slot 3 is free.
    std::move_backward(at, book.Tags.begin() + book.TagCount + 1,
                       book.Tags.begin() + book.TagCount + 2);
    *at = std::move(tag);
    ++book.TagCount;
}

TMyTag EraseTag(TBook& book, int index) {
    auto at = book.Tags.begin() + index;
    // Taken out before the shift overwrites it; callers still need its Node to remove the element.
    TMyTag tag = std::move(*at);
    std::move(at + 1, book.Tags.begin() + book.TagCount + 1, at);
    // After the shift the old last slot is a leftover, so it is reset and keeps no Node or text.
    // Erasing 2 of 4 moves 3 and 4 down and clears slot 4.
    book.Tags[book.TagCount] = TMyTag{};
    --book.TagCount;
    return tag;
}

// The new written form in the separator style of the reference it
// replaces: a link written "road\fork" stays written with "\".
std::string InStyleOf(const std::string& oldWritten, std::string written) {
    // Only a reference with one kind of separator sets the style. With both kinds or none, as in
    // "start", the new form is returned unchanged.
    const bool back = oldWritten.find('\\') != std::string::npos;
    const bool forward = oldWritten.find('/') != std::string::npos;
    if (back && !forward)
        std::replace(written.begin(), written.end(), '/', '\\');
    else if (forward && !back)
        std::replace(written.begin(), written.end(), '\\', '/');
    return written;
}

// A chapter in the book or out of it: Add and Duplicate put it in, Remove
// takes it out.  The element is kept as markup, so it comes back with
// every attribute and character it had.
class PresenceEdit : public BookEdit {
public:
    PresenceEdit(bool added, int index, int childPosition, std::string markup, TMyTag tag)
        : added_(added),
          index_(index),
          childPosition_(childPosition),
          markup_(std::move(markup)),
          tag_(std::move(tag)) {
        // The recorded Node would not outlive the element's removal; Put parses a new element from
        // the markup and sets its Node.
        tag_.Node = nullptr;
    }
    // One class serves both directions: undoing an addition and redoing a removal are the same
    // Take, and the other two are the same Put.
    void Undo(TBook& book) override { added_ ? Take(book) : Put(book); }
    void Redo(TBook& book) override { added_ ? Put(book) : Take(book); }
    // When the chapter is gone, the one before it is selected; for chapter 1 the result stays 1
    // and not 0.
    int SelectAfterUndo() const override { return added_ ? std::max(index_ - 1, 1) : index_; }
    int SelectAfterRedo() const override { return added_ ? index_ : std::max(index_ - 1, 1); }

private:
    void Put(TBook& book) {
        TXMLDocument& document = book.XMLDocument1;
        XmlNode node = document.ParseNode(markup_);
        // The child position is kept apart from the table index, since comments between chapters
        // count in the document but have no entry in the table.
        TXMLDocument::InsertChild(document.DocumentElement(), childPosition_, node);
        TMyTag tag = tag_;
        tag.Node = node;
        InsertTag(book, index_, std::move(tag));
    }
    // The entry goes first and yields the Node, which is then used to remove the element.
    void Take(TBook& book) { TXMLDocument::RemoveNode(EraseTag(book, index_).Node); }

    bool added_;
    int index_;
    int childPosition_;
    std::string markup_;
    TMyTag tag_;
};

// The elements trade places in the document and the entries trade places in the table, each entry
// taking its Node along, so both orders still agree.
void SwapChapters(TBook& book, int a, int b) {
    TXMLDocument::SwapNodes(book.Tags[a].Node, book.Tags[b].Node);
    std::swap(book.Tags[a], book.Tags[b]);
}

// One place at a time: each step exchanges two neighbours, so whatever lies
// between them in the document (a comment) stays where it was.
void ShiftChapter(TBook& book, int index, int delta) {
    // Moving 2 by 3 swaps 2 with 3, 3 with 4 and 4 with 5. The target is not checked here;
    // MoveChapter does that.
    const int step = delta < 0 ? -1 : 1;
    for (int at = index; at != index + delta; at += step) SwapChapters(book, at, at + step);
}

class MoveEdit : public BookEdit {
public:
    MoveEdit(int index, int delta) : index_(index), delta_(delta) {}
    // Starts from where the chapter landed: a move of 2 by 3 is undone as a move of 5 by -3.
    void Undo(TBook& book) override { ShiftChapter(book, index_ + delta_, -delta_); }
    void Redo(TBook& book) override { ShiftChapter(book, index_, delta_); }
    int SelectAfterUndo() const override { return index_; }
    int SelectAfterRedo() const override { return index_ + delta_; }

private:
    int index_;
    int delta_;
};

// What rename and the editor's Apply change in one chapter, in the table
// and (as UTF-8, so that no character is lost) in its element.
struct ChapterState {
    int Index = 0;
    // The document's side, in UTF-8; the next line holds the table's side, in Windows-1251. Both
    // are kept because the table's form can lack characters the document has.
    std::string IdAttribute, NextAttribute, SplashAttribute, TypeAttribute, DocumentText;
    std::string Id, Next, Splash, Text;
    bool IsQuestion = false;

    // Index is left out: this compares two states of the same chapter, to tell whether an Apply
    // changed anything.
    bool SameAs(const ChapterState& other) const {
        return IdAttribute == other.IdAttribute && NextAttribute == other.NextAttribute &&
               SplashAttribute == other.SplashAttribute && TypeAttribute == other.TypeAttribute &&
               DocumentText == other.DocumentText && Id == other.Id && Next == other.Next &&
               Splash == other.Splash && Text == other.Text && IsQuestion == other.IsQuestion;
    }
};

ChapterState StateOf(TBook& book, int index) {
    const TMyTag& tag = book.Tags[index];
    TXMLDocument& document = book.XMLDocument1;
    auto attribute = [&](const char* name) {
        return TXMLDocument::GetAttributeUtf8(tag.Node, name).value_or("");
    };
    // The values follow the order of the fields in ChapterState. Nearly all are strings, so two in
    // the wrong order would still compile.
    return {index,
            attribute("id"),
            attribute("next"),
            attribute("splash"),
            attribute("type"),
            document.GetTextUtf8(tag.Node),
            tag.Id,
            tag.Next,
            tag.Splash,
            tag.Text,
            tag.IsQuestion};
}

void Restore(TBook& book, const ChapterState& state) {
    // The Node is taken from the entry now at this index, not from the snapshot, so this still
    // works after the chapter was removed and put back with a new element.
    TMyTag& tag = book.Tags[state.Index];
    TXMLDocument& document = book.XMLDocument1;
    document.SetAttributeUtf8(tag.Node, "id", state.IdAttribute);
    document.SetAttributeUtf8(tag.Node, "next", state.NextAttribute);
    document.SetAttributeUtf8(tag.Node, "splash", state.SplashAttribute);
    document.SetAttributeUtf8(tag.Node, "type", state.TypeAttribute);
    document.SetTextUtf8(tag.Node, state.DocumentText);
    tag.Id = state.Id;
    tag.Next = state.Next;
    tag.Splash = state.Splash;
    tag.Text = state.Text;
    tag.IsQuestion = state.IsQuestion;
}

// Holds whole snapshots of the changed chapters from before and after. Undo and redo write one set
// back, so neither depends on how the change was worked out.
class FieldsEdit : public BookEdit {
public:
    FieldsEdit(int select, std::vector<ChapterState> before, std::vector<ChapterState> after)
        : select_(select), before_(std::move(before)), after_(std::move(after)) {}
    void Undo(TBook& book) override {
        for (const ChapterState& state : before_) Restore(book, state);
    }
    void Redo(TBook& book) override {
        for (const ChapterState& state : after_) Restore(book, state);
    }
    int SelectAfterUndo() const override { return select_; }
    int SelectAfterRedo() const override { return select_; }

private:
    int select_;
    std::vector<ChapterState> before_, after_;
};

// A refusal has index 0, the reason and no edit.
ChapterOpResult Refused(std::string why) { return {0, std::move(why), nullptr}; }

bool LinksTo(const TMyTag& tag, const std::string& id) {
    if (tag.Next == id) return true;
    // Choice links count only in question chapters; in a text chapter "[[" is no link. The target
    // is brought to its stored form before it is compared with the table id.
    if (!tag.IsQuestion) return false;
    for (const ChoiceLink& link : ScanChoiceLinks(tag.Text).Links)
        if (StoredId(link.Target) == id) return true;
    return false;
}

// Puts a new element (unlinked) after Tags[afterIndex]'s, or at the end of
// the book, with its table entry; the edit that takes it out again.
ChapterOpResult Insert(TBook& book, int afterIndex, XmlNode node, TMyTag tag) {
    TXMLDocument& document = book.XMLDocument1;
    if (afterIndex > 0)
        TXMLDocument::InsertAfter(book.Tags[afterIndex].Node, node);
    else
        TXMLDocument::InsertChild(document.DocumentElement(), INT_MAX, node);
    // After chapter 3 the new index is 4; with afterIndex 0 in a book of 7 it is 8.
    const int index = afterIndex > 0 ? afterIndex + 1 : book.TagCount + 1;
    tag.Node = node;
    InsertTag(book, index, tag);
    // Built after the element is linked in, because its child position exists only then.
    auto edit = std::make_unique<PresenceEdit>(true, index, TXMLDocument::ChildPosition(node),
                                               document.NodeMarkup(node), tag);
    return {index, "", std::move(edit)};
}

// A new element takes the name the book's first chapter has; only an empty book falls back to
// "chapter".
std::string ChapterElementName(const TBook& book) {
    return book.TagCount > 0 ? TXMLDocument::LocalName(book.Tags[1].Node) : "chapter";
}

}  // namespace

// An empty result means the id may be used. exceptIndex lets a chapter being renamed pass over
// itself; 0 excludes none, as chapters start at 1.
std::string IdRefusal(const TBook& book, const std::string& tableId, int exceptIndex,
                      const std::vector<std::string>& templateEntries) {
    for (int i = 1; i <= book.TagCount; ++i)
        if (i != exceptIndex && book.Tags[i].Id == tableId)
            return "A chapter with this id exists already (id='" + tableId + "')";
    if (std::optional<Refusal> refusal =
            ChapterIdRefusal(book, tableId, exceptIndex, templateEntries))
        return refusal->Text;
    return {};
}

ChapterOpResult AddChapter(TBook& book, int afterIndex, const std::string& id, bool isQuestion,
                           const std::vector<std::string>& templateEntries) {
    if (afterIndex != 0 && !InRange(book, afterIndex)) return Refused(OutOfRange(afterIndex));
    if (book.TagCount >= MaxTags) return Refused(kTooManyChapters);
    const std::string tableId = TypedId(id);
    if (std::string why = IdRefusal(book, tableId, 0, templateEntries); !why.empty())
        return Refused(why);

    TXMLDocument& document = book.XMLDocument1;
    XmlNode node = document.CreateElement(ChapterElementName(book));
    // The document gets the written form of the id, while the table keeps the form TypedId gives.
    document.SetAttribute(node, "id", WrittenId(tableId));
    document.SetAttribute(node, "type", isQuestion ? "Question" : "None");
    document.SetAttribute(node, "splash", "");
    document.SetAttribute(node, "next", EndMarker);

    // The entry is filled in by hand and must match what loading this element would give, or the
    // book would differ after a save and reload.
    TMyTag tag;
    tag.Id = tableId;
    tag.IsQuestion = isQuestion;
    tag.Splash = "/";  // the loaded form of no picture
    // Loading gives only a text chapter's end marker its fixed form.
    tag.Next = isQuestion ? std::string("/") + EndMarker : EndMarker;
    return Insert(book, afterIndex, node, std::move(tag));
}

ChapterOpResult DuplicateChapter(TBook& book, int index, const std::string& id,
                                 const std::vector<std::string>& templateEntries) {
    if (!InRange(book, index)) return Refused(OutOfRange(index));
    if (book.TagCount >= MaxTags) return Refused(kTooManyChapters);
    const std::string tableId = TypedId(id);
    if (std::string why = IdRefusal(book, tableId, 0, templateEntries); !why.empty())
        return Refused(why);

    TXMLDocument& document = book.XMLDocument1;
    // The copy keeps its next and its choice targets, so a copy of a chapter that led to itself
    // leads to the original.
    XmlNode node = document.CopyNode(book.Tags[index].Node);
    document.SetAttribute(node, "id", WrittenId(tableId));
    // This still carries the original's Node; Insert replaces it with the new element's.
    TMyTag tag = book.Tags[index];
    tag.Id = tableId;
    return Insert(book, index, node, std::move(tag));
}

std::string CopyIdFor(const TBook& book, int index) {
    if (!InRange(book, index)) return {};
    const std::string base = book.Tags[index].Id + "_copy";
    std::string id = base;
    // For "cave" it tries "cave_copy", "cave_copy2", "cave_copy3" and so on. The limit ends the
    // search when ids are refused for something other than being taken, so the result can still be
    // refused; DuplicateChapter checks it again.
    for (int n = 2; !IdRefusal(book, id).empty() && n < MaxTags + 2; ++n)
        id = base + std::to_string(n);
    return id;
}

ChapterOpResult RemoveChapter(TBook& book, int index) {
    if (!InRange(book, index)) return Refused(OutOfRange(index));
    const TXMLDocument& document = book.XMLDocument1;
    XmlNode node = book.Tags[index].Node;
    // Position and markup must be read while the element is still in the document. Links to the
    // chapter are left as they are; ReferencesTo lists them.
    auto edit = std::make_unique<PresenceEdit>(false, index, TXMLDocument::ChildPosition(node),
                                               document.NodeMarkup(node), book.Tags[index]);
    TXMLDocument::RemoveNode(EraseTag(book, index).Node);
    // Selects the chapter that moved into the gap, or the new last one: removing 5 of 5 gives 4,
    // and removing the only chapter gives 0.
    return {std::min(index, book.TagCount), "", std::move(edit)};
}

ChapterOpResult ApplyChapterEdit(TBook& book, int index, const ChapterFields& fields) {
    // As ApplyChapter does: an editor left open over another book is a fault.
    if (!InRange(book, index))
        throw std::out_of_range("The chapter being edited is no longer in the loaded project");
    ChapterState before = StateOf(book, index);
    try {
        ApplyChapter(book, index, fields);
    } catch (...) {
        Restore(book, before);  // half an Apply is no state the author chose
        throw;
    }
    // Read back from the book and not from the fields, so redo writes exactly what ApplyChapter
    // stored.
    ChapterState after = StateOf(book, index);
    // Without a change there is no edit, so no undo step that does nothing.
    if (after.SameAs(before)) return {index, "", nullptr};
    std::vector<ChapterState> befores{std::move(before)}, afters{std::move(after)};
    return {index, "", std::make_unique<FieldsEdit>(index, std::move(befores), std::move(afters))};
}

// The fields are in the book only while it is written to memory. They are taken back on success
// and on failure, so the caller's book ends as it began.
std::string SavedWithFieldsApplied(TBook& book, int index, const ChapterFields& fields) {
    ChapterOpResult applied = ApplyChapterEdit(book, index, fields);
    if (!applied.Edit) return book.XMLDocument1.SaveToMemory();
    std::string bytes;
    try {
        bytes = book.XMLDocument1.SaveToMemory();
    } catch (...) {
        applied.Edit->Undo(book);
        throw;
    }
    applied.Edit->Undo(book);
    return bytes;
}

// The result is in book order and leaves out the chapter's links to itself; an index outside the
// book gives an empty list.
std::vector<int> ReferencesTo(const TBook& book, int index) {
    std::vector<int> from;
    if (!InRange(book, index)) return from;
    const std::string& id = book.Tags[index].Id;
    for (int i = 1; i <= book.TagCount; ++i)
        if (i != index && LinksTo(book.Tags[i], id)) from.push_back(i);
    return from;
}

ChapterOpResult MoveChapter(TBook& book, int index, int delta) {
    if (!InRange(book, index)) return Refused(OutOfRange(index));
    if (delta == 0) return Refused("The chapter is there already!");
    // Checked before anything moves: in a book of 5, moving 2 by 4 would end at 6 and is refused.
    if (!InRange(book, index + delta))
        return Refused(delta < 0 ? "The chapter is the first one already!"
                                 : "The chapter is the last one already!");
    ShiftChapter(book, index, delta);
    return {index + delta, "", std::make_unique<MoveEdit>(index, delta)};
}

ChapterOpResult RenameChapter(TBook& book, int index, const std::string& newId,
                              const std::vector<std::string>& templateEntries) {
    if (!InRange(book, index)) return Refused(OutOfRange(index));
    const std::string oldId = book.Tags[index].Id;
    const std::string tableId = TypedId(newId);
    if (tableId == oldId) return Refused("The chapter has this id already (id='" + oldId + "')");
    if (std::string why = IdRefusal(book, tableId, index, templateEntries); !why.empty())
        return Refused(why);

    const std::string written = WrittenId(tableId);
    auto renameCp1251 = [&](std::string_view target) -> std::optional<std::string> {
        // nullopt marks a target that is not the renamed chapter.
        if (StoredId(target) != oldId) return std::nullopt;
        return InStyleOf(std::string(target), written);
    };
    auto renameUtf8 = [&](std::string_view target) -> std::optional<std::string> {
        // The comparison needs the Windows-1251 form, but only a matching target is replaced by
        // converted text, so the others keep their characters.
        std::optional<std::string> renamed = renameCp1251(Utf8ToCp1251(target));
        if (renamed) renamed = Cp1251ToUtf8(*renamed);
        return renamed;
    };

    std::vector<ChapterState> before, after;
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        const bool nextLinks = tag.Next == oldId;
        // A quick test that spares questions without choice links the snapshot below.
        const bool textLinks = tag.IsQuestion && tag.Text.find("[[") != std::string::npos;
        if (i != index && !nextLinks && !textLinks) continue;

        ChapterState state = StateOf(book, i);
        ChapterState changed = state;
        int links = 0;
        if (textLinks) {
            changed.Text = RewriteChoiceTargets(tag.Text, renameCp1251, &links);
            if (links > 0)
                changed.DocumentText = RewriteChoiceTargets(state.DocumentText, renameUtf8);
        }
        // A question whose choice links all lead elsewhere is dropped here, so the edit holds only
        // chapters that change.
        if (i != index && !nextLinks && links == 0) continue;
        if (i == index) {
            changed.IdAttribute = Cp1251ToUtf8(written);
            changed.Id = tableId;
        }
        if (nextLinks) {
            // The attribute keeps its own separator style while the table takes the table form:
            // next "road\fork" may become "road\bridge" beside "road/bridge" in the table.
            changed.NextAttribute =
                Cp1251ToUtf8(InStyleOf(Utf8ToCp1251(state.NextAttribute), written));
            changed.Next = tableId;
        }
        before.push_back(std::move(state));
        after.push_back(std::move(changed));
    }
    // Nothing is written until the loop has read the whole book, so a failure while the changes
    // are worked out leaves the book untouched.
    for (const ChapterState& state : after) Restore(book, state);
    return {index, "", std::make_unique<FieldsEdit>(index, std::move(before), std::move(after))};
}

}  // namespace xq
