#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/StoryGraph.h"
#include "model/Book.h"

namespace xq {

// Figures of a loaded book.
struct BookStatistics {
    int Chapters = 0;
    int Questions = 0;
    int TextChapters = 0;
    int Endings = 0;            // chapters after which the book ends
    int Choices = 0;            // choice links in question chapters
    double AverageChoices = 0;  // per question chapter
    int MostChoices = 0;
    std::uint64_t Words = 0;
    std::uint64_t Characters = 0;
    std::string LongestChapter;  // its id ("/road/fork"); empty without chapters
    std::uint64_t LongestChapterCharacters = 0;
    int ShortestPathToEnding = -1;   // steps from the first chapter; -1: none
    int Pictures = 0;                // distinct pictures named
    std::uint64_t PictureBytes = 0;  // of those that can be read
    bool HasMusic = false;
    std::uint64_t MusicBytes = 0;
    std::uint64_t EstimatedJarBytes = 0;
};

// Words of a text: each start of a run of non-blank bytes.
std::uint64_t WordsIn(std::string_view text);

BookStatistics ComputeStatistics(const TBook& book, std::uint64_t templateBytes = 0);
// fileSize: the size of a picture or music file, 0 when it cannot be read
// (a caller that has looked at the files already answers from what it saw).
BookStatistics ComputeStatistics(const TBook& book, const StoryGraph& graph,
                                 std::uint64_t templateBytes,
                                 const std::function<std::uint64_t(const std::string&)>& fileSize);

// Packages over this size are refused by many phones.
inline constexpr std::uint64_t kLargestSafeJar = 1u << 20;

// The figures as (name, value) pairs in a fixed order, for the command
// line ("Name: value") and the Statistics window.
std::vector<std::pair<std::string, std::string>> StatisticsLines(const BookStatistics& stats);

}  // namespace xq
