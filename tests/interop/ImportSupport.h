#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "interop/StoryImport.h"
#include "model/Book.h"
#include "platform/Encoding.h"
#include "project/Loader.h"

namespace xq::test {

// A chapter as loaded, UTF-8, for comparisons that read well on failure.
struct Chapter {
    std::string Id, Type, Next, Splash, Text;
    bool operator==(const Chapter& o) const {
        return Id == o.Id && Type == o.Type && Next == o.Next && Splash == o.Splash &&
               Text == o.Text;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Chapter& c) {
    return os << "{" << c.Id << ", " << c.Type << ", next " << c.Next << ", splash " << c.Splash
              << ", \"" << c.Text << "\"}";
}

inline std::vector<Chapter> ChaptersOf(const TBook& book) {
    std::vector<Chapter> out;
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& t = book.Tags[i];
        out.push_back({Cp1251ToUtf8(t.Id), t.IsQuestion ? "Question" : "Text", Cp1251ToUtf8(t.Next),
                       Cp1251ToUtf8(t.Splash), Cp1251ToUtf8(t.Text)});
    }
    return out;
}

// The project file an import wrote, loaded as File, Open loads it.
inline std::unique_ptr<TBook> LoadImported(const ImportedStory& story, RecordingView& view) {
    auto book = std::make_unique<TBook>();
    LoadProjectFromBytes(*book, view, story.ProjectXml, "imported.xml");
    return book;
}

}  // namespace xq::test
