/*
 * Finds the pictures and music that a package has to leave out, and words the reason for each.
 * LeftOutSources walks the book, has SourceInspector gather the facts of each path, and lets
 * LeftOutReason judge them. The facts do not depend on whether outside files are allowed, so one
 * inspection serves both answers. The last two functions are views of that same list, taken with
 * outside files not allowed.
 */
#include "packager/PublishedSources.h"

#include "packager/PackagePaths.h"
#include "packager/PackageWriter.h"
#include "packager/PngStructure.h"
#include "platform/Files.h"

namespace xq {
namespace {

// The start of every PNG; a file beginning so is meant as one.
const std::string kPngMagic = "\x89PNG";

std::string PngFaultOf(const std::string& path) {
    try {
        const RegularFileReader file(path);
        return PngFault(file.Size(), [&file](std::uint64_t offset, std::size_t count) {
            return file.ReadAt(offset, count);
        });
    } catch (const FileError& e) {
        // A file that can't be opened or read here counts as faulty, with the error's reason as
        // the fault.
        return e.Reason();
    }
}

// "16 MiB", from the run's own limit.
std::string LargestSourceText() { return std::to_string(kMaxSourceBytes >> 20) + " MiB"; }

}  // namespace

SourceInspector::SourceInspector(const TBook& book)
    : bookFolder_(RealPath(ProjectFileFolder(book))) {}

const SourceFacts& SourceInspector::Inspect(const std::string& path) {
    auto [at, added] = seen_.try_emplace(path);
    if (!added) return at->second;
    SourceFacts& facts = at->second;
    facts.Readable =
        TryReadRegularFileStart(path, kSourceHeadBytes, facts.Head, facts.Size, facts.Reason);
    if (!facts.Readable) return facts;
    // An oversized file is left out for its size anyway, so its chunks are not walked. A file
    // without the PNG start gets no fault and is not checked further.
    if (facts.Size <= kMaxSourceBytes && facts.Head.compare(0, kPngMagic.size(), kPngMagic) == 0)
        facts.PngFault = PngFaultOf(path);
    const std::string real = RealPath(path);
    // The slash is part of the comparison: for the book folder "/a/book", "/a/book2/x.png" is
    // outside and "/a/book/x.png" is not. With no known book folder, nothing counts as outside.
    facts.Outside =
        !bookFolder_.empty() && real.compare(0, bookFolder_.size() + 1, bookFolder_ + "/") != 0;
    return facts;
}

// The order matters: size and fault mean something only for a readable file, and the outside test
// comes last, so a file with another defect is reported for that defect.
std::optional<std::string> LeftOutReason(const char* what, const SourceFacts& facts,
                                         bool takeOutside) {
    const std::string subject(what);
    if (!facts.Readable)
        return subject + " can't be read (" + facts.Reason + "): the package leaves it out";
    if (facts.Size > kMaxSourceBytes)
        return subject + " is larger than " + LargestSourceText() + ": the package leaves it out";
    if (!facts.PngFault.empty()) return subject + " can't be decoded (" + facts.PngFault + ")";
    if (facts.Outside && !takeOutside)
        return subject + " is taken from outside the book's folder";
    return std::nullopt;
}

std::vector<LeftOutSource> LeftOutSources(const TBook& book, bool takeOutside) {
    std::vector<LeftOutSource> out;
    SourceInspector sources(book);
    auto judge = [&](const char* what, std::string path, const std::string& chapterId) {
        const SourceFacts& facts = sources.Inspect(path);
        // The last value asks again with outside files allowed. It is true only when the location
        // is the sole obstacle; a broken PNG outside the book gives false.
        if (std::optional<std::string> reason = LeftOutReason(what, facts, takeOutside))
            out.push_back({std::move(path), chapterId, std::move(*reason),
                           !LeftOutReason(what, facts, true)});
    };
    if (const std::string music = MusicSource(book); !music.empty()) judge("Music", music, "");
    const std::string pictureFolder = PictureFolderPath(book);
    std::unordered_set<std::string> seen;
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        if (ArchiveEntryName(tag.Splash).empty()) continue;  // no picture
        std::string path = PictureSource(pictureFolder, tag.Splash);
        // A picture shared by several chapters is judged once and reported with the id of the
        // first.
        if (!seen.insert(path).second) continue;
        judge("Picture", std::move(path), tag.Id);
    }
    return out;
}

std::unordered_set<std::string> LeftOutPaths(const TBook& book) {
    std::unordered_set<std::string> paths;
    for (LeftOutSource& source : LeftOutSources(book, false)) paths.insert(std::move(source.Path));
    return paths;
}

std::optional<std::string> FirstSourceOutsideBook(const TBook& book) {
    // Music is listed ahead of the pictures, so it is found first. An outside file that also has
    // another defect is passed over.
    for (LeftOutSource& source : LeftOutSources(book, false))
        if (source.Outside) return std::move(source.Path);
    return std::nullopt;
}

}  // namespace xq
