/*
 * Supplies the reader's words in two languages and writes them out for the package. The built-in
 * table is parsed once, on first use, into one ReaderWords per language. kRows ties each key to
 * its field and drives both the parsing and the writing, so a new word needs a field, a row there
 * and a line in the table.
 */
#include "model/ReaderWords.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace xq {

extern const char* const kReaderWordsTable;  // model/reader_words.tsv, built in

namespace {

// Joins a key of the table to the ReaderWords member that holds its word; the member pointer lets
// one loop fill or read either language.
struct WordRow {
    const char* Key;
    std::string ReaderWords::*Field;
    bool OnThePhone = true;  // the reader shows it, so the package carries it
};

// The order here is the order of the lines in the package.
constexpr WordRow kRows[] = {
    {"next", &ReaderWords::Next},
    {"choose", &ReaderWords::Choose},
    {"continue", &ReaderWords::Continue},
    {"restart", &ReaderWords::Restart},
    {"music", &ReaderWords::Music},
    {"exit", &ReaderWords::Exit},
    {"end", &ReaderWords::End},
    {"resume", &ReaderWords::Resume},
    {"no_chapter", &ReaderWords::NoChapter},
    {"unreadable_chapter", &ReaderWords::UnreadableChapter},
    {"no_book", &ReaderWords::NoBook},
    {"cannot_open", &ReaderWords::CannotOpen},
    {"command_failed", &ReaderWords::CommandFailed},
    {"back", &ReaderWords::Back, false},
    {"choices", &ReaderWords::Choices, false},
    {"picture", &ReaderWords::Picture, false},
    {"noscript", &ReaderWords::NoScript, false},
};

struct WordTables {
    ReaderWords Russian, English;
};

// The built-in table is the program's own text: a row it lacks is a fault
// of the build, not of any book.
WordTables ParseTable(std::string_view table) {
    std::unordered_map<std::string, std::pair<std::string, std::string>> words;
    while (!table.empty()) {
        // A last line without a line feed ends at the table's end.
        const std::size_t end = std::min(table.find('\n'), table.size());
        const std::string_view line = table.substr(0, end);
        table.remove_prefix(std::min(end + 1, table.size()));
        if (line.empty() || line.front() == '#') continue;
        const std::size_t first = line.find('\t');
        // When the first tab is missing, first + 1 wraps to 0 and this search finds nothing
        // either, so the test below catches both cases.
        const std::size_t second = line.find('\t', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos)
            throw std::logic_error("reader_words.tsv: a line without three fields");
        // A key that comes twice keeps its later words. Tabs after the second one stay in the
        // English word.
        words[std::string(line.substr(0, first))] = {
            std::string(line.substr(first + 1, second - first - 1)),
            std::string(line.substr(second + 1))};
    }
    WordTables tables;
    for (const WordRow& row : kRows) {
        const auto found = words.find(row.Key);
        if (found == words.end())
            throw std::logic_error(std::string("reader_words.tsv: no words for ") + row.Key);
        tables.Russian.*row.Field = found->second.first;
        tables.English.*row.Field = found->second.second;
    }
    return tables;
}

const WordTables& Tables() {
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // If parsing throws, the next call parses again.
    static const WordTables tables = ParseTable(kReaderWordsTable);
    return tables;
}

}  // namespace

const ReaderWords& ReaderWordsFor(std::string_view language) {
    // The match is exact: "EN" gets the Russian words.
    return language == "en" ? Tables().English : Tables().Russian;
}

std::string ReaderWordsFileBytes(std::string_view language, std::string_view title) {
    const ReaderWords& words = ReaderWordsFor(language);
    std::string out;
    // Line ends and tabs would split the line: the title keeps to one.
    if (!title.empty()) {
        out += "title\t";
        // Each such byte becomes one space, so a CR LF leaves two.
        for (char c : title) out += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
        out += '\n';
    }
    for (const WordRow& row : kRows) {
        if (!row.OnThePhone) continue;
        out += row.Key;
        out += '\t';
        out += words.*row.Field;
        out += '\n';
    }
    return out;
}

}  // namespace xq
