#include "packager/PackagingRun.h"

#include <cerrno>
#include <exception>
#include <unordered_set>

#include "model/ChapterIds.h"
#include "packager/Background.h"
#include "packager/Deflate.h"
#include "packager/Descriptors.h"
#include "packager/JarArchive.h"
#include "packager/PackageFolders.h"
#include "packager/PackagePaths.h"
#include "packager/PackagePlan.h"
#include "packager/PackageSwap.h"
#include "packager/PackageWriter.h"
#include "packager/PublishedSources.h"
#include "packager/RunTexts.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

#ifndef XQ_DATADIR
#define XQ_DATADIR "/usr/local/share/xml2quillet"
#endif

namespace xq {
namespace {

constexpr const char* kTemplateName = "quillet.jar";

// Ends a run that failed: the status bar no longer claims an earlier
// success, and the box carries the reason.
void Fail(IMainView& view, const std::string& text, const std::string& details) {
    view.SetStatusText(Cp1251ToUtf8(text));
    view.ShowMessage(MessageKind::Error, text, details);
}

// The plan's entries to deflate ahead: the files the run builds.  Copies
// are read while deflating goes on; the archive stores the pictures and
// deflates the music itself.
SharedDeflation DeflationOf(const PackagePlan& plan) {
    std::vector<std::optional<std::string_view>> inputs;
    inputs.reserve(plan.Entries.size());
    for (const PlanEntry& entry : plan.Entries) {
        if (entry.IsCopy())
            inputs.emplace_back();
        else
            inputs.emplace_back(entry.Bytes);
    }
    return SharedDeflation(std::move(inputs));
}

// Adds every entry to the archive and writes it, moving the progress bar
// per chapter.
void BuildArchive(const std::string& path, const PackagePlan& plan,
                  const std::vector<Deflated>& deflated, int chapters, IMainView& view) {
    JarArchive jar(path);
    view.SetProgressMax(chapters);
    int chapter = 0;
    for (size_t i = 0; i < plan.Entries.size(); ++i) {
        const PlanEntry& entry = plan.Entries[i];
        if (entry.LeftOut) continue;
        if (entry.IsCopy())
            jar.Add(entry.Name, entry.Bytes);
        else
            jar.Add(entry.Name, entry.Bytes, deflated[i]);
        if (entry.Kind == EntryKind::Chapter) view.SetProgressPosition(++chapter);
    }
    jar.Close();
}

// Marks the copies every publication leaves out; what was left out and
// why, "<file>: <reason>".
std::vector<std::string> LeaveOut(PackagePlan& plan, const std::vector<LeftOutSource>& sources) {
    std::vector<std::string> told;
    if (sources.empty()) return told;
    std::unordered_set<std::string> paths;
    for (const LeftOutSource& source : sources) paths.insert(source.Path);
    for (PlanEntry& entry : plan.Entries)
        if (entry.IsCopy() && paths.count(entry.SourceFile)) entry.LeftOut = true;
    for (const LeftOutSource& source : sources)
        told.push_back(source.Path + ": " + Cp1251ToUtf8(source.Message));
    return told;
}

// The package's own files beside the book's: the archive while it is
// built, then the .jar it becomes, and the descriptor.
struct OwnFiles {
    std::string Archive, Jar, Jad;
};

// What the new package writes, and the folders it needs, for carrying
// the rest of the old package over.
void WhatTheRunWrites(const PackagePlan& plan, const std::vector<bool>& toWrite,
                      const OwnFiles& own, std::unordered_set<std::string>& written,
                      std::unordered_set<std::string>& folders) {
    for (size_t i = 0; i < plan.Entries.size(); ++i)
        if (toWrite[i]) written.insert(WithoutDotSegments(plan.Entries[i].Name));
    written.insert({own.Archive, own.Jar, own.Jad});
    for (const std::string& folder : FoldersOf(plan)) folders.insert(WithoutDotSegments(folder));
}

// Deflating and writing the files are the long parts: a second thread
// starts deflating at once and writes files once the folders are there;
// this one reads the pictures and music, prepares the staging folder and
// the archive, then writes and deflates beside it.  Returns what was left
// out.
std::vector<std::string> WriteFilesAndDeflate(const TBook& book, const std::string& folder,
                                              const StagedPackage& staged, PackagePlan& plan,
                                              const std::string& templatePath, const OwnFiles& own,
                                              SharedDeflation& deflation, bool takeOutside,
                                              IMainView& view) {
    SharedWrites writes(staged.Staging, plan, staged.HasPrevious ? staged.Folder : std::string());
    Background helper([&] {
        deflation.Work();
        writes.Work();
    });
    std::vector<std::string> leftOut = LeaveOut(plan, LeftOutSources(book, takeOutside));
    try {
        for (std::string& reason : ReadSources(plan)) leftOut.push_back(std::move(reason));
        // Checked where the files will be once the package is swapped in.
        // A link standing as the package folder is replaced, so what it leads
        // to is no concern of the run.
        std::vector<bool> toWrite = EntriesToWrite(staged.HasPrevious ? folder : staged.Staging,
                                                   plan, book, {own.Archive, own.Jar, own.Jad});
        CreatePackageFolders(staged.Staging, plan, view);
        std::unordered_set<std::string> written, folders;
        WhatTheRunWrites(plan, toWrite, own, written, folders);
        if (staged.HasPrevious) RemoveLeftovers(staged.Folder, own.Archive);
        CarryOver(staged, written, folders);
        WritePackageFile(staged.Staging + "/" + own.Archive, ReadWholeFile(templatePath));
        writes.Start(std::move(toWrite));
    } catch (...) {
        writes.Cancel();
        throw;
    }
    view.SetStatusText(kRunningPkzip);
    writes.Work();
    deflation.Work();
    helper.Join();
    return leftOut;
}

bool Run(const TBook& book, IMainView& view, const PackagingOptions& options) {
    std::string templateFolder;
    const std::optional<std::string> templatePath = FindTemplate(options, &templateFolder);
    if (!templatePath) {
        Fail(view,
             std::string("Can't find ") + kTemplateName + " in folder '" +
                 Utf8ToCp1251(templateFolder) + "'!",
             templateFolder + "/" + kTemplateName + ": " + SystemReason(ENOENT));
        return false;
    }

    // Everything is decided before the first file is written.
    PackagePlan plan = BuildPackagePlan(book);
    const std::vector<Refusal> refusals =
        FindRefusals(book, plan, ArchiveEntryNames(*templatePath));
    if (!refusals.empty()) {
        Fail(view, refusals.front().Text, refusals.front().Details);
        return false;
    }
    if (const std::optional<OutsideFolder> outside = PackageFolderOutsideBook(book);
        outside && !options.WriteOutsideBook) {
        Fail(view, Utf8ToCp1251(outside->Reason + "!"), outside->Reason);
        return false;
    }
    if (const std::optional<std::string> holder = PackageFolderHoldingBook(book)) {
        const std::string reason = "The package folder " + *holder + " holds the book itself";
        Fail(view, Utf8ToCp1251(reason + "!"), reason);
        return false;
    }
    if (const std::optional<SourceFolderClash> clash = PackageFolderMeetsSources(book)) {
        const std::string reason = "The package folder " + clash->Folder + " " + clash->What;
        Fail(view, Utf8ToCp1251(reason + "!"), reason);
        return false;
    }
    const std::string folder = PackageFolderPath(book);
    const std::string name = Cp1251ToUtf8(book.ProjectName);
    const OwnFiles own{name + ".zip", name + ".jar", name + ".jad"};
    SharedDeflation deflation = DeflationOf(plan);
    const StagedPackage staged = PrepareStaging(folder);
    std::vector<std::string> leftOut;
    try {
        leftOut = WriteFilesAndDeflate(book, folder, staged, plan, *templatePath, own, deflation,
                                       options.WriteOutsideBook, view);
        const std::string archive = staged.Staging + "/" + own.Archive;
        BuildArchive(archive, plan, deflation.Results(), book.TagCount, view);
        CheckArchive(archive);
        const uint64_t archiveSize = FileSize(archive);
        MoveFileReplacing(archive, staged.Staging + "/" + own.Jar);
        WritePackageFile(staged.Staging + "/" + own.Jad, JadText(book.ProjectName, archiveSize));
        // The package is in place before the run says it is complete.
        SwapIn(staged);
    } catch (...) {
        // A failed run leaves the previous package as it was, and no half of a new one.
        try {
            RemoveTree(staged.Staging);
        } catch (const FileError&) {
            // The next run clears it; the first failure is the one to tell.
        }
        throw;
    }

    view.ShowWarnings(leftOut);
    view.ShowMessage(MessageKind::Information, kProjectCompleted);
    view.SetStatusText(std::string(kAllCompleted) + ": " + folder);
    return true;
}

}  // namespace

std::vector<std::string> TemplateEntryNames(const PackagingOptions& options) {
    const std::optional<std::string> path = FindTemplate(options);
    if (!path) return {};
    try {
        return ArchiveEntryNames(*path);
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<std::string> FindTemplate(const PackagingOptions& options, std::string* looked) {
    std::vector<std::string> folders;
    if (options.TemplateFolder) {
        folders = {*options.TemplateFolder};
    } else {
        // Beside the tool first, then relative to it, so that an installed
        // tree can be moved.
        const std::string exeDir = GetExeDir();
        folders = {exeDir, exeDir + "/../share/xml2quillet", XQ_DATADIR};
    }
    if (looked) *looked = folders.front();
    for (const std::string& folder : folders)
        if (FileExists(folder + "/" + kTemplateName)) return folder + "/" + kTemplateName;
    return std::nullopt;
}

void RunPackaging(const TBook& book, IMainView& view) {
    RunPackaging(book, view, PackagingOptions{});
}

bool RunPackaging(const TBook& book, IMainView& view, const PackagingOptions& options) {
    view.SetProgressPosition(0);
    if (book.ErrorFlag || book.TagCount == 0) return false;
    // A book opened with its broken links to mend them: a phone would stop
    // at the first one, so no package until they lead somewhere.
    if (const std::vector<int> broken = BrokenNextLinks(book); !broken.empty()) {
        for (int i : broken) view.ShowMessage(MessageKind::Error, UnknownLinkMessage(book.Tags[i]));
        return false;
    }
    try {
        return Run(book, view, options);
    } catch (const FileError& e) {
        Fail(view, kAccessError, e.Details());
    } catch (const std::exception& e) {
        Fail(view, kAccessError, Cp1251ToUtf8(e.what()));
    }
    return false;
}

}  // namespace xq
