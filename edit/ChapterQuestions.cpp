/*
 * Builds the wording of three chapter prompts from the book or the id it is given and leaves the
 * book unchanged.
 */
#include "edit/ChapterQuestions.h"

#include <vector>

#include "edit/ChapterOps.h"

namespace xq {

std::string DeleteQuestion(const TBook& book, int index) {
    std::string question = "Delete chapter " + book.Tags[index].Id + "?";
    const std::vector<int> referers = ReferencesTo(book, index);
    if (referers.empty()) return question;
    question += "\n\nThese chapters lead to it and will lead nowhere:";
    for (std::size_t i = 0; i < referers.size() && i < kReferersNamed; ++i)
        question += "\n" + book.Tags[referers[i]].Id;
    // Twenty referers are all named and need no count; with 23, the first 20 are named and this
    // adds "... and 3 more".
    if (referers.size() > kReferersNamed)
        question += "\n... and " + std::to_string(referers.size() - kReferersNamed) + " more";
    return question;
}

std::string ApplyChangesQuestion(const std::string& id) {
    return "Apply the changes to chapter " + id + "?";
}

std::string NoSuchChapterMessage(const std::string& typed) {
    return "There is no chapter '" + typed + "' in the book!";
}

}  // namespace xq
