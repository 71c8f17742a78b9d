#include "packager/PackagingRun.h"

#include <exception>
#include <unordered_set>

#include "packager/BookFiles.h"
#include "packager/Descriptors.h"
#include "packager/JarArchive.h"
#include "packager/PackageFolders.h"
#include "packager/PackagePaths.h"
#include "packager/RunTexts.h"
#include "platform/Files.h"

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
            return "Chapter picture leads outside the picture folder!(id='" + tag.Id +
                   "',splash='" + tag.Splash + "')";
    }
    return std::nullopt;
}

// A file of the package with the bytes this run wrote into it.
struct WrittenFile {
    std::string inner;
    std::string bytes;
};

// Copies a picture or the music into the package; the bytes read, or
// nothing when the copy failed.
std::optional<std::string> CopyIntoPackage(const std::string& from, const std::string& to) {
    try {
        std::string bytes = ReadWholeFile(from);
        WritePackageFile(to, bytes);
        return bytes;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// Copies the music as "bg.mid" when ".mid" occurs in BgMusic (letter case
// counts), else as "bg.wav".  Only this run's music goes into the archive,
// never a file of the other name left by an earlier run; a book whose
// music cannot be read is still a book.
std::optional<WrittenFile> CopyMusic(const TBook& book) {
    const std::string source = MusicSource(book);
    if (source.empty()) return std::nullopt;
    const std::string name = book.BgMusic.find(".mid") != std::string::npos ? "bg.mid" : "bg.wav";
    auto bytes = CopyIntoPackage(source, PackagePath(book, name));
    if (!bytes) return std::nullopt;
    return WrittenFile{name, std::move(*bytes)};
}

// Adds a file this run has written, from the bytes it wrote, under its
// path inside the package.
void AddWritten(JarArchive& jar, const std::string& inner, std::string bytes) {
    jar.AddBytes(ArchiveEntryName(inner), std::move(bytes));
}

// Copies a chapter's picture into the package and adds it to the archive.
// When the picture cannot be copied, a copy that an earlier run left in
// the package still goes in, since the chapter names it.
void AddPicture(JarArchive& jar, const TBook& book, const std::string& splash) {
    const std::string copy = PackagePath(book, splash);
    if (auto bytes = CopyIntoPackage(PictureSource(book, splash), copy))
        AddWritten(jar, splash, std::move(*bytes));
    else if (FileExists(copy))
        jar.Add(ArchiveEntryName(splash), copy);
}

// Adds every chapter's file and picture to the archive, moving the
// progress bar per chapter.
void AddChapters(JarArchive& jar, const TBook& book, IMainView& view) {
    view.SetProgressMax(book.TagCount);
    // Chapters often share a picture: copy and add it once.
    std::unordered_set<std::string> picturesDone;
    for (int i = 1; i <= book.TagCount; ++i) {
        view.SetProgressPosition(i);
        const TMyTag& tag = book.Tags[i];
        AddWritten(jar, tag.Id, ChapterFileBytes(tag));
        if (ToWindowsPath(tag.Splash).empty()) continue;  // no picture
        if (picturesDone.insert(tag.Splash).second) AddPicture(jar, book, tag.Splash);
    }
}

}  // namespace

void RunPackaging(const TBook& book, IMainView& view) {
    RunPackaging(book, view, PackagingOptions{});
}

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
        std::optional<WrittenFile> music = CopyMusic(book);

        const std::string templateFolder = options.TemplateFolder.value_or(GetExeDir());
        const std::string templatePath = templateFolder + "/" + kTemplateName;
        if (!FileExists(templatePath)) {
            view.ShowMessage(MessageKind::Error, std::string("Can't find ") + kTemplateName +
                                                     " in folder '" + templateFolder + "'!");
            return false;
        }
        const std::string archivePath = PackagePath(book, book.ProjectName + ".zip");
        WritePackageFile(archivePath, ReadWholeFile(templatePath));
        JarArchive jar(archivePath);
        view.SetStatusText(kRunningPkzip);

        AddWritten(jar, "book.txt", IndexFileBytes(book));
        AddWritten(jar, "META-INF\\manifest.mf", ManifestText(book.ProjectName));
        if (music) AddWritten(jar, music->inner, std::move(music->bytes));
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
