#include "packager/PackagingRun.h"

#include <exception>
#include <unordered_set>

#include "packager/BookFiles.h"
#include "packager/Descriptors.h"
#include "packager/JarArchive.h"
#include "packager/PackageFolders.h"
#include "packager/PackagePaths.h"
#include "packager/RunTexts.h"
#include "platform/FileServices.h"

namespace xq {
namespace {

constexpr const char* kTemplateName = "quillet.jar";

// The first chapter whose Id or Splash would lead outside the package (or
// the picture folder), as the text of the box that stops the run.
std::optional<std::string> FindPathLeavingPackage(const TBook& book) {
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        if (LeadsOutside(tag.Id))
            return "Chapter path leads outside the project folder!(id='" + tag.Id + "')";
        if (LeadsOutside(tag.Splash))
            return "Chapter picture leads outside the picture folder!(id='" + tag.Id + "',splash='" +
                   tag.Splash + "')";
    }
    return std::nullopt;
}

// Copies the music as "bg.mid" when ".mid" occurs in BgMusic (letter case
// counts), else as "bg.wav".  Returns the name written, or empty when
// there was nothing to copy: only this run's music goes into the archive,
// never a file of the other name left by an earlier run.
std::string CopyMusic(const TBook& book) {
    const std::string source = MusicSource(book);
    if (source.empty()) return "";
    const std::string name = book.BgMusic.find(".mid") != std::string::npos ? "bg.mid" : "bg.wav";
    try {
        CopyFileInPlace(source, PackagePath(book, name));
    } catch (const FileError&) {
        return "";  // a book without its music is still a book
    }
    return name;
}

// Adds the package file `inner` under its path inside the package, when
// it exists; a chapter without a picture has no file to add.
void AddIfPresent(JarArchive& jar, const TBook& book, const std::string& inner) {
    std::string entry = ArchiveEntryName(inner);
    if (entry.empty()) return;
    std::string path = PackagePath(book, inner);
    if (FileExists(path)) jar.Add(entry, path);
}

// Adds a file this run has written, from the bytes it wrote.
void AddWritten(JarArchive& jar, const std::string& inner, std::string bytes) {
    jar.AddBytes(ArchiveEntryName(inner), std::move(bytes));
}

// Copies each chapter's picture into the package and adds the chapter's
// file and picture to the archive, moving the progress bar per chapter.
void AddChapters(JarArchive& jar, const TBook& book, IMainView& view) {
    view.SetProgressMax(book.TagCount);
    // Chapters often share a picture: copy and add it once.
    std::unordered_set<std::string> picturesDone;
    for (int i = 1; i <= book.TagCount; ++i) {
        view.SetProgressPosition(i);
        const TMyTag& tag = book.Tags[i];
        AddWritten(jar, tag.Id, ChapterFileBytes(tag));
        if (ToWindowsPath(tag.Splash).empty()) continue;  // no picture
        if (!picturesDone.insert(tag.Splash).second) continue;
        try {
            CopyFileInPlace(PictureSource(book, tag.Splash), PackagePath(book, tag.Splash));
        } catch (const FileError&) {
            // A missing picture leaves the chapter without it.
        }
        AddIfPresent(jar, book, tag.Splash);
    }
}

}  // namespace

void RunPackaging(const TBook& book, IMainView& view) { RunPackaging(book, view, PackagingOptions{}); }

bool RunPackaging(const TBook& book, IMainView& view, const PackagingOptions& options) {
    view.SetProgressPosition(0);
    if (book.ErrorFlag || book.TagCount == 0) return false;
    if (auto unsafe = FindPathLeavingPackage(book)) {
        view.ShowMessage(MessageKind::Error, *unsafe);
        return false;
    }
    try {
        CreatePackageFolders(book, view);
        WriteIndexFile(book);
        WriteChapterFiles(book);
        WriteManifest(book);
        const std::string music = CopyMusic(book);

        const std::string templateFolder = options.TemplateFolder.value_or(GetExeDir());
        const std::string templatePath = ToFullPath(templateFolder, templateFolder + "\\" + kTemplateName);
        if (!FileExists(templatePath)) {
            view.ShowMessage(MessageKind::Error, std::string("Can't find ") + kTemplateName +
                                                     " in folder '" + templateFolder + "'!");
            return false;
        }
        const std::string archivePath = PackagePath(book, book.ProjectName + ".zip");
        CopyFileInPlace(templatePath, archivePath);
        JarArchive jar(archivePath);
        view.SetStatusText(kRunningPkzip);

        AddWritten(jar, "book.txt", IndexFileBytes(book));
        AddWritten(jar, "META-INF\\manifest.mf", ManifestText(book.ProjectName));
        if (!music.empty()) AddIfPresent(jar, book, music);
        AddChapters(jar, book, view);
        jar.Close();
        WaitForArchive(archivePath);

        WriteJad(book, archivePath);
        // The package is in place before the run says it is complete.
        MoveFileReplacing(archivePath, PackagePath(book, book.ProjectName + ".jar"));
    } catch (const std::exception&) {
        view.ShowMessage(MessageKind::Error, kAccessError);
        return false;
    }
    view.ShowMessage(MessageKind::Information, kProjectCompleted);
    view.SetStatusText(kAllCompleted);
    return true;
}

}  // namespace xq
