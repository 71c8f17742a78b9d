#include "project/Saving.h"

#include "platform/Files.h"

namespace xq {
namespace {

constexpr const char* kSavedEncoding = "windows-1251";

bool WriteDocument(TBook& book, IMainView& view) {
    if (!book.XMLDocument1.HasDocument()) {
        view.ShowMessage(MessageKind::Error, kNothingToSave);
        return false;
    }
    // Through the file layer itself, so a failure keeps its file and reason.
    WriteFileAtomic(book.ProjectFilePath, book.XMLDocument1.SaveToMemory());
    return true;
}

}  // namespace

std::string PathForChoice(const SaveChoice& choice) {
    return choice.FilterIndex == 1 ? choice.FileName + ".xml" : choice.FileName;
}

bool SaveProject(TBook& book, IMainView& view, const ChooseSaveFile& chooseFile) {
    book.XMLDocument1.SetEncoding(kSavedEncoding);
    if (book.ProjectFilePath.empty()) return SaveProjectAs(book, view, chooseFile);
    return WriteDocument(book, view);
}

bool SaveProjectAs(TBook& book, IMainView& view, const ChooseSaveFile& chooseFile) {
    std::optional<SaveChoice> choice = chooseFile();
    if (!choice) return false;
    book.ProjectFilePath = PathForChoice(*choice);
    book.XMLDocument1.SetEncoding(kSavedEncoding);
    return WriteDocument(book, view);
}

}  // namespace xq
