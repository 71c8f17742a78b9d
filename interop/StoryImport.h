#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xq {

// A story written in another tool, turned into one of our books: the
// project file's bytes (UTF-8 XML, our format) and every place where
// something was changed or dropped on the way.
struct ImportedStory {
    std::string ProjectXml;  // a whole project file, UTF-8
    std::string Name;        // the project name chosen (valid for the project-name rule)
    int Chapters = 0;
    // One line per loss, UTF-8: the passage's name and what was changed or
    // dropped ("setter dropped from the link [[Go->Cave][$x to 1]]").
    struct Loss {
        std::string Passage;
        std::string What;
    };
    std::vector<Loss> Losses;
};

// Why an import failed (not a story, no such story in an archive, more
// than 10,000 passages, ...): the message is UTF-8.
class ImportError : public std::exception {
public:
    explicit ImportError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Twee 3 text (UTF-8).  Throws ImportError.
ImportedStory ImportTwee(std::string_view text);

// Twine 2 published HTML or a library archive; storyName picks one story
// of an archive (empty: the first).  Throws ImportError.
ImportedStory ImportTwineHtml(std::string_view html, const std::string& storyName = {});

// By the file's structure: HTML when it starts with markup, else Twee.
ImportedStory ImportStory(std::string_view bytes, const std::string& storyName = {});

}  // namespace xq
