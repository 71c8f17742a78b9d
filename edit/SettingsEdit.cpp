/*
 * Applies the book's settings both in memory and to the attributes of the document's project
 * element, as one undoable change. The element's state is taken before the change, the wanted
 * state is worked out from it, and one routine puts either state into the document, for the first
 * application, undo, redo and rollback alike. The two sides differ in encoding: Windows-1251 in
 * memory, UTF-8 in the document.
 */
#include "edit/SettingsEdit.h"

#include <iterator>
#include <optional>
#include <utility>

#include "model/ProjectRules.h"
#include "platform/Encoding.h"
#include "project/Settings.h"

namespace xq {
namespace {

// Ties an attribute name to a settings field by member pointer, so that comparing and writing can
// loop over one table.
struct SettingAttribute {
    const char* Name;
    std::string ProjectSettings::*Field;
};

// ElementState::Values is indexed in step with this table and takes its size from it.
constexpr SettingAttribute kAttributes[] = {
    {"name", &ProjectSettings::Name},
    {"dir", &ProjectSettings::Dir},
    {"splashdir", &ProjectSettings::SplashDir},
    {"bgmusic", &ProjectSettings::BgMusic},
    {"author", &ProjectSettings::Author},
};

// The author is optional: a book that names none has no attribute for it.
bool IsOptional(const SettingAttribute& attribute) {
    return attribute.Field == &ProjectSettings::Author;
}

void SetInMemory(TBook& book, const ProjectSettings& settings) {
    book.ProjectName = settings.Name;
    book.ProjectDir = settings.Dir;
    book.SplashDir = settings.SplashDir;
    book.BgMusic = settings.BgMusic;
    book.Author = settings.Author;
}

XmlNode ProjectElement(const TBook& book) { return SettingsElement(book.XMLDocument1); }

// The project element's setting attributes as the document holds them (UTF-8);
// nullopt for one it lacks.
struct ElementState {
    bool Exists = false;
    std::optional<std::string> Values[std::size(kAttributes)];
};

ElementState StateOf(const TBook& book) {
    ElementState state;
    XmlNode element = ProjectElement(book);
    state.Exists = element != nullptr;
    if (!element) return state;
    for (size_t i = 0; i < std::size(kAttributes); ++i)
        state.Values[i] = TXMLDocument::GetAttributeUtf8(element, kAttributes[i].Name);
    return state;
}

void Restore(TBook& book, const ElementState& state) {
    TXMLDocument& document = book.XMLDocument1;
    XmlNode element = ProjectElement(book);
    if (!state.Exists) {
        // The state to return to had no element, so the whole element goes and not just its
        // attributes.
        if (element) TXMLDocument::RemoveNode(element);
        return;
    }
    if (!element) {
        element = document.CreateElement("project");
        // Reached when settings are first applied to a book without the element, and again on
        // redo, since undo removed it; the loop below then fills in the attributes.
        TXMLDocument::InsertChild(document.DocumentElement(), 0, element);
    }
    for (size_t i = 0; i < std::size(kAttributes); ++i) {
        if (state.Values[i])
            document.SetAttributeUtf8(element, kAttributes[i].Name, *state.Values[i]);
        else
            TXMLDocument::RemoveAttribute(element, kAttributes[i].Name);
    }
}

class SettingsEdit : public BookEdit {
public:
    SettingsEdit(ProjectSettings before, ElementState elementBefore, ProjectSettings after,
                 ElementState elementAfter)
        : before_(std::move(before)),
          after_(std::move(after)),
          elementBefore_(std::move(elementBefore)),
          elementAfter_(std::move(elementAfter)) {}
    void Undo(TBook& book) override {
        Restore(book, elementBefore_);
        SetInMemory(book, before_);
    }
    void Redo(TBook& book) override {
        Restore(book, elementAfter_);
        SetInMemory(book, after_);
    }
    int SelectAfterUndo() const override { return 0; }
    int SelectAfterRedo() const override { return 0; }

private:
    ProjectSettings before_, after_;
    ElementState elementBefore_, elementAfter_;
};

}  // namespace

std::unique_ptr<BookEdit> ApplySettings(TBook& book, const ProjectSettings& settings) {
    // Taken before memory is overwritten: the comparisons, the rollback and the undo need the old
    // values.
    const ProjectSettings before = SettingsOf(book);
    SetInMemory(book, settings);
    if (!book.XMLDocument1.HasDocument()) return nullptr;

    const ElementState elementBefore = StateOf(book);
    // Starts as a copy, so that a skipped attribute stays as it was, a missing one included: when
    // just the dir setting changes, Values[1] alone is replaced.
    ElementState elementAfter = elementBefore;
    elementAfter.Exists = true;
    for (size_t i = 0; i < std::size(kAttributes); ++i) {
        const std::string& value = settings.*kAttributes[i].Field;
        // An unchanged setting keeps what the document holds, characters
        // without a Windows-1251 form included; a new element gets all four,
        // and the author when there is one.
        if (elementBefore.Exists && value == before.*kAttributes[i].Field) continue;
        if (!elementBefore.Exists && value.empty() && IsOptional(kAttributes[i])) continue;
        elementAfter.Values[i] = Cp1251ToUtf8(value);
    }
    bool changed = !elementBefore.Exists;
    for (size_t i = 0; i < std::size(kAttributes); ++i)
        changed = changed || elementAfter.Values[i] != elementBefore.Values[i];
    if (!changed) return nullptr;
    // Attributes are written one after another and a write may fail halfway; the element and
    // memory then both go back, and the caller gets the exception with no edit to record.
    try {
        Restore(book, elementAfter);
    } catch (...) {
        Restore(book, elementBefore);
        SetInMemory(book, before);
        throw;
    }
    return std::make_unique<SettingsEdit>(before, elementBefore, settings, elementAfter);
}

}  // namespace xq
