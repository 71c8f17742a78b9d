/*
 * Counts a book's chapters, words, choices, endings, pictures and music, and estimates the size of
 * its package. The short ComputeStatistics builds the story graph and passes it to the long one,
 * which learns file sizes through a callback. One pass over the chapters gathers the totals, then
 * the step counts from chapter 1 give the nearest ending. StatisticsLines only formats the
 * finished figures.
 */
#include "check/Statistics.h"

#include <cstdio>
#include <unordered_set>

#include "packager/BookFiles.h"
#include "packager/PackagePaths.h"
#include "platform/Files.h"

namespace xq {
namespace {

// What an entry costs in the archive beyond its data: its local header
// and its central directory record, each with the name.
constexpr std::uint64_t kEntryOverhead = 30 + 46;
// Chapter files deflate to about this share of their size.
constexpr double kTextDeflateRatio = 0.5;

// An absent size becomes 0, so a file that cannot be read adds nothing to the sums.
std::uint64_t SizeIfReadable(const std::string& path) { return RegularFileSize(path).value_or(0); }

std::string Fixed(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

}  // namespace

// Without branches, as a book has megabytes of text.
std::uint64_t WordsIn(std::string_view text) {
    std::uint64_t words = 0;
    // The start of the text counts as following a blank, so a word at the first byte is counted.
    // In "a  bc" the blank flags run 0, 1, 1, 0, 0 and the sum grows at 'a' and 'b', giving 2.
    unsigned previousBlank = 1;
    for (char c : text) {
        // Windows-1251 letters lie above 127; where char is signed they would be negative without
        // the cast and pass for blanks.
        const unsigned blank = static_cast<unsigned char>(c) <= ' ';
        words += previousBlank & (blank ^ 1u);
        previousBlank = blank;
    }
    return words;
}

BookStatistics ComputeStatistics(const TBook& book, std::uint64_t templateBytes) {
    return ComputeStatistics(book, BuildStoryGraph(book), templateBytes, SizeIfReadable);
}

// The graph has to describe this same book, since its vectors are indexed by the book's chapter
// numbers.
BookStatistics ComputeStatistics(const TBook& book, const StoryGraph& graph,
                                 std::uint64_t templateBytes,
                                 const std::function<std::uint64_t(const std::string&)>& fileSize) {
    BookStatistics stats;
    stats.Chapters = book.TagCount;
    double chapterBytes = 0;
    std::unordered_set<std::string> pictures;
    const std::string pictureFolder = PictureFolderPath(book);
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        if (tag.IsQuestion) {
            ++stats.Questions;
            const int choices = static_cast<int>(graph.Links[i].Links.size());
            stats.Choices += choices;
            if (choices > stats.MostChoices) stats.MostChoices = choices;
        } else {
            ++stats.TextChapters;
        }
        if (graph.Ending[i]) ++stats.Endings;
        stats.Words += WordsIn(tag.Text);
        stats.Characters += tag.Text.size();
        // The strict comparison keeps the first of equally long chapters; the empty check lets a
        // first chapter in even when its text has no bytes.
        if (stats.LongestChapter.empty() || tag.Text.size() > stats.LongestChapterCharacters) {
            stats.LongestChapter = tag.Id;
            stats.LongestChapterCharacters = tag.Text.size();
        }
        // The id counts twice because both archive records hold the name. With 1000 bytes of
        // fields and a 6-byte id this adds 1003 * 0.5 + 76 + 12 = 589.5.
        chapterBytes +=
            static_cast<double>(tag.Next.size() + tag.Splash.size() + tag.Text.size() + 3) *
                kTextDeflateRatio +
            static_cast<double>(kEntryOverhead + 2 * tag.Id.size());

        // Pictures are told apart by entry name, so one shared by several chapters is counted and
        // sized once. Code placed after this skip runs only at a picture's first use.
        const std::string picture = ArchiveEntryName(tag.Splash);
        if (picture.empty() || !pictures.insert(picture).second) continue;
        ++stats.Pictures;
        stats.PictureBytes += fileSize(PictureSource(pictureFolder, tag.Splash));
    }
    if (stats.Questions > 0)
        stats.AverageChoices = static_cast<double>(stats.Choices) / stats.Questions;

    // For an empty book the start is 0, which StepsFrom answers with -1 throughout, so the
    // shortest path stays "none".
    const std::vector<int> steps = StepsFrom(graph, book.TagCount > 0 ? 1 : 0);
    for (int i = 1; i <= book.TagCount; ++i)
        if (graph.Ending[i] && steps[i] >= 0 &&
            (stats.ShortestPathToEnding < 0 || steps[i] < stats.ShortestPathToEnding))
            stats.ShortestPathToEnding = steps[i];

    const std::string music = MusicSource(book);
    stats.HasMusic = !music.empty();
    if (stats.HasMusic) stats.MusicBytes = fileSize(music);

    stats.EstimatedJarBytes = templateBytes + static_cast<std::uint64_t>(chapterBytes) +
                              IndexFileBytes(book).size() + stats.PictureBytes +
                              stats.Pictures * kEntryOverhead + stats.MusicBytes + 1024;
    return stats;
}

std::vector<std::pair<std::string, std::string>> StatisticsLines(const BookStatistics& stats) {
    auto count = [](std::uint64_t n) { return std::to_string(n); };
    // StatisticsJson derives its keys from these names, so rewording one also renames a JSON key.
    return {
        {"Chapters", count(stats.Chapters)},
        {"Questions", count(stats.Questions)},
        {"Text chapters", count(stats.TextChapters)},
        {"Endings", count(stats.Endings)},
        {"Choices", count(stats.Choices)},
        {"Choices per question", Fixed(stats.AverageChoices)},
        {"Most choices", count(stats.MostChoices)},
        {"Words", count(stats.Words)},
        {"Characters", count(stats.Characters)},
        {"Longest chapter", stats.LongestChapter.empty()
                                ? "none"
                                : stats.LongestChapter + " (" +
                                      count(stats.LongestChapterCharacters) + " characters)"},
        {"Shortest way to an ending",
         stats.ShortestPathToEnding < 0 ? "none" : count(stats.ShortestPathToEnding) + " steps"},
        {"Pictures", count(stats.Pictures)},
        {"Picture bytes", count(stats.PictureBytes)},
        {"Music bytes", stats.HasMusic ? count(stats.MusicBytes) : "none"},
        {"Estimated .jar bytes", count(stats.EstimatedJarBytes)},
    };
}

}  // namespace xq
