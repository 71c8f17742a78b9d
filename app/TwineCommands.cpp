#include "app/TwineCommands.h"

#include "interop/TweeExport.h"
#include "platform/Files.h"
#include "publish/ExportForms.h"

namespace xq {
namespace {

// The last part of a path, after its last "/".
std::string::size_type NameStart(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the dot starting the extension of the last part; npos when
// there is none.  A leading dot (".notes") starts a name, not an extension.
std::string::size_type ExtensionDot(const std::string& path) {
    const std::string::size_type start = NameStart(path);
    const std::string::size_type dot = path.rfind('.');
    return dot == std::string::npos || dot <= start ? std::string::npos : dot;
}

}  // namespace

std::string ImportedDocumentName(const std::string& storyPath) { return storyPath + " (imported)"; }

std::string ImportedProjectFileName(const std::string& storyPath, const std::string& name) {
    const std::string::size_type start = NameStart(storyPath);
    // A name that would lead into another folder is not taken.
    if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..")
        return storyPath.substr(0, start) + name;
    const std::string::size_type dot = ExtensionDot(storyPath);
    return dot == std::string::npos ? storyPath : storyPath.substr(0, dot);
}

std::string TweeFileName(const std::string& chosen) {
    return ExtensionDot(chosen) == std::string::npos ? chosen + ".twee" : chosen;
}

std::string EpubFileName(const std::string& chosen) {
    return ExtensionDot(chosen) == std::string::npos ? chosen + ".epub" : chosen;
}

void ExportTweeFile(const TBook& book, const std::string& path) {
    CheckOutputFile(path, book.ProjectFilePath);
    RefuseReplacingABook(path);
    WriteFileAtomic(path, ExportTwee(book, StoryIfid(book)));
}

}  // namespace xq
