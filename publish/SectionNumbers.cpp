/*
 * Gives the chapters of a printed book section numbers that last from one printing to the next,
 * and keeps them in a text file beside the project file. ReadSectionNumbers turns that file into a
 * map from id to number. NumberSections honours the map where it can, then deals the gaps to the
 * remaining chapters, shuffled and parted from their link neighbours. NumbersOfChapters and
 * FormatSectionNumbers turn the result back into file text. Parsing refuses a malformed line
 * instead of skipping it, because a rewrite holds nothing but what was parsed.
 */
#include "publish/SectionNumbers.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "model/Book.h"
#include "model/ChapterIds.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {
namespace {

// A numbers file of 10,000 chapters with long ids stays far below this.
constexpr std::uint64_t kMaxNumbersFileBytes = 16u << 20;

// Both lines start with "#", so ParseSectionNumbers passes over them when the file is read back.
constexpr const char* kHeader =
    "# Section numbers of the printed book: one \"number id\" per line.\n"
    "# Each export keeps them; new chapters get free numbers.\n";

// Never returns, so the code after a failed check in ParseSectionNumbers may rely on the condition
// that check tested.
[[noreturn]] void Broken(const std::string& path, int line, const std::string& what) {
    throw FileError("Can't read file", path, "line " + std::to_string(line) + ": " + what);
}

// Drops the "\r" of a CRLF file along with trailing blanks. Leading blanks stay, so an indented
// line has no digits at its start and is refused.
std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

// A small generator of its own, so the shuffle is the same everywhere.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        // Unsigned arithmetic wraps by definition, so the sequence depends on the seed alone and
        // not on the platform.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The caller must pass n above zero, since the remainder is taken by n.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t state_;
};

// Parts the new chapters from the chapters they link with (both ways) by
// swapping their numbers among themselves.
class NeighbourParting {
public:
    // Builds the reverse of links, so that a chapter can be checked against those that lead to it
    // as well as those it leads to. Targets outside the table are left out.
    NeighbourParting(const std::vector<std::vector<int>>& links, std::vector<int>& numbers)
        : links_(links), numbers_(numbers), linkedFrom_(links.size()) {
        for (std::size_t k = 1; k < links.size(); ++k)
            for (int to : links[k])
                if (to > 0 && static_cast<std::size_t>(to) < links.size())
                    linkedFrom_[static_cast<std::size_t>(to)].push_back(static_cast<int>(k));
    }

    // Tries up to 24 random partners for each new chapter that sits beside a link. Only chapters
    // in fresh trade numbers, so a kept number never moves. When no partner fits, the chapter
    // stays where it is.
    void Part(const std::vector<int>& fresh, SplitMix& random) {
        if (fresh.size() < 3) return;
        constexpr int kTries = 24;
        for (int chapter : fresh) {
            for (int t = 0; t < kTries && SitsBesideLink(chapter); ++t) {
                const int other = fresh[random.Below(fresh.size())];
                if (other == chapter) continue;
                std::swap(At(chapter), At(other));
                // The swap is undone unless both chapters end up clear of their links. Any new
                // adjacent pair would involve one of these two, so an accepted swap cannot spoil a
                // chapter parted earlier.
                if (SitsBesideLink(chapter) || SitsBesideLink(other))
                    std::swap(At(chapter), At(other));
            }
        }
    }

private:
    int& At(int chapter) { return numbers_[static_cast<std::size_t>(chapter)]; }

    bool Beside(int a, int b) { return a != b && (At(a) - At(b) == 1 || At(b) - At(a) == 1); }

    bool SitsBesideLink(int chapter) {
        const auto k = static_cast<std::size_t>(chapter);
        for (int to : links_[k])
            if (to > 0 && static_cast<std::size_t>(to) < links_.size() && Beside(chapter, to))
                return true;
        for (int from : linkedFrom_[k])
            if (Beside(chapter, from)) return true;
        return false;
    }

    const std::vector<std::vector<int>>& links_;
    // Refers to the caller's vector, so Part changes the numbers in place.
    std::vector<int>& numbers_;
    std::vector<std::vector<int>> linkedFrom_;
};

}  // namespace

std::string SectionNumbersPathFor(const std::string& projectFilePath) {
    const std::size_t slash = projectFilePath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = projectFilePath.find_last_of('.');
    // A dot counts only after the first character of the file name: "dir.v2/book" becomes
    // "dir.v2/book.sections.txt", and ".xml" becomes ".xml.sections.txt".
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return (hasExtension ? projectFilePath.substr(0, dot) : projectFilePath) + ".sections.txt";
}

SectionNumbers ParseSectionNumbers(std::string_view text, const std::string& path) {
    SectionNumbers numbers;
    // Remembers the line on which each number appeared, so that the message about a repeated
    // number can point to it.
    std::map<int, int> lineOfNumber;
    int lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = WithoutLineEnd(text.substr(start, end - start));
        // Without a final newline, end is the text's size and start lands one past it, which ends
        // the loop. A final newline adds no extra empty line.
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;

        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (digits == 0) Broken(path, lineNumber, "no section number at its start");
        if (digits == line.size() || (line[digits] != ' ' && line[digits] != '\t'))
            Broken(path, lineNumber, "no chapter id after the number");
        // More than six digits become 0, which the range check below refuses, so std::stoi never
        // meets a number too large for int.
        const int number = digits > 6 ? 0 : std::stoi(std::string(line.substr(0, digits)));
        if (number < 1 || number > MaxTags)
            Broken(path, lineNumber,
                   "the section number is not between 1 and " + std::to_string(MaxTags));
        // Everything after the blanks is the id, inner blanks included: "7 old mill" gives section
        // 7 to "old mill".
        std::string_view written = line.substr(digits);
        while (!written.empty() && (written.front() == ' ' || written.front() == '\t'))
            written.remove_prefix(1);
        if (written.empty()) Broken(path, lineNumber, "no chapter id after the number");
        std::size_t lost = 0;
        const std::string id = StoredId(Utf8ToCp1251(written, lost));
        if (lost > 0) Broken(path, lineNumber, "the chapter id is not UTF-8 text of the book");

        if (const auto seen = lineOfNumber.find(number); seen != lineOfNumber.end())
            Broken(path, lineNumber,
                   "section " + std::to_string(number) + " is given on line " +
                       std::to_string(seen->second) + " already");
        // Ids are compared in their stored form, the one that goes into the map.
        if (!numbers.emplace(id, number).second)
            Broken(path, lineNumber,
                   "the chapter '" + std::string(written) + "' has a number already");
        lineOfNumber.emplace(number, lineNumber);
    }
    return numbers;
}

