#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/Book.h"
#include "model/View.h"

namespace xq {

// Messages of loading and of the link check.
inline constexpr const char* kCantFindFile = "Can't find file!";
inline constexpr const char* kDuplicateId = "Found tag, that id duplicates other tag id!!!";
inline constexpr const char* kWrongTags = "Wrong tags!";
inline constexpr const char* kAllIsOk = "All is ok!";
inline constexpr const char* kTooManyChapters = "Too many chapters: a book holds at most 10000!";

// s without one leading line break (CR LF or LF).
std::string StripLeadingNewline(std::string_view s);
// s with every "\" replaced by "/".
std::string BackslashToSlash(std::string_view s);

// Empties the chapter table and the list together.
void EmptyTable(TBook& book, IMainView& view);

// A line of the chapter list: "id # T # picture", T the first letter of
// the type attribute in upper case.
std::string ChapterListLine(const std::string& id, const std::string& typeText,
                            const std::string& splash);
// The line of Tags[index] as loading would build it from its element now.
std::string ChapterListLine(const TBook& book, int index);

// Checks that every text chapter leads to a chapter of the table or to the
// end marker; the end marker takes its fixed form "$$$END$$$".
void CheckLinks(TBook& book, IMainView& view);

// How a load ended, for the window and the command line to read; the
// boxes and ErrorFlag follow from it.
enum class LoadOutcome {
    Loaded,           // "All is ok!"
    Cancelled,        // File, Open was cancelled: an empty table
    NoFile,           // "Can't find file!"
    WrongTags,        // the file is no project file, or a chapter is malformed
    DuplicateId,      // "Found tag, that id duplicates other tag id!!!"
    TooManyChapters,  // more chapters than the table holds
    BrokenLinks,      // the book is whole but for links to chapters it lacks
};

struct LoadMessage {
    MessageKind Kind;
    std::string Text;
    std::string Details;
};

struct LoadResult {
    LoadOutcome Outcome = LoadOutcome::Loaded;
    // The line of the chapter the load failed at; 0 when not known.
    long Line = 0;
    // Every box of the load, in the order shown.
    std::vector<LoadMessage> Messages;
};

// Makes a project file the current project.  The outcome is in the result,
// book.ErrorFlag, the table and the list; the view gets the messages.
class ProjectLoader {
public:
    ProjectLoader(TBook& book, IMainView& view) : book_(book), view_(view) {}

    // Keeps a book whose only fault is links to chapters it lacks, without
    // a box, so that the author can mend them: ErrorFlag stays 0 and the
    // outcome says BrokenLinks.
    void KeepBrokenLinks() { keepBrokenLinks_ = true; }

    // The whole procedure on a path (used after New writes its file).
    LoadResult LoadProject(const std::string& path);
    // The same on the bytes of a project file; name stands for the file.
    LoadResult LoadProjectFromBytes(std::string_view bytes, const std::string& name);

    // Bytes to load in place of a chosen file, under its name (a recovery
    // copy of it); nullopt loads the file itself.
    using Replacement = std::function<std::optional<std::string>(const std::string& path)>;

    // File, Open: the list is emptied before the file is asked for;
    // chooseFile returns nullopt when the user cancels.
    LoadResult Open(const std::function<std::optional<std::string>()>& chooseFile,
                    const Replacement& replacement = {});

    // Appends one chapter; id, splash and next come already in their
    // loaded form.  Public for the tests.
    void AddTag(const std::string& id, const std::string& typeText, const std::string& splash,
                const std::string& text, const std::string& next, XmlNode node);

private:
    void Begin();
    void LoadFrom(const std::string& path);
    void LoadBytes(std::string_view bytes, const std::string& name);
    // Parses with parse (given the chapter count to pass on), walks the
    // document and shows how it went.
    void LoadDocument(const std::function<void(const TopElementCheck&)>& parse);
    void Walk();
    void ReadSettings(XmlNode project);
    void ReadChapter(XmlNode chapter);
    void CheckLinks();
    LoadResult Close();
    // Shows a box and keeps it in the result.
    void Say(MessageKind kind, const std::string& text, const std::string& details = {});
    // The first failure decides the outcome.
    void Failed(LoadOutcome outcome, long line = 0);
    // "<file>: <reason>", the details of a box.
    std::string Reason(const std::string& reason) const;

    TBook& book_;
    IMainView& view_;
    std::string file_;  // the file being loaded, as the reasons name it
    bool keepBrokenLinks_ = false;
    LoadResult result_;
    // Ids already in the table, so a duplicate costs no scan of the table.
    std::unordered_set<std::string> ids_;
};

// LoadProject for callers that need no loader of their own.
LoadResult LoadProject(TBook& book, IMainView& view, const std::string& path);
LoadResult LoadProjectFromBytes(TBook& book, IMainView& view, std::string_view bytes,
                                const std::string& name);

}  // namespace xq
