#include "check/BookCheck.h"

#include <unordered_map>

#include "check/LinkTargets.h"
#include "check/Statistics.h"
#include "check/StoryGraph.h"
#include "model/ChapterIds.h"
#include "packager/Background.h"
#include "packager/JarArchive.h"
#include "packager/PackagePaths.h"
#include "packager/PackagePlan.h"
#include "packager/PackageWriter.h"
#include "packager/PublishedSources.h"
#include "packager/PackagingRun.h"
#include "platform/Files.h"
#include "project/Editing.h"

namespace xq {
namespace {

// The run reads no source larger than its limit and leaves it out.
bool LeftOutForSize(const SourceFacts& facts) { return facts.Size > kMaxSourceBytes; }

struct PngSize {
    bool IsPng = false;
    std::uint32_t Width = 0, Height = 0;
};

std::uint32_t BigEndian32(const std::string& s, size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

PngSize ReadPngSize(const std::string& head) {
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    PngSize png;
    png.IsPng = head.size() >= kSourceHeadBytes && head.compare(0, 8, kSignature) == 0 &&
                head.compare(12, 4, "IHDR") == 0;
    if (png.IsPng) {
        png.Width = BigEndian32(head, 16);
        png.Height = BigEndian32(head, 20);
    }
    return png;
}

Problem Error(std::string id, std::string message, std::string target = {}, bool file = false) {
    return {Severity::Error, std::move(id), std::move(message), std::move(target), file};
}
Problem Warning(std::string id, std::string message, std::string target = {}, bool file = false) {
    return {Severity::Warning, std::move(id), std::move(message), std::move(target), file};
}

std::string LostText(int count) {
    return std::to_string(count) + (count == 1 ? " character" : " characters") +
           " had no Windows-1251 form and became \"?\" when the book was loaded";
}

// " (N places)" after a message when more than one; empty for one.
std::string TimesText(size_t count, const char* what) {
    return count > 1 ? " (" + std::to_string(count) + " " + what + ")" : "";
}

// The problems of one chapter's links and its place in the story.
void CheckPlay(const TBook& book, const StoryGraph& graph, int i, std::vector<Problem>& out) {
    const TMyTag& tag = book.Tags[i];
    const LinkScan& scan = graph.Links[i];
    if (tag.IsQuestion) {
        for (const ChoiceLink& link : scan.Links)
            if (TargetLeadsNowhere(link.Target,
                                   [&](const std::string& id) { return graph.Find(id) != 0; }))
                out.push_back(
                    Error(tag.Id, "Choice link to a chapter that does not exist", link.Target));
        if (scan.Links.empty() && !IsEndMarker(tag.Next) && !graph.Find(tag.Next))
            out.push_back(Error(tag.Id,
                                "Question without choices leads to a chapter that does not exist "
                                "(the phone plays it as a text chapter)",
                                tag.Next));
    } else {
        // Loading refuses such a book; one opened anyway to mend it shows
        // the link here until it leads somewhere.
        if (!IsEndMarker(tag.Next) && !graph.Find(tag.Next))
            out.push_back(Error(tag.Id, "Next chapter does not exist", tag.Next));
        if (!scan.Links.empty())
            out.push_back(
                Warning(tag.Id, "Choice links in a text chapter: the phone ignores them"));
    }
    // One line however many places: a chapter of "[[" alone would
    // otherwise give a line each.
    if (!scan.Suspicious.empty())
        out.push_back(Warning(tag.Id,
                              "Link markup the phone shows as plain text" +
                                  TimesText(scan.Suspicious.size(), "places"),
                              scan.Suspicious.front()));
}

// Problems of a chapter that say the same of the same thing, one after
// another, made one with their count.
void FoldRepeats(std::vector<Problem>& problems) {
    std::vector<Problem> folded;
    for (size_t i = 0; i < problems.size();) {
        size_t end = i + 1;
        while (end < problems.size() && problems[end].Level == problems[i].Level &&
               problems[end].Message == problems[i].Message &&
               problems[end].Target == problems[i].Target)
            ++end;
        folded.push_back(std::move(problems[i]));
        folded.back().Message += TimesText(end - i, "times");
        i = end;
    }
    problems = std::move(folded);
}

// A problem quotes at most an excerpt of the text it is about: markup
// left open may run for a megabyte.
void ShortenTarget(Problem& problem) {
    constexpr size_t kExcerptBytes = 80;
    if (problem.TargetIsFile || problem.Target.size() <= kExcerptBytes) return;
    problem.Target.resize(kExcerptBytes);
    problem.Target += "\x85";  // "…" in Windows-1251
}

void CheckPicture(const std::string& pictureFolder, const TMyTag& tag, const CheckOptions& options,
                  SourceInspector& sources, std::vector<Problem>& out) {
    if (ArchiveEntryName(tag.Splash).empty()) return;  // no picture
    const std::string path = PictureSource(pictureFolder, tag.Splash);
    const SourceFacts& facts = sources.Inspect(path);
    // What every publication leaves out is an error; the rest may be told.
    if (std::optional<std::string> reason =
            LeftOutReason("Picture", facts, options.TakeOutsideFiles)) {
        out.push_back(Error(tag.Id, std::move(*reason), path, true));
        return;
    }
    const PngSize png = ReadPngSize(facts.Head);
    if (!png.IsPng)
        out.push_back(Warning(tag.Id,
                              "Picture is not a PNG file: PNG is the one format every phone reads",
                              path, true));
    else if (png.Width > static_cast<std::uint32_t>(options.ScreenWidth) ||
             png.Height > static_cast<std::uint32_t>(options.ScreenHeight))
        out.push_back(Warning(tag.Id,
                              "Picture of " + std::to_string(png.Width) + "x" +
                                  std::to_string(png.Height) + " is larger than the screen (" +
                                  std::to_string(options.ScreenWidth) + "x" +
                                  std::to_string(options.ScreenHeight) + ")",
                              path, true));
    if (facts.Outside)
        out.push_back(
            Warning(tag.Id, "Picture is taken from outside the book's folder", path, true));
}

void CheckMusic(const TBook& book, const CheckOptions& options, SourceInspector& sources,
                std::vector<Problem>& out) {
    const std::string path = MusicSource(book);
    if (path.empty()) return;
    const SourceFacts& facts = sources.Inspect(path);
    if (std::optional<std::string> reason = LeftOutReason("Music", facts, options.TakeOutsideFiles))
        out.push_back(Error("", std::move(*reason), path, true));
    else if (facts.Outside)
        out.push_back(Warning("", "Music is taken from outside the book's folder", path, true));
}

// Chapters whose files differ only in letter case are two files in the
// package but one on a FAT memory card, where a phone may keep the book:
// each later one is told with the first of its spelling.
void CheckLetterCase(const TBook& book, std::vector<std::vector<Problem>>& byChapter) {
    std::unordered_map<std::string, int> first;
    for (int i = 1; i <= book.TagCount; ++i) {
        const auto [at, added] = first.emplace(Cp1251Upper(book.Tags[i].Id), i);
        const std::string& other = book.Tags[at->second].Id;
        if (!added && other != book.Tags[i].Id)
            byChapter[static_cast<size_t>(i)].push_back(
                Warning(book.Tags[i].Id,
                        "Id differs from another chapter's only in letter case: one file on a "
                        "FAT memory card",
                        other));
    }
}

// Looks at every picture and the music once, as the check will ask.
void InspectEverySource(const TBook& book, SourceInspector& sources) {
    const std::string pictureFolder = PictureFolderPath(book);
    for (int i = 1; i <= book.TagCount; ++i)
        if (!ArchiveEntryName(book.Tags[i].Splash).empty())
            sources.Inspect(PictureSource(pictureFolder, book.Tags[i].Splash));
    if (const std::string music = MusicSource(book); !music.empty()) sources.Inspect(music);
}

}  // namespace

std::vector<Problem> CheckBook(const TBook& book, const CheckOptions& options) {
    const int n = book.TagCount;
    std::vector<Problem> bookWide;
    std::vector<std::vector<Problem>> byChapter(static_cast<size_t>(n) + 1);
    // What the packaging run would refuse, from its own rules, found on a
    // second thread while this one follows the story.
    std::vector<Refusal> refusals;
    Background refusing([&] {
        refusals = FindRefusals(book, BuildPackagePlan(book, PlanContents::NamesOnly),
                                options.TemplateEntries);
    });
    // The pictures and the music are looked at on a third thread while
    // this one builds the story graph: a file system call per file.
    SourceInspector sources(book);
    Background inspecting([&] { InspectEverySource(book, sources); });
    const StoryGraph graph = BuildStoryGraph(book);
    inspecting.Join();
    CheckMusic(book, options, sources, bookWide);
    if (const std::optional<OutsideFolder> outside = PackageFolderOutsideBook(book))
        bookWide.push_back(Warning("", outside->Message, outside->Folder, true));
    if (const std::optional<std::string> holder = PackageFolderHoldingBook(book))
        bookWide.push_back(Error("", "The package folder holds the book itself", *holder, true));
    if (const std::optional<SourceFolderClash> clash = PackageFolderMeetsSources(book))
        bookWide.push_back(Error("", "The package folder " + clash->What, clash->Folder, true));
    if (book.SettingsLostCharacters > 0)
        bookWide.push_back(Warning("", "Settings: " + LostText(book.SettingsLostCharacters)));
    const BookStatistics stats =
        ComputeStatistics(book, graph, options.TemplateBytes, [&sources](const std::string& path) {
            const SourceFacts& facts = sources.Inspect(path);
            // What the run leaves out adds nothing.
            return facts.Readable && !LeftOutForSize(facts) ? facts.Size : 0;
        });
    if (stats.EstimatedJarBytes > kLargestSafeJar)
        bookWide.push_back(Warning("", "The package is estimated at " +
                                           std::to_string(stats.EstimatedJarBytes / 1024) +
                                           " KB: many phones refuse a .jar over 1 MB"));

    const std::string pictureFolder = PictureFolderPath(book);
    const std::vector<int> steps = StepsFrom(graph, n > 0 ? 1 : 0);
    const std::vector<bool> endsSomewhere = CanReachEnding(graph);
    for (int i = 1; i <= n; ++i) {
        const TMyTag& tag = book.Tags[i];
        std::vector<Problem>& out = byChapter[i];
        CheckPlay(book, graph, i, out);
        CheckPicture(pictureFolder, tag, options, sources, out);
        if (tag.LostCharacters > 0) out.push_back(Warning(tag.Id, LostText(tag.LostCharacters)));
        if (steps[i] < 0)
            out.push_back(Warning(tag.Id, "No reader can reach this chapter from the first one"));
        else if (!endsSomewhere[i])
            out.push_back(Warning(
                tag.Id, "No ending can be reached from this chapter (a loop with no way out)"));
    }

    CheckLetterCase(book, byChapter);

    // Refusals come first, each where it belongs.
    refusing.Join();
    std::vector<std::vector<Problem>> refused(byChapter.size());
    for (const Refusal& refusal : refusals)
        refused[static_cast<size_t>(graph.Find(refusal.ChapterId))].push_back(
            Error(refusal.ChapterId, refusal.Text));

    std::vector<Problem> problems;
    auto append = [&problems](std::vector<Problem>& from) {
        FoldRepeats(from);
        for (Problem& problem : from) {
            ShortenTarget(problem);
            problems.push_back(std::move(problem));
        }
    };
    append(refused[0]);
    append(bookWide);
    for (size_t i = 1; i < byChapter.size(); ++i) {
        append(refused[i]);
        append(byChapter[i]);
    }
    return problems;
}

CheckOptions DefaultCheckOptions() {
    CheckOptions options;
    if (std::optional<std::string> path = FindTemplate(PackagingOptions{})) {
        try {
            options.TemplateEntries = ArchiveEntryNames(*path);
            options.TemplateBytes = FileSize(*path);
        } catch (const FileError&) {
            // A broken template shows when packing; the book is checked anyway.
        }
    }
    return options;
}

int CountOf(const std::vector<Problem>& problems, Severity level) {
    int n = 0;
    for (const Problem& p : problems) n += p.Level == level;
    return n;
}

}  // namespace xq