SectionNumbers ReadSectionNumbers(const std::string& path) {
    // An empty map comes back only when both calls find nothing at the path. Otherwise the file is
    // read, so one that cannot be read is not taken for a book without numbers.
    if (!RegularFileSize(path) && !IdentityOf(path)) return {};
    return ParseSectionNumbers(ReadRegularFile(path, kMaxNumbersFileBytes), path);
}

std::string FormatSectionNumbers(const SectionNumbers& numbers) {
    // The map is ordered by id, so pairs with the number in front are sorted to give the file's
    // order. The pointers refer to keys of numbers, which outlives them.
    std::vector<std::pair<int, const std::string*>> byNumber;
    byNumber.reserve(numbers.size());
    for (const auto& [id, number] : numbers) byNumber.emplace_back(number, &id);
    std::sort(byNumber.begin(), byNumber.end());
    std::string out = kHeader;
    for (const auto& [number, id] : byNumber)
        out += std::to_string(number) + ' ' + Cp1251ToUtf8(WrittenId(*id)) + '\n';
    return out;
}

std::vector<int> NumberSections(const std::vector<std::string>& ids,
                                const std::vector<std::vector<int>>& links,
                                const SectionNumbers& kept) {
    const int count = static_cast<int>(ids.size()) - 1;
    // Zero marks a chapter that has no number yet; the search for new chapters below depends on
    // it.
    std::vector<int> numbers(ids.size(), 0);
    if (count < 1) return numbers;
    std::vector<bool> held(static_cast<std::size_t>(count) + 2, false);
    // The book begins at 1, wherever the first chapter stood before.
    numbers[1] = 1;
    held[1] = true;
    // Chapters are served in book order, so the earlier one wins a contested number. A kept 1 goes
    // to no chapter here, because the first chapter already holds it.
    for (int k = 2; k <= count; ++k) {
        const auto found = kept.find(ids[static_cast<std::size_t>(k)]);
        if (found == kept.end() || found->second < 1 || found->second > MaxTags) continue;
        const auto number = static_cast<std::size_t>(found->second);
        // Kept numbers may exceed the chapter count, for instance after chapters were deleted, so
        // the table grows to fit.
        if (number >= held.size()) held.resize(number + 1, false);
        if (held[number]) continue;
        held[number] = true;
        numbers[static_cast<std::size_t>(k)] = found->second;
    }

    std::vector<int> fresh;
    for (int k = 2; k <= count; ++k)
        if (numbers[static_cast<std::size_t>(k)] == 0) fresh.push_back(k);
    // Collects the lowest gaps from 2 upward, one per new chapter. With five chapters and only
    // chapter 3 keeping number 4, fresh is 2, 4, 5 and free becomes 2, 3, 5.
    std::vector<int> free;
    for (int n = 2; free.size() < fresh.size(); ++n)
        if (static_cast<std::size_t>(n) >= held.size() || !held[static_cast<std::size_t>(n)])
            free.push_back(n);
    // The seed comes from the count of new chapters alone, so the same input is shuffled alike on
    // every run. Part goes on with the same generator, so an extra draw here would change its
    // swaps too.
    SplitMix random(0x5EC7105ull + fresh.size());
    for (std::size_t i = free.size(); i > 1; --i) std::swap(free[i - 1], free[random.Below(i)]);
    for (std::size_t i = 0; i < fresh.size(); ++i)
        numbers[static_cast<std::size_t>(fresh[i])] = free[i];
    NeighbourParting(links, numbers).Part(fresh, random);
    return numbers;
}

// Chapters no longer in the book drop out, since only ids passed in are written. If an id occurs
// twice, the first chapter's number stays.
SectionNumbers NumbersOfChapters(const std::vector<std::string>& ids,
                                 const std::vector<int>& numbers) {
    SectionNumbers out;
    for (std::size_t k = 1; k < ids.size() && k < numbers.size(); ++k)
        if (numbers[k] > 0) out.emplace(ids[k], numbers[k]);
    return out;
}

// Moves a number within the file without renumbering anything. A missing file reads as an empty
// map, so the function returns before writing and creates none.
void CarrySectionNumber(const std::string& projectFilePath, const std::string& oldId,
                        const std::string& newId) {
    if (projectFilePath.empty() || oldId == newId) return;
    const std::string path = SectionNumbersPathFor(projectFilePath);
    SectionNumbers numbers = ReadSectionNumbers(path);
    const auto found = numbers.find(oldId);
    if (found == numbers.end()) return;
    const int number = found->second;
    numbers.erase(found);
    // Replaces any number newId held before.
    numbers[newId] = number;
    WriteFileAtomic(LinkTarget(path), FormatSectionNumbers(numbers), projectFilePath);
}

}  // namespace xq
