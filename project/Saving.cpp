#include "project/Saving.h"

#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {
namespace {


// The file a save is about to replace becomes the backup.  Only a regular
// file is a version of the book; it stays where it is, so a failure of the
// write that follows loses nothing.
void KeepBackup(const std::string& path) {
    if (!FileExists(path)) return;
    WriteFileAtomic(BackupPath(path), ReadWholeFile(path), path);
}

bool WriteDocument(TBook& book, IMainView& view) {
    if (!book.XMLDocument1.HasDocument()) {
        view.ShowMessage(MessageKind::Error, kNothingToSave);
        return false;
    }
    const std::string bytes = book.XMLDocument1.SaveToMemory();
    // A linked book is saved where it really is, its backup beside it; a
    // book its owner made read-only is not replaced, though the folder
    // would allow it, nor is anything but a regular file.
    const std::string target = AuthorFileTarget(book.ProjectFilePath);
    KeepBackup(target);
    // Through the file layer itself, so a failure keeps its file and reason.
    WriteFileAtomic(target, bytes);
    return true;
}

bool EndsWithXml(const std::string& name) {
    return name.size() >= 4 && AsciiUpper(std::string_view(name).substr(name.size() - 4)) == ".XML";
}

}  // namespace

std::string PathForChoice(const SaveChoice& choice) {
    if (choice.FilterIndex != 1 || EndsWithXml(choice.FileName)) return choice.FileName;
    return choice.FileName + ".xml";
}

std::string BackupPath(std::string_view path) { return std::string(path) + ".bak"; }

std::string BookFileName(std::string_view projectFilePath) {
    if (projectFilePath.empty()) return "Untitled";
    const std::size_t slash = projectFilePath.find_last_of('/');
    return std::string(slash == std::string_view::npos ? projectFilePath
                                                       : projectFilePath.substr(slash + 1));
}

std::string ExportPathFor(std::string_view projectFilePath, const std::string& projectName,
                          std::string_view extension) {
    std::string name;
    std::string folder;
    if (projectFilePath.empty()) {
        name = projectName.empty() ? "book" : Cp1251ToUtf8(projectName);
        // A name is no path: separators in it would lead elsewhere.
        for (char& c : name)
            if (c == '/' || c == '\\') c = '_';
    } else {
        name = BookFileName(projectFilePath);
        const std::size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0) name.erase(dot);
        const std::size_t slash = projectFilePath.find_last_of('/');
        if (slash != std::string_view::npos) folder = projectFilePath.substr(0, slash + 1);
    }
    return folder + name + std::string(extension);
}

bool SaveProject(TBook& book, IMainView& view, const ChooseSaveFile& chooseFile) {
    book.XMLDocument1.SetEncoding(kSavedEncoding);
    if (book.ProjectFilePath.empty()) return SaveProjectAs(book, view, chooseFile);
    return WriteDocument(book, view);
}

bool SaveRefused(const TBook& book) {
    return book.XMLDocument1.HasDocument() && !book.ProjectFilePath.empty() &&
           WriteRefusal(book.ProjectFilePath) != 0;
}

bool SaveProjectAs(TBook& book, IMainView& view, const ChooseSaveFile& chooseFile) {
    std::optional<SaveChoice> choice = chooseFile();
    if (!choice) return false;
    book.ProjectFilePath = PathForChoice(*choice);
    book.XMLDocument1.SetEncoding(kSavedEncoding);
    return WriteDocument(book, view);
}

}  // namespace xq
